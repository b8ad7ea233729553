// Damaged files renamed aside.
#include "engine/base/KeepAside.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace eng {
namespace {

// Uses lstat so that a symbolic link counts as present even when its target is gone; a rename onto
// that name would replace the link.
bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A name is free only if its companion names are free too, since rename silently replaces a file
// already there.
bool anyExists(const std::string& base, const std::vector<std::string>& companions) {
    if (pathExists(base)) return true;
    for (const std::string& suffix : companions) {
        if (pathExists(base + suffix)) return true;
    }
    return false;
}

}  // namespace

std::string asideStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

bool keepAside(const std::string& path, const std::vector<std::string>& companions,
               std::string& aside, std::string& error) {
    std::string base = path + ".corrupt-" + asideStamp();
    aside = base;
    // Each try starts again from the base, so a second clash within one second gives "-2", not
    // "-1-2".
    for (int n = 1; anyExists(aside, companions); ++n) aside = base + "-" + std::to_string(n);
    // The main file moves first, so a failure here leaves every file where it was.
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    for (const std::string& suffix : companions) {
        std::string from = path + suffix;
        // A journal left at the path would be replayed into a fresh database there.
        if (pathExists(from) && std::rename(from.c_str(), (aside + suffix).c_str()) != 0) {
            error = std::string("cannot move '") + from + "': " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace eng
