// The menu scene's panel LayerBuyHero: the hero shop: a carousel of heroes to choose and buy with coins.
#pragma once

#include "app/LayerBase.h"

class MenuScene;

class LayerBuyHero : public LayerBase {
public:
    static LayerBuyHero* create(MenuScene* scene);
    bool init() override;

protected:
    MenuScene* menuScene = nullptr;
};
