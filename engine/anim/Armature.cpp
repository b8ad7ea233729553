// Armature nodes: building the bone tree from the registered description and running it.
#include "engine/anim/Armature.h"

#include "engine/anim/ArmatureDataManager.h"
#include "engine/anim/Bone.h"
#include "engine/base/Log.h"

namespace eng {

Armature::Armature() = default;
Armature::~Armature() = default;

Armature* Armature::create(const std::string& name) { return createNode<Armature>(name); }

bool Armature::init(const std::string& name) {
    if (!Node::init()) return false;
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    data_ = manager->shareArmatureData(name);
    if (!data_) {
        log("anim: no armature named '%s' is registered", name.c_str());
        return false;
    }
    setName(name);
    setContentSize(data_->size);
    setAnchorPoint(data_->anchor);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);

    for (const BoneData& boneData : data_->bones) {
        Bone* parent = boneData.parent.empty() ? nullptr : getBone(boneData.parent);
        Bone* bone = Bone::create(&boneData, this, parent);
        if (!bone) return false;
        if (parent) {
            parent->addChild(bone, boneData.z);
        } else {
            addChild(bone, boneData.z);
        }
        bones_.push_back(bone);
    }
    animation_ = std::make_unique<ArmatureAnimation>(this, manager->shareAnimationData(name));
    scheduleUpdate();
    return true;
}

Bone* Armature::getBone(const std::string& name) const {
    for (Bone* bone : bones_) {
        if (bone->getName() == name) return bone;
    }
    return nullptr;
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();  // no-op while still scheduled
}

void Armature::update(float dt) {
    // An event callback may drop the last reference to this armature (its owner leaving the
    // scene); it must live until the animation has finished this step.
    RefPtr<Armature> keepAlive(this);
    animation_->update(dt);
}

}  // namespace eng
