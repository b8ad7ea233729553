// The menu scene's panel LayerLottery: the lottery: a draw of a random ball for coins.
#pragma once

#include "app/LayerBase.h"

class MenuScene;

class LayerLottery : public LayerBase {
public:
    static LayerLottery* create(MenuScene* scene);
    bool init() override;

protected:
    MenuScene* menuScene = nullptr;
};
