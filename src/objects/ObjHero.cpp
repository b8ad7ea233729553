// The hero figure.
#include "objects/ObjHero.h"

#include "engine/actions/ActionInterval.h"
#include "engine/anim/AnimationData.h"
#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureAnimation.h"
#include "engine/anim/Bone.h"
#include "engine/director/Director.h"

#include "common/GameContext.h"
#include "common/NodeTool.h"

namespace {
constexpr const char* BONE_HEADSET = "erji";
constexpr const char* BONE_LAYER6 = "Layer6";
constexpr float WALK_TIME = 0.1f;
constexpr int TAG_STEP_INSIDE = 1;
}  // namespace

ObjHero* ObjHero::create(GameContext& context) {
    auto* hero = new ObjHero(context);
    return eng::createWith(hero, hero->init());
}

bool ObjHero::init() {
    if (!eng::Sprite::init()) return false;
    // Hero id 3 asks for the armature "hero_3". When none can be made the hero still initialises,
    // just without a figure, so the other methods check for null first.
    armature_ =
        eng::Armature::create(NodeTool::makeStr("%s%d", "hero_", context_.run().currentHeroId));
    if (armature_) {
        armature_->getAnimation()->playWithIndex(POSE_STAND);
        addChild(armature_);
    }
    // The stand movement is already playing; going through the state also sets the two decoration
    // bones, so the headset starts hidden.
    setState(POSE_STAND);
    return true;
}

void ObjHero::update(float) {}

void ObjHero::setState(int s) {
    if (s == POSE_STAND) enterStand();
    if (s == POSE_RUN) enterRun();
    if (s == POSE_HANDS) enterHands();
    state_ = s;
    refreshHeadsetBone();
    hideLayer6Bone();
}

void ObjHero::enterStand() {
    if (armature_) armature_->getAnimation()->playWithIndex(POSE_STAND);
}

void ObjHero::enterRun() {
    if (armature_) armature_->getAnimation()->playWithIndex(POSE_RUN);
}

void ObjHero::enterHands() {
    if (armature_) armature_->getAnimation()->playWithIndex(POSE_HANDS);
}

// Acts on the node the bone displays at the moment of the call, and does nothing when the
// armature, its data, the bone or that node is absent.
void ObjHero::setBoneShown(const char* boneName, bool shown) {
    if (!armature_) return;
    const eng::AnimationData* data = armature_->getAnimation()->getAnimationData();
    if (!data || data->movementNames.empty()) return;
    // Only a bone the first movement really animates counts as present.
    const eng::MovementData* first = data->getMovement(data->movementNames.front());
    const eng::MovementBoneData* boneData = first ? first->getMovementBoneData(boneName) : nullptr;
    if (!boneData || boneData->frames.empty()) return;
    eng::Bone* bone = armature_->getBone(boneName);
    if (!bone || !bone->getDisplayRenderNode()) return;
    bone->getDisplayRenderNode()->setVisible(shown);
}

void ObjHero::refreshHeadsetBone() { setBoneShown(BONE_HEADSET, headsetShown_); }

void ObjHero::hideLayer6Bone() { setBoneShown(BONE_LAYER6, false); }

void ObjHero::setHeadsetShown(bool show) {
    headsetShown_ = show;
    refreshHeadsetBone();
}

// With a field 720 wide and a centred figure 200 wide, x = 50 puts the left edge at -50 and gives
// 50, while x = 700 puts the right edge at 800 and gives -80. The left edge is tested first, so it
// wins when both stick out.
float ObjHero::insideOffset(float x) const {
    if (!armature_) return 0.0f;
    float fieldWidth = eng::Director::getInstance()->getVisibleSize().width;
    const eng::Size& figure = armature_->getContentSize();
    float left = x - figure.width * armature_->getAnchorPoint().x;
    float right = left + figure.width;
    if (left < 0.0f) return -left;
    if (right > fieldWidth) return fieldWidth - right;
    return 0.0f;
}

void ObjHero::setPositionXY(const eng::Vec2& position) {
    runAction(eng::MoveTo::create(WALK_TIME, position));
    // Beside the left wall the rules' place (the landing point less 50) is half off the field.
    // Only the figure steps inside, in step with the walk; the place itself, which the round and
    // its dump read, stays the rules'.
    if (!armature_) return;
    // A step left from an earlier walk would keep pulling the figure towards its old offset.
    // Stopping by tag ends that one alone.
    armature_->stopActionByTag(TAG_STEP_INSIDE);
    // The target is relative to the hero, so it is the bare offset, worked out for the walk's end
    // and not for where the hero is now. An offset of 0 brings a shifted figure back onto its
    // place.
    auto* step = eng::MoveTo::create(WALK_TIME, eng::Vec2(insideOffset(position.x), 0.0f));
    step->setTag(TAG_STEP_INSIDE);
    armature_->runAction(step);
}
