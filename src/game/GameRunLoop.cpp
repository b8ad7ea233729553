// The round's set-up, per-frame work, end of a turn, level counter, loss check and revive.
#include "engine/actions/ActionInterval.h"
#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureAnimation.h"
#include "engine/anim/ArmatureDataManager.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Sprite.h"

#include "common/GameContext.h"
#include "common/NodeTool.h"
#include "common/SceneFlow.h"
#include "data/DailyBoard.h"
#include "data/GameData.h"
#include "data/RunState.h"
#include "data/Statistics.h"
#include "game/GameRun.h"
#include "game/RoundEvents.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjHero.h"
#include "objects/ObjMath.h"
#include "objects/ObjTags.h"
#include "platform/Audio.h"
#include "platform/PlatformBridge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// A revive clears every block at or below this height; each block above it goes with the chance
// below, in percent.
constexpr float REVIVE_SAFE_Y = 481.0f;
constexpr float REVIVE_CLEAR_CHANCE = 60.0f;
const eng::Vec2 FIRST_BALL(270, 100);
const eng::Vec2 HERO_START(ObjHero::START_X, 60);
const eng::Vec2 HINT_POSITION(270, 480);
const eng::Vec2 ARROW_START(370, 100);
// Stands 20 above the first ball, the same gap ballCollision keeps when it moves the count to a
// new launch point.
const eng::Vec2 BALL_COUNT_POSITION(270, 120);
}  // namespace

GameRun* GameRun::create(GameContext& context) {
    auto* layer = new GameRun(context);
    return eng::createWith(layer, layer->init());
}

GameRun::~GameRun() {
    // The round's totals reach the file when it ends, and the next round draws as a normal
    // one unless it says otherwise.
    context_.statistics().save();
    // The next round may already have set its own day before this one is destroyed; comparing the
    // days keeps that setting from being wiped.
    if (isDailyRound() && context_.random().day() == roundDay) context_.random().useDay(0);
}

// The kept round is only pointed to, and must live until this call returns. The pointer is set
// before init so that set-up can find it, and dropped afterwards so that the layer never holds on
// to the caller's data.
GameRun* GameRun::createContinuing(GameContext& context, const KeptRound& kept) {
    auto* layer = new GameRun(context);
    layer->continuing = &kept;
    GameRun* made = eng::createWith(layer, layer->init());
    if (made) made->continuing = nullptr;
    return made;
}

// Contacts are listened for only once the panel is up; if that fails, creation fails with it.
bool GameRun::init() {
    if (!initPanel()) return false;
    contact();
    return true;
}

// Puts the round's fields back to their starting values and loads its pictures and animations. The
// blocks, balls and hero are left to initView.
void GameRun::initData() {
    visibleSize = eng::Director::getInstance()->getVisibleSize();
    // A value that is no valid day becomes 0, and the draws are then those of a normal round.
    roundDay = DailyBoard::isDay(context_.run().dailyRoundDay) ? context_.run().dailyRoundDay : 0;
    context_.random().useDay(roundDay);
    context_.statistics().roundStarted();
    startGame_ = false;
    doubleSkill_ = false;
    streamCountdown_ = 0;
    launchAngle = shotAngle = launchLock = dragDx = aimAngle = 0.0f;
    launchPos = shotOrigin = eng::Vec2();
    streamX = 0.0f;
    streamFrames = extraBallNum = waitBallNum = returnedNum = 0;
    firstReturn = true;
    lossCheckPending = false;
    context_.run().currentLevel = 0;
    context_.run().rowHasPlusOne = 0;
    context_.run().reviveEarned = false;
    timeCount = ROUND_FLIGHT_TIME;
    // One revive a round: checkForLoss spends it on the first loss, and the second loss ends the
    // round.
    reviveNum = 1;

    eng::ArmatureDataManager& animations = *eng::ArmatureDataManager::getInstance();
    int heroId = context_.run().currentHeroId;
    // The pictures carry an extra 0 after the hero's number and the description does not: hero 3
    // loads hero_0/hero_30.png, hero_0/hero_30.plist and hero_0/hero_3.ExportJson.
    animations.addArmatureFileInfo(
        NodeTool::makeStr("%s%s%d%s", "hero_0/", "hero_", heroId, "0.png"),
        NodeTool::makeStr("%s%s%d%s", "hero_0/", "hero_", heroId, "0.plist"),
        NodeTool::makeStr("%s%s%d%s", "hero_0/", "hero_", heroId, ".ExportJson"));
    animations.addArmatureFileInfo("block/zhuankuaiAnimation0.png",
                                   "block/zhuankuaiAnimation0.plist",
                                   "block/zhuankuaiAnimation.ExportJson");
    animations.addArmatureFileInfo("tishiAnimation/tishiAnimation0.png",
                                   "tishiAnimation/tishiAnimation0.plist",
                                   "tishiAnimation/tishiAnimation.ExportJson");

    hintAnimation = eng::Armature::create("tishiAnimation");
    if (hintAnimation) {
        hintAnimation->getAnimation()->playWithIndex(0);
        hintAnimation->setPosition(HINT_POSITION);
        addChild(hintAnimation, 16);
    }

    aimArrow = eng::Sprite::create("ball/arrow.png");
    powerArrow = eng::Sprite::create("ball/arrow1.png");
    for (auto [arrow, z, tag] :
         {std::tuple{aimArrow, 18, 4000}, std::tuple{powerArrow, 17, 3000}}) {
        if (!arrow) continue;
        arrow->setScale(0.5f);
        // Anchored at the middle of its right edge, so the arrow turns and stretches about that
        // end.
        arrow->setAnchorPoint(eng::Vec2(1, 0.5f));
        arrow->setVisible(false);
        arrow->setPosition(ARROW_START);
        addChild(arrow, z, tag);
    }

    ballNumCross = eng::Sprite::create("ball/x.png");
    if (ballNumCross) {
        ballNumCross->setScale(0.36f);
        // The cross is anchored by its right edge and the number by its left, both at one point,
        // so they read as "x1" however many digits the number grows to. Code that moves one must
        // move the other to the same place.
        ballNumCross->setAnchorPoint(eng::Vec2(1, 0.5f));
        ballNumCross->setPosition(BALL_COUNT_POSITION);
        addChild(ballNumCross, 16, 3000);
    }
    ballNumLabel = NodeTool::createLabelAtlas(static_cast<float>(waitBallNum + 1),
                                              BALL_COUNT_POSITION, LABEL_BALL_COUNT);
    if (ballNumLabel) {
        ballNumLabel->setAnchorPoint(eng::Vec2(0, 0.5f));
        ballNumLabel->setScale(0.6f);
        addChild(ballNumLabel, 16);
    }

    PlatformBridge::showBanner();
    // A new round starts without a charge; continueFrom writes the kept number back for a
    // continued one.
    context_.progress().saveDoubleSkillNum(0);
}

// Fills the field in one of two ways: a kept round restores everything through continueFrom and
// returns, while a new one makes its first row, ball and hero here.
void GameRun::initView() {
    removeAllBalls();
    blocks.clear();
    if (continuing) {
        continueFrom(*continuing);
        return;
    }
    generateRow();
    if (isDailyRound()) {
        // Levels are counted from 0 inside and recorded from 1, so the opening row is level 1.
        context_.daily().record(roundDay, context_.run().currentLevel + 1);
    } else {
        context_.statistics().levelReached(context_.run().currentLevel + 1);
    }
    ObjBall* first = addBall(FIRST_BALL);
    hero = ObjHero::create(context_);
    if (hero) {
        hero->setPosition(HERO_START);
        addChild(hero, 1, TAG_HERO);
    }
    // The landing height depends on the ball's size, taken from its picture, else from the ball
    // itself, else from 200 when no ball could be made.
    float h = first && first->getBallSprite() ? first->getBallSprite()->getContentSize().height
              : first                         ? first->getContentSize().height
                                              : 200.0f;
    ballLineOffset = ObjBall::sizeOffset(h);
}

// Makes the ball both a child of the layer and an entry in the list whose size decides when a turn
// is over. Gives nullptr, with nothing added, when no ball can be made.
ObjBall* GameRun::addBall(const eng::Vec2& position) {
    ObjBall* ball = ObjBall::create(context_, startGame_);
    if (!ball) return nullptr;
    ball->setPosition(position);
    addChild(ball, 2, TAG_BALL);
    balls.emplace_back(ball);
    return ball;
}

void GameRun::removeAllBalls() {
    // The list keeps every ball alive until it is emptied; removal may happen inside a contact.
    std::vector<eng::RefPtr<ObjBall>> old;
    old.swap(balls);
    for (auto& ball : old) ball->setState(OBJ_STATE_DIE);
}

bool GameRun::isReviveOfferOpen() const { return events_ && events_->isReviveOfferOpen(); }

void GameRun::update(float dt) {
    context_.statistics().roundFrame();
    // An open revive offer freezes the flight clock, the win check and aiming, though the frame is
    // still counted in the statistics.
    if (isReviveOfferOpen()) return;
    if (startGame_) {
        updateTime(dt);
        // A field cleared in mid-shot moves on at once: the next row appears and the clock is
        // refilled while the balls keep flying.
        if (judgeWin()) doNextLevel();
        return;
    }
    // The arrows need a sideways drag of more than 2, a finger below where it first touched, and
    // no lock from a turn that is still ending.
    if (std::abs(dragDx) > 2 && touchStart.y - touchCurrent.y > 0 && launchLock == 0.0f) {
        placeArrows();
        if (aimArrow) aimArrow->setOpacity(255);
        if (powerArrow) powerArrow->setOpacity(255);
    }
}

void GameRun::updateTime(float dt) {
    streamExtraBalls(0, false);
    if (ballNumLabel) ballNumLabel->setString(NodeTool::makeStr("%d", waitBallNum));
    if (timeCount > 0) {
        timeCount -= dt;
        // With 0.01 s left and a frame of 0.016 s the clock would reach -0.006; it is set to 0,
        // and the outer test then keeps the failure from being raised again on later frames.
        if (timeCount <= 0) {
            timeCount = 0;
            showFailView();
        }
    }
}

// Stops the balls where they are without marking them landed, so the turn doesn't end by itself.
// The flag set here also makes isAtRest false, so a failed shot isn't taken for a round at rest.
void GameRun::showFailView() {
    for (auto& ball : balls) {
        ball->setBallVelocity(eng::Vec2(0, 0));
        if (ball->getBallBody()) ball->getBallBody()->setEnabled(false);
    }
    isSwing_ = true;
    if (events_) events_->failure();
}

// A block of any kind that isn't DIE keeps the level open, items as well as bricks. An empty list
// counts as won.
bool GameRun::judgeWin() {
    // Newest first: the list keeps every block of the round, nearly all of them broken long ago,
    // and the standing ones are among the newest; asked every frame of a shot, the answer is the
    // same either way.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        const auto& block = *it;
        if (block && block->getTag() == TAG_BLOCK && block->getState() != OBJ_STATE_DIE)
            return false;
    }
    return true;
}

// Reached from two sides: from update when the field is cleared, and from setRestartAddBallsPos at
// the end of a turn, cleared or not. It only adds a row; moving the old blocks down is the
// caller's part.
void GameRun::doNextLevel() {
    context_.random().seedFromClock();
    context_.audio().playEffect(EFFECT_LEVEL_UP);
    context_.run().currentLevel += 1;
    if (isDailyRound()) {
        // The day's board keeps the daily round's levels; the player's best is left alone.
        context_.daily().record(roundDay, context_.run().currentLevel + 1);
    } else {
        // The best is stored counting from 1: reaching index 4 with a best of 4 saves 5, while a
        // best of 5 stays as it is.
        if (context_.run().currentLevel >= context_.progress().getMaxLevel()) {
            context_.progress().saveMaxLevel(context_.run().currentLevel + 1);
        }
        context_.statistics().levelReached(context_.run().currentLevel + 1);
    }
    timeCount = ROUND_FLIGHT_TIME;
    if (events_) events_->levelWon();
    doubleSkill_ = false;
    generateRow();
}

// startGame_ is cleared before addBall, which hands it to the new ball. The ball at the launch
// point counts as one, so 3 extra balls make a waiting count of 4.
void GameRun::setRestartBallsData() {
    removeAllBalls();
    startGame_ = false;
    addBall(launchPos);
    waitBallNum = extraBallNum + 1;
    streamX = launchPos.x;
    streamExtraBalls(extraBallNum, true);
    if (ballNumLabel) ballNumLabel->setString(NodeTool::makeStr("%d", waitBallNum));
}

void GameRun::setRestartAddBallsPos() {
    // Waiting for the row: no shot until the new row is in and the loss check has looked at the
    // field, so that check never meets balls in flight.
    launchLock = 1.0f;
    lossCheckPending = true;
    // The old blocks move down before the new row is made, so the row finds its place free. The
    // loss check follows after a short delay and is the step that opens the lock again.
    shiftBlocksDown();
    doNextLevel();
    context_.statistics().save();
    scheduleOnce([this](float dt) { checkForLoss(dt); }, LOSS_CHECK_DELAY, "setPopupFuHuo");
}

// Ends the wait begun by setRestartAddBallsPos in one of three ways: aiming resumes, the revive is
// offered, or the round is finished and the main menu follows. Items that reach the line count
// here as bricks do.
void GameRun::checkForLoss(float) {
    lossCheckPending = false;
    bool reached = false;
    for (auto& block : blocks) {
        if (!block || block->getState() == OBJ_STATE_DIE) continue;
        if (block->getPositionY() <= LOSS_LINE_Y) {
            reached = true;
            break;
        }
    }
    if (!reached) {
        // The row arrived 0.05 s ago and held the lock for this check: aiming again.
        launchLock = 0.0f;
        if (restListener) restListener();
        return;
    }
    if (reviveNum > 0) {
        // The lock stays shut while the offer is up. A granted revive goes through
        // setRestartAddBallsPos again, and the check after it frees the aim.
        reviveNum -= 1;
        if (events_) events_->gameOver();
        return;
    }
    finishRound();
    scheduleWay(&SceneFlow::gotoMainMenuScene, "gotoMainMenuScene");
}

void GameRun::saveLevelPlayed() const {
    if (isDailyRound()) return;
    context_.progress().savePlayedLevel(context_.run().currentLevel);
}

bool GameRun::isBrickNearLine() const {
    // The next shift moves every brick down a cell; items low in the field go instead.
    for (const auto& block : blocks) {
        if (!block || block->getTag() != TAG_BLOCK || block->getState() != OBJ_STATE_IDLE ||
            !block->isBrick()) {
            continue;
        }
        // Looks one shift ahead: if a cell were 70 and the line at 200, a brick at 270 or lower
        // would count.
        if (block->getPositionY() - BLOCK_CELL <= LOSS_LINE_Y) return true;
    }
    return false;
}

// With no brick standing this gives the height of the screen, so ask isBrickNearLine first if a
// real row is needed.
float GameRun::nearLineRowY() const {
    float lowest = visibleSize.height;
    for (const auto& block : blocks) {
        if (!block || block->getTag() != TAG_BLOCK || block->getState() != OBJ_STATE_IDLE ||
            !block->isBrick()) {
            continue;
        }
        lowest = std::min(lowest, block->getPositionY());
    }
    return lowest;
}

void GameRun::refreshData() {
    if (!context_.run().reviveEarned) return;
    // Cleared before the grant, so one earned revive is used once however often this is called.
    context_.run().reviveEarned = false;
    reviveGranted();
}

void GameRun::reviveGranted() {
    // Leaves the work to the scheduler, so the field isn't changed from within the caller's own
    // call.
    scheduleOnce([this](float dt) { revive(dt); }, 0.0f, "setFuHuo");
}

void GameRun::revive(float) {
    for (auto& block : blocks) {
        if (!block || block->getState() == OBJ_STATE_DIE) continue;
        if (block->getPositionY() <= REVIVE_SAFE_Y) {
            block->setState(OBJ_STATE_DIE);
            continue;
        }
        // A draw of 0.45 gives 45 and clears the block; 0.75 gives 75 and leaves it standing.
        if (randomUnit(context_.random()) * 100.0f < REVIVE_CLEAR_CHANCE) {
            block->setState(OBJ_STATE_DIE);
        }
    }
    // Ends the turn as a normal one would, so the survivors still move down a row and are checked
    // against the line.
    setRestartAddBallsPos();
}
