// The menu scene: holds every menu panel, built once, and leaves for a round through a fade.
#pragma once

#include "common/SceneBase.h"

// Declares the scene that keeps a pointer to each menu panel and lends it out through getters, so
// that one panel can open another, as the store does with the ball shop.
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
    using SceneBase::SceneBase;

    static MenuScene* createScene(GameContext& context);
    bool init() override;

    // The getters return null before init() has run and for a panel that could not be made, so
    // callers check first, as LayerStore does before it opens the ball shop.
    LayerMenu* getMenuLayer() const { return menuLayer_; }
    LayerRank* getRankLayer() const { return rankLayer_; }
    LayerAbout* getAboutLayer() const { return aboutLayer_; }
    LayerBuy* getBuyLayer() const { return buyLayer_; }
    LayerBuyHero* getBuyHeroLayer() const { return buyHeroLayer_; }
    LayerLottery* getLotteryLayer() const { return lotteryLayer_; }
    LayerStore* getStoreLayer() const { return storeLayer_; }
    LayerDaily* getDailyLayer() const { return dailyLayer; }
    LayerStatistics* getStatisticsLayer() const { return statisticsLayer; }

    void refreshData() override;
    void update(float dt) override;

    static constexpr int PHYSICS_SUB_STEPS = 3;
    // Tied to PHYSICS_SUB_STEPS: 3 x 1/180 s gives 1/60 s for each update, so changing one alone
    // changes the menu world's pace.
    static constexpr float PHYSICS_STEP = 1.0f / 180.0f;

private:
    LayerMenu* menuLayer_ = nullptr;
    LayerRank* rankLayer_ = nullptr;
    LayerAbout* aboutLayer_ = nullptr;
    LayerBuy* buyLayer_ = nullptr;
    LayerBuyHero* buyHeroLayer_ = nullptr;
    LayerLottery* lotteryLayer_ = nullptr;
    LayerStore* storeLayer_ = nullptr;
    LayerDaily* dailyLayer = nullptr;
    LayerStatistics* statisticsLayer = nullptr;
};
