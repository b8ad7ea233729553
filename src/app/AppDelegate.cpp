// Application start-up.
#include "app/AppDelegate.h"

#include "engine/director/Director.h"

#include "app/GameScene.h"
#include "app/SettingsEffects.h"
#include "common/SceneFlow.h"
#include "data/GameData.h"
#include "data/GlobalsData.h"
#include "game/FastForward.h"
#include "menu/LayerMenu.h"
#include "menu/MenuScene.h"
#include "platform/Audio.h"
#include "platform/PlatformBridge.h"
#include "ui/LayerData.h"
#include "ui/ReviveOfferFrame.h"
#include "ui/SaveBanner.h"

#include <sys/stat.h>
#include <utility>

namespace {

std::function<void(int)>& roundEndListener() {
    static std::function<void(int)> listener;
    return listener;
}

// Every end of a round saves the level last played and then takes this way to the menu.
void leaveRound(float dt) {
    if (roundEndListener()) roundEndListener()(GameData::getInstance()->getPreLevel());
    GameScene::gotoMainMenuScene(dt);
}

}  // namespace

void AppDelegate::prepareScenes() {
    eng::Director::getInstance()->setDesignResolutionSize(static_cast<float>(DESIGN_WIDTH),
                                                          static_cast<float>(DESIGN_HEIGHT),
                                                          eng::ResolutionPolicy::SHOW_ALL);
    SceneFlow::install(&leaveRound, &GameScene::playGame);
}

void AppDelegate::setRoundEndListener(std::function<void(int levelLastPlayed)> listener) {
    roundEndListener() = std::move(listener);
}

std::string AppDelegate::missingGameFile(const std::string& assetsRoot) {
    for (const char* name : {LayerMenu::TITLE_FILE, LayerMenu::UI_FILE}) {
        struct stat st {};
        std::string path = assetsRoot + "/" + name;
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return name;
    }
    return "";
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    prepareScenes();
    director->setAnimationInterval(1.0 / 60.0);
    SettingsEffects::follow();
    eng::Scene* first = nullptr;
    if (startScene_ == StartScene::Round) {
        first = GameScene::createScene();
    } else {
        first = MenuScene::createScene();
    }
    if (!first) return false;
    director->runWithScene(first);
    // The player hears it when progress is not being saved; saving as usual shows nothing.
    SaveBanner::follow();
    return true;
}

void AppDelegate::pauseRound() {
    eng::Director* director = eng::Director::getInstance();
    if (auto* round = dynamic_cast<GameScene*>(director->getRunningScene())) {
        if (round->getDataLayer()) round->getDataLayer()->pauseFromKey();
        return;
    }
    // Over the pause dialog the round lies just below it; the same key resumes.
    size_t depth = director->getSceneStackSize();
    auto* below = depth >= 2 ? dynamic_cast<GameScene*>(director->getSceneAt(depth - 2)) : nullptr;
    if (below && below->getDataLayer()) below->getDataLayer()->resumeFromKey();
}

void AppDelegate::holdFastForward(bool held) { FastForward::getInstance().setHeld(held); }

bool AppDelegate::runAnotherFrame(int framesRun) {
    return FastForward::getInstance().runAnother(framesRun);
}

void AppDelegate::resetFastForward() { FastForward::getInstance().reset(); }

void AppDelegate::resetGameState() {
    GameData::unload();
    GlobalsData::resetAll();
    ReviveOfferFrame::forgetOffer();
    PlatformBridge::resetRequests();
    // Sound and music are on at every start of the game.
    Audio::musicOn = true;
    Audio::effectsOn = true;
}

void AppDelegate::applicationDidEnterBackground() {
    GameScene::keepRoundInProgress();
    eng::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillTerminate() { GameScene::keepRoundInProgress(); }

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
}
