// Plays a script of touches, keys, frame steps and state dumps against the headless game.
#pragma once

#include <iosfwd>
#include <string>

namespace eng {
class BackendHeadless;
}

class ScriptRunner {
public:
    /// Runs every command of the script at `path` in order. Returns the frames run, or -1 with
    /// `error` set ("FILE:LINE: ...") for an unreadable file or a bad line.
    static long run(eng::BackendHeadless& backend, const std::string& path, std::ostream& out,
                    std::string& error);
    /// Runs the script held in `text` (named `name` in errors).
    static long runText(eng::BackendHeadless& backend, const std::string& text,
                        const std::string& name, std::ostream& out, std::string& error);
    /// One JSON object on one line: the frame, the scene, saved progress and, in a round, the
    /// round's state with every ball and block.
    static std::string dump();
};
