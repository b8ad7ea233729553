// The menu scene's panel LayerBuy: the ball shop: a carousel of balls to choose and buy with coins.
#pragma once

#include "app/LayerBase.h"

class MenuScene;

class LayerBuy : public LayerBase {
public:
    static LayerBuy* create(MenuScene* scene);
    bool init() override;

protected:
    MenuScene* menuScene = nullptr;
};
