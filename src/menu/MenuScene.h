// The menu scene: holds every menu panel, built once, and leaves for a round through a fade.
#pragma once

#include "common/SceneBase.h"

class LayerAbout;
class LayerBuy;
class LayerBuyHero;
class LayerDaily;
class LayerLottery;
class LayerMenu;
class LayerRank;
class LayerStatistics;
class LayerStore;

class MenuScene : public SceneBase {
public:
    static MenuScene* createScene();
    bool init() override;

    LayerMenu* getMenuLayer() const { return menuLayer; }
    LayerRank* getRankLayer() const { return rankLayer; }
    LayerAbout* getAboutLayer() const { return aboutLayer; }
    LayerBuy* getBuyLayer() const { return buyLayer; }
    LayerBuyHero* getBuyHeroLayer() const { return buyHeroLayer; }
    LayerLottery* getLotteryLayer() const { return lotteryLayer; }
    LayerStore* getStoreLayer() const { return storeLayer; }
    LayerDaily* getDailyLayer() const { return dailyLayer; }
    LayerStatistics* getStatisticsLayer() const { return statisticsLayer; }

    void refreshData() override;
    void update(float dt) override;

    static constexpr int PHYSICS_SUB_STEPS = 3;
    static constexpr float PHYSICS_STEP = 1.0f / 180.0f;

private:
    LayerMenu* menuLayer = nullptr;
    LayerRank* rankLayer = nullptr;
    LayerAbout* aboutLayer = nullptr;
    LayerBuy* buyLayer = nullptr;
    LayerBuyHero* buyHeroLayer = nullptr;
    LayerLottery* lotteryLayer = nullptr;
    LayerStore* storeLayer = nullptr;
    LayerDaily* dailyLayer = nullptr;
    LayerStatistics* statisticsLayer = nullptr;
};
