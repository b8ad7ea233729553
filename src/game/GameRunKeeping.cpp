// The round kept across runs: when it may be taken, what of the round goes into it, how a kept
// round is set up again, and the round's end that leaves nothing to continue.
#include "engine/anim/Armature.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Sprite.h"

#include "common/GameContext.h"
#include "common/NodeTool.h"
#include "data/GameData.h"
#include "data/RunState.h"
#include "data/SavedRound.h"
#include "game/GameRun.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjHero.h"
#include "objects/ObjTags.h"

namespace {
constexpr float HERO_Y = 60.0f;
// The ball count stands this far above the launch point once a ball has landed.
constexpr float COUNT_ABOVE_LAUNCH = 20.0f;
}  // namespace

bool GameRun::isAtRest() const {
    return !startGame_ && launchLock == 0.0f && !lossCheckPending && !isSwing_ && !finished &&
           !isReviveOfferOpen();
}

void GameRun::captureRound(KeptRound& out) const {
    out.curLevel = context_.run().currentLevel;
    out.reviveNum = reviveNum;
    out.extraBallNum = extraBallNum;
    out.waitBallNum = waitBallNum;
    out.launchPos = launchPos;
    out.hero = hero ? hero->getPosition() : eng::Vec2(ObjHero::START_X, HERO_Y);
    out.heroPose = hero ? hero->getState() : ObjHero::POSE_STAND;
    out.aimAngle = aimAngle;
    out.launchAngle = launchAngle;
    out.shotAngle = shotAngle;
    out.timeCount = timeCount;
    out.doubleSkill = doubleSkill_;
    out.doubleSkillNum = context_.progress().getDoubleSkillNum();
    out.columnToggle = context_.run().columnToggle;
    out.mirrorToggle = context_.run().mirrorToggle;
    out.balls.clear();
    for (const auto& ball : balls) out.balls.push_back(ball->getPosition());
    // Broken blocks stay in the list as the round's history; the next turn never looks at them.
    out.blocks.clear();
    for (const auto& block : blocks) {
        if (!block || block->getTag() != TAG_BLOCK || block->getState() == OBJ_STATE_DIE) continue;
        KeptBlock kept;
        kept.kind = block->getClassId();
        kept.hitNum = block->hitNum;
        kept.startHitNum = block->startHitNum;
        kept.state = block->getState();
        kept.isUsed = block->isUsed;
        kept.position = block->getPosition();
        out.blocks.push_back(kept);
    }
}

void GameRun::continueFrom(const KeptRound& kept) {
    context_.run().currentLevel = kept.curLevel;
    context_.run().columnToggle = kept.columnToggle;
    context_.run().mirrorToggle = kept.mirrorToggle;
    for (const KeptBlock& saved : kept.blocks) {
        ObjBlock* block = ObjBlock::createKept(context_, saved.kind, saved.hitNum,
                                               saved.startHitNum, saved.state);
        if (!block) continue;
        block->isUsed = saved.isUsed;
        block->setPosition(saved.position);
        // A collected item had left the field; the list still counts it, as the round did.
        if (saved.state == OBJ_STATE_IDLE) {
            addChild(block, 1, TAG_BLOCK);
        } else {
            block->setTag(TAG_BLOCK);
        }
        blocks.emplace_back(block);
    }
    ObjBall* first = nullptr;
    for (const eng::Vec2& at : kept.balls) {
        ObjBall* ball = addBall(at);
        if (!first) first = ball;
    }
    hero = ObjHero::create(context_);
    if (hero) {
        hero->setPosition(kept.hero);
        hero->setState(kept.heroPose);
        addChild(hero, 1, TAG_HERO);
    }
    float h = first && first->getBallSprite() ? first->getBallSprite()->getContentSize().height
              : first                         ? first->getContentSize().height
                                              : 200.0f;
    ballLineOffset = ObjBall::sizeOffset(h);

    reviveNum = kept.reviveNum;
    extraBallNum = kept.extraBallNum;
    waitBallNum = kept.waitBallNum;
    launchPos = kept.launchPos;
    aimAngle = kept.aimAngle;
    launchAngle = kept.launchAngle;
    shotAngle = kept.shotAngle;
    timeCount = kept.timeCount;
    doubleSkill_ = kept.doubleSkill;
    // The stream of the next shot, armed as the turn's end armed it.
    streamX = launchPos.x;
    streamExtraBalls(extraBallNum, true);
    eng::Vec2 countAt(launchPos.x, launchPos.y + COUNT_ABOVE_LAUNCH);
    if (ballNumCross) ballNumCross->setPosition(countAt);
    if (ballNumLabel) {
        ballNumLabel->setPosition(countAt);
        ballNumLabel->setString(NodeTool::makeStr("%d", waitBallNum));
    }
    // The start hint went with the round's first shot.
    if (hintAnimation) hintAnimation->setVisible(false);
    // A new round starts without the charge; this one had it or not when it was kept.
    context_.progress().saveDoubleSkillNum(kept.doubleSkillNum);
}

void GameRun::finishRound() {
    finished = true;
    saveLevelPlayed();
    if (keptAcrossRuns) SavedRound::clear(context_.store());
}
