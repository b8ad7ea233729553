// The key-value store of saved data: typed integer and bool values on a SQLite database.
#pragma once

#include <functional>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

/// A durable map from text keys to integers (bools are stored as 0 and 1).
///
/// Every set is its own committed transaction in WAL mode with `synchronous=NORMAL`: once a set
/// has returned, the value survives a crash or kill of the process; a power cut can lose only
/// the last sets and never corrupts the file. A set costs tens of microseconds.
///
/// A file that SQLite reports damaged (not a database, corrupt pages), that fails its integrity
/// check, carries a newer schema or a kv table of another layout is never deleted: it is renamed
/// aside (with its -wal and -shm files) to "<name>.corrupt-<YYYYmmdd-HHMMSS>[-n]", one line is
/// logged, and a fresh store starts at the path. A file that cannot be opened, read or written
/// now (permissions, a read-only medium, an I/O error) is left in place and the store lives in
/// memory for the run, with one line logged; so does a bad file that cannot be renamed.
///
/// Main thread only.
class KeyValueStore {
public:
    /// The schema version kept in `PRAGMA user_version`.
    static constexpr int SCHEMA_VERSION = 1;

    /// Opens (or creates, with its parent folders) the store at `path`. Never null: on failure
    /// the store is in memory only (see `isInMemory`). `fileLayer` names a registered SQLite VFS
    /// to reach the file through ("" for the default); tests pass one that fails like a disk.
    static std::unique_ptr<KeyValueStore> open(const std::string& path,
                                               const std::string& fileLayer = "");
    /// A store that lives in memory only, for runs that must not touch the disk.
    static std::unique_ptr<KeyValueStore> openInMemory();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    /// The value under `key`, or `defaultValue` when there is none. Counts as one read.
    int getIntegerForKey(const std::string& key, int defaultValue);
    /// Writes `value` under `key` and commits it before returning.
    void setIntegerForKey(const std::string& key, int value);
    /// True when the value under `key` is non-zero; `defaultValue` when missing. One read.
    bool getBoolForKey(const std::string& key, bool defaultValue);
    /// Writes 1 or 0 under `key` and commits it before returning.
    void setBoolForKey(const std::string& key, bool value);
    /// True when a value is stored under `key` (not counted as a read).
    bool hasKey(const std::string& key);

    /// Called after every set that committed (not after one that failed), for hosts whose
    /// files live in memory until they are copied out (a browser page saves them then).
    void setWriteListener(std::function<void()> listener) { writeListener_ = std::move(listener); }

    /// How many get calls this store has served since it was opened.
    int readCount() const { return readCount_; }
    /// The database path, or "" for a store in memory.
    const std::string& getPath() const { return path_; }
    bool isInMemory() const { return path_.empty(); }

private:
    KeyValueStore(sqlite3* db, std::string path);
    bool prepareStatements();
    // Looks `key` up; false when missing (or on a read error, logged).
    bool lookUp(const std::string& key, long long& value);
    void write(const std::string& key, long long value);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::string path_;
    int readCount_ = 0;
    // Set after a failed write so a full disk logs one line, not one per frame.
    bool writeFailing_ = false;
    std::function<void()> writeListener_;
};

}  // namespace eng
