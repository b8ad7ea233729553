// The data folder's lock file.
#include "engine/storage/FolderLock.h"

#include "engine/base/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {
namespace {

void createParentFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (!folder.empty() && ::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return;
    }
}

// What the holder wrote in the file: its process id, or "" when it cannot be read.
std::string holderOf(int fd) {
    char text[32] = {};
    ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    std::string id(text, got > 0 ? static_cast<size_t>(got) : 0);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id.find_first_not_of("0123456789") == std::string::npos ? id : "";
}

}  // namespace

std::unique_ptr<FolderLock> FolderLock::take(const std::string& path) {
    createParentFolders(path);
    // Not inherited by programs the run starts (a browser for a link), which would hold it on.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        log("storage: cannot make the lock file '%s' (%s); saving goes on unguarded", path.c_str(),
            std::strerror(errno));
        return std::unique_ptr<FolderLock>(new FolderLock(path, -1, State::UNGUARDED));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        if (error == EWOULDBLOCK) {
            std::string holder = holderOf(fd);
            ::close(fd);
            log("storage: another copy%s holds '%s'; this run saves nothing to that folder",
                holder.empty() ? "" : (" (process " + holder + ")").c_str(), path.c_str());
            return std::unique_ptr<FolderLock>(new FolderLock(path, -1, State::IN_USE));
        }
        ::close(fd);
        log("storage: cannot lock '%s' (%s); saving goes on unguarded", path.c_str(),
            std::strerror(error));
        return std::unique_ptr<FolderLock>(new FolderLock(path, -1, State::UNGUARDED));
    }
    // Only for people and logs: the lock itself is the flock, whatever the file says.
    std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, id.data(), id.size(), 0) < 0) {
        // A full disk may refuse even this; the lock holds all the same.
    }
    return std::unique_ptr<FolderLock>(new FolderLock(path, fd, State::HELD));
}

FolderLock::~FolderLock() {
    // Closing lets go of the flock; the file stays, as another run may be opening it now.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace eng
