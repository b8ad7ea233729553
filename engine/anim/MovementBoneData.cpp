// Key-frame interpolation of one bone.
#include "engine/anim/MovementBoneData.h"

#include <algorithm>

namespace eng {

// Blends the two key frames around a time; the early returns ensure both exist.
FrameData MovementBoneData::frameAt(float time) const {
    if (frames.empty()) return {};
    if (time <= static_cast<float>(frames.front().frame)) return frames.front();
    if (time >= static_cast<float>(frames.back().frame)) return frames.back();
    auto next = std::upper_bound(frames.begin(), frames.end(), time,
                                 [](float t, const FrameData& f) { return t < f.frame; });
    const FrameData& a = *(next - 1);
    const FrameData& b = *next;
    // Key frames 10 and 20 at time 12.5 give t = 0.25; b lies after time, so the divisor is
    // positive.
    float t = (time - static_cast<float>(a.frame)) / static_cast<float>(b.frame - a.frame);
    FrameData out = FrameData::lerp(a, b, t);
    // lerp took these from b; a's values hold until b is reached.
    out.frame = a.frame;
    out.display = a.display;
    out.hasZ = a.hasZ;
    out.z = a.z;
    return out;
}

}  // namespace eng
