// One bone of an armature: a node placed by the animation that draws its current display.
#pragma once

#include "engine/anim/BoneData.h"
#include "engine/anim/FrameData.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {

class Armature;
class Sprite;

/// A bone is a child of its parent bone (or of the armature) with no size of its own. Its
/// displays live under one display node, which the animation never shows or hides, so callers
/// may hide a bone's picture with `getDisplayRenderNode()->setVisible(false)` and it stays
/// hidden whatever the movements do. Child bones are not inside the display node.
class Bone : public Node {
public:
    /// A bone of `armature` described by `data` (which must outlive it), showing display 0;
    /// null (logged) when a display names a frame that is not loaded.
    static Bone* create(const BoneData* data, Armature* armature, Bone* parentBone);
    bool init(const BoneData* data, Armature* armature, Bone* parentBone);
    using Node::init;

    const BoneData* getBoneData() const { return data_; }
    Armature* getArmature() const { return armature_; }
    Bone* getParentBone() const { return parentBone_; }

    /// The node holding the bone's pictures, or null when the bone has no display.
    Node* getDisplayRenderNode() const { return displayNode_; }
    /// The display shown, or FrameData::HIDDEN.
    int getDisplayIndex() const { return displayIndex_; }
    /// Shows display `index` (HIDDEN for none); an index the bone lacks is ignored.
    void changeDisplayWithIndex(int index);

    /// The pose last applied (offsets from rest; its display is the one shown).
    const FrameData& getPose() const { return pose_; }
    /// Places the bone at rest values combined with `pose`; KEEP_DISPLAY keeps the display.
    void applyPose(const FrameData& pose);

public:
    Bone() = default;

private:
    /// True when `pose` would place, turn, scale, tint and order the bone as it stands.
    bool showsPose(const FrameData& pose) const;

    const BoneData* data_ = nullptr;
    Armature* armature_ = nullptr;
    Bone* parentBone_ = nullptr;
    Node* displayNode_ = nullptr;    // child; null without displays
    std::vector<Sprite*> displays_;  // children of displayNode_, one per display
    int displayIndex_ = FrameData::HIDDEN;
    FrameData pose_;
    bool posed_ = false;
    Vec2 origin_;  // where the bone's rest position is measured from in its parent
};

}  // namespace eng
