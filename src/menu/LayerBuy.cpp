// The menu scene's panel LayerBuy.
#include "menu/LayerBuy.h"

LayerBuy* LayerBuy::create(MenuScene* scene) {
    auto* panel = new LayerBuy();
    panel->menuScene = scene;
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool LayerBuy::init() { return LayerBase::init(); }
