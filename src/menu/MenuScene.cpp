// The menu scene.
#include "menu/MenuScene.h"

#include "engine/director/Director.h"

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
#include "platform/MessageSMS.h"

MenuScene* MenuScene::createScene() { return createWithWorld<MenuScene>(eng::Vec2(0, -980)); }

bool MenuScene::init() {
    Audio::getInstance()->prepare();

    // Built once, in this order; the main menu stays under the others for the scene's life.
    menuLayer = LayerMenu::create(this);
    buyLayer = LayerBuy::create(this);
    buyHeroLayer = LayerBuyHero::create(this);
    lotteryLayer = LayerLottery::create(this);
    storeLayer = LayerStore::create(this);
    rankLayer = LayerRank::create();
    aboutLayer = LayerAbout::create(this);
    dailyLayer = LayerDaily::create(this);
    statisticsLayer = LayerStatistics::create(this);
    const std::pair<LayerBase*, int> panels[] = {
        {menuLayer, 0},     {buyLayer, 10},   {buyHeroLayer, 10},
        {lotteryLayer, 10}, {storeLayer, 0},  {rankLayer, 12},
        {aboutLayer, 12},   {dailyLayer, 12}, {statisticsLayer, 12}};
    for (const auto& [panel, z] : panels) {
        if (panel) addChild(panel, z);
    }

    for (LayerBase* panel : std::initializer_list<LayerBase*>{
             menuLayer, buyLayer, buyHeroLayer, lotteryLayer, storeLayer, rankLayer, aboutLayer,
             dailyLayer, statisticsLayer}) {
        if (panel) panel->setVisible(panel == menuLayer);
    }

    refreshData();

    // Any key released on the menu (on a phone: the back key) asks for the exit dialog.
    listenForKeyReleases([] { MessageSMS::getInstance()->sms_exitGame(); });
    scheduleUpdate();
    return true;
}

void MenuScene::refreshData() {
    for (LayerBase* panel :
         std::initializer_list<LayerBase*>{menuLayer, rankLayer, aboutLayer, buyLayer, buyHeroLayer,
                                           lotteryLayer, storeLayer, dailyLayer, statisticsLayer}) {
        if (panel) panel->refreshData();
    }
}

void MenuScene::update(float) { stepWorld(PHYSICS_SUB_STEPS, PHYSICS_STEP); }
