// Data files on SQLite: open, check, keep aside.
#include "engine/storage/DatabaseFile.h"

#include "engine/base/KeepAside.h"

#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace eng {
namespace {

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

DatabaseFile::Verdict verdictOf(int code) {
    return DatabaseFile::isDamage(code) ? DatabaseFile::Verdict::DAMAGED
                                        : DatabaseFile::Verdict::UNAVAILABLE;
}

}  // namespace

bool DatabaseFile::isDamage(int code) {
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

int DatabaseFile::queryOne(sqlite3* db, const char* sql, std::string* text, long long* number) {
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

DatabaseFile::Checked DatabaseFile::open(const std::string& path, const std::string& fileLayer,
                                         int schemaVersion) {
    Checked out;
    createParentFolders(path);
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, flags, fileLayer.empty() ? nullptr : fileLayer.c_str());
    if (rc != SQLITE_OK) {
        out.reason =
            "cannot be read (" + std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")";
        sqlite3_close_v2(db);
        // Only a real file is ever kept aside; a missing folder or a directory is left alone.
        out.verdict = isRegularFile(path) ? verdictOf(rc) : Verdict::UNAVAILABLE;
        return out;
    }
    // A file we may read but not write (permissions, a read-only medium) still holds the
    // player's data: it is left for a run that can write it.
    if (sqlite3_db_readonly(db, "main") == 1) {
        out.reason = "cannot be written (the file is read-only)";
        sqlite3_close_v2(db);
        return out;
    }
    // Until the file has passed its checks, closing must not fold a -wal file into it or
    // remove the -wal file: a bad database is kept aside with everything that belongs to it.
    int on = 1;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);

    // The first read of the file tells a database from something else; the quick check then
    // reads every page.
    std::string check;
    rc = queryOne(db, "PRAGMA user_version", nullptr, &out.version);
    if (rc != SQLITE_OK) {
        out.reason = "cannot be read (" + std::string(sqlite3_errmsg(db)) + ")";
        out.verdict = verdictOf(rc);
    } else if ((rc = queryOne(db, "PRAGMA quick_check", &check, nullptr)) != SQLITE_OK) {
        out.reason = (isDamage(rc) ? "is corrupt (" : "cannot be read (") +
                     std::string(sqlite3_errmsg(db)) + ")";
        out.verdict = verdictOf(rc);
    } else if (check != "ok") {
        out.reason = "is corrupt (" + check + ")";
        out.verdict = Verdict::DAMAGED;
    } else if (out.version > schemaVersion) {
        out.reason = "has a newer schema (version " + std::to_string(out.version) + ")";
        out.verdict = Verdict::NEWER_SCHEMA;
        out.db = db;
        return out;
    } else {
        out.verdict = Verdict::OK;
        out.db = db;
        return out;
    }
    sqlite3_close_v2(db);
    return out;
}

void DatabaseFile::accept(sqlite3* db) {
    int off = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &off);
}

bool DatabaseFile::keepAside(const std::string& path, std::string& aside, std::string& error) {
    return eng::keepAside(path, COMPANION_SUFFIXES, aside, error);
}

}  // namespace eng
