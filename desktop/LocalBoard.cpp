// The desktop's leaderboard on SQLite.
#include "LocalBoard.h"

#include "engine/base/Log.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace {

// Running this on an existing table changes nothing. The level is the primary key, so a level can
// have one row at most.
constexpr const char* CREATE_TABLE =
    "CREATE TABLE IF NOT EXISTS best_levels (level INTEGER PRIMARY KEY, day TEXT NOT NULL)";

// Creates the table on a fresh file and refuses a file of a later schema.
bool prepareSchema(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int version = 0;
    // A fresh file reports version 0. A failed query leaves 0 as well, and the statements below
    // then decide whether the file is usable.
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        version = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    if (version > LocalBoard::SCHEMA_VERSION) {
        eng::log("leaderboard: file of schema %d is newer than this game's %d", version,
                 LocalBoard::SCHEMA_VERSION);
        return false;
    }
    if (sqlite3_exec(db, CREATE_TABLE, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    // The version is stamped only after the table exists, so a failed creation leaves the old
    // number in place.
    return sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr) == SQLITE_OK;
}

sqlite3* openDb(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.empty() ? ":memory:" : path.c_str(), &db) == SQLITE_OK &&
        prepareSchema(db)) {
        return db;
    }
    // SQLite usually hands back a handle even when opening fails. Its message is read before the
    // close, which frees it; closing null does nothing.
    eng::log("leaderboard: cannot use '%s' (%s)", path.c_str(), db ? sqlite3_errmsg(db) : "");
    sqlite3_close(db);
    return nullptr;
}

}  // namespace

std::unique_ptr<LocalBoard> LocalBoard::open(const std::string& path) {
    if (!path.empty()) {
        std::error_code ignored;
        // A folder that cannot be made is not reported here; the failed open that follows logs it
        // and leads to the board in memory.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        if (sqlite3* db = openDb(path))
            return std::unique_ptr<LocalBoard>(new LocalBoard(db, path));
        eng::log("leaderboard: keeping this run's levels in memory");
    }
    // Even the board in memory may fail to open, so db_ can be null and the methods below check
    // for it.
    return std::unique_ptr<LocalBoard>(new LocalBoard(openDb(""), ""));
}

LocalBoard::~LocalBoard() { sqlite3_close(db_); }

bool LocalBoard::record(int level, const std::string& day) {
    // A level below 1 counts as done with nothing written: level 0 gives true, while level 3
    // without a database gives false.
    if (level < 1 || !db_) return level < 1;
    sqlite3_stmt* statement = nullptr;
    // A level already recorded keeps its first day: the insert is ignored, yet the step still ends
    // as done and the result is true.
    bool done =
        sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO best_levels (level, day) VALUES (?1, ?2)",
                           -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_int(statement, 1, level) == SQLITE_OK &&
        sqlite3_bind_text(statement, 2, day.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    if (!done) eng::log("leaderboard: cannot record level %d (%s)", level, sqlite3_errmsg(db_));
    return done;
}

std::vector<LocalBoard::Row> LocalBoard::best(int count) const {
    std::vector<Row> rows;
    if (!db_ || count < 1) return rows;
    sqlite3_stmt* statement = nullptr;
    // With levels 3, 7 and 5 stored, a count of 2 gives 7 and then 5.
    if (sqlite3_prepare_v2(db_, "SELECT level, day FROM best_levels ORDER BY level DESC LIMIT ?1",
                           -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_int(statement, 1, count) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* day = sqlite3_column_text(statement, 1);
            rows.push_back(Row{sqlite3_column_int(statement, 0),
                               day ? reinterpret_cast<const char*>(day) : ""});
        }
    }
    // Reached on failure too, where the statement may be null, which finalizing accepts.
    sqlite3_finalize(statement);
    return rows;
}
