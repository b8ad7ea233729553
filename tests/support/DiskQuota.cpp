// The quota file layer: every call goes to the default layer once the quota allows it.
#include "support/DiskQuota.h"

namespace testing_support {

// Puts a byte count between SQLite and its default file layer. Opening a file wraps the real
// handle in one whose method table forwards to it, and the calls that can lengthen a file first
// ask a shared gate, which compares the summed sizes with the quota. SQLite's callbacks are plain
// functions, so they reach the sizes through a static pointer to the living quota object. That
// object must therefore exist before a file is opened or deleted through the layer.
struct DiskQuota::File {
    sqlite3_file base;
    sqlite3_file* real;
    const char* name;  // SQLite keeps it valid until the file is closed; null for temporary files
};

// The cast holds because `base` is the first member of File, so both share one address.
sqlite3_file* DiskQuota::realOf(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

DiskQuota::DiskQuota(long long bytes) : quota_(bytes) {
    current_ = this;
    real_ = sqlite3_vfs_find(nullptr);
    // Starts from a copy, so whatever is not replaced below still runs the default layer's
    // functions.
    vfs_ = *real_;
    vfs_.zName = NAME;
    // SQLite allocates this many bytes per handle: a File, with the real layer's own handle right
    // behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = &DiskQuota::open;
    vfs_.xDelete = &DiskQuota::remove;
    vfs_.pNext = nullptr;
    // The 0 keeps the default layer the default: a connection must ask for NAME to be counted.
    sqlite3_vfs_register(&vfs_, 0);
}

DiskQuota::~DiskQuota() {
    sqlite3_vfs_unregister(&vfs_);
    // Files still open go on unlimited: the method table is static, and its callbacks check for
    // null here.
    current_ = nullptr;
}

long long DiskQuota::used() const {
    long long total = 0;
    for (const auto& entry : sizes_) total += entry.second;
    return total;
}

// Filled by grow alone and kept after a deletion; 0 for a name that never went through it.
long long DiskQuota::largest(const std::string& name) const {
    auto it = largest_.find(name);
    return it == largest_.end() ? 0 : it->second;
}

bool DiskQuota::grow(const char* name, long long size) {
    // Temporary files have no name to count under, so they pass freely.
    if (!name || !current_) return true;
    DiskQuota& q = *current_;
    long long& now = q.sizes_[name];
    // used() already includes this file's old size, so only the difference is added. With a quota
    // of 100, 90 used and this file at 30, growing to 40 passes (100) and to 45 is refused (105).
    // Shrinking passes even when the quota was lowered below the use.
    if (size > now && q.used() + (size - now) > q.quota_) {
        ++q.refusals_;
        return false;
    }
    now = size;
    long long& top = q.largest_[name];
    if (size > top) top = size;
    return true;
}

int DiskQuota::remove(sqlite3_vfs*, const char* name, int syncDir) {
    sqlite3_vfs* real = current_->real_;
    int rc = real->xDelete(real, name, syncDir);
    if (rc == SQLITE_OK && name) current_->sizes_.erase(name);
    return rc;
}

int DiskQuota::open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<File*>(file);
    // SQLite calls xClose after a failed open if this is set, so it stays null until the open has
    // succeeded.
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->name = name;
    sqlite3_vfs* real = current_->real_;
    int rc = real->xOpen(real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    // A second handle on the same file keeps the running count instead of starting over.
    if (name && !current_->sizes_.count(name)) {
        sqlite3_int64 size = 0;
        f->real->pMethods->xFileSize(f->real, &size);
        current_->sizes_[name] = size;
    }
    // One table serves every open file, so the callbacks find theirs through the handle. The copy
    // keeps the real table's version, which tells SQLite which later methods it may call.
    methods_ = *f->real->pMethods;
    methods_.xClose = [](sqlite3_file* g) {
        int closed = realOf(g)->pMethods->xClose(realOf(g));
        g->pMethods = nullptr;
        return closed;
    };
    methods_.xRead = [](sqlite3_file* g, void* out, int amount, sqlite3_int64 offset) {
        return realOf(g)->pMethods->xRead(realOf(g), out, amount, offset);
    };
    methods_.xWrite = [](sqlite3_file* g, const void* in, int amount, sqlite3_int64 offset) {
        auto* self = reinterpret_cast<File*>(g);
        long long end = offset + amount;
        long long now = self->name && current_ ? current_->sizes_[self->name] : 0;
        // Rewriting counted bytes costs nothing: at a count of 8192, 4096 bytes at offset 4096 end
        // at 8192 and skip the gate, while at 8192 they end at 12288 and ask for 4096 more.
        if (end > now && !grow(self->name, end)) return SQLITE_FULL;
        return realOf(g)->pMethods->xWrite(realOf(g), in, amount, offset);
    };
    methods_.xTruncate = [](sqlite3_file* g, sqlite3_int64 size) {
        auto* self = reinterpret_cast<File*>(g);
        if (!grow(self->name, size)) return SQLITE_FULL;
        int done = realOf(g)->pMethods->xTruncate(realOf(g), size);
        if (done == SQLITE_OK && self->name && current_) current_->sizes_[self->name] = size;
        return done;
    };
    methods_.xSync = [](sqlite3_file* g, int how) {
        return realOf(g)->pMethods->xSync(realOf(g), how);
    };
    methods_.xFileSize = [](sqlite3_file* g, sqlite3_int64* size) {
        return realOf(g)->pMethods->xFileSize(realOf(g), size);
    };
    methods_.xLock = [](sqlite3_file* g, int level) {
        return realOf(g)->pMethods->xLock(realOf(g), level);
    };
    methods_.xUnlock = [](sqlite3_file* g, int level) {
        return realOf(g)->pMethods->xUnlock(realOf(g), level);
    };
    methods_.xCheckReservedLock = [](sqlite3_file* g, int* held) {
        return realOf(g)->pMethods->xCheckReservedLock(realOf(g), held);
    };
    methods_.xFileControl = [](sqlite3_file* g, int op, void* arg) {
        // The size hint grows a file without a write; counted as the write would be.
        if (op == SQLITE_FCNTL_SIZE_HINT) {
            auto* self = reinterpret_cast<File*>(g);
            long long hint = *static_cast<sqlite3_int64*>(arg);
            long long now = self->name && current_ ? current_->sizes_[self->name] : 0;
            // Once granted, the hint is the file's count, so writes inside it are not charged
            // again.
            if (hint > now && !grow(self->name, hint)) return SQLITE_FULL;
        }
        return realOf(g)->pMethods->xFileControl(realOf(g), op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* g) {
        return realOf(g)->pMethods->xSectorSize(realOf(g));
    };
    methods_.xDeviceCharacteristics = [](sqlite3_file* g) {
        return realOf(g)->pMethods->xDeviceCharacteristics(realOf(g));
    };
    // The shared-memory index of a write-ahead log is a file beside the database ("-shm"); its
    // regions count as they are mapped, and are never refused (SQLite maps them at open).
    methods_.xShmMap = [](sqlite3_file* g, int region, int size, int extend, void volatile** at) {
        auto* self = reinterpret_cast<File*>(g);
        if (extend && self->name && current_) {
            std::string shm = std::string(self->name) + "-shm";
            long long& counted = current_->sizes_[shm];
            long long end = static_cast<long long>(region + 1) * size;
            // Takes the furthest end, not a sum, as several connections map the same regions:
            // region 1 of 32768 bytes gives 65536, however often it is mapped.
            if (end > counted) counted = end;
        }
        return realOf(g)->pMethods->xShmMap(realOf(g), region, size, extend, at);
    };
    methods_.xShmLock = [](sqlite3_file* g, int offset, int n, int how) {
        return realOf(g)->pMethods->xShmLock(realOf(g), offset, n, how);
    };
    methods_.xShmBarrier = [](sqlite3_file* g) { realOf(g)->pMethods->xShmBarrier(realOf(g)); };
    methods_.xShmUnmap = [](sqlite3_file* g, int deleteFlag) {
        auto* self = reinterpret_cast<File*>(g);
        if (deleteFlag && self->name && current_) {
            current_->sizes_.erase(std::string(self->name) + "-shm");
        }
        return realOf(g)->pMethods->xShmUnmap(realOf(g), deleteFlag);
    };
    methods_.xFetch = [](sqlite3_file* g, sqlite3_int64 offset, int amount, void** out) {
        return realOf(g)->pMethods->xFetch(realOf(g), offset, amount, out);
    };
    methods_.xUnfetch = [](sqlite3_file* g, sqlite3_int64 offset, void* at) {
        return realOf(g)->pMethods->xUnfetch(realOf(g), offset, at);
    };
    f->base.pMethods = &methods_;
    return SQLITE_OK;
}

}  // namespace testing_support
