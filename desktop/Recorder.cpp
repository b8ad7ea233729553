// The input recorder.
#include "Recorder.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Nine significant digits bring every float back exactly when the runner reads it.
std::string point(const eng::Vec2& at) {
    // Two floats at nine digits take at most 15 characters apiece, as in "-1.17549435e-38", so
    // with the space and the ending zero the text fits in 64.
    char text[64];
    std::snprintf(text, sizeof(text), "%.9g %.9g", static_cast<double>(at.x),
                  static_cast<double>(at.y));
    return text;
}

}  // namespace

// The "seed" and "start" lines are the ones readHeader parses back, so their wording must change
// in both places together.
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

// Parses into a local copy and assigns it at the end, so a false return leaves the caller's header
// as it was.
bool Recorder::readHeader(const std::string& text, RecordingHeader& header) {
    std::istringstream lines(text);
    RecordingHeader found;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '#') break;  // the header ends at the first command
        // Past the "#", the first two words count: "# seed 42" gives name "seed" and value "42".
        std::istringstream words(line.substr(1));
        std::string name, value;
        words >> name >> value;
        if (name == "seed") {
            char* end = nullptr;
            long seed = std::strtol(value.c_str(), &end, 10);
            // The whole word must be digits with an optional sign: "42x" stops strtol at the "x"
            // and is refused.
            if (value.empty() || *end != '\0') return false;
            found.hasSeed = true;
            found.seed = seed;
        } else if (name == "start") {
            // Anything other than "round" reads as the menu.
            found.startRound = value == "round";
        }
    }
    if (!found.hasSeed) return false;
    header = found;
    return true;
}

bool Recorder::open(const std::string& path, const RecordingHeader& header, std::string& error) {
    out_.open(path, std::ios::out | std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording " + path;
        return false;
    }
    out_ << headerText(header, path) << std::flush;
    // Both counters restart together, so the first input's wait is measured from frame 0.
    frame_ = written_ = 0;
    return true;
}

void Recorder::line(const std::string& text) {
    // With no file open this does nothing, so inputs may be passed in when nothing is being
    // recorded.
    if (!out_.is_open()) return;
    out_ << text << "\n" << std::flush;
}

// With frame_ at 130 and written_ at 120 this writes "frames 10" and levels the two; a second
// input before the next frame then adds no line.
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
    if (pressed) return;
    catchUp();
    // The script knows the back key only; other keys reach no listener of the game.
    if (key == eng::KeyCode::BACK) {
        line("key back");
    } else {
        // Written as a "#" line, which the script runner skips, so the replay still parses.
        line("# a key the script cannot play was released here");
    }
}

void Recorder::finish(long frame) {
    // A second call finds the file closed and writes nothing.
    if (!out_.is_open()) return;
    frame_ = frame;
    // The owed frames go before the dump, so the replay prints its state at the last frame played.
    catchUp();
    line("dump");
    out_.close();
}
