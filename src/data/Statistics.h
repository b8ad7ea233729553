// What the player has done over all rounds: rounds, balls, bricks, items, best level, time.
#pragma once

#include <memory>
#include <string>

namespace eng {
class KeyValueStore;
}

/// The totals shown on the statistics card, kept in a store of their own beside the saved
/// progress (never among the game's keys). Counting is in memory; `save` writes what changed,
/// each total its own committed set, and the round saves at every turn's end and when it ends,
/// so a kill loses at most the turn in progress. One for each game, in its context: the round,
/// its balls and the menu's card all reach the same totals.
class Statistics {
public:
    static constexpr const char* KEY_ROUNDS = "roundsPlayed";
    static constexpr const char* KEY_BALLS = "ballsFired";
    static constexpr const char* KEY_BRICKS = "bricksBroken";
    static constexpr const char* KEY_ITEMS = "itemsTaken";
    static constexpr const char* KEY_BEST_LEVEL = "bestLevel";
    static constexpr const char* KEY_ROUND_FRAMES = "roundFrames";
    /// Frames of round time per second.
    static constexpr int FRAMES_PER_SECOND = 60;

    struct Totals {
        int roundsPlayed = 0;
        int ballsFired = 0;
        int bricksBroken = 0;
        int itemsTaken = 0;
        int bestLevel = 0;    ///< as the HUD shows levels: the first is 1
        int roundFrames = 0;  ///< game frames a round ran, 60 a second
        bool operator==(const Totals& o) const;
    };

    /// Reads the totals from the store at `path` ("stats.db" beside "progress.db"), which gets
    /// every check of the progress store (a damaged file kept aside, one that cannot be used
    /// now left alone and the totals kept in memory). With `mayWrite` false another copy of
    /// the game writes the folder: the totals start from the file and are never written.
    void open(const std::string& path, bool mayWrite = true);
    /// Zero totals kept in memory only (tests, runs without a folder).
    void openInMemory();
    /// Writes what is still unsaved, then keeps the totals in memory only (the folder is let
    /// go of).
    void close();

    const Totals& get() const { return totals_; }
    /// What has not been written yet differs from what was.
    bool hasUnsaved() const { return !(totals_ == saved_); }

    void roundStarted() { add(totals_.roundsPlayed, 1); }
    void ballFired() { add(totals_.ballsFired, 1); }
    void brickBroken() { add(totals_.bricksBroken, 1); }
    void itemTaken() { add(totals_.itemsTaken, 1); }
    /// A level (counted from 1) was reached; kept when it beats the best.
    void levelReached(int level);
    void roundFrame() { add(totals_.roundFrames, 1); }
    /// Writes every total that changed since the last save.
    void save();

    Statistics();
    /// Closes (what is unsaved is written).
    ~Statistics();

private:
    /// Adds without wrapping past the largest int: a total stops there.
    static void add(int& total, int amount);

    std::unique_ptr<eng::KeyValueStore> store_;
    Totals totals_;
    Totals saved_;
};
