// The skeleton of an armature: its size, anchor and bones, as the animation file gives them.
#pragma once

#include "engine/anim/BoneData.h"
#include "engine/base/Types.h"

#include <string>
#include <vector>

namespace eng {

struct ArmatureData {
    std::string name;
    Size size;                    ///< content size of an armature node, points
    Vec2 anchor;                  ///< fraction of `size`; the bone-space origin sits at this point
    std::vector<BoneData> bones;  ///< file order; a parent always comes before its children

    /// The bone of that name, or null.
    const BoneData* getBoneData(const std::string& boneName) const {
        for (const BoneData& bone : bones) {
            if (bone.name == boneName) return &bone;
        }
        return nullptr;
    }
};

}  // namespace eng
