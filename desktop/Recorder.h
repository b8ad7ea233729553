// Writes what was played (touches and keys, with the frames between them) as a script that the
// script runner replays to the same state.
#pragma once

#include "engine/base/Types.h"
#include "engine/input/EventListener.h"

#include <string>

/// What a recording's header says: the command line a replay needs (seed and start screen),
/// which the runner cannot change once the game has launched.
struct RecordingHeader {
    bool hasSeed = false;
    long seed = 0;
    bool startRound = false;
    std::string what;  ///< who played ("bot greedy", "player"), a comment only
};

/// Lines are written to the file as they come, so a run that dies still leaves what it played.
/// Inputs arrive between frames: `setFrame` tells the recorder how many frames have run, and
/// each input is written after a `frames` line covering the frames since the one before it.
/// Key presses are not written: the game acts on the release, which is written as `key back`.
/// Every write is checked: the first that fails (a full disk) closes the recording, keeping its
/// whole lines, and `failed` says so from then on.
class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    /// Opens `path` and writes the header; false (with `error`) when it cannot be written.
    bool open(const std::string& path, const RecordingHeader& header, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    /// True once a line could not be written; `error` names the file and says why.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    void setFrame(long frame) { frame_ = frame; }
    void touch(eng::TouchPhase phase, const eng::Vec2& at);
    void key(eng::KeyCode key, bool pressed);
    /// Writes the frames still owed and a closing `dump`, and closes the file.
    void finish(long frame);

    /// The header lines for `header` (each starting with "#"), the replay command among them.
    static std::string headerText(const RecordingHeader& header, const std::string& path);
    /// Reads the seed and start screen back from a recording's header lines ("# seed N",
    /// "# start round"); false when the text has no "# seed" line.
    static bool readHeader(const std::string& text, RecordingHeader& header);

private:
    void catchUp();
    void line(const std::string& text);
    void fail(int errorNumber);
    void close();

    int fd_ = -1;
    bool regular_ = false;  ///< a regular file, which can be cut back to its whole lines
    std::string path_;
    std::string error_;
    long long kept_ = 0;  ///< bytes of whole lines written
    long frame_ = 0;
    long written_ = 0;  ///< frames already covered by `frames` lines
};
