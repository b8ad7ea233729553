// The menu scene's rank panel.
#include "menu/LayerRank.h"

LayerRank* LayerRank::create() {
    auto* panel = new LayerRank();
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool LayerRank::init() { return LayerBase::init(); }
