// Application start-up.
#include "app/AppDelegate.h"

#include "engine/director/Director.h"

#include "app/GameScene.h"
#include "app/MenuScene.h"
#include "app/SettingsEffects.h"
#include "data/GameData.h"
#include "data/GlobalsData.h"
#include "platform/Audio.h"
#include "platform/MessageSMS.h"
#include "ui/ReviveOfferFrame.h"

void AppDelegate::setDesignResolution() {
    eng::Director::getInstance()->setDesignResolutionSize(static_cast<float>(DESIGN_WIDTH),
                                                          static_cast<float>(DESIGN_HEIGHT),
                                                          eng::ResolutionPolicy::SHOW_ALL);
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    setDesignResolution();
    director->setAnimationInterval(1.0 / 60.0);
    SettingsEffects::follow();
    eng::Scene* first = nullptr;
    if (startScene == StartScene::Round) {
        first = GameScene::createScene();
    } else {
        first = MenuScene::createScene();
    }
    if (!first) return false;
    director->runWithScene(first);
    return true;
}

void AppDelegate::resetGameState() {
    GameData::unload();
    GlobalsData::resetAll();
    ReviveOfferFrame::forgetOffer();
    MessageSMS::resetRequests();
    // Sound and music are on at every start of the game.
    Audio::isNoMusic = true;
    Audio::isNoEffe = true;
}

void AppDelegate::applicationDidEnterBackground() { eng::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
}
