// The round's backdrop: the field picture from the round's scene file, below everything else.
#pragma once

#include "app/LayerBase.h"

class GameScene;

class LayerBg : public LayerBase {
public:
    static LayerBg* create(GameScene* scene);
    bool init() override;
    void initView() override;
    void refreshData() override {}

private:
    GameScene* gameScene = nullptr;
};
