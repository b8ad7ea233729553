// The key-value store on SQLite: opening, checking, keeping bad files aside, typed get and set.
#include "engine/storage/KeyValueStore.h"

#include "engine/base/KeepAside.h"
#include "engine/base/Log.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace eng {
namespace {

// Why a database could not be used as it is.
enum class Verdict {
    OK,
    UNUSABLE,     // the file is bad: keep it aside and start afresh
    UNAVAILABLE,  // the file may be fine but cannot be reached now: leave it alone
};

// How long a set may wait for a reader in another process to let go of the file.
constexpr int BUSY_TIMEOUT_MS = 1000;

const char* const SELECT_SQL = "SELECT value FROM kv WHERE key = ?1";
const char* const UPSERT_SQL =
    "INSERT INTO kv (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";

// Companion files that belong to a database and must move with it.
const std::vector<std::string> COMPANION_SUFFIXES = {"-wal", "-shm", "-journal"};

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// mkdir -p of the folder part of `path`; failures show later as a file that cannot be opened.
void createParentFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (!folder.empty() && ::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return;
    }
}

// Only SQLite's own word that the bytes are bad makes a file unusable. Anything else (a file
// that cannot be opened or read now, a full disk, a lock) leaves the player's progress in place.
bool isDamage(int code) {
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

Verdict verdictOf(int code) { return isDamage(code) ? Verdict::UNUSABLE : Verdict::UNAVAILABLE; }

// A write that fails after the file passed its checks: a full disk or a read-only folder is
// no fault of the file, so it is left where it is.
Verdict failedWrite(sqlite3* db, int code, std::string& reason) {
    reason = sqlite3_errmsg(db);
    return verdictOf(code);
}

// Runs a statement that returns at most one value and reads it as text and as an integer.
int queryOne(sqlite3* db, const char* sql, std::string* text, long long* number) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const unsigned char* value = sqlite3_column_text(statement, 0);
            if (text) *text = value ? reinterpret_cast<const char*>(value) : "";
            if (number) *number = sqlite3_column_int64(statement, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

// Checks an opened database and brings it to the current schema. Nothing is written before the
// file has passed its checks, so a bad file is kept aside exactly as it was found.
Verdict checkAndSetUp(sqlite3* db, bool inMemory, std::string& reason) {
    long long version = 0;
    int rc = queryOne(db, "PRAGMA user_version", nullptr, &version);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errmsg(db);
        return verdictOf(rc);
    }
    if (version > KeyValueStore::SCHEMA_VERSION) {
        reason = "has a newer schema (version " + std::to_string(version) + ")";
        return Verdict::UNUSABLE;
    }
    std::string check;
    rc = queryOne(db, "PRAGMA quick_check", &check, nullptr);
    if (rc != SQLITE_OK) {
        reason = isDamage(rc) ? std::string("is corrupt (") + sqlite3_errmsg(db) + ")"
                              : sqlite3_errmsg(db);
        return verdictOf(rc);
    }
    if (check != "ok") {
        reason = "is corrupt (" + check + ")";
        return Verdict::UNUSABLE;
    }
    // A kv table of some other shape would only fail later, on every get and set.
    long long hasTable = 0;
    rc = queryOne(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'",
                  nullptr, &hasTable);
    if (rc == SQLITE_OK && hasTable) {
        for (const char* sql : {SELECT_SQL, UPSERT_SQL}) {
            sqlite3_stmt* probe = nullptr;
            rc = sqlite3_prepare_v2(db, sql, -1, &probe, nullptr);
            sqlite3_finalize(probe);
            if (rc != SQLITE_OK) break;
        }
        // A statement that does not fit the table fails to prepare with a plain error.
        if ((rc & 0xff) == SQLITE_ERROR) {
            reason = std::string("has a table of another layout (") + sqlite3_errmsg(db) + ")";
            return Verdict::UNUSABLE;
        }
    }
    if (rc != SQLITE_OK) {
        reason = sqlite3_errmsg(db);
        return verdictOf(rc);
    }
    std::string mode;
    rc = queryOne(db, "PRAGMA journal_mode=WAL", &mode, nullptr);
    if (rc != SQLITE_OK) return failedWrite(db, rc, reason);
    if (!inMemory && mode != "wal") {
        // Some file systems cannot share memory for WAL; the rollback journal is still safe.
        log("storage: write-ahead log unavailable, using journal mode '%s'", mode.c_str());
    }
    const char* setUp =
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value INTEGER);";
    rc = sqlite3_exec(db, setUp, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && version < KeyValueStore::SCHEMA_VERSION) {
        std::string bump = "PRAGMA user_version=" + std::to_string(KeyValueStore::SCHEMA_VERSION);
        rc = sqlite3_exec(db, bump.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) return failedWrite(db, rc, reason);
    return Verdict::OK;
}

// Opens `path` and checks it; on OK `out` holds the connection.
Verdict openChecked(const std::string& path, const std::string& fileLayer, sqlite3*& out,
                    std::string& reason) {
    out = nullptr;
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, flags, fileLayer.empty() ? nullptr : fileLayer.c_str());
    if (rc != SQLITE_OK) {
        reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        // Only a real file is ever kept aside; a missing folder or a directory is left alone.
        return isRegularFile(path) ? verdictOf(rc) : Verdict::UNAVAILABLE;
    }
    // A file we may read but not write (permissions, a read-only medium) still holds the
    // player's progress: it is left for a run that can write it.
    if (sqlite3_db_readonly(db, "main") == 1) {
        reason = "the file is read-only";
        sqlite3_close_v2(db);
        return Verdict::UNAVAILABLE;
    }
    // Until the file has passed its checks, closing must not fold a -wal file into it or
    // remove the -wal file: a bad database is kept aside with everything that belongs to it.
    int on = 1;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    Verdict verdict = checkAndSetUp(db, false, reason);
    if (verdict != Verdict::OK) {
        sqlite3_close_v2(db);
        return verdict;
    }
    int off = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &off);
    out = db;
    return Verdict::OK;
}

std::string describe(const std::string& reason) {
    // Reasons from SQLite are bare messages; ours already read as a sentence part.
    if (reason.rfind("is ", 0) == 0 || reason.rfind("has ", 0) == 0) return reason;
    return "cannot be read (" + reason + ")";
}

}  // namespace

KeyValueStore::KeyValueStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {
    if (!db_ || path_.empty()) return;
    // Replaces SQLite's own checkpoint every thousand pages: this store empties the log far
    // sooner, and needs the count to know when.
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int frames) {
            static_cast<KeyValueStore*>(self)->logFrames_ = frames;
            return SQLITE_OK;
        },
        this);
}

KeyValueStore::~KeyValueStore() {
    // The disk may have room again by now; the last chance for values that waited.
    if (!waiting_.empty() && writeWaiting() != SQLITE_OK) {
        log("storage: %zu changes could not be saved to '%s'", waiting_.size(), path_.c_str());
    }
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
}

std::unique_ptr<KeyValueStore> KeyValueStore::open(const std::string& path,
                                                   const std::string& fileLayer) {
    if (path.empty()) {
        log("storage: no path given; saved data is kept in memory only this run");
        return openInMemory();
    }
    createParentFolders(path);
    sqlite3* db = nullptr;
    std::string reason;
    Verdict verdict = openChecked(path, fileLayer, db, reason);
    if (verdict == Verdict::UNUSABLE) {
        std::string aside;
        std::string error;
        if (!keepAside(path, COMPANION_SUFFIXES, aside, error)) {
            log("storage: '%s' %s and cannot be kept aside (%s); saved data is kept in memory "
                "only this run",
                path.c_str(), describe(reason).c_str(), error.c_str());
            return openInMemory();
        }
        verdict = openChecked(path, fileLayer, db, reason);
        if (verdict == Verdict::OK) {
            log("storage: '%s' %s; kept aside as '%s', starting with an empty store", path.c_str(),
                describe(reason).c_str(), aside.c_str());
        } else {
            log("storage: '%s' kept aside as '%s', but a new store cannot be made there (%s); "
                "saved data is kept in memory only this run",
                path.c_str(), aside.c_str(), reason.c_str());
            return openInMemory();
        }
    } else if (verdict == Verdict::UNAVAILABLE) {
        log("storage: cannot open '%s' (%s); it is left as it is, and saved data is kept in "
            "memory only this run",
            path.c_str(), reason.c_str());
        return openInMemory(SaveState::NOT_SAVING);
    }
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, path));
    if (!store->prepareStatements()) {
        // The checks passed, so this is not the file's fault (out of memory, most likely).
        log("storage: cannot use '%s' (%s); saved data is kept in memory only this run",
            path.c_str(), sqlite3_errmsg(db));
        return openInMemory(SaveState::NOT_SAVING);
    }
    // What a crashed run left in the log goes into the database now, and the log starts empty:
    // from here on the file needs little more room than its own pages.
    store->truncateLog();
    return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::openInMemory() {
    return openInMemory(SaveState::SAVING);
}

std::unique_ptr<KeyValueStore> KeyValueStore::openInMemory(SaveState state) {
    sqlite3* db = nullptr;
    std::string reason;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) checkAndSetUp(db, true, reason);
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, ""));
    store->saveState_ = state;
    // Should even this fail, every get answers its default and every set is dropped.
    if (rc != SQLITE_OK || !store->prepareStatements()) {
        log("storage: cannot make a store in memory (%s)", db ? sqlite3_errmsg(db) : "no memory");
    }
    return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::openWhileFolderInUse(const std::string& path,
                                                                   const std::string& fileLayer) {
    std::unique_ptr<KeyValueStore> store = openInMemory(SaveState::FOLDER_IN_USE);
    sqlite3* file = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                             fileLayer.empty() ? nullptr : fileLayer.c_str());
    sqlite3_stmt* rows = nullptr;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(file, BUSY_TIMEOUT_MS);
        rc = sqlite3_prepare_v2(file, "SELECT key, value FROM kv", -1, &rows, nullptr);
    }
    int copied = 0;
    while (rc == SQLITE_OK && store->upsert_) {
        int step = sqlite3_step(rows);
        if (step != SQLITE_ROW) {
            rc = step == SQLITE_DONE ? SQLITE_OK : step;
            break;
        }
        if (sqlite3_column_type(rows, 0) != SQLITE_TEXT) continue;
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        sqlite3_bind_text(store->upsert_, 1, key, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(store->upsert_, 2, sqlite3_column_int64(rows, 1));
        sqlite3_step(store->upsert_);
        sqlite3_reset(store->upsert_);
        sqlite3_clear_bindings(store->upsert_);
        ++copied;
    }
    std::string reason = rc == SQLITE_OK ? "" : (file ? sqlite3_errmsg(file) : sqlite3_errstr(rc));
    sqlite3_finalize(rows);
    sqlite3_close_v2(file);
    if (reason.empty()) {
        log("storage: another copy of the program is saving to '%s'; this run starts from its %d "
            "values and keeps its own changes in memory only",
            path.c_str(), copied);
    } else {
        log("storage: another copy of the program is saving to '%s', which cannot be read now "
            "(%s); this run starts empty and keeps its changes in memory only",
            path.c_str(), reason.c_str());
    }
    return store;
}

bool KeyValueStore::prepareStatements() {
    const unsigned flags = SQLITE_PREPARE_PERSISTENT;
    return sqlite3_prepare_v3(db_, SELECT_SQL, -1, flags, &select_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, UPSERT_SQL, -1, flags, &upsert_, nullptr) == SQLITE_OK;
}

bool KeyValueStore::lookUp(const std::string& key, long long& value) {
    // A value that waits for room on the disk is newer than the file's.
    auto waiting = waiting_.find(key);
    if (waiting != waiting_.end()) {
        value = waiting->second;
        return true;
    }
    if (!select_) return false;
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(select_);
    bool found = rc == SQLITE_ROW && sqlite3_column_type(select_, 0) != SQLITE_NULL;
    if (found) value = sqlite3_column_int64(select_, 0);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        log("storage: cannot read '%s' (%s)", key.c_str(), sqlite3_errmsg(db_));
    }
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return found;
}

void KeyValueStore::write(const std::string& key, long long value) {
    if (!upsert_) return;
    waiting_[key] = value;
    commitWaiting(key);
}

void KeyValueStore::commitWaiting(const std::string& key) {
    int rc = writeWaiting();
    // A full disk is most often the log's doing: emptied, it leaves room for the pages.
    if ((rc & 0xff) == SQLITE_FULL && truncateLog()) rc = writeWaiting();
    if (rc != SQLITE_OK) {
        if (saveState_ != SaveState::FAILING) {
            log("storage: cannot save '%s' (%s); kept to be saved with the next change",
                key.c_str(), lastError_.c_str());
        }
        changeSaveState(SaveState::FAILING);
        return;
    }
    if (logFrames_ >= LOG_FRAMES_LIMIT) truncateLog();
    if (saveState_ == SaveState::FAILING) {
        log("storage: saving to '%s' again", path_.c_str());
        changeSaveState(SaveState::SAVING);
    }
    if (writeListener_) writeListener_();
}

int KeyValueStore::writeWaiting() {
    if (waiting_.empty()) return SQLITE_OK;
    // Several values wait only after a failure: they go in together or not at all.
    const bool together = waiting_.size() > 1;
    int rc = together ? sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
    for (auto it = waiting_.begin(); rc == SQLITE_OK && it != waiting_.end(); ++it) {
        const std::string& key = it->first;
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int64(upsert_, 2, it->second);
        rc = sqlite3_step(upsert_);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        if (rc != SQLITE_OK) lastError_ = sqlite3_errmsg(db_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
    }
    if (together && rc == SQLITE_OK) {
        rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) lastError_ = sqlite3_errmsg(db_);
    }
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) waiting_.clear();
    return rc;
}

bool KeyValueStore::truncateLog() {
    if (!db_ || isInMemory()) return false;
    // A reader in another process must not make a set wait: the log is emptied another time.
    sqlite3_busy_timeout(db_, 0);
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
    if (rc == SQLITE_OK) logFrames_ = 0;
    return rc == SQLITE_OK;
}

void KeyValueStore::settle() {
    truncateLog();
    if (!waiting_.empty()) commitWaiting(waiting_.begin()->first);
}

void KeyValueStore::changeSaveState(SaveState state) {
    if (state == saveState_) return;
    saveState_ = state;
    if (saveStateListener_) saveStateListener_(state);
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) {
    ++readCount_;
    long long value = 0;
    if (!lookUp(key, value)) return defaultValue;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value) { write(key, value); }

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) {
    ++readCount_;
    long long value = 0;
    if (!lookUp(key, value)) return defaultValue;
    return value != 0;
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) { write(key, value ? 1 : 0); }

bool KeyValueStore::hasKey(const std::string& key) {
    long long value = 0;
    return lookUp(key, value);
}

}  // namespace eng
