// Bricks and round items.
#include "objects/ObjBlock.h"

#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureAnimation.h"
#include "engine/anim/ArmatureDataManager.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/scene/LabelAtlas.h"

#include "common/GameContext.h"
#include "common/NodeTool.h"
#include "objects/BlockKinds.h"
#include "objects/ObjMath.h"
#include "objects/ObjTags.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* BLOCK_ANIMATION = "zhuankuaiAnimation";
// The colour-blind twin: the same bones and movements, patterned bands and item shapes.
constexpr const char* BLOCK_ANIMATION_MARKED = "zhuankuaiAnimationCb";
constexpr const char* MARKED_IMAGE = "block/zhuankuaiAnimationCb0.png";
constexpr const char* MARKED_PLIST = "block/zhuankuaiAnimationCb0.plist";
constexpr const char* MARKED_EXPORT = "block/zhuankuaiAnimationCb.ExportJson";
constexpr float ITEM_SCALE = 0.8f;
constexpr float HALF_LEG = 34.0f;
constexpr float SQUARE_CHANCE = 70.0f;
// The room a brick's number has, as large as the face allows. On the square: the face less 3
// points at each side, between the top highlight and the bottom lip. On a triangle the number's
// box is fitted about its place, 3 points clear of the two legs and of the long side.
constexpr float SQUARE_NUMBER_WIDTH = 62.0f;
constexpr float SQUARE_NUMBER_HEIGHT = 40.0f;
constexpr float NUMBER_CLEARANCE = 3.0f;

bool wantsMarkedLook(GameContext& context) { return context.settings().get().colourBlind; }

/// The block's armature in the chosen look. The colour-blind export loads on first use, so the
/// round's own loading stays as it is; a missing export falls back to the default look.
eng::Armature* createBlockArmature(bool colourBlind) {
    if (colourBlind) {
        eng::ArmatureDataManager* animations = eng::ArmatureDataManager::getInstance();
        if (!animations->getArmatureData(BLOCK_ANIMATION_MARKED)) {
            animations->addArmatureFileInfo(MARKED_IMAGE, MARKED_PLIST, MARKED_EXPORT);
        }
        if (eng::Armature* patterned = eng::Armature::create(BLOCK_ANIMATION_MARKED)) {
            return patterned;
        }
    }
    return eng::Armature::create(BLOCK_ANIMATION);
}

// The scale that draws a number of `text` size (unscaled) as large as brick `kind` allows.
float numberScale(const BlockKind& kind, const eng::Size& text) {
    if (text.width <= 0 || text.height <= 0) return 1.0f;
    if (kind.shape == BlockShape::BOX) {
        return std::min(SQUARE_NUMBER_WIDTH / text.width, SQUARE_NUMBER_HEIGHT / text.height);
    }
    float across = std::abs(kind.numberOffset.x);
    float up = std::abs(kind.numberOffset.y);
    // The long side passes through the centre: a box of half sizes (w, h) about the place stays
    // clear of it while w + h <= across + up less the clearance measured along the diagonal.
    float diagonal = across + up - NUMBER_CLEARANCE * std::sqrt(2.0f);
    return std::min({diagonal / ((text.width + text.height) / 2),
                     (HALF_LEG - NUMBER_CLEARANCE - across) / (text.width / 2),
                     (HALF_LEG - NUMBER_CLEARANCE - up) / (text.height / 2)});
}

// A brick's shape for a new block, with the draws the row has always made: one for the square's
// chance, and for a triangle one more among the triangles.
int drawBrickKind(RoundRandom& random) {
    const BlockKinds& kinds = BlockKinds::get();
    if (randomUnit(random) * 100.0f < SQUARE_CHANCE) return kinds.square();
    const std::vector<int>& triangles = kinds.triangles();
    return triangles[static_cast<size_t>(random.draw() % static_cast<long>(triangles.size()))];
}

}  // namespace

ObjBlock* ObjBlock::create(GameContext& context, int kind) {
    auto* block = new ObjBlock(context);
    return eng::createWith(block, block->init(kind));
}

ObjBlock* ObjBlock::createKept(GameContext& context, int kind, int hitNum, int startHitNum,
                               int keptState) {
    if (kind < KIND_SQUARE || kind > KIND_COIN || hitNum < 0 || startHitNum < 0 ||
        (keptState != OBJ_STATE_IDLE && keptState != OBJ_STATE_COLLECTED)) {
        return nullptr;
    }
    auto* made = new ObjBlock(context);
    const int hits[2] = {hitNum, startHitNum};
    ObjBlock* block = eng::createWith(made, made->eng::Sprite::init() && made->setUp(kind, hits));
    if (!block) return nullptr;
    if (keptState == OBJ_STATE_COLLECTED) {
        // As the collect movement's end left it: off the field, its pictures and timers gone.
        block->state_ = OBJ_STATE_COLLECTED;
        if (block->getPhysicsBody()) block->getPhysicsBody()->setEnabled(false);
        block->dropLook();
        block->cleanup();
    } else if (block->isBrick() && hitNum != startHitNum) {
        block->showDamageColor();
    }
    return block;
}

bool ObjBlock::init(int kind) {
    if (!eng::Sprite::init()) return false;
    if (!BlockKinds::get().isItem(kind)) kind = drawBrickKind(context_.random());
    return setUp(kind, nullptr);
}

bool ObjBlock::setUp(int kind, const int* keptHits) {
    classId_ = kind;
    isUsed = false;

    marked_ = wantsMarkedLook(context_);
    armature_ = createBlockArmature(marked_);
    eng::Size size(BLOCK_CELL, BLOCK_CELL);
    if (armature_) size = armature_->getContentSize();
    setContentSize(size);
    eng::Vec2 centre(size.width / 2, size.height / 2);
    if (armature_) attachArmature(armature_, 0);

    int level = context_.run().currentLevel;
    if (keptHits) {
        hitNum = keptHits[0];
    } else if (randomUnit(context_.random()) * 100.0f < 70.0f && (level + 1) % 10 == 0) {
        hitNum = 2 * level + 1;
    } else {
        hitNum = level;
    }
    startHitNum = keptHits ? keptHits[1] : hitNum;

    numberLabel_ = NodeTool::createLabelAtlas(static_cast<float>(hitNum + 1), centre, LABEL_SMALL);
    if (numberLabel_) {
        numberLabel_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        addChild(numberLabel_);
    }
    badge_ = eng::Sprite::create("ball/2222.png");
    if (badge_) {
        badge_->setScale(0.8f);
        badge_->setVisible(false);
        badge_->setPosition(centre);
        addChild(badge_, 1);
    }

    setState(OBJ_STATE_IDLE);
    setPhysicsShape();
    scheduleUpdate();
    return true;
}

void ObjBlock::setPhysicsShape() {
    const eng::Size& size = getContentSize();
    eng::Vec2 centre(size.width / 2, size.height / 2);
    eng::PhysicsBody* body = nullptr;
    const BlockKind* kind = getKind();
    if (kind && kind->isBrick() && kind->shape == BlockShape::BOX) {
        body = eng::PhysicsBody::createBox(size);
    } else if (kind && kind->isBrick()) {
        eng::Vec2 place = centre + kind->numberOffset;
        if (numberLabel_) numberLabel_->setPosition(place);
        if (badge_) badge_->setPosition(place);
        body = eng::PhysicsBody::createPolygon(kind->corners.data(),
                                               static_cast<int>(kind->corners.size()));
    } else {
        hitNum = 0;
        if (numberLabel_) numberLabel_->setVisible(false);
        if (badge_) badge_->setVisible(false);
        if (armature_) armature_->setScale(ITEM_SCALE);
        body = eng::PhysicsBody::createCircle(kind ? kind->radius : 0.0f);
    }
    for (eng::PhysicsShape* shape : body->getShapes()) {
        shape->setDensity(0.0f);
        shape->setRestitution(1.0f);
        shape->setFriction(0.0f);
    }
    body->setDynamic(false);
    body->setCategoryBitmask(1);
    body->setCollisionBitmask(1);
    body->setContactTestBitmask(1);
    body->setGroup(0);
    setPhysicsBody(body);
}

void ObjBlock::attachArmature(eng::Armature* a, int z) {
    a->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* from, eng::MovementEventType type, const std::string& id) {
            onMovementEvent(from, type, id);
        });
    const eng::Size& size = getContentSize();
    a->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    addChild(a, z);
}

void ObjBlock::setMarkedLook(bool on) {
    // A dying or collected block keeps its look for the few frames it has left.
    if (on == marked_ || state_ != OBJ_STATE_IDLE || !armature_) return;
    eng::Armature* next = createBlockArmature(on);
    if (!next) return;
    next->setScaleX(armature_->getScaleX());
    next->setScaleY(armature_->getScaleY());
    armature_->removeFromParentAndCleanup(true);
    armature_ = next;
    marked_ = on;
    // Below the number and badge, which were added after the first armature at the same depth.
    attachArmature(armature_, -1);
    if (!movementName_.empty()) armature_->getAnimation()->play(movementName_);
}

void ObjBlock::update(float) {
    // The colour-blind switch is followed live, also in the middle of a round.
    if (wantsMarkedLook(context_) != marked_) setMarkedLook(!marked_);
    if (!numberLabel_) return;
    // The number is written out again only when it changed: formatting it for every block in
    // every frame was a visible share of a round's time.
    if (writtenHitNum_ != hitNum) {
        std::string text = NodeTool::makeStr("%d", hitNum + 1);
        if (text != numberLabel_->getString()) numberLabel_->setString(text);
        writtenHitNum_ = hitNum;
    }
    // As large as the brick allows; longer numbers shrink so they stay inside it. An item keeps
    // its hidden label as it is.
    if (isBrick()) numberLabel_->setScale(numberScale(*getKind(), numberLabel_->getContentSize()));
}

void ObjBlock::setState(int s) {
    state_ = s;
    if (s == OBJ_STATE_IDLE) enterIdle();
    if (s == OBJ_STATE_DIE) enterDeath();
    if (s == OBJ_STATE_COLLECTED) enterCollected();
}

bool ObjBlock::isBrick() const {
    const BlockKind* kind = getKind();
    return kind && kind->isBrick();
}

const BlockKind* ObjBlock::getKind() const { return BlockKinds::get().find(classId_); }

int ObjBlock::getMovementIndex() const {
    if (movementName_.empty() || !armature_) return -1;
    return armature_->getAnimation()->getCurrentMovementIndex();
}

void ObjBlock::playMovement(const std::string& name) {
    movementName_ = name;
    if (armature_) armature_->getAnimation()->play(name);
}

void ObjBlock::enterIdle() {
    if (const BlockKind* kind = getKind()) playMovement(kind->idleMovement);
}

void ObjBlock::enterDeath() {
    if (numberLabel_) numberLabel_->setVisible(false);
    if (getPhysicsBody()) getPhysicsBody()->setEnabled(false);
    if (const BlockKind* kind = getKind()) playMovement(kind->deathMovement);
    // Without an animation nothing would ever finish the death: leave at once.
    if (!armature_) removeFromParentAndCleanup(true);
}

void ObjBlock::enterCollected() {
    if (numberLabel_) numberLabel_->setVisible(false);
    if (getPhysicsBody()) getPhysicsBody()->setEnabled(false);
    if (const BlockKind* kind = getKind()) playMovement(kind->collectMovement);
    if (!armature_) removeFromParentAndCleanup(true);
}

void ObjBlock::showMinusTwo() {
    if (badge_) badge_->setVisible(true);
    scheduleOnce([this](float dt) { hideBadge(dt); }, 0.1f, "setShowState");
}

void ObjBlock::hideBadge(float) {
    if (badge_) badge_->setVisible(false);
}

void ObjBlock::showDamageColor() {
    if (state_ != OBJ_STATE_IDLE || !isBrick()) return;
    int level = context_.run().currentLevel;
    int d = startHitNum / 5 + (level % 5 != 0 ? 1 : 0);
    int step = 0;
    if (d > 0) {
        step = hitNum / d;
        if (step >= 5) step = 4;
    }
    const BlockKind& kind = *getKind();
    playMovement(step == 0 ? kind.idleMovement
                           : kind.damageMovements[static_cast<size_t>(step - 1)]);
}

void ObjBlock::onMovementEvent(eng::Armature*, eng::MovementEventType type, const std::string&) {
    if (type != eng::MovementEventType::COMPLETE) return;
    if (state_ != OBJ_STATE_DIE && state_ != OBJ_STATE_COLLECTED) return;
    removeFromParentAndCleanup(true);
    dropLook();
}

void ObjBlock::dropLook() {
    // The round keeps every block it ever placed; one that has left the field keeps its state
    // and place but needs no pictures, and a long round would otherwise hold every one of them.
    // The armature may be the caller: it keeps itself alive until its callback returns.
    armature_ = nullptr;
    numberLabel_ = nullptr;
    badge_ = nullptr;
    removeAllChildrenWithCleanup(true);
}
