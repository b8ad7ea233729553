// The menu scene's panel LayerStore: the store panel shown after a round: coins, levels, videos, rank and sharing.
#pragma once

#include "app/LayerBase.h"

class MenuScene;

class LayerStore : public LayerBase {
public:
    static LayerStore* create(MenuScene* scene);
    bool init() override;

protected:
    MenuScene* menuScene = nullptr;
};
