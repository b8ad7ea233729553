// The key-value store of saved data: typed integer and bool values on a SQLite database.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

/// A durable map from text keys to integers (bools are stored as 0 and 1).
///
/// Every set is its own committed transaction in WAL mode with `synchronous=NORMAL`: once a set
/// has returned, the value survives a crash or kill of the process; a power cut can lose only
/// the last sets and never corrupts the file. A set costs tens of microseconds; one in
/// `LOG_FRAMES_LIMIT` also empties the log, which costs the disk's two syncs (under a
/// millisecond on a solid-state disk).
///
/// A file that SQLite reports damaged (not a database, corrupt pages), that fails its integrity
/// check, carries a newer schema or a kv table of another layout is never deleted: it is renamed
/// aside (with its -wal and -shm files) to "<name>.corrupt-<YYYYmmdd-HHMMSS>[-n]", one line is
/// logged, and a fresh store starts at the path. A file that cannot be opened, read or written
/// now (permissions, a read-only medium, an I/O error) is left in place and the store lives in
/// memory for the run, with one line logged; so does a bad file that cannot be renamed.
///
/// The write-ahead log never grows past `LOG_FRAMES_LIMIT` pages: it is folded into the database
/// and emptied then, at open, and whenever a set finds the disk full (the set is then tried
/// again), so saving needs room for the database's own pages and a few more. A set that still
/// fails is kept and written with the next set; `getSaveState` and the save-state listener say
/// when saving stops and when it works again, for the host to tell the player.
///
/// Beside the keys the store keeps record sets: named lists of text records that a program
/// writes and reads as a whole (a game in progress, say), each written in one transaction, so
/// that a crash or kill leaves either the set before or the set after, never a mix. They share
/// the file, the save state and the waiting of the keys.
///
/// Main thread only.
class KeyValueStore {
public:
    /// The schema version kept in `PRAGMA user_version`.
    static constexpr int SCHEMA_VERSION = 1;
    /// Pages the write-ahead log may hold before it is folded into the database and emptied.
    static constexpr int LOG_FRAMES_LIMIT = 16;

    /// Whether what is set reaches the file.
    enum class SaveState {
        SAVING,         ///< every set so far is on file (or the store is in memory by choice)
        FAILING,        ///< the last sets could not be written; they go with the next set
        NOT_SAVING,     ///< the file cannot be used this run; sets live in memory
        FOLDER_IN_USE,  ///< another copy of the program writes this folder; sets live in memory
    };

    /// Opens (or creates, with its parent folders) the store at `path`. Never null: on failure
    /// the store is in memory only (see `isInMemory`). `fileLayer` names a registered SQLite VFS
    /// to reach the file through ("" for the default); tests pass one that fails like a disk.
    static std::unique_ptr<KeyValueStore> open(const std::string& path,
                                               const std::string& fileLayer = "");
    /// A store that lives in memory only, for runs that must not touch the disk.
    static std::unique_ptr<KeyValueStore> openInMemory();
    /// For a run that does not hold its data folder (another copy of the program does): a store
    /// in memory that starts with the values of the file at `path` as they are now (none when it
    /// cannot be read), never writes the file, and reports `FOLDER_IN_USE`. Hosts that learn
    /// who holds the folder some other way (a browser's locks) open their store through this.
    static std::unique_ptr<KeyValueStore> openWhileFolderInUse(const std::string& path,
                                                               const std::string& fileLayer = "");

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

    /// A list of text records in the format `formatVersion` of the program that wrote them.
    struct RecordSet {
        int formatVersion = 0;
        std::vector<std::string> records;
    };
    enum class RecordsRead {
        NONE,     ///< no set of that name (or it cannot be read now: logged)
        READ,     ///< the set, as it was last written
        DAMAGED,  ///< rows of the set do not make one whole set (mixed formats, gaps, not text)
    };
    /// Replaces the set `name` by `set` and commits it before returning, in one transaction: the
    /// file holds the old set or the new one, never part of either. A set of no records is
    /// no set.
    void replaceRecords(const std::string& name, const RecordSet& set);
    /// Removes the set `name`, committed before returning.
    void removeRecords(const std::string& name);
    /// Reads the set `name` into `out` (left alone unless READ).
    RecordsRead readRecords(const std::string& name, RecordSet& out);
    /// Renames the set `name` to "<name>.aside-<YYYYmmdd-HHMMSS>[-n]", a name nothing reads,
    /// for a set its owner cannot read: kept, never deleted. True with `aside` set to the new
    /// name; false when there is no such set or it could not be renamed (logged).
    bool keepRecordsAside(const std::string& name, std::string& aside);

    /// Called after every set that committed (not after one that failed), for hosts whose
    /// files live in memory until they are copied out (a browser page saves them then).
    void setWriteListener(std::function<void()> listener) { writeListener_ = std::move(listener); }

    /// Whether sets reach the file now (see `SaveState`).
    SaveState getSaveState() const { return saveState_; }
    /// Called each time the save state changes (a set fails after sets that were saved, or is
    /// saved after sets that failed), with the new state. Not called for the state at open.
    void setSaveStateListener(std::function<void(SaveState)> listener) {
        saveStateListener_ = std::move(listener);
    }
    /// Folds the write-ahead log into the database and empties it, and writes sets that are still
    /// waiting. For quiet moments; sets do it on their own when the log is full.
    void settle();

    /// How many get calls this store has served since it was opened.
    int readCount() const { return readCount_; }
    /// The database path, or "" for a store in memory.
    const std::string& getPath() const { return path_; }
    bool isInMemory() const { return path_.empty(); }

private:
    KeyValueStore(sqlite3* db, std::string path);
    static std::unique_ptr<KeyValueStore> openInMemory(SaveState state);
    bool prepareStatements();
    // The record statements; false (the sets unavailable, logged once) when the file has a
    // records table of another layout.
    bool prepareRecordStatements();
    // Writes one waiting set (null: removes it) inside the open transaction.
    int writeRecordSet(const std::string& name, const std::optional<RecordSet>& set);
    // Looks `key` up; false when missing (or on a read error, logged).
    bool lookUp(const std::string& key, long long& value);
    void write(const std::string& key, long long value);
    // Writes the waiting values and says when saving stops or works again; `key` names the
    // value set last, for the log.
    void commitWaiting(const std::string& key);
    // Commits every waiting value in one transaction; the SQLite code of the first failure.
    int writeWaiting();
    // Empties the write-ahead log; false when it could not be done now.
    bool truncateLog();
    void changeSaveState(SaveState state);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* selectRecords_ = nullptr;
    sqlite3_stmt* deleteRecords_ = nullptr;
    sqlite3_stmt* insertRecord_ = nullptr;
    sqlite3_stmt* renameRecords_ = nullptr;
    std::string path_;
    int readCount_ = 0;
    // Values set but not yet committed (the disk was full), by key: the latest of each.
    std::map<std::string, long long> waiting_;
    // Record sets replaced (or removed: no value) but not yet committed, by name.
    std::map<std::string, std::optional<RecordSet>> waitingRecords_;
    // Pages in the write-ahead log after the last commit, as SQLite reports them.
    int logFrames_ = 0;
    std::string lastError_;
    SaveState saveState_ = SaveState::SAVING;
    std::function<void()> writeListener_;
    std::function<void(SaveState)> saveStateListener_;
};

}  // namespace eng
