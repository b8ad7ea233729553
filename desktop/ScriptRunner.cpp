// The scripted runner.
#include "ScriptRunner.h"

#include "engine/backend/BackendHeadless.h"
#include "engine/backend/RunLoop.h"
#include "engine/director/Director.h"

#include "app/GameSnapshot.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A drag that gives no step count makes four moves and, with the frame before the release, takes
// five frames.
constexpr int DEFAULT_DRAG_STEPS = 4;

// Runs of spaces, tabs and a trailing carriage return all separate words, so scripts with Windows
// line ends work. A blank line gives an empty list.
std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A finite number written whole: "nan" and "inf" are no place on the screen or count.
bool toNumber(const std::string& text, double& out) {
    // stod throws on text that is no number and on values out of range, such as "1e999"; both
    // become false. It stops quietly at trailing text, so comparing `used` with the length is what
    // refuses "12px".
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// A whole number in 0..INT_MAX; checked in doubles, since converting one out of range is
// undefined.
bool toCount(const std::string& text, long& out) {
    double value = 0;
    // Refuses "-1" and "2.5", but accepts "1e3" as 1000, since the text is read as a double first.
    if (!toNumber(text, value) || value < 0 || value > INT_MAX || std::floor(value) != value)
        return false;
    out = static_cast<long>(value);
    return true;
}

// Reads `count` numbers from words[1..]; false when any is missing or not a number.
bool numbers(const std::vector<std::string>& words, size_t count, std::vector<float>& out) {
    // The count must match exactly, so extra words are refused as well: "down 10" and "down 10 20
    // 30" both fail for a count of 2.
    if (words.size() != count + 1) return false;
    out.clear();
    for (size_t i = 1; i <= count; ++i) {
        double v = 0;
        // A point beyond the float range would become infinite on the way in.
        if (!toNumber(words[i], v) || std::fabs(v) > FLT_MAX) return false;
        out.push_back(static_cast<float>(v));
    }
    return true;
}

// The file is opened before it is looked at, so what is looked at is what is read; without
// blocking, so that opening a pipe with no writer returns at once, to be refused.
bool readScript(const std::string& path, std::string& text, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot read the script (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        error = path + ": cannot read the script (" + std::strerror(errno) + ")";
    } else if (S_ISDIR(st.st_mode)) {
        error = path + ": is a folder, not a script";
        ok = false;
    } else if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file (a device or a pipe), not a script";
        ok = false;
    } else if (st.st_size > ScriptRunner::MAX_SCRIPT_BYTES) {
        error = path + ": larger than " + std::to_string(ScriptRunner::MAX_SCRIPT_BYTES) +
                " bytes, not a script";
        ok = false;
    }
    // A file that grows while it is read is still read only up to the limit (and one byte more,
    // to tell that it went past it).
    char buffer[65536];
    // Skipped when a check above failed, so each path reaches the single close at the end.
    while (ok) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is repeated rather than reported.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": cannot read the script (" + std::strerror(errno) + ")";
            ok = false;
        } else if (n == 0) {
            break;
        } else if (static_cast<long long>(text.size()) + n > ScriptRunner::MAX_SCRIPT_BYTES) {
            error = path + ": larger than " + std::to_string(ScriptRunner::MAX_SCRIPT_BYTES) +
                    " bytes, not a script";
            ok = false;
        } else {
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

std::string ScriptRunner::dump(GameContext& game) { return GameSnapshot::dump(game); }

// A script that cannot be read gives -1 before any frame runs. The path goes along as the name
// that starts each bad command message.
long ScriptRunner::run(eng::BackendHeadless& backend, GameContext& game, const std::string& path,
                       std::ostream& out, std::string& error) {
    std::string text;
    if (!readScript(path, text, error)) return -1;
    return runText(backend, game, text, path, out, error);
}

// Reads and plays one line at a time, so commands before a bad line have already acted on the game
// when -1 is returned. Inputs take no frames of their own; time passes in `frames` and `drag`
// only.
long ScriptRunner::runText(eng::BackendHeadless& backend, GameContext& game,
                           const std::string& text, const std::string& name, std::ostream& out,
                           std::string& error) {
    long framesRun = 0;
    // Adds up what `runFrames` returns, not the number asked for.
    auto step = [&](long n) { framesRun += eng::runFrames(backend, n); };
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in an error matches the line in the
        // script.
        ++lineNumber;
        std::vector<std::string> words = splitWords(line);
        // The empty test has to come first, as the second looks into the first word. Skipping "#"
        // is what lets a recording's header pass.
        if (words.empty() || words[0][0] == '#') continue;
        const std::string& command = words[0];
        std::vector<float> v;
        long count = 0;
        bool ok = true;
        if (command == "frames") {
            // "frames 0" is valid and asks for no frames.
            ok = words.size() == 2 && toCount(words[1], count);
            if (ok) step(count);
        } else if (command == "down" || command == "move" || command == "up" ||
                   command == "cancel") {
            ok = numbers(words, 2, v);
            if (ok) {
                eng::TouchPhase phase = command == "down"   ? eng::TouchPhase::Began
                                        : command == "move" ? eng::TouchPhase::Moved
                                        : command == "up"   ? eng::TouchPhase::Ended
                                                            : eng::TouchPhase::Cancelled;
                backend.injectTouch(phase, eng::Vec2(v[0], v[1]));
            }
        } else if (command == "drag") {
            long steps = DEFAULT_DRAG_STEPS;
            // Six words mean "drag x1 y1 x2 y2 steps". The last is taken off so that the four
            // coordinates fit the exact count in `numbers`; any length other than five or six
            // fails there.
            if (words.size() == 6) {
                // At least one step is needed: the loop below divides by it and makes the move
                // that reaches the end point.
                ok = toCount(words[5], steps) && steps >= 1;
                words.pop_back();
            }
            ok = ok && numbers(words, 4, v);
            if (ok) {
                eng::Vec2 from(v[0], v[1]), to(v[2], v[3]);
                backend.injectTouch(eng::TouchPhase::Began, from);
                // A frame runs before each move, so the game sees the finger travel. From x 0 to
                // 100 in 4 steps the moves land on 25, 50, 75 and 100.
                for (long i = 1; i <= steps; ++i) {
                    step(1);
                    float t = static_cast<float>(i) / static_cast<float>(steps);
                    // The last move uses `to` itself, so rounding cannot leave it a little off the
                    // point of release.
                    eng::Vec2 at = i == steps ? to : from + (to - from) * t;
                    backend.injectTouch(eng::TouchPhase::Moved, at);
                }
                // One more frame separates the last move from the release, making steps + 1 frames
                // in all.
                step(1);
                backend.injectTouch(eng::TouchPhase::Ended, to);
            }
        } else if (command == "key") {
            ok = words.size() == 2 && words[1] == "back";
            if (ok) {
                // Press and release come as a pair with no frame between; a recording holds just
                // this one line for them.
                backend.injectKey(eng::KeyCode::BACK, true);
                backend.injectKey(eng::KeyCode::BACK, false);
            }
        } else if (command == "dump") {
            ok = words.size() == 1;
            // Flushed at once, so the dump is out even if a later command brings the program down.
            if (ok) out << dump(game) << "\n" << std::flush;
        } else {
            ok = false;
        }
        // A failed check in each branch above ends up here, as does an unknown command. The frames
        // already run are not reported.
        if (!ok) {
            error = name + ":" + std::to_string(lineNumber) + ": bad command: " + line;
            return -1;
        }
        // Once the game has ended the remaining lines are neither played nor checked, and the
        // frames so far are returned as a normal result.
        if (eng::Director::getInstance()->isEnded()) break;
    }
    return framesRun;
}
