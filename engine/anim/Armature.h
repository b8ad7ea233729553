// A skeletal animation node: the bones of a registered armature, posed by its movements.
#pragma once

#include "engine/anim/ArmatureAnimation.h"
#include "engine/anim/ArmatureData.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Bone;

/// Takes its content size and anchor from the armature's description; its bone space has its
/// origin at the anchor point. It advances its animation in its own per-frame update, so it
/// runs only while it is part of the running scene. Opacity and colour cascade to the bones.
class Armature : public Node {
public:
    /// The armature registered under `name` with the animation data manager, showing every
    /// bone at rest with its first display; null (logged) when the name is unknown.
    static Armature* create(const std::string& name);
    ~Armature() override;

    bool init(const std::string& name);
    using Node::init;

    /// The bone of that name, or null.
    Bone* getBone(const std::string& name) const;
    /// Every bone in the description's order.
    const std::vector<Bone*>& getBones() const { return bones_; }
    ArmatureAnimation* getAnimation() const { return animation_.get(); }
    const ArmatureData* getArmatureData() const { return data_.get(); }

    /// Also schedules the update again when a cleanup (removal from a parent) had stopped it.
    void onEnter() override;
    void update(float dt) override;

public:
    Armature();

private:
    std::shared_ptr<const ArmatureData> data_;
    std::unique_ptr<ArmatureAnimation> animation_;
    std::vector<Bone*> bones_;  // children (or deeper descendants); not owning
};

}  // namespace eng
