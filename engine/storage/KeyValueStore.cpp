// The key-value store on SQLite: opening, checking, keeping bad files aside, typed get and set.
#include "engine/storage/KeyValueStore.h"

#include "engine/base/KeepAside.h"
#include "engine/base/Log.h"
#include "engine/storage/DatabaseFile.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <sys/stat.h>

namespace eng {
namespace {

const char* const SELECT_SQL = "SELECT value FROM kv WHERE key = ?1";
const char* const UPSERT_SQL =
    "INSERT INTO kv (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";

// Record sets: one row per record, the set's name and the writer's format on every row.
const char* const RECORDS_TABLE_SQL =
    "CREATE TABLE IF NOT EXISTS records (set_name TEXT NOT NULL, position INTEGER NOT NULL, "
    "format INTEGER NOT NULL, record TEXT NOT NULL, PRIMARY KEY (set_name, position))";
const char* const SELECT_RECORDS_SQL =
    "SELECT position, format, record FROM records WHERE set_name = ?1 ORDER BY position";
const char* const DELETE_RECORDS_SQL = "DELETE FROM records WHERE set_name = ?1";
const char* const INSERT_RECORD_SQL =
    "INSERT INTO records (set_name, position, format, record) VALUES (?1, ?2, ?3, ?4)";
const char* const RENAME_RECORDS_SQL = "UPDATE records SET set_name = ?2 WHERE set_name = ?1";
const char* const COUNT_RECORDS_SQL = "SELECT count(*) FROM records WHERE set_name = ?1";

using Verdict = DatabaseFile::Verdict;

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Runs a statement that returns no rows and makes it ready for the next use.
int stepOnce(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

// A write that fails after the file passed its checks: a full disk or a read-only folder is
// no fault of the file, so it is left where it is.
Verdict failedWrite(sqlite3* db, int code, std::string& reason) {
    reason = "cannot be written (" + std::string(sqlite3_errmsg(db)) + ")";
    return DatabaseFile::isDamage(code) ? Verdict::DAMAGED : Verdict::UNAVAILABLE;
}

// Checks that a sound database (of schema `version`) fits this store, and brings it to the
// current schema. Nothing is written before the file has passed its checks, so a bad file is
// kept aside exactly as it was found.
Verdict fitAndSetUp(sqlite3* db, bool inMemory, long long version, std::string& reason) {
    // A kv table of some other shape would only fail later, on every get and set.
    long long hasTable = 0;
    int rc = DatabaseFile::queryOne(
        db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'", nullptr,
        &hasTable);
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
            return Verdict::DAMAGED;
        }
    }
    if (rc != SQLITE_OK) {
        reason = "cannot be read (" + std::string(sqlite3_errmsg(db)) + ")";
        return DatabaseFile::isDamage(rc) ? Verdict::DAMAGED : Verdict::UNAVAILABLE;
    }
    std::string mode;
    rc = DatabaseFile::queryOne(db, "PRAGMA journal_mode=WAL", &mode, nullptr);
    if (rc != SQLITE_OK) return failedWrite(db, rc, reason);
    if (!inMemory && mode != "wal") {
        // Some file systems cannot share memory for WAL; the rollback journal is still safe.
        log("storage: write-ahead log unavailable, using journal mode '%s'", mode.c_str());
    }
    const char* setUp =
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value INTEGER);";
    rc = sqlite3_exec(db, setUp, nullptr, nullptr, nullptr);
    // A table added beside the keys: a program that knows nothing of it reads the file as
    // before, so the schema version stays.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, RECORDS_TABLE_SQL, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && version < KeyValueStore::SCHEMA_VERSION) {
        std::string bump = "PRAGMA user_version=" + std::to_string(KeyValueStore::SCHEMA_VERSION);
        rc = sqlite3_exec(db, bump.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) return failedWrite(db, rc, reason);
    return Verdict::OK;
}

// Opens `path` and checks it; on OK `out` holds the connection. A newer schema is this store's
// to keep aside: it cannot read what a newer game may mean by its keys.
Verdict openChecked(const std::string& path, const std::string& fileLayer, sqlite3*& out,
                    std::string& reason) {
    out = nullptr;
    DatabaseFile::Checked checked =
        DatabaseFile::open(path, fileLayer, KeyValueStore::SCHEMA_VERSION);
    Verdict verdict = checked.verdict;
    if (verdict != Verdict::OK) reason = checked.reason;
    if (verdict == Verdict::NEWER_SCHEMA) verdict = Verdict::DAMAGED;
    if (verdict == Verdict::OK) verdict = fitAndSetUp(checked.db, false, checked.version, reason);
    if (verdict != Verdict::OK) {
        sqlite3_close_v2(checked.db);
        return verdict;
    }
    DatabaseFile::accept(checked.db);
    out = checked.db;
    return Verdict::OK;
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
    if ((!waiting_.empty() || !waitingRecords_.empty()) && writeWaiting() != SQLITE_OK) {
        log("storage: %zu changes could not be saved to '%s'",
            waiting_.size() + waitingRecords_.size(), path_.c_str());
    }
    for (sqlite3_stmt* statement :
         {select_, upsert_, selectRecords_, deleteRecords_, insertRecord_, renameRecords_}) {
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db_);
}

std::unique_ptr<KeyValueStore> KeyValueStore::open(const std::string& path,
                                                   const std::string& fileLayer) {
    if (path.empty()) {
        log("storage: no path given; saved data is kept in memory only this run");
        return openInMemory();
    }
    sqlite3* db = nullptr;
    std::string reason;
    Verdict verdict = openChecked(path, fileLayer, db, reason);
    if (verdict == Verdict::DAMAGED) {
        std::string aside;
        std::string error;
        if (!DatabaseFile::keepAside(path, aside, error)) {
            log("storage: '%s' %s and cannot be kept aside (%s); saved data is kept in memory "
                "only this run",
                path.c_str(), reason.c_str(), error.c_str());
            return openInMemory();
        }
        verdict = openChecked(path, fileLayer, db, reason);
        if (verdict == Verdict::OK) {
            log("storage: '%s' %s; kept aside as '%s', starting with an empty store", path.c_str(),
                reason.c_str(), aside.c_str());
        } else {
            log("storage: '%s' kept aside as '%s', but a new store cannot be made there (%s); "
                "saved data is kept in memory only this run",
                path.c_str(), aside.c_str(), reason.c_str());
            return openInMemory();
        }
    } else if (verdict == Verdict::UNAVAILABLE) {
        log("storage: '%s' %s; it is left as it is, and saved data is kept in memory only this "
            "run",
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
    store->prepareRecordStatements();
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
    if (rc == SQLITE_OK) fitAndSetUp(db, true, 0, reason);
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, ""));
    store->saveState_ = state;
    // Should even this fail, every get answers its default and every set is dropped.
    if (rc != SQLITE_OK || !store->prepareStatements()) {
        log("storage: cannot make a store in memory (%s)", db ? sqlite3_errmsg(db) : "no memory");
        return store;
    }
    store->prepareRecordStatements();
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
        sqlite3_busy_timeout(file, DatabaseFile::BUSY_TIMEOUT_MS);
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
    // No file yet is no failure: the first copy has saved nothing so far.
    struct stat st {};
    if (!reason.empty() && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) reason.clear();
    sqlite3_finalize(rows);
    sqlite3_close_v2(file);
    if (reason.empty()) {
        log("storage: another copy of the program is saving to '%s'; this run starts from the %d "
            "values saved there and keeps its own changes in memory only",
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

bool KeyValueStore::prepareRecordStatements() {
    const unsigned flags = SQLITE_PREPARE_PERSISTENT;
    bool ok = true;
    for (auto [sql, statement] : {std::pair{SELECT_RECORDS_SQL, &selectRecords_},
                                  std::pair{DELETE_RECORDS_SQL, &deleteRecords_},
                                  std::pair{INSERT_RECORD_SQL, &insertRecord_},
                                  std::pair{RENAME_RECORDS_SQL, &renameRecords_}}) {
        ok = ok && sqlite3_prepare_v3(db_, sql, -1, flags, statement, nullptr) == SQLITE_OK;
    }
    if (ok) return true;
    // The keys are fine; only what is kept in record sets goes unsaved this run.
    log("storage: the records table of '%s' has another layout (%s); record sets are not "
        "saved this run",
        path_.c_str(), sqlite3_errmsg(db_));
    for (sqlite3_stmt** statement :
         {&selectRecords_, &deleteRecords_, &insertRecord_, &renameRecords_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    return false;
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
    if (waiting_.empty() && waitingRecords_.empty()) return SQLITE_OK;
    // Several changes wait only after a failure: they go in together or not at all. A record
    // set is always several rows.
    const bool together = waiting_.size() + waitingRecords_.size() > 1 || !waitingRecords_.empty();
    int rc = together ? sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
    if (rc != SQLITE_OK) lastError_ = sqlite3_errmsg(db_);
    for (auto it = waiting_.begin(); rc == SQLITE_OK && it != waiting_.end(); ++it) {
        bindText(upsert_, 1, it->first);
        sqlite3_bind_int64(upsert_, 2, it->second);
        rc = stepOnce(upsert_);
        if (rc != SQLITE_OK) lastError_ = sqlite3_errmsg(db_);
    }
    for (auto it = waitingRecords_.begin(); rc == SQLITE_OK && it != waitingRecords_.end(); ++it) {
        rc = writeRecordSet(it->first, it->second);
        if (rc != SQLITE_OK) lastError_ = sqlite3_errmsg(db_);
    }
    if (together && rc == SQLITE_OK) {
        rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) lastError_ = sqlite3_errmsg(db_);
    }
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        waiting_.clear();
        waitingRecords_.clear();
    }
    return rc;
}

int KeyValueStore::writeRecordSet(const std::string& name, const std::optional<RecordSet>& set) {
    bindText(deleteRecords_, 1, name);
    int rc = stepOnce(deleteRecords_);
    if (!set) return rc;
    long long position = 0;
    for (auto it = set->records.begin(); rc == SQLITE_OK && it != set->records.end(); ++it) {
        bindText(insertRecord_, 1, name);
        sqlite3_bind_int64(insertRecord_, 2, position++);
        sqlite3_bind_int64(insertRecord_, 3, set->formatVersion);
        bindText(insertRecord_, 4, *it);
        rc = stepOnce(insertRecord_);
    }
    return rc;
}

void KeyValueStore::replaceRecords(const std::string& name, const RecordSet& set) {
    if (!insertRecord_) return;
    waitingRecords_[name] = set;
    commitWaiting(name);
}

void KeyValueStore::removeRecords(const std::string& name) {
    if (!deleteRecords_) return;
    waitingRecords_[name] = std::nullopt;
    commitWaiting(name);
}

KeyValueStore::RecordsRead KeyValueStore::readRecords(const std::string& name, RecordSet& out) {
    // A set that waits for room on the disk is newer than the file's.
    auto waiting = waitingRecords_.find(name);
    if (waiting != waitingRecords_.end()) {
        if (!waiting->second) return RecordsRead::NONE;
        out = *waiting->second;
        return RecordsRead::READ;
    }
    if (!selectRecords_) return RecordsRead::NONE;
    RecordSet found;
    bool whole = true;
    bindText(selectRecords_, 1, name);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(selectRecords_)) == SQLITE_ROW) {
        long long position = sqlite3_column_int64(selectRecords_, 0);
        long long format = sqlite3_column_int64(selectRecords_, 1);
        bool first = found.records.empty();
        // Rows written together count 0, 1, 2... in one format; anything else is not one set.
        if (sqlite3_column_type(selectRecords_, 0) != SQLITE_INTEGER ||
            sqlite3_column_type(selectRecords_, 1) != SQLITE_INTEGER ||
            sqlite3_column_type(selectRecords_, 2) != SQLITE_TEXT ||
            position != static_cast<long long>(found.records.size()) || format < INT_MIN ||
            format > INT_MAX || (!first && format != found.formatVersion)) {
            whole = false;
            break;
        }
        found.formatVersion = static_cast<int>(format);
        const unsigned char* text = sqlite3_column_text(selectRecords_, 2);
        found.records.emplace_back(reinterpret_cast<const char*>(text),
                                   static_cast<size_t>(sqlite3_column_bytes(selectRecords_, 2)));
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        log("storage: cannot read the records '%s' (%s)", name.c_str(), sqlite3_errmsg(db_));
    }
    sqlite3_reset(selectRecords_);
    sqlite3_clear_bindings(selectRecords_);
    if (!whole) return RecordsRead::DAMAGED;
    if (rc != SQLITE_DONE || found.records.empty()) return RecordsRead::NONE;
    out = std::move(found);
    return RecordsRead::READ;
}

bool KeyValueStore::keepRecordsAside(const std::string& name, std::string& aside) {
    if (!renameRecords_) return false;
    // The first name of that form no set has yet.
    const std::string base = name + ".aside-" + asideStamp();
    aside = base;
    for (int n = 1;; ++n) {
        sqlite3_stmt* count = nullptr;
        long long rows = 0;
        int rc = sqlite3_prepare_v2(db_, COUNT_RECORDS_SQL, -1, &count, nullptr);
        if (rc == SQLITE_OK) {
            bindText(count, 1, aside);
            rc = sqlite3_step(count);
            if (rc == SQLITE_ROW) rows = sqlite3_column_int64(count, 0);
        }
        sqlite3_finalize(count);
        if (rc != SQLITE_ROW) {
            log("storage: cannot keep the records '%s' aside (%s)", name.c_str(),
                sqlite3_errmsg(db_));
            return false;
        }
        if (rows == 0) break;
        aside = base + "-" + std::to_string(n);
    }
    bindText(renameRecords_, 1, name);
    bindText(renameRecords_, 2, aside);
    int rc = stepOnce(renameRecords_);
    if (rc != SQLITE_OK) {
        log("storage: cannot keep the records '%s' aside (%s)", name.c_str(), sqlite3_errmsg(db_));
        return false;
    }
    if (sqlite3_changes(db_) == 0) return false;
    if (writeListener_) writeListener_();
    return true;
}

bool KeyValueStore::truncateLog() {
    if (!db_ || isInMemory()) return false;
    // A reader in another process must not make a set wait: the log is emptied another time.
    sqlite3_busy_timeout(db_, 0);
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db_, DatabaseFile::BUSY_TIMEOUT_MS);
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
