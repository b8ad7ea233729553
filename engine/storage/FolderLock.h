// One writer per data folder: a lock file held with flock(2) while a run may write the folder.
#pragma once

#include <memory>
#include <string>

namespace eng {

/// The lock of a data folder, taken once at start. The lock is flock(2) on a small file in the
/// folder (which says which process holds it, for people and logs); the system lets go of it
/// when this object goes or the process ends in any way, a kill included, so it is never left
/// behind. Two takes of one file conflict even within one process. Desktop and JVM hosts use
/// it; a browser page learns the same through its own locks and opens its store accordingly.
class FolderLock {
public:
    enum class State {
        HELD,       ///< this run holds the folder and may write it
        IN_USE,     ///< another run holds it: this one must not write the folder
        UNGUARDED,  ///< no lock could be made (a read-only folder, no such file system call):
                    ///< the run writes as it would without locks
    };

    /// Takes the lock at `path`, making the file and its folders as needed. Never null. Logs one
    /// line when the folder is in use or no lock could be made.
    static std::unique_ptr<FolderLock> take(const std::string& path);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    /// False only when another run holds the folder.
    bool mayWrite() const { return state_ != State::IN_USE; }
    /// The lock file.
    const std::string& getPath() const { return path_; }

private:
    FolderLock(std::string path, int fd, State state)
        : path_(std::move(path)), fd_(fd), state_(state) {}
    std::string path_;
    int fd_ = -1;
    State state_ = State::UNGUARDED;
};

}  // namespace eng
