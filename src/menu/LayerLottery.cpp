// The menu scene's panel LayerLottery.
#include "menu/LayerLottery.h"

LayerLottery* LayerLottery::create(MenuScene* scene) {
    auto* panel = new LayerLottery();
    panel->menuScene = scene;
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool LayerLottery::init() { return LayerBase::init(); }
