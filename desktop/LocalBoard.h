// The desktop's leaderboard: the best levels reached on this machine, with the day of each.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct sqlite3;

/// Keeps every level the game submits, once, with the day it was first submitted, in its own
/// SQLite file (never in the game's progress store). Levels only ever come in as numbers and go
/// to SQL as bound parameters.
class LocalBoard {
public:
    struct Row {
        int level = 0;
        std::string day;  // "YYYY-MM-DD"
    };
    static constexpr int SCHEMA_VERSION = 1;

    /// Opens (or creates, with its folder) the board at `path`; "" keeps it in memory. Never
    /// null. The file gets the checks of the game's progress: a damaged one (not a database,
    /// corrupt pages, a table of another layout) is kept aside as
    /// "<path>.corrupt-<YYYYmmdd-HHMMSS>[-n]" and a fresh board starts there; one of a newer
    /// schema is shown as it is and never written (`notice` says so); one that cannot be opened
    /// now is left alone and the board lives in memory. Each logs one line.
    static std::unique_ptr<LocalBoard> open(const std::string& path);
    ~LocalBoard();
    LocalBoard(const LocalBoard&) = delete;
    LocalBoard& operator=(const LocalBoard&) = delete;

    /// Records `level` reached on `day`; a level already on the board keeps its first day.
    /// Levels below 1 are not records and are ignored. False when the write failed (logged).
    bool record(int level, const std::string& day);
    /// The best `count` levels, highest first.
    std::vector<Row> best(int count) const;
    /// The file, or "" in memory.
    const std::string& getPath() const { return path_; }
    /// True for a board of a newer game's file: shown, never written.
    bool isReadOnly() const { return readOnly_; }
    /// A short line for the player about the board, "" when there is nothing to say.
    std::string notice() const;

private:
    LocalBoard(sqlite3* db, std::string path, bool readOnly = false)
        : db_(db), path_(std::move(path)), readOnly_(readOnly) {}
    sqlite3* db_;
    std::string path_;
    bool readOnly_ = false;
};
