// A folder of the program's own under the temporary folder, gone with everything in it at exit.
#pragma once

#include <memory>
#include <string>
#include <utility>

class ScratchFolder {
public:
    /// Makes a new folder "<prefix>-XXXXXX" (a unique name, only the user may enter it) in
    /// $TMPDIR, else /tmp. Null, with `error` set to one line, when it cannot.
    static std::unique_ptr<ScratchFolder> create(const std::string& prefix, std::string& error);
    /// Removes the folder and everything in it (links inside are removed, never followed).
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    explicit ScratchFolder(std::string path) : path_(std::move(path)) {}
    std::string path_;
};
