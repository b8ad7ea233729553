// The menu scene's panel LayerStore.
#include "menu/LayerStore.h"

LayerStore* LayerStore::create(MenuScene* scene) {
    auto* panel = new LayerStore();
    panel->menuScene = scene;
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool LayerStore::init() { return LayerBase::init(); }
