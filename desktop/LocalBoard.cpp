// The desktop's leaderboard on SQLite.
#include "LocalBoard.h"

#include "engine/base/Log.h"
#include "engine/storage/DatabaseFile.h"

#include <sqlite3.h>

namespace {

using eng::DatabaseFile;

// The level is the primary key, so the table holds at most one row for a level. INSERT_ROW relies
// on this to spot a repeat.
constexpr const char* CREATE_TABLE =
    "CREATE TABLE IF NOT EXISTS best_levels (level INTEGER PRIMARY KEY, day TEXT NOT NULL)";
// OR IGNORE turns a second insert of a level into a successful no-op, so the first day stays. With
// a plain INSERT the repeat would fail on the key and `record` would report an error.
constexpr const char* INSERT_ROW = "INSERT OR IGNORE INTO best_levels (level, day) VALUES (?1, ?2)";
constexpr const char* SELECT_ROWS =
    "SELECT level, day FROM best_levels ORDER BY level DESC LIMIT ?1";

// False with `reason` set when a table by the board's name has another layout: every read and
// write would fail on it later.
bool tableFits(sqlite3* db, std::string& reason) {
    long long hasTable = 0;
    DatabaseFile::queryOne(
        db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'best_levels'",
        nullptr, &hasTable);
    // No table yet is a fit: `setUpSchema` creates it afterwards.
    if (!hasTable) return true;
    // Preparing compiles a statement against the real columns without running it, so a missing
    // `level` or `day` shows up here with no row read or written.
    for (const char* sql : {INSERT_ROW, SELECT_ROWS}) {
        sqlite3_stmt* probe = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &probe, nullptr);
        sqlite3_finalize(probe);
        // The low byte is the primary result code, so extended codes of SQLITE_ERROR match too.
        // Other failures, such as a busy file, say nothing about the layout and must not get the
        // board set aside as damaged.
        if ((rc & 0xff) == SQLITE_ERROR) {
            reason = std::string("has a table of another layout (") + sqlite3_errmsg(db) + ")";
            return false;
        }
    }
    return true;
}

// Runs on new and existing boards alike: IF NOT EXISTS leaves a present table and its rows alone.
// The version written must stay equal to SCHEMA_VERSION, which `open` passes to the check of the
// file.
bool setUpSchema(sqlite3* db) {
    return sqlite3_exec(db, CREATE_TABLE, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr) == SQLITE_OK;
}

sqlite3* openInMemory() {
    sqlite3* db = nullptr;
    // SQLite can hand back a handle even when opening fails, so the failure path below reads its
    // message and then closes it. Closing null does nothing.
    if (sqlite3_open(":memory:", &db) == SQLITE_OK && setUpSchema(db)) return db;
    eng::log("leaderboard: cannot make a board in memory (%s)", db ? sqlite3_errmsg(db) : "");
    sqlite3_close(db);
    return nullptr;
}

}  // namespace

// Tries the file at most twice. A damaged file met on the first pass is moved aside and the second
// pass starts afresh at the same path; whatever else goes wrong ends in the memory board at the
// bottom. If even that cannot be made, the object still exists with a null `db_`, which `record`
// and `best` check for.
std::unique_ptr<LocalBoard> LocalBoard::open(const std::string& path) {
    if (path.empty()) return std::unique_ptr<LocalBoard>(new LocalBoard(openInMemory(), ""));
    for (int attempt = 0; attempt < 2; ++attempt) {
        DatabaseFile::Checked checked = DatabaseFile::open(path, "", SCHEMA_VERSION);
        std::string reason = checked.reason;
        if (checked.verdict == DatabaseFile::Verdict::NEWER_SCHEMA) {
            eng::log(
                "leaderboard: '%s' is from a newer version of the game (schema %lld); it is "
                "shown as it is and no level is added to it",
                path.c_str(), checked.version);
            // Returns before `tableFits` and `setUpSchema`, since the latter would write our
            // version number over the newer one.
            return std::unique_ptr<LocalBoard>(new LocalBoard(checked.db, path, true));
        }
        if (checked.verdict == DatabaseFile::Verdict::OK) {
            if (!tableFits(checked.db, reason)) {
                // Changing the verdict sends a misfitting table down the same path as a damaged
                // file, further below.
                checked.verdict = DatabaseFile::Verdict::DAMAGED;
            } else if (setUpSchema(checked.db)) {
                DatabaseFile::accept(checked.db);
                return std::unique_ptr<LocalBoard>(new LocalBoard(checked.db, path));
            } else {
                // The message belongs to the connection, so it is copied into `reason` before the
                // handle is closed.
                reason = std::string("cannot be written (") + sqlite3_errmsg(checked.db) + ")";
                checked.verdict = DatabaseFile::Verdict::UNAVAILABLE;
            }
            // The handle is released before the file may be moved aside and its path opened again.
            sqlite3_close_v2(checked.db);
        }
        std::string aside;
        std::string error;
        // The limit to the first pass stops a path that keeps coming up damaged from being set
        // aside over and over.
        if (checked.verdict == DatabaseFile::Verdict::DAMAGED && attempt == 0) {
            if (DatabaseFile::keepAside(path, aside, error)) {
                eng::log("leaderboard: '%s' %s; kept aside as '%s', a fresh board starts",
                         path.c_str(), reason.c_str(), aside.c_str());
                continue;
            }
            reason += " and cannot be kept aside (" + error + ")";
        }
        eng::log(
            "leaderboard: '%s' %s; it is left as it is and this run's levels are kept in "
            "memory",
            path.c_str(), reason.c_str());
        break;
    }
    // The empty path makes `getPath` report a memory board, although the caller asked for a file.
    return std::unique_ptr<LocalBoard>(new LocalBoard(openInMemory(), ""));
}

std::string LocalBoard::notice() const {
    return readOnly_ ? "THIS BOARD IS FROM A NEWER VERSION: NOT UPDATED" : "";
}

// `record` and `best` finalize their statements before returning, so none is left to make this
// close fail as busy. A null `db_` is allowed.
LocalBoard::~LocalBoard() { sqlite3_close(db_); }

bool LocalBoard::record(int level, const std::string& day) {
    // One test, two answers: level 0 returns true, as there was nothing to record, while level 5
    // without a database returns false.
    if (level < 1 || !db_) return level < 1;
    // A newer game's file may mean something else by its rows: it is only read (said at open).
    if (readOnly_) return false;
    sqlite3_stmt* statement = nullptr;
    // The chain stops at the first step that fails. A level already on the board also ends in
    // SQLITE_DONE, so a repeat counts as done.
    bool done = sqlite3_prepare_v2(db_, INSERT_ROW, -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_bind_int(statement, 1, level) == SQLITE_OK &&
                sqlite3_bind_text(statement, 2, day.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    if (!done) eng::log("leaderboard: cannot record level %d (%s)", level, sqlite3_errmsg(db_));
    return done;
}

std::vector<LocalBoard::Row> LocalBoard::best(int count) const {
    std::vector<Row> rows;
    // SQLite takes a negative LIMIT as no limit at all, so a count below 1 has to be stopped here.
    if (!db_ || count < 1) return rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, SELECT_ROWS, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_int(statement, 1, count) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // SQLite owns this text and may drop it at the next step or at finalize; building the
            // Row copies it in time.
            const unsigned char* day = sqlite3_column_text(statement, 1);
            rows.push_back(Row{sqlite3_column_int(statement, 0),
                               day ? reinterpret_cast<const char*>(day) : ""});
        }
    }
    sqlite3_finalize(statement);
    return rows;
}
