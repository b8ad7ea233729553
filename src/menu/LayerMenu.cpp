// The menu scene's panel LayerMenu.
#include "menu/LayerMenu.h"

LayerMenu* LayerMenu::create(MenuScene* scene) {
    auto* panel = new LayerMenu();
    panel->menuScene = scene;
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool LayerMenu::init() { return LayerBase::init(); }
