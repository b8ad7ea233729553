// What happens when a flying ball meets something: hits, items, landing, beams.
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureAnimation.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Sprite.h"

#include "common/GameContext.h"
#include "data/GameData.h"
#include "data/Statistics.h"
#include "game/GameRun.h"
#include "game/RoundEvents.h"
#include "objects/BlockKinds.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjEliminate.h"
#include "objects/ObjHero.h"
#include "objects/ObjMath.h"
#include "objects/ObjTags.h"
#include "platform/Audio.h"

#include <cmath>
#include <cstdlib>

namespace {
// The span the launch point may lie in: ballCollision moves a first landing at x = 20 to 50 and
// one at x = 530 to 500, so the next shot never starts right at a side.
constexpr float LAND_MIN_X = 50.0f;
constexpr float LAND_MAX_X = 500.0f;
constexpr float HERO_Y = 60.0f;
constexpr float RETURN_TIME = 0.1f;
constexpr float SIGN_TIME = 1.0f;
constexpr float POP_SCALE = 1.2f;
constexpr float POP_TIME = 0.02f;
constexpr float BEAM_FADE_TIME = 0.02f;

// Gives nullptr when the shape is null or has no body; onContactBegin then drops the contact.
eng::Node* nodeOf(eng::PhysicsShape* shape) {
    return shape && shape->getBody() ? shape->getBody()->getNode() : nullptr;
}

// The pop of a fired item: a quick swell and back.
void pop(eng::Node* item) {
    // The growth is relative and its reverse undoes just that factor, so the item ends at the
    // scale it began with. An item caught mid-pop would keep its swollen size, which is why
    // callers stop its actions and set the scale to 1 first.
    auto* grow = eng::ScaleBy::create(POP_TIME, POP_SCALE);
    item->runAction(eng::Sequence::create({grow, grow->reverse()}));
}
}  // namespace

void GameRun::contact() {
    auto* listener = eng::EventListenerPhysicsContact::create();
    listener->onContactBegin = [this](eng::PhysicsContact& c) { return onContactBegin(c); };
    // Balls pass through each other and their meetings change nothing: the world need not
    // look for them.
    listener->setIgnoresSameNegativeGroup(true);
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, this);
}

// The two shapes come in no fixed order, so each pairing is tested both ways round and collision
// is handed the block first. The result is the answer to the physics engine: true lets the ball
// bounce, false lets it pass through.
bool GameRun::onContactBegin(eng::PhysicsContact& contact) {
    eng::Node* a = nodeOf(contact.getShapeA());
    eng::Node* b = nodeOf(contact.getShapeB());
    if (!a || !b) return false;
    int ta = a->getTag();
    int tb = b->getTag();
    if (ta == TAG_BLOCK && tb == TAG_BALL) return collision(a, b);
    if (tb == TAG_BLOCK && ta == TAG_BALL) return collision(b, a);
    if (ta == TAG_WALL && tb == TAG_BALL) {
        ballCollision(b);
        return true;
    }
    if (tb == TAG_WALL && ta == TAG_BALL) {
        ballCollision(a);
        return true;
    }
    return true;
}

// Applies one ball's touch to a block. Bricks end in true and so turn the ball away; items end in
// false, so the ball flies on through them after their effect.
bool GameRun::collision(eng::Node* blockNode, eng::Node* ballNode) {
    auto* block = dynamic_cast<ObjBlock*>(blockNode);
    auto* ball = dynamic_cast<ObjBall*>(ballNode);
    if (!block || !ball) return true;
    // A brick broken by an earlier contact may still be met by another ball; leaving here keeps it
    // from being counted as broken twice.
    if (block->getState() == OBJ_STATE_DIE) return true;
    Audio& audio = context_.audio();
    const BlockKind* kind = block->getKind();
    const BlockEffect effect = kind ? kind->effect : BlockEffect::NONE;

    if (block->isBrick()) {
        // A brick stands at 0 and breaks on the hit after that, so a plain brick takes one hit
        // more than its number: 3 goes to 2, 1, 0, and the fourth hit breaks it.
        if (block->hitNum < 1) {
            block->setState(OBJ_STATE_DIE);
            countBrickBroken();
            audio.playEffect(EFFECT_HIT);
            return true;
        }
        // With the double skill a hit takes two and breaks the brick as soon as the number falls
        // below 0: 3 goes to 1, then to -1 and breaks. An even number stops at 0 and falls to the
        // check above on the next hit: 4, 2, 0, broken.
        if (doubleSkill_) {
            block->showMinusTwo();
            block->hitNum -= 2;
            if (block->hitNum < 0) {
                block->setState(OBJ_STATE_DIE);
                countBrickBroken();
                return true;
            }
        } else {
            block->hitNum -= 1;
        }
        changeBlockColor(block);
        audio.playEffect(EFFECT_HIT);
        return true;
    }

    if (effect == BlockEffect::EXTRA_BALL) {
        // Adds nothing to the shot in flight: setRestartBallsData reads this number when the turn
        // ends and sizes the next stream by it.
        extraBallNum += 1;
        if (hintAnimation) {
            hintAnimation->setVisible(true);
            hintAnimation->getAnimation()->playWithIndex(1);
            eng::Vec2 at(heroX() - ObjHero::TO_LAUNCH, ballLineOffset + 250.0f);
            hintAnimation->setPosition(at);
            // The move goes to where the hint already stands, so it serves as a one-second wait
            // before the hint is hidden.
            hintAnimation->runAction(
                eng::Sequence::create({eng::MoveTo::create(SIGN_TIME, at), eng::Hide::create()}));
        }
        audio.playEffect(EFFECT_ITEM);
        block->setState(OBJ_STATE_COLLECTED);
        countItemTaken();
    } else if (effect == BlockEffect::COIN) {
        block->setState(OBJ_STATE_COLLECTED);
        countItemTaken();
        // A daily round's coins count toward nothing.
        if (!isDailyRound()) context_.progress().saveMoneyNum(1);
        audio.playEffect(EFFECT_COIN);
        if (events_) events_->coinsChanged();
    } else if (effect == BlockEffect::ROW_BEAM || effect == BlockEffect::COLUMN_BEAM) {
        hitByBeam(block, effect == BlockEffect::ROW_BEAM);
    } else if (effect == BlockEffect::REDIRECT) {
        // Ends a pop still running from an earlier touch, so that the new one starts from the
        // plain size.
        block->stopAllActions();
        block->setScale(1.0f);
        pop(block);
        // This item isn't taken off the field here and can turn several balls; isUsed makes only
        // its first use count as taken.
        if (!block->isUsed) countItemTaken();
        block->isUsed = true;
        context_.random().draw();  // the first draw after a row's seed is skipped
        // The remainder runs from 0 to 60, so the ball leaves at 60 to 120 degrees, upward and
        // within 30 degrees of vertical. A draw of 100 leaves 39 and gives 99 degrees. Cosine and
        // sine of one angle keep the speed at LAUNCH_SPEED.
        float degrees = static_cast<float>(60 + context_.random().draw() % 61);
        float a = degrees * DEG_TO_RAD;
        ball->setBallVelocity(eng::Vec2(
            static_cast<float>(std::cos(static_cast<double>(a)) * ObjBall::LAUNCH_SPEED),
            static_cast<float>(std::sin(static_cast<double>(a)) * ObjBall::LAUNCH_SPEED)));
        audio.playEffect(EFFECT_ITEM);
    }
    return false;
}

void GameRun::hitByBeam(ObjBlock* item, bool row) {
    item->stopAllActions();
    item->setScale(1.0f);
    if (!item->isUsed) countItemTaken();
    item->isUsed = true;
    pop(item);
    createBeam(item->getPosition(), row ? 0 : 1);
    const eng::Vec2 at = item->getPosition();
    // A beam hit always takes one, double skill or not.
    std::vector<eng::RefPtr<ObjBlock>> field = blocks;
    // Walks a copy that holds its own references, so whatever a state change does to the round's
    // list can't disturb the loop or free a block within it.
    for (auto& block : field) {
        if (!block || block->getState() == OBJ_STATE_DIE || block->hitNum < 0 || !block->isBrick())
            continue;
        // The comparison is exact: a block is in line only if its coordinate equals the item's to
        // the last bit, so whatever places or shifts blocks must give a whole row the same y and a
        // whole column the same x.
        bool inLine = row ? block->getPositionY() == at.y : block->getPositionX() == at.x;
        if (!inLine) continue;
        context_.audio().playEffect(EFFECT_BEAM_HIT);
        // Follows the ball's rule for breaking: a brick at 1 drops to 0 and stands, one at 0
        // breaks.
        if (block->hitNum > 0) {
            block->hitNum -= 1;
            changeBlockColor(block.get());
        } else {
            block->setState(OBJ_STATE_DIE);
            countBrickBroken();
        }
    }
}

void GameRun::ballCollision(eng::Node* ballNode) {
    auto* ball = dynamic_cast<ObjBall*>(ballNode);
    if (!ball) return;
    // Ending the turn empties the list of balls, this one included; the extra reference keeps it
    // alive until the method returns.
    eng::RefPtr<ObjBall> keep(ball);
    // All walls share one tag, so height tells the floor from the rest: with ballLineOffset at 10,
    // a touch at y = 120 or lower is a landing.
    bool landed = ball->getPositionY() <= ballLineOffset + 110.0f;
    if (landed) {
        // The first ball down fixes where the next shot starts; the hero and the ball count move
        // there at once, and later balls slide to the same point.
        if (firstReturn) {
            eng::Vec2 p = ball->getPosition();
            if (p.x < LAND_MIN_X) p.x = LAND_MIN_X;
            if (p.x > LAND_MAX_X) p.x = LAND_MAX_X;
            ball->setPosition(p);
            if (hero) hero->setPositionXY(eng::Vec2(p.x - ObjHero::TO_LAUNCH, HERO_Y));
            launchPos = p;
            eng::Vec2 countAt(launchPos.x, launchPos.y + 20.0f);
            if (ballNumCross) ballNumCross->setPosition(countAt);
            if (ballNumLabel) ballNumLabel->setPosition(countAt);
            firstReturn = false;
        }
        // With its body off, the ball makes no further contacts on its slide home, so it is added
        // to returnedNum once.
        if (ball->getBallBody()) ball->getBallBody()->setEnabled(false);
        ball->runAction(eng::Sequence::create(
            {eng::MoveTo::create(RETURN_TIME, launchPos), eng::Hide::create()}));
        ball->setLanded();
        returnedNum += 1;
    }
    // For the last ball this replaces the whole set at once, without waiting for its slide, so
    // nothing may be done to the old balls afterwards.
    if (returnedNum == static_cast<int>(balls.size())) {
        endTurnIfAllReturned();
        return;
    }
    if (!landed) ball->changeBallVelocity();
}

// The counters are reset before the new ball is made, and the balls are replaced before the field
// moves down, so the next turn starts from a clean count. Does nothing while a ball is still out.
void GameRun::endTurnIfAllReturned() {
    if (returnedNum != static_cast<int>(balls.size())) return;
    returnedNum = 0;
    firstReturn = true;
    setRestartBallsData();
    setRestartAddBallsPos();
}

bool GameRun::mayRecall() const {
    if (!startGame_ || streamFrames > 0 || isReviveOfferOpen()) return false;
    for (const auto& ball : balls) {
        if (ball && !ball->hasLanded()) return true;
    }
    return false;
}

void GameRun::recallBalls() {
    if (!mayRecall()) return;
    // Straight home, not down to the floor: the launch point stays where the first ball to
    // land put it, or where the shot left from when none has landed yet.
    if (firstReturn) {
        launchPos = shotOrigin;
        firstReturn = false;
    }
    std::vector<eng::RefPtr<ObjBall>> flying;
    for (const auto& ball : balls) {
        if (ball && !ball->hasLanded()) flying.push_back(ball);
    }
    // Brings each ball in just as a landing would, so the totals meet: with 10 balls and 4 landed,
    // the 6 handled here raise returnedNum to 10 and the turn ends below.
    for (auto& ball : flying) {
        ball->setBallVelocity(eng::Vec2(0, 0));
        if (ball->getBallBody()) ball->getBallBody()->setEnabled(false);
        ball->runAction(eng::Sequence::create(
            {eng::MoveTo::create(RETURN_TIME, launchPos), eng::Hide::create()}));
        ball->setLanded();
        returnedNum += 1;
    }
    endTurnIfAllReturned();
}

void GameRun::countBrickBroken() { context_.statistics().brickBroken(); }

void GameRun::countItemTaken() { context_.statistics().itemTaken(); }

void GameRun::createBeam(const eng::Vec2& position, int direction) {
    context_.audio().playEffect(EFFECT_BEAM);
    ObjEliminate* beam = ObjEliminate::create(direction);
    if (!beam) return;
    addChild(beam, 2, TAG_ELIMINATE);
    beam->setPosition(position);
    // A row beam keeps the item's height and is centred across the screen; a column beam keeps the
    // item's x and is centred in height, 40 higher.
    if (direction == 0) {
        beam->setPositionX(visibleSize.width * 0.5f);
    } else {
        beam->setPositionY(visibleSize.height * 0.5f + 40.0f);
    }
    // The callback owns a reference, so the beam still exists when the fade is over and its state
    // is set to DIE.
    eng::RefPtr<ObjEliminate> keep(beam);
    beam->runAction(
        eng::Sequence::create({eng::FadeOut::create(BEAM_FADE_TIME),
                               eng::CallFunc::create([keep] { keep->setState(OBJ_STATE_DIE); })}));
}
