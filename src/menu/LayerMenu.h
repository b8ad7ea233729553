// The menu scene's panel LayerMenu: the main menu: title screen, level numbers and the buttons to play and to open the other panels.
#pragma once

#include "app/LayerBase.h"

class MenuScene;

class LayerMenu : public LayerBase {
public:
    static LayerMenu* create(MenuScene* scene);
    bool init() override;

protected:
    MenuScene* menuScene = nullptr;
};
