// One game's state, made fresh.
#include "common/GameContext.h"

#include "engine/director/Director.h"

#include "common/SceneBase.h"
#include "data/SaveFolder.h"

GameContext::GameContext(eng::KeyValueStore* progressStore)
    : store_(progressStore),
      progress_(progressStore),
      bridge_(progress_, run_),
      fastForward_(settings_),
      flow_(run_) {
    settings_.openInMemory();
    statistics_.openInMemory();
    daily_.openInMemory();
    bridge_.setSceneRefresh([this] { refreshRunningScene(); });
}

GameContext::GameContext(const SaveFolder& saves)
    : store_(saves.store()),
      progress_(saves.store()),
      bridge_(progress_, run_),
      fastForward_(settings_),
      flow_(run_) {
    // The player's options sit beside the progress, in a file of their own; so are the totals
    // and the daily bests, never among the game's keys.
    settings_.open(saves.pathOf(SaveFolder::SETTINGS_FILE), saves.mayWrite());
    statistics_.open(saves.pathOf(SaveFolder::STATISTICS_FILE), saves.mayWrite());
    daily_.open(saves.pathOf(SaveFolder::DAILY_FILE), saves.mayWrite());
    bridge_.setSceneRefresh([this] { refreshRunningScene(); });
}

void GameContext::refreshRunningScene() {
    auto* scene = dynamic_cast<SceneBase*>(eng::Director::getInstance()->getRunningScene());
    if (scene && &scene->context() == this) scene->refreshData();
}
