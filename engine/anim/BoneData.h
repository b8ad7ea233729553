// The rest description of one bone of an armature, as the animation file gives it.
#pragma once

#include "engine/base/Types.h"

#include <string>
#include <vector>

namespace eng {

/// A bone at rest, in its parent bone's space (the armature's bone space for a root bone).
/// Key frames of movements are offsets from these values.
struct BoneData {
    std::string name;
    std::string parent;  ///< "" for a bone hanging from the armature itself
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;  ///< clockwise, degrees
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int z = 0;  ///< draw order among the bones of the same parent
    /// Sheet frame names the bone can show, picked by index; the first is shown at rest.
    std::vector<std::string> displays;
    /// The point of a display picture (fraction of its size) that sits on the bone's origin.
    Vec2 displayAnchor{0.5f, 0.5f};
};

}  // namespace eng
