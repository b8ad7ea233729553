// The input recorder.
#include "Recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Nine significant digits bring every float back exactly when the runner reads it.
std::string point(const eng::Vec2& at) {
    // A float printed with %.9g takes at most 15 characters, as in -1.23456789e-38, so two with a
    // space and the terminator need 32.
    char text[64];
    std::snprintf(text, sizeof(text), "%.9g %.9g", static_cast<double>(at.x),
                  static_cast<double>(at.y));
    return text;
}

}  // namespace

// Each line starts with "#", so the script runner skips the header as comments while `readHeader`
// can still pick out the seed and start lines. The replay command carries a seed or start option
// just when the header has one.
std::string Recorder::headerText(const RecordingHeader& header, const std::string& path) {
    std::ostringstream text;
    text << "# quobo recording" << (header.what.empty() ? "" : " of " + header.what) << "\n";
    if (header.hasSeed) text << "# seed " << header.seed << "\n";
    text << "# start " << (header.startRound ? "round" : "menu") << "\n";
    text << "# replay from fresh progress: quobo --headless";
    if (header.hasSeed) text << " --seed " << header.seed;
    if (header.startRound) text << " --start round";
    text << " --data-dir EMPTY_DIR --script " << path << "\n";
    return text.str();
}

// Fills a local header and copies it out at the end, so on false the caller's header is unchanged.
// "# seed 42" splits into the name "seed" and the value "42"; lines with other names are passed
// over.
bool Recorder::readHeader(const std::string& text, RecordingHeader& header) {
    std::istringstream lines(text);
    RecordingHeader found;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '#') break;  // the header ends at the first command
        std::istringstream words(line.substr(1));
        std::string name, value;
        words >> name >> value;
        if (name == "seed") {
            char* end = nullptr;
            long seed = std::strtol(value.c_str(), &end, 10);
            // strtol stops at the first character that is no digit, so "42x" leaves `end` on the x
            // and is refused.
            if (value.empty() || *end != '\0') return false;
            found.hasSeed = true;
            found.seed = seed;
        } else if (name == "start") {
            found.startRound = value == "round";
        }
    }
    if (!found.hasSeed) return false;
    header = found;
    return true;
}

Recorder::~Recorder() { close(); }

bool Recorder::open(const std::string& path, const RecordingHeader& header, std::string& error) {
    // An earlier recording is closed before the fields are reset; an error from that close is
    // cleared below and does not count against the new file.
    close();
    path_ = path;
    error_.clear();
    frame_ = written_ = 0;
    kept_ = 0;
    regular_ = false;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        fail(errno);
    } else {
        struct stat st {};
        // Pipes and devices can be written but not cut back, and must not be unlinked when the
        // header fails.
        regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
        std::string text = headerText(header, path);
        text.pop_back();  // line() ends it
        line(text);
    }
    // `fail` has already closed the file, but `regular_` still holds. If the file was never opened
    // it is false, so nothing is removed.
    if (failed()) {
        // Not even the header: there is nothing to keep.
        if (regular_) ::unlink(path.c_str());
        error = error_;
        return false;
    }
    return true;
}

// Sets `error_` before closing, so that `close` does not report a second error over the first.
// With `kept_` at 200 and 6 bytes of the next line written, the file is cut from 206 back to 200.
// Afterwards `fd_` is -1, which makes later calls to `line` do nothing.
void Recorder::fail(int errorNumber) {
    error_ = "cannot write the recording " + path_ + ": " + std::strerror(errorNumber);
    // A line cut short would stop a replay with a bad line: what is kept ends with a whole one.
    if (fd_ >= 0 && regular_ && ::ftruncate(fd_, static_cast<off_t>(kept_)) != 0) {
        error_ += " (and the line cut short stays at its end)";
    }
    close();
}

void Recorder::close() {
    if (fd_ < 0) return;
    int fd = fd_;
    // Cleared before the system call: if closing fails, `fail` calls back into `close`, which then
    // returns at once.
    fd_ = -1;
    if (::close(fd) != 0 && !failed()) fail(errno);
}

void Recorder::line(const std::string& text) {
    if (fd_ < 0) return;
    std::string whole = text + "\n";
    const char* at = whole.data();
    size_t left = whole.size();
    // A write may take part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated.
    while (left > 0) {
        ssize_t n = ::write(fd_, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return;
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
    // Grows after the whole line is out, never for a part, so it is the length `fail` can cut back
    // to.
    kept_ += static_cast<long long>(whole.size());
}

// With 10 frames run and 4 covered it writes "frames 6". Inputs in the same frame get no line
// between them, so they replay together.
void Recorder::catchUp() {
    if (frame_ > written_) {
        line("frames " + std::to_string(frame_ - written_));
        written_ = frame_;
    }
}

void Recorder::touch(eng::TouchPhase phase, const eng::Vec2& at) {
    const char* command = phase == eng::TouchPhase::Began   ? "down"
                          : phase == eng::TouchPhase::Moved ? "move"
                          : phase == eng::TouchPhase::Ended ? "up"
                                                            : "cancel";
    catchUp();
    line(std::string(command) + " " + point(at));
}

void Recorder::key(eng::KeyCode key, bool pressed) {
    // The replay of "key back" injects both press and release, so writing the press as well would
    // double it.
    if (pressed) return;
    catchUp();
    // The script knows the back key only; other keys reach no listener of the game.
    if (key == eng::KeyCode::BACK) {
        line("key back");
    } else {
        // The runner skips this as a comment; it marks the place without changing the replay.
        line("# a key the script cannot play was released here");
    }
}

void Recorder::finish(long frame) {
    // A second call, or one after a failed write, does nothing.
    if (!isOpen()) return;
    frame_ = frame;
    catchUp();
    // On replay this prints the state after the last frame. Closing can still fail, so `failed` is
    // worth asking after this call.
    line("dump");
    close();
}
