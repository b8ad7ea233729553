// The menu scene: holds every menu panel, built once, and leaves for a round through a fade.
#pragma once

#include "app/SceneBase.h"

class LayerBase;

class MenuScene : public SceneBase {
public:
    static MenuScene* createScene();
    bool init() override;

    LayerBase* getMenuLayer() const { return menuLayer; }
    LayerBase* getRankLayer() const { return rankLayer; }
    LayerBase* getAboutLayer() const { return aboutLayer; }
    LayerBase* getBuyLayer() const { return buyLayer; }
    LayerBase* getBuyHeroLayer() const { return buyHeroLayer; }
    LayerBase* getLotteryLayer() const { return lotteryLayer; }
    LayerBase* getStoreLayer() const { return storeLayer; }

    /// Scheduler callback: builds a new round scene and fades to it over 0.5 s.
    static void playGame(float dt);

    void refreshData() override;
    void update(float dt) override;

    static constexpr int PHYSICS_SUB_STEPS = 3;
    static constexpr float PHYSICS_STEP = 1.0f / 180.0f;

private:
    LayerBase* menuLayer = nullptr;
    LayerBase* rankLayer = nullptr;
    LayerBase* aboutLayer = nullptr;
    LayerBase* buyLayer = nullptr;
    LayerBase* buyHeroLayer = nullptr;
    LayerBase* lotteryLayer = nullptr;
    LayerBase* storeLayer = nullptr;
};
