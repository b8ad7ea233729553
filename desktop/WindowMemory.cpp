// The window's last place and size.
#include "WindowMemory.h"

#include "engine/base/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <utility>

namespace WindowMemory {
namespace {

constexpr const char* FILE_NAME = "window.ini";
// Larger than any screen; a bigger number is a damaged file, not a window.
constexpr long MAX_EXTENT = 100000;
// Wider than any title bar or border.
constexpr long MAX_FRAME = 1000;

// Accepts only a whole decimal number within [low, high] and leaves `out` alone otherwise. With 1
// to 100000, "640" gives 640, while "640px" fails because strtol stops at the p. The callers'
// limits fit an int, so the cast loses nothing.
bool parseInt(const std::string& text, long low, long high, int& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0' || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

// Makes every missing folder of `path`; true when it exists afterwards.
bool makeFolders(const std::string& path) {
    // Works from the deepest folder up: an existing path ends the recursion, and each missing
    // parent is made before its child. A path that exists but is no folder fails.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash))) {
        return false;
    }
    // EEXIST counts as success: another process may have made the folder since the stat, or the
    // path ends in a slash and the recursion has just made it.
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

}  // namespace

// An empty result means there is nowhere to keep the window; read() and write() both turn it down.
std::string pathIn(const std::string& configDir) {
    return configDir.empty() ? "" : configDir + "/" + FILE_NAME;
}

// Returns the whole record or nothing, so the caller does not get a half-read place. Lines without
// '=' are skipped, keys are not trimmed, and the last of two equal keys wins.
std::optional<Kept> read(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    Kept kept;
    eng::WindowRect& rect = kept.frame;
    // A missing key comes out of the map as empty text, which parseInt refuses, so all four are
    // required. Only x and y may be negative.
    bool good = parseInt(values["x"], -MAX_EXTENT, MAX_EXTENT, rect.x) &&
                parseInt(values["y"], -MAX_EXTENT, MAX_EXTENT, rect.y) &&
                parseInt(values["width"], 1, MAX_EXTENT, rect.width) &&
                parseInt(values["height"], 1, MAX_EXTENT, rect.height);
    eng::FrameExtents& extents = kept.extents;
    std::pair<const char*, int*> sides[] = {{"frameTop", &extents.top},
                                            {"frameLeft", &extents.left},
                                            {"frameBottom", &extents.bottom},
                                            {"frameRight", &extents.right}};
    // The borders are optional: a file without them keeps the defaults of Kept, but a bad value
    // that is present spoils the record.
    for (auto& [key, side] : sides) {
        auto found = values.find(key);
        if (found != values.end()) good = good && parseInt(found->second, 0, MAX_FRAME, *side);
    }
    if (!good) {
        eng::log("desktop: %s is damaged; the window opens at its usual size", path.c_str());
        return std::nullopt;
    }
    return kept;
}

bool write(const std::string& path, const Kept& kept) {
    const eng::WindowRect& rect = kept.frame;
    const eng::FrameExtents& extents = kept.extents;
    if (path.empty() || rect.empty()) return false;
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash))) {
        eng::log("desktop: cannot make the folder for %s", path.c_str());
        return false;
    }
    // Written beside the target and then renamed over it, so a failed or interrupted write leaves
    // the last good file in place.
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "# Where the quobo window was left, its frame's place and size with the title\n"
            << "# bar and borders; delete this file to forget it.\n"
            << "x=" << rect.x << "\ny=" << rect.y << "\nwidth=" << rect.width
            << "\nheight=" << rect.height << "\nframeTop=" << extents.top
            << "\nframeLeft=" << extents.left << "\nframeBottom=" << extents.bottom
            << "\nframeRight=" << extents.right << "\n";
        // Closing flushes the buffer, so a full disk shows up in the test that follows.
        out.close();
        if (!out) {
            eng::log("desktop: cannot write %s", temporary.c_str());
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        eng::log("desktop: cannot replace %s", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace WindowMemory
