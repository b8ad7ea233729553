// Asset path resolution confined to the assets root.
#include "engine/base/FileUtils.h"

#include "engine/base/Log.h"

#include <cstdio>
#include <sstream>
#include <sys/stat.h>
#include <utility>

namespace eng {

// Asset names become paths under one root held by a single shared instance. Existence checks and
// reads both go through the same path resolution, where an empty result means the name was
// refused. Text reading is built on byte reading, so it inherits its checks and logging.
FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

bool FileUtils::setAssetsRoot(const std::string& root) {
    struct stat st {};
    if (root.empty() || ::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        log("files: assets root '%s' is not a folder", root.c_str());
        return false;
    }
    root_ = root;
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    return true;
}

std::string FileUtils::fullPath(const std::string& name) const {
    if (name.empty()) return "";
    if (name[0] == '/' || name[0] == '\\') {
        log("files: refused absolute asset name '%s'", name.c_str());
        return "";
    }
    // The name is checked component by component, so "a/../b" is refused while "a..b" passes. A
    // backslash is refused in any component.
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part == ".." || part.find('\\') != std::string::npos) {
            log("files: refused asset name '%s' (leaves the assets root)", name.c_str());
            return "";
        }
    }
    return root_ + "/" + name;
}

bool FileUtils::exists(const std::string& name) const {
    std::string path = fullPath(name);
    struct stat st {};
    // The empty path of a refused name is tested first, so stat never sees it.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::readBytes(const std::string& name, std::vector<unsigned char>& out) const {
    std::string path = fullPath(name);
    if (path.empty()) return false;
    // Runs before the file is checked, so missing files are reported too; refused names never get
    // here.
    if (readObserver_) readObserver_(path);
    // A folder opens like a file but fails its first read; a reference such as "ui/" is a
    // missing file to every caller, not an error thrown out of the reader.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        log("files: missing '%s'", path.c_str());
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        log("files: cannot read '%s'", path.c_str());
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[64 * 1024];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it must be asked before the file is closed.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        log("files: cannot read '%s'", path.c_str());
        return false;
    }
    // Replaced only after a complete read, so a failed call leaves the caller's buffer as it was.
    out = std::move(bytes);
    return true;
}

bool FileUtils::readText(const std::string& name, std::string& out) const {
    std::vector<unsigned char> bytes;
    if (!readBytes(name, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

std::string FileUtils::directoryOf(const std::string& name) {
    auto slash = name.rfind('/');
    // Keeping the slash lets a sibling's name be appended directly: "ui/a.png" gives "ui/".
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace eng
