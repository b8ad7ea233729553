// The daily round's board: the best level reached on each day, and the days' own dates.
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace eng {
class KeyValueStore;
}

/// Keeps one best level per day in a store of its own beside the saved progress ("daily.db",
/// with the progress store's checks), under "best-YYYYMMDD". Days are whole numbers YYYYMMDD of
/// the player's own calendar. One for each game, in its context: the daily round writes what
/// the menu's card reads.
class DailyBoard {
public:
    /// Opens the store at `path`; with `mayWrite` false (another copy writes the folder) the
    /// bests are read from it and never written.
    void open(const std::string& path, bool mayWrite = true);
    /// An empty board in memory only (tests, runs without a folder).
    void openInMemory();
    /// Lets go of the file: the board is empty and in memory from now on.
    void close();

    /// Keeps `level` (counted from 1) as the best of `day` when it beats the one kept. Levels
    /// below 1 and days that are not dates are ignored.
    void record(int day, int level);
    /// The best level of `day`, 0 when none was reached.
    int best(int day);

    /// The local calendar day of `when` as YYYYMMDD.
    static int dayOf(std::time_t when);
    /// The day before `day`.
    static int previousDay(int day);
    /// True for a real calendar date YYYYMMDD of the years 1900 to 9999.
    static bool isDay(int day);
    /// "YYYY-MM-DD".
    static std::string dayText(int day);
    /// The store's key for `day`.
    static std::string keyOf(int day);

    DailyBoard();
    ~DailyBoard();

private:
    std::unique_ptr<eng::KeyValueStore> store_;
    // Days already read: the round's HUD shows the day's best every frame.
    std::map<int, int> known_;
};
