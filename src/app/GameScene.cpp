// The round scene.
#include "app/GameScene.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Sprite.h"

#include "common/GameContext.h"
#include "common/LayerBase.h"
#include "data/DailyBoard.h"
#include "data/RunState.h"
#include "data/SavedRound.h"
#include "game/AimGuide.h"
#include "game/GameRun.h"
#include "game/LineWarning.h"
#include "menu/LayerDaily.h"
#include "menu/LayerStore.h"
#include "menu/MenuScene.h"
#include "ui/LayerBg.h"
#include "ui/LayerData.h"
#include "ui/RecallButton.h"
#include "ui/SpeedButton.h"

#include <memory>

namespace {
constexpr float WALL_THICKNESS = 10.0f;
// The box reaches 5 points beyond the screen's sides and spans y 80 to H - 160.
constexpr float WALL_EXTRA_WIDTH = 10.0f;
constexpr float WALL_LOST_HEIGHT = 240.0f;
constexpr float WALL_CENTRE_DROP = 40.0f;
constexpr float BALL_HASH_CELL = 24.0f;
constexpr int BALL_HASH_COUNT = 2000;
}  // namespace

GameScene* GameScene::createScene(GameContext& context) {
    return createWithWorld<GameScene>(context, eng::Vec2(0, 0));
}

GameScene* GameScene::createNewRound(GameContext& context, bool keptAcrossRuns) {
    return createWithWorld<GameScene>(context, eng::Vec2(0, 0), [keptAcrossRuns](GameScene* scene) {
        scene->continueKept = false;
        scene->keptAcrossRuns = keptAcrossRuns;
    });
}

bool GameScene::init() {
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();

    auto* walls = eng::Sprite::create();
    auto* body = eng::PhysicsBody::createEdgeBox(
        eng::Size(visible.width + WALL_EXTRA_WIDTH, visible.height - WALL_LOST_HEIGHT),
        eng::PhysicsMaterial(), WALL_THICKNESS);
    for (eng::PhysicsShape* shape : body->getShapes()) {
        shape->setRestitution(1.0f);
        shape->setFriction(0.0f);
        shape->setDensity(1.0f);
    }
    body->setCategoryBitmask(1);
    body->setContactTestBitmask(1);
    walls->setPhysicsBody(body);
    walls->setPosition(visible.width / 2, visible.height / 2 - WALL_CENTRE_DROP);
    addChild(walls, 0, TAG_WALL);

    // Many fast small balls: a spatial hash about a ball's size beats the default tree.
    getPhysicsWorld()->useSpatialHash(BALL_HASH_CELL, BALL_HASH_COUNT);

    bgLayer_ = LayerBg::create(context_);
    if (bgLayer_) addChild(bgLayer_, -1);
    // A daily round is a round of its own: it neither continues the kept round nor is kept.
    if (DailyBoard::isDay(context_.run().dailyRoundDay)) keptAcrossRuns = false;
    std::unique_ptr<KeptRound> resumed = std::make_unique<KeptRound>();
    if (!continueKept || !keptAcrossRuns || !SavedRound::load(context_.store(), *resumed))
        resumed.reset();
    gameLayer_ =
        resumed ? GameRun::createContinuing(context_, *resumed) : GameRun::create(context_);
    if (gameLayer_) {
        addChild(gameLayer_, 0);
        gameLayer_->setKeptAcrossRuns(keptAcrossRuns);
        gameLayer_->setRestListener([this] {
            kept = true;
            keepRound();
        });
        kept = resumed != nullptr;
    }
    // Over the field, under the HUD; it draws nothing unless the player switched it on.
    if (gameLayer_) {
        if (AimGuide* guide = AimGuide::create(context_, gameLayer_)) addChild(guide, 0);
        if (LineWarning* warning = LineWarning::create(context_, gameLayer_)) addChild(warning, 0);
    }
    dataLayer_ = LayerData::create(context_, gameLayer_);
    if (dataLayer_) addChild(dataLayer_, 1);
    if (resumed && dataLayer_) {
        dataLayer_->resumeClocks(resumed->gameTimeLeft, resumed->doubleSkillCD,
                                 resumed->doubleSkillUseNum);
    }
    // Both live as long as the scene: the round tells its HUD what happens.
    if (gameLayer_) gameLayer_->setRoundEvents(dataLayer_);
    // Over the HUD, and shown only while a shot flies.
    if (SpeedButton* speed = SpeedButton::create(context_)) addChild(speed, 2);
    if (gameLayer_) {
        if (RecallButton* recall = RecallButton::create(context_, gameLayer_)) addChild(recall, 2);
    }

    refreshData();

    // The back key is ignored during a round.
    listenForKeyReleases([] {});
    scheduleUpdate();
    return true;
}

void GameScene::gotoMainMenuScene(GameContext& context, float) {
    MenuScene* menu = MenuScene::createScene(context);
    // A scene that failed to build would leave the fade with nothing to show: stay where we are.
    if (!menu) {
        eng::log("game: the menu scene could not be built");
        return;
    }
    // A daily round ends on the day's card with its best; every other round on the store.
    auto* round = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
    bool daily = round && round->getGameLayer() && round->getGameLayer()->isDailyRound();
    if (daily && menu->getDailyLayer()) {
        menu->getDailyLayer()->setShowHide(true);
    } else if (menu->getStoreLayer()) {
        menu->getStoreLayer()->setShowHide(true);
    }
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, menu));
}

void GameScene::playGame(GameContext& context, float) {
    eng::Director* director = eng::Director::getInstance();
    // A page pushed over the menu in this same frame (a lottery prize just won) comes first: a
    // replace now would cancel it. The round waits for the next press of play.
    if (director->hasPendingPush()) {
        eng::log("game: a page opened over the menu; the round does not start");
        return;
    }
    GameScene* scene = GameScene::createScene(context);
    if (!scene) {
        eng::log("game: the round scene could not be built");
        return;
    }
    director->replaceScene(eng::TransitionFade::create(0.5f, scene));
}

void GameScene::keepRound() {
    if (!kept || !gameLayer_ || !gameLayer_->isKeptAcrossRuns() || !gameLayer_->isAtRest()) return;
    // A round whose clock has run out is over, whatever else it shows.
    if (dataLayer_ && dataLayer_->getGameTimeLeft() <= 0) return;
    saveRound();
}

void GameScene::saveRound() {
    KeptRound round;
    gameLayer_->captureRound(round);
    if (dataLayer_) {
        round.gameTimeLeft = dataLayer_->getGameTimeLeft();
        round.doubleSkillCD = dataLayer_->getDoubleSkillCD();
        round.doubleSkillUseNum = dataLayer_->getDoubleSkillUseNum();
    }
    SavedRound::save(context_.store(), round);
}

void GameScene::keepRoundInProgress() {
    eng::Director* director = eng::Director::getInstance();
    for (size_t i = director->getSceneStackSize(); i-- > 0;) {
        if (auto* round = dynamic_cast<GameScene*>(director->getSceneAt(i))) {
            round->keepRound();
            return;
        }
    }
}

void GameScene::refreshData() {
    if (bgLayer_) bgLayer_->refreshData();
    if (gameLayer_) gameLayer_->refreshData();
    if (dataLayer_) dataLayer_->refreshData();
}

void GameScene::update(float) { stepWorld(PHYSICS_SUB_STEPS, PHYSICS_STEP); }
