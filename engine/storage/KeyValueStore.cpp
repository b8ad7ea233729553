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
    sqlite3_busy_timeout(db, 1000);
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

KeyValueStore::KeyValueStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

KeyValueStore::~KeyValueStore() {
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
        return openInMemory();
    }
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, path));
    if (!store->prepareStatements()) {
        // The checks passed, so this is not the file's fault (out of memory, most likely).
        log("storage: cannot use '%s' (%s); saved data is kept in memory only this run",
            path.c_str(), sqlite3_errmsg(db));
        return openInMemory();
    }
    return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::openInMemory() {
    sqlite3* db = nullptr;
    std::string reason;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) checkAndSetUp(db, true, reason);
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, ""));
    // Should even this fail, every get answers its default and every set is dropped.
    if (rc != SQLITE_OK || !store->prepareStatements()) {
        log("storage: cannot make a store in memory (%s)", db ? sqlite3_errmsg(db) : "no memory");
    }
    return store;
}

bool KeyValueStore::prepareStatements() {
    const unsigned flags = SQLITE_PREPARE_PERSISTENT;
    return sqlite3_prepare_v3(db_, SELECT_SQL, -1, flags, &select_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, UPSERT_SQL, -1, flags, &upsert_, nullptr) == SQLITE_OK;
}

bool KeyValueStore::lookUp(const std::string& key, long long& value) {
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
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(upsert_, 2, value);
    int rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) {
        if (!writeFailing_) {
            log("storage: cannot save '%s' (%s)", key.c_str(), sqlite3_errmsg(db_));
        }
        writeFailing_ = true;
    } else {
        writeFailing_ = false;
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (!writeFailing_ && writeListener_) writeListener_();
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
