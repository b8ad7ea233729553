// The menu scene.
#include "menu/MenuScene.h"

#include "engine/director/Director.h"

#include "common/GameContext.h"
#include "common/LayerBase.h"
#include "menu/LayerAbout.h"
#include "menu/LayerBuy.h"
#include "menu/LayerBuyHero.h"
#include "menu/LayerDaily.h"
#include "menu/LayerLottery.h"
#include "menu/LayerMenu.h"
#include "menu/LayerRank.h"
#include "menu/LayerStatistics.h"
#include "menu/LayerStore.h"
#include "platform/Audio.h"
#include "platform/PlatformBridge.h"

// Builds the menu's panels once, stacks them in one scene and steps the physics world on each
// update. init() makes the panels, adds them by depth, hides all but the main menu and refreshes
// their data before updates are scheduled. A panel that could not be made stays null and is passed
// over by the loops, so the scene still opens without it.
MenuScene* MenuScene::createScene(GameContext& context) {
    return createWithWorld<MenuScene>(context, eng::Vec2(0, -980));
}

bool MenuScene::init() {
    context_.audio().prepare();

    // Built once, in this order; the main menu stays under the others for the scene's life.
    menuLayer_ = LayerMenu::create(context_, this);
    buyLayer_ = LayerBuy::create(context_, this);
    buyHeroLayer_ = LayerBuyHero::create(context_, this);
    lotteryLayer_ = LayerLottery::create(context_, this);
    storeLayer_ = LayerStore::create(context_, this);
    rankLayer_ = LayerRank::create(context_);
    aboutLayer_ = LayerAbout::create(context_, this);
    dailyLayer = LayerDaily::create(context_, this);
    statisticsLayer = LayerStatistics::create(context_, this);
    // The store shares depth 0 with the main menu and lies above it only by being added later. The
    // ball shop at 10 can therefore open over the store.
    const std::pair<LayerBase*, int> panels[] = {
        {menuLayer_, 0},     {buyLayer_, 10},  {buyHeroLayer_, 10},
        {lotteryLayer_, 10}, {storeLayer_, 0}, {rankLayer_, 12},
        {aboutLayer_, 12},   {dailyLayer, 12}, {statisticsLayer, 12}};
    for (const auto& [panel, z] : panels) {
        if (panel) addChild(panel, z);
    }

    for (LayerBase* panel : std::initializer_list<LayerBase*>{
             menuLayer_, buyLayer_, buyHeroLayer_, lotteryLayer_, storeLayer_, rankLayer_,
             aboutLayer_, dailyLayer, statisticsLayer}) {
        if (panel) panel->setVisible(panel == menuLayer_);
    }

    refreshData();

    // Any key released on the menu (on a phone: the back key) asks for the exit dialog.
    listenForKeyReleases([] { PlatformBridge::askToExit(); });
    scheduleUpdate();
    return true;
}

// Hidden panels are refreshed too. For the store this also ends a running count-up.
void MenuScene::refreshData() {
    for (LayerBase* panel : std::initializer_list<LayerBase*>{
             menuLayer_, rankLayer_, aboutLayer_, buyLayer_, buyHeroLayer_, lotteryLayer_,
             storeLayer_, dailyLayer, statisticsLayer}) {
        if (panel) panel->refreshData();
    }
}

// The frame time is ignored: each call asks for 3 steps of 1/180 s, 1/60 s in all, so the world
// follows the frame count, not the clock.
void MenuScene::update(float) { stepWorld(PHYSICS_SUB_STEPS, PHYSICS_STEP); }
