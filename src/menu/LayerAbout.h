// The menu scene's panel LayerAbout: an empty full-screen panel that pops in and out.
#pragma once

#include "app/LayerBase.h"

class MenuScene;

class LayerAbout : public LayerBase {
public:
    static LayerAbout* create(MenuScene* scene);
    bool init() override;

protected:
    MenuScene* menuScene = nullptr;
};
