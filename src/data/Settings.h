// The player's options around the game's rules: volumes, aim guide, speed, colour-blind mode,
// reduced motion. Kept in their own file beside saved progress, never in the game's keys.
#pragma once

#include <functional>
#include <string>
#include <vector>

class Settings {
public:
    /// The file's format version; a file of a newer one is kept aside like a damaged one.
    static constexpr int FORMAT_VERSION = 1;

    /// Every option at its default plays the game exactly as it plays without options.
    struct Values {
        int musicVolume = 100;       ///< percent, 0..100
        int effectsVolume = 100;     ///< percent, 0..100
        bool aimGuide = false;       ///< dots along the first ball's path while aiming
        int defaultSpeed = 1;        ///< 1, 2 or 4 game frames per shown frame while a shot flies
        bool colourBlind = false;    ///< bricks and items told apart by shape as well as colour
        bool reducedMotion = false;  ///< no screen shake, fewer particles
        bool operator==(const Values& o) const;
        bool operator!=(const Values& o) const { return !(*this == o); }
    };

    using Listener = std::function<void(const Values& values)>;

    /// Reads the options from `path` ("settings.json" beside "progress.db"), or the defaults
    /// when there is no file yet (none is written until something changes). A file that is not
    /// valid JSON, holds no object or carries a newer format is kept aside as
    /// "<path>.corrupt-<YYYYmmdd-HHMMSS>[-n]" (never deleted) and the defaults are used; a value
    /// out of range falls back to its default alone. A file that cannot be read (permissions,
    /// not a plain file) is left as it is and the defaults hold for the run; one that is
    /// read-only gives its options, and changes to them hold for the run; neither is ever
    /// replaced. With `mayWrite` false (another copy of the game writes the folder) nothing is
    /// written either. Each case logs one line. False when the file was damaged.
    bool open(const std::string& path, bool mayWrite = true);
    /// The defaults, kept in memory only (headless runs, tests).
    void openInMemory();

    const Values& get() const { return values_; }
    /// Takes `values` (each clamped to its range), writes the file whole (a new file renamed
    /// over the old, so a crash leaves the old or the new one) unless the file is not to be
    /// written (see `open`), and tells the listeners. A failed write logs once a run.
    void set(const Values& values);
    const std::string& getPath() const { return path_; }

    /// Called after every change, in the order they were added. Returns an id for `removeListener`.
    int addListener(Listener listener);
    void removeListener(int id);

    /// The speeds a player may choose, in order.
    static const std::vector<int>& speeds();
    /// The speed after `speed` in that order, back to the first after the last (or for a speed
    /// that is none of them).
    static int nextSpeed(int speed);

private:
    bool write();

    Values values_;
    std::string path_;
    // False when the player's file must be left as it is: the options live in memory.
    bool writable_ = true;
    bool warnedWrite_ = false;
    struct Entry {
        int id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};
