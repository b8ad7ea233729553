// Plays a script of touches, keys, frame steps and state dumps against the headless game.
#pragma once

#include <iosfwd>
#include <string>

namespace eng {
class BackendHeadless;
}

class GameContext;

class ScriptRunner {
public:
    /// The largest script read, in bytes: a recording of days of play is far below it.
    static constexpr long long MAX_SCRIPT_BYTES = 64LL * 1024 * 1024;

    /// Runs every command of the script at `path` in order. Returns the frames run, or -1 with
    /// `error` set ("FILE:LINE: ...") for a bad line, or ("FILE: ...") for a file that cannot
    /// be read, is not a regular file (a folder, a device, a pipe) or is larger than
    /// MAX_SCRIPT_BYTES.
    static long run(eng::BackendHeadless& backend, GameContext& game, const std::string& path,
                    std::ostream& out, std::string& error);
    /// Runs the script held in `text` (named `name` in errors).
    static long runText(eng::BackendHeadless& backend, GameContext& game, const std::string& text,
                        const std::string& name, std::ostream& out, std::string& error);
    /// One JSON object on one line: the frame, the scene, saved progress and, in a round, the
    /// round's state with every ball and block.
    static std::string dump(GameContext& game);
};
