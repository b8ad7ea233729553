// A SQLite file layer with a disk quota: writes that would take the files past it fail as on a
// full disk.
#pragma once

#include <sqlite3.h>

#include <map>
#include <string>

namespace testing_support {

/// While alive, registers the file layer `NAME` over the default one. Every file opened through
/// it counts against one quota, as on a small disk of its own: the bytes of its files (grown by
/// writes, shrunk by truncation and deletion) and the shared-memory index of a write-ahead log.
/// A write or a truncation that would pass the quota fails with SQLITE_FULL and changes nothing.
/// Files are counted from their size when first opened. One at a time.
class DiskQuota {
public:
    static constexpr const char* NAME = "quobo-disk-quota";

    explicit DiskQuota(long long bytes);
    ~DiskQuota();
    DiskQuota(const DiskQuota&) = delete;
    DiskQuota& operator=(const DiskQuota&) = delete;

    /// Changes the quota (a disk that someone else filled, or freed).
    void setQuota(long long bytes) { quota_ = bytes; }
    /// The bytes counted now.
    long long used() const;
    /// How many writes or truncations were refused so far.
    int refusals() const { return refusals_; }
    /// The largest size that file `name` (a full path) reached.
    long long largest(const std::string& name) const;

private:
    struct File;
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags);
    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir);
    static bool grow(const char* name, long long size);
    static sqlite3_file* realOf(sqlite3_file* file);

    inline static DiskQuota* current_ = nullptr;
    inline static sqlite3_io_methods methods_{};
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    long long quota_ = 0;
    int refusals_ = 0;
    std::map<std::string, long long> sizes_;
    std::map<std::string, long long> largest_;
};

}  // namespace testing_support
