// Panel base behaviour.
#include "app/LayerBase.h"

#include "app/GameScene.h"

// Schedules the switch to the menu for VIDEO_ID_REVIVE, ignoring other ids.
void LayerBase::cancelBreakResult(int id) {
    if (id != VIDEO_ID_REVIVE) return;
    scheduleOnce(&GameScene::gotoMainMenuScene, 0.0f, "gotoMainMenuScene");
}
