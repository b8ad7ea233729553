// Bone nodes: rest pose plus animated offsets, and the switch between their displays.
#include "engine/anim/Bone.h"

#include "engine/anim/Armature.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Builds a bone's node tree from its rest data and turns poses into transforms, draw order and
// tint. init makes one hidden sprite per display name, then sends a neutral pose through
// applyPose, the route later poses take too. applyPose leaves the choice of sprite to
// changeDisplayWithIndex and skips its setters when showsPose finds the pose already in place.
// pose_ and displayIndex_ carry what is shown from one call to the next.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); }

}  // namespace

// Exact comparison is enough: two equal key frames interpolate to identical floats. The display is
// left out because applyPose checks it separately.
bool Bone::showsPose(const FrameData& pose) const {
    return pose.x == pose_.x && pose.y == pose_.y && pose.rotation == pose_.rotation &&
           pose.scaleX == pose_.scaleX && pose.scaleY == pose_.scaleY &&
           pose.opacity == pose_.opacity && pose.r == pose_.r && pose.g == pose_.g &&
           pose.b == pose_.b && pose.hasZ == pose_.hasZ && (!pose.hasZ || pose.z == pose_.z);
}

Bone* Bone::create(const BoneData* data, Armature* armature, Bone* parentBone) {
    return createNode<Bone>(data, armature, parentBone);
}

bool Bone::init(const BoneData* data, Armature* armature, Bone* parentBone) {
    if (!data || !Node::init()) return false;
    data_ = data;
    armature_ = armature;
    parentBone_ = parentBone;
    setName(data->name);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    // Root bones stand in the armature's bone space, whose origin is the armature's anchor.
    if (!parentBone && armature) origin_ = armature->getAnchorPointInPoints();

    if (!data->displays.empty()) {
        displayNode_ = Node::create();
        displayNode_->setCascadeOpacityEnabled(true);
        displayNode_->setCascadeColorEnabled(true);
        addChild(displayNode_, 0);
        const SpriteFrameCache& frames = SpriteFrameCache::getInstance();
        for (const std::string& name : data->displays) {
            const SpriteFrame* frame = frames.getSpriteFrameByName(name);
            if (!frame) {
                log("anim: bone '%s' shows frame '%s', which is not loaded", data->name.c_str(),
                    name.c_str());
                return false;
            }
            Sprite* sprite =
                Sprite::createWithTexture(frame->texture.get(), frame->rect, frame->rotated);
            if (!sprite) return false;
            sprite->setAnchorPoint(data->displayAnchor);
            sprite->setPosition(frame->offset);
            // Matches displayIndex_, which starts at HIDDEN; the rest pose below then shows
            // display 0.
            sprite->setVisible(false);
            displayNode_->addChild(sprite);
            displays_.push_back(sprite);
        }
    }
    setLocalZOrder(data->z);
    // A default pose has zero offsets, scale 1 and full white, which yields the rest values. Its
    // KEEP_DISPLAY would leave every sprite hidden, hence display 0, which a bone without displays
    // ignores.
    FrameData rest;
    rest.display = 0;
    applyPose(rest);
    return true;
}

void Bone::changeDisplayWithIndex(int index) {
    // The cast keeps the comparison signed; against an unsigned size, HIDDEN (-1) would become
    // huge and be rejected.
    if (index < FrameData::HIDDEN || index >= static_cast<int>(displays_.size())) return;
    if (index == displayIndex_) return;
    if (displayIndex_ >= 0) displays_[static_cast<size_t>(displayIndex_)]->setVisible(false);
    displayIndex_ = index;
    if (displayIndex_ >= 0) displays_[static_cast<size_t>(displayIndex_)]->setVisible(true);
}

void Bone::applyPose(const FrameData& pose) {
    // Most bones hold still most of the time: a pose the bone already shows changes nothing, and
    // setting it again would touch every display and mark the transforms dirty every frame.
    const bool sameDisplay =
        pose.display == FrameData::KEEP_DISPLAY || pose.display == displayIndex_;
    // posed_ forces the first pose through the setters, since a fresh pose_ already equals a
    // neutral pose.
    if (posed_ && sameDisplay && showsPose(pose)) {
        pose_.frame = pose.frame;
        pose_.display = displayIndex_;
        return;
    }
    posed_ = true;
    pose_ = pose;
    if (pose.display != FrameData::KEEP_DISPLAY) changeDisplayWithIndex(pose.display);
    // Replaces KEEP_DISPLAY or a rejected index with the display really shown.
    pose_.display = displayIndex_;
    // Rest x 10 and pose x 5 give origin_.x + 15; rest scale 2 and pose scale 0.5 give 1.
    setPosition(origin_.x + data_->x + pose.x, origin_.y + data_->y + pose.y);
    setRotation(data_->rotation + pose.rotation);
    setScaleX(data_->scaleX * pose.scaleX);
    setScaleY(data_->scaleY * pose.scaleY);
    // Without hasZ the bone returns to its rest order, so an earlier key frame's z does not
    // linger.
    int z = pose.hasZ ? pose.z : data_->z;
    if (z != getLocalZOrder()) setLocalZOrder(z);
    uint8_t opacity = toByte(pose.opacity);
    Color3B color(toByte(pose.r), toByte(pose.g), toByte(pose.b));
    // Hidden sprites are tinted too, so a later switch shows the current look.
    for (Sprite* sprite : displays_) {
        sprite->setOpacity(opacity);
        sprite->setColor(color);
    }
}

}  // namespace eng
