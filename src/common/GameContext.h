// Everything one game keeps while it runs: its progress and options, its run-time values, its
// sound switches, its bridge to the platform, its speed and its ways between scenes.
#pragma once

#include "common/FastForward.h"
#include "common/SceneFlow.h"
#include "data/DailyBoard.h"
#include "data/GameData.h"
#include "data/RoundRandom.h"
#include "data/RunState.h"
#include "data/Settings.h"
#include "data/Statistics.h"
#include "platform/Audio.h"
#include "platform/PlatformBridge.h"

class SaveFolder;

namespace eng {
class KeyValueStore;
}

/// The application makes one and hands it to every scene, which hands it to its panels and
/// pieces; nothing of the game is kept anywhere else. So a second one starts clean by
/// construction (a host starting the game again in one process makes a new one) and two can
/// live side by side. The engine's services (the director, the caches) stay the engine's.
class GameContext {
public:
    /// A game whose progress is in `progressStore` (null: kept in memory only); its options,
    /// totals and daily bests live in memory.
    explicit GameContext(eng::KeyValueStore* progressStore);
    /// A game on a save folder: the progress in its store, the options, totals and daily bests
    /// in their files beside it (read only when another copy writes the folder).
    explicit GameContext(const SaveFolder& saves);
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    /// The store the progress and the kept round are written to; null when there is none.
    eng::KeyValueStore* store() const { return store_; }
    GameData& progress() { return progress_; }
    RunState& run() { return run_; }
    Settings& settings() { return settings_; }
    Statistics& statistics() { return statistics_; }
    DailyBoard& daily() { return daily_; }
    RoundRandom& random() { return random_; }
    Audio& audio() { return audio_; }
    PlatformBridge& bridge() { return bridge_; }
    FastForward& fastForward() { return fastForward_; }
    SceneFlow& flow() { return flow_; }

private:
    // After a reward every panel of the running scene redraws, when that scene is this game's.
    void refreshRunningScene();

    // In the order each needs the ones before.
    eng::KeyValueStore* store_;
    RunState run_;
    GameData progress_;
    Settings settings_;
    Statistics statistics_;
    DailyBoard daily_;
    RoundRandom random_;
    Audio audio_;
    PlatformBridge bridge_;
    FastForward fastForward_;
    SceneFlow flow_;
};
