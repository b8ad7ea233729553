// Application start-up.
#include "app/AppDelegate.h"

#include "engine/director/Director.h"
#include "engine/scene/Scene.h"

#include "app/GameScene.h"
#include "app/SettingsEffects.h"
#include "common/GameContext.h"
#include "data/SaveFolder.h"
#include "game/GameRun.h"
#include "menu/LayerMenu.h"
#include "menu/MenuScene.h"
#include "ui/LayerData.h"
#include "ui/SaveBanner.h"

#include <sys/stat.h>
#include <utility>

namespace {

// A shot flies while the running scene holds a round whose shot is out and whose revive offer
// is closed; a dialog over the round (pause, help) is the running scene then, and the round waits.
bool shotFlying() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return false;
    for (eng::Node* child : scene->getChildren()) {
        if (auto* run = dynamic_cast<GameRun*>(child)) {
            return run->isStartGame() && !run->isReviveOfferOpen();
        }
    }
    return false;
}

}  // namespace

AppDelegate::AppDelegate(eng::KeyValueStore* progressStore)
    : context_(std::make_unique<GameContext>(progressStore)) {
    context_->bridge().listenForAnswers();
}

AppDelegate::AppDelegate(const SaveFolder& saves) : context_(std::make_unique<GameContext>(saves)) {
    context_->bridge().listenForAnswers();
}

std::unique_ptr<AppDelegate> AppDelegate::onFolder(const std::string& folder) {
    std::unique_ptr<SaveFolder> saves = SaveFolder::open(folder);
    auto game = std::make_unique<AppDelegate>(*saves);
    game->ownFolder_ = std::move(saves);
    return game;
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::setDesignArea() {
    eng::Director::getInstance()->setDesignResolutionSize(static_cast<float>(DESIGN_WIDTH),
                                                          static_cast<float>(DESIGN_HEIGHT),
                                                          eng::ResolutionPolicy::SHOW_ALL);
}

void AppDelegate::prepareScenes() {
    setDesignArea();
    GameContext& context = *context_;
    // Every end of a round saves the level last played and then takes this way to the menu.
    auto leaveRound = [this, &context](float dt) {
        if (roundEndListener_) roundEndListener_(context.progress().getPreLevel());
        GameScene::gotoMainMenuScene(context, dt);
    };
    auto startRound = [&context](float dt) { GameScene::playGame(context, dt); };
    context.flow().install(leaveRound, startRound);
    context.fastForward().setShotQuery(&shotFlying);
}

void AppDelegate::setRoundEndListener(std::function<void(int levelLastPlayed)> listener) {
    roundEndListener_ = std::move(listener);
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
    SettingsEffects::follow(context_->settings());
    eng::Scene* first = nullptr;
    if (startScene_ == StartScene::Round) {
        first = GameScene::createScene(*context_);
    } else {
        first = MenuScene::createScene(*context_);
    }
    if (!first) return false;
    director->runWithScene(first);
    // The player hears it when progress is not being saved; saving as usual shows nothing.
    SaveBanner::follow(context_->store());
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

void AppDelegate::holdFastForward(bool held) { context_->fastForward().setHeld(held); }

bool AppDelegate::runAnotherFrame(int framesRun) {
    return context_->fastForward().runAnother(framesRun);
}

void AppDelegate::resetFastForward() { context_->fastForward().reset(); }

void AppDelegate::applicationDidEnterBackground() {
    GameScene::keepRoundInProgress();
    eng::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillTerminate() { GameScene::keepRoundInProgress(); }

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
}
