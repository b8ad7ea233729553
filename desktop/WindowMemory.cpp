// The window's last place and size.
#include "WindowMemory.h"

#include "engine/base/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace WindowMemory {
namespace {

// Saves and restores a window rectangle as key=value lines in a text file. The path from pathIn
// goes to read and write, and both give up at once on an empty one. read passes four values
// through parseInt and yields a rectangle when each is in range; write makes the folder, fills a
// temporary file and renames it into place. Nothing is held in memory between calls.
constexpr const char* FILE_NAME = "window.ini";
// Larger than any screen; a bigger number is a damaged file, not a window.
constexpr long MAX_EXTENT = 100000;

bool parseInt(const std::string& text, long low, long high, int& out) {
    if (text.empty()) return false;
    // strtol leaves errno alone on success, so an old ERANGE would otherwise reject a good number.
    // "12px" fails because `end` stops at the p.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0' || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

// Makes every missing folder of `path`; true when it exists afterwards.
bool makeFolders(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = path.find_last_of('/');
    // Parents come first: for a/b/c this recurses to a/b, then a. The slash > 0 test ends the
    // climb below the root.
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash))) {
        return false;
    }
    // EEXIST counts as success, since another process may create the folder after the stat above.
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

}  // namespace

std::string pathIn(const std::string& configDir) {
    return configDir.empty() ? "" : configDir + "/" + FILE_NAME;
}

std::optional<eng::WindowRect> read(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // A repeated key keeps its last value.
        values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    eng::WindowRect rect;
    // A missing key reads as an empty string, which parseInt refuses, so a partial file counts as
    // damaged.
    bool good = parseInt(values["x"], -MAX_EXTENT, MAX_EXTENT, rect.x) &&
                parseInt(values["y"], -MAX_EXTENT, MAX_EXTENT, rect.y) &&
                parseInt(values["width"], 1, MAX_EXTENT, rect.width) &&
                parseInt(values["height"], 1, MAX_EXTENT, rect.height);
    if (!good) {
        eng::log("desktop: %s is damaged; the window opens at its usual size", path.c_str());
        return std::nullopt;
    }
    return rect;
}

bool write(const std::string& path, const eng::WindowRect& rect) {
    if (path.empty() || rect.empty()) return false;
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash))) {
        eng::log("desktop: cannot make the folder for %s", path.c_str());
        return false;
    }
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "# Where the quobo window was left; delete this file to forget it.\n"
            << "x=" << rect.x << "\ny=" << rect.y << "\nwidth=" << rect.width
            << "\nheight=" << rect.height << "\n";
        // Closing flushes the buffer, so a full disk shows in the stream state before the rename.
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
