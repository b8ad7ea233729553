// The key frames one movement gives one bone.
#pragma once

#include "engine/anim/FrameData.h"

#include <string>
#include <vector>

namespace eng {

struct MovementBoneData {
    std::string name;               ///< the bone's name
    std::vector<FrameData> frames;  ///< ascending by `frame`, never empty once loaded

    /// The pose at `time` (frames, may be fractional): linear between the key frames around
    /// it, the first key frame before it, the last one after it. Display and draw order step
    /// with the key frame at or before `time`.
    FrameData frameAt(float time) const;
};

}  // namespace eng
