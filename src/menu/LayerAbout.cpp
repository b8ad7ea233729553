// The menu scene's panel LayerAbout.
#include "menu/LayerAbout.h"

LayerAbout* LayerAbout::create(MenuScene* scene) {
    auto* panel = new LayerAbout();
    panel->menuScene = scene;
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool LayerAbout::init() { return LayerBase::init(); }
