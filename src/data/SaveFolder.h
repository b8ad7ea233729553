// The folder a run saves to: its lock, the progress store, the options and the records in it.
#pragma once

#include <memory>
#include <string>

namespace eng {
class FolderLock;
class KeyValueStore;
}  // namespace eng

/// Opens what a host keeps in its data folder, as one copy of the game at a time may write it:
/// the first run on a folder holds its lock; a second plays on from the progress and options
/// found there but writes nothing (its store says so, and the game tells the player).
class SaveFolder {
public:
    static constexpr const char* LOCK_FILE = "quobo.lock";
    static constexpr const char* PROGRESS_FILE = "progress.db";
    static constexpr const char* SETTINGS_FILE = "settings.json";
    static constexpr const char* STATISTICS_FILE = "stats.db";
    static constexpr const char* DAILY_FILE = "daily.db";

    /// Takes the folder's lock, then opens the progress store in `folder`. The options, the totals
    /// and the daily board beside it are opened by the game that plays on it, from pathOf().
    static std::unique_ptr<SaveFolder> open(const std::string& folder);
    /// The same for a host that knows by other means that another copy holds `folder` (a
    /// browser page asks the browser's own locks): nothing in it is written.
    static std::unique_ptr<SaveFolder> openHeldElsewhere(const std::string& folder);
    ~SaveFolder();
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;

    /// The progress store; lives as long as this object.
    eng::KeyValueStore* store() const { return store_.get(); }
    /// False when another copy writes the folder.
    bool mayWrite() const { return mayWrite_; }
    /// Where `file` (one of the names above) lies in the folder.
    std::string pathOf(const char* file) const;

private:
    SaveFolder() = default;
    static std::unique_ptr<SaveFolder> openWith(const std::string& folder,
                                                std::unique_ptr<eng::FolderLock> lock,
                                                bool mayWrite);

    // Let go of after the store is closed, so no other copy writes while this one still may.
    std::unique_ptr<eng::FolderLock> lock_;
    std::unique_ptr<eng::KeyValueStore> store_;
    bool mayWrite_ = true;
    std::string folder_;
};
