// Opening a SQLite file that holds a program's data, with the checks every such file gets.
#pragma once

#include <string>

struct sqlite3;

namespace eng {

/// The checks a data file passes before anything is written to it, shared by every store of
/// the program, and the way a bad one is kept aside. A file is damaged only on SQLite's own word
/// (not a database, corrupt pages, a failed quick check); one that cannot be reached now
/// (permissions, a read-only medium, an I/O error) is unavailable and must be left alone.
class DatabaseFile {
public:
    enum class Verdict {
        OK,            ///< sound, of this program's schema or an older one
        NEWER_SCHEMA,  ///< sound, but written by a newer program (`PRAGMA user_version`)
        DAMAGED,       ///< keep it aside and start afresh
        UNAVAILABLE,   ///< may be fine but cannot be used now: leave it as it is
    };
    struct Checked {
        sqlite3* db = nullptr;  ///< open read-write for OK and NEWER_SCHEMA (the caller closes it)
        Verdict verdict = Verdict::UNAVAILABLE;
        long long version = 0;  ///< its `PRAGMA user_version`
        std::string reason;     ///< why it is not OK, as the end of a sentence about the file
    };
    /// How long a statement waits for another process to let go of the file.
    static constexpr int BUSY_TIMEOUT_MS = 1000;

    /// Opens (or creates, with its folders) `path` read-write through the SQLite VFS `fileLayer`
    /// ("" for the default) and checks it. Until `accept`, closing leaves a -wal file next to it
    /// as it was found, so a bad file is kept aside with all that belongs to it.
    static Checked open(const std::string& path, const std::string& fileLayer, int schemaVersion);
    /// The caller has found the file fit for use: closing folds the log into it again.
    static void accept(sqlite3* db);
    /// Renames `path` with its -wal, -shm and -journal files to
    /// "<path>.corrupt-<YYYYmmdd-HHMMSS>[-n]" (see keepAside); false with `error` set.
    static bool keepAside(const std::string& path, std::string& aside, std::string& error);
    /// True for SQLite result codes that say the bytes are bad.
    static bool isDamage(int code);
    /// Runs `sql`, which returns at most one value, into `text` and `number` (either may be
    /// null); the SQLite result code.
    static int queryOne(sqlite3* db, const char* sql, std::string* text, long long* number);
};

}  // namespace eng
