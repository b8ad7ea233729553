// The data folder: one writer at a time, the others read what is there and save nothing.
#include "data/SaveFolder.h"

#include "engine/storage/FolderLock.h"
#include "engine/storage/KeyValueStore.h"

// The lock comes first, because its answer decides how `openWith` opens the store. The answer is
// read before the call, since the order in which arguments are set up is not fixed and `lock` may
// already be moved from.
std::unique_ptr<SaveFolder> SaveFolder::open(const std::string& folder) {
    std::unique_ptr<eng::FolderLock> lock = eng::FolderLock::take(folder + "/" + LOCK_FILE);
    bool mayWrite = lock->mayWrite();
    return openWith(folder, std::move(lock), mayWrite);
}

// No lock is taken, so `lock_` stays null and the store is opened in its folder-in-use mode.
std::unique_ptr<SaveFolder> SaveFolder::openHeldElsewhere(const std::string& folder) {
    return openWith(folder, nullptr, false);
}

std::unique_ptr<SaveFolder> SaveFolder::openWith(const std::string& folder,
                                                 std::unique_ptr<eng::FolderLock> lock,
                                                 bool mayWrite) {
    std::unique_ptr<SaveFolder> opened(new SaveFolder());
    opened->lock_ = std::move(lock);
    opened->mayWrite_ = mayWrite;
    const std::string progress = folder + "/" + PROGRESS_FILE;
    opened->store_ = mayWrite ? eng::KeyValueStore::open(progress)
                              : eng::KeyValueStore::openWhileFolderInUse(progress);
    opened->folder_ = folder;
    return opened;
}

SaveFolder::~SaveFolder() {
    // The explicit resets hold this order even if the members are declared in another one.
    store_.reset();
    lock_.reset();
}

std::string SaveFolder::pathOf(const char* file) const { return folder_ + "/" + file; }
