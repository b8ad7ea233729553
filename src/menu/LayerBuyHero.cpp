// The menu scene's panel LayerBuyHero.
#include "menu/LayerBuyHero.h"

LayerBuyHero* LayerBuyHero::create(MenuScene* scene) {
    auto* panel = new LayerBuyHero();
    panel->menuScene = scene;
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool LayerBuyHero::init() { return LayerBase::init(); }
