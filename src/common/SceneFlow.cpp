// The ways between the scenes, as the application installed them.
#include "common/SceneFlow.h"

#include "engine/base/Log.h"

#include "data/RunState.h"

namespace {
void take(const SceneFlow::Way& way, float dt, const char* where) {
    if (way) {
        way(dt);
        return;
    }
    // Only a scene built without the application (a tool, a test) meets this: stay put.
    eng::log("game: no way to the %s was set; the scene stays", where);
}
}  // namespace

void SceneFlow::install(Way toMenu, Way toRound) {
    menuWay_ = std::move(toMenu);
    roundWay_ = std::move(toRound);
}

void SceneFlow::gotoMainMenuScene(float dt) { take(menuWay_, dt, "menu"); }

void SceneFlow::playGame(float dt) { take(roundWay_, dt, "round"); }

void SceneFlow::playDaily(float dt) {
    // The round scene is built inside the way and takes the day as it is built.
    take(roundWay_, dt, "round");
    run_.dailyRoundDay = 0;
}
