// Asset names resolved under one assets root; names that would leave the root are refused.
#pragma once

#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    /// One per process: every loader resolves asset names under the one root set at start.
    static FileUtils& getInstance();

    /// Sets the folder every asset name is resolved under. Returns false (and logs) when it
    /// does not exist; the old root is kept then.
    bool setAssetsRoot(const std::string& root);
    const std::string& getAssetsRoot() const { return root_; }

    /// The full path of an asset name ("pictures/item7.png"), or "" when the name is empty,
    /// absolute or has a ".." component (logged once per call).
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const;
    /// Reads a whole asset; false (logged) when it is missing (a folder counts as missing),
    /// unreadable or refused. Never throws.
    bool readBytes(const std::string& name, std::vector<unsigned char>& out) const;
    bool readText(const std::string& name, std::string& out) const;

    /// Folder part of an asset name, with its trailing slash ("" for a bare name).
    static std::string directoryOf(const std::string& name);

    /// Called with the full path of every asset read, before it is opened (null: none). Fuzz
    /// targets and tests use it to prove that names read from files stay inside the root.
    using ReadObserver = void (*)(const std::string& fullPath);
    void setReadObserver(ReadObserver observer) { readObserver_ = observer; }

private:
    std::string root_ = "assets";
    ReadObserver readObserver_ = nullptr;
};

}  // namespace eng
