// One key frame of a bone in a movement: offsets from the bone's rest pose and its look.
#pragma once

#include "engine/base/Types.h"

namespace eng {

/// Also serves as a bone's current pose. Position and rotation are added to the rest values,
/// scales multiply them.
struct FrameData {
    static constexpr int KEEP_DISPLAY = -2;  ///< the frame leaves the shown display as it is
    static constexpr int HIDDEN = -1;        ///< the frame shows no display

    int frame = 0;  ///< position in the movement, frames at the file's fps
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;  ///< clockwise, degrees
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float opacity = 255.0f;
    float r = 255.0f, g = 255.0f, b = 255.0f;  ///< tint multiplying the display
    int display = KEEP_DISPLAY;                ///< display index, HIDDEN, or KEEP_DISPLAY
    bool hasZ = false;                         ///< when set, `z` replaces the bone's draw order
    int z = 0;

    /// `from` moved a fraction t (0..1) towards `to`; display and draw order are `to`'s.
    static FrameData lerp(const FrameData& from, const FrameData& to, float t) {
        FrameData out = to;
        auto mix = [t](float lo, float hi) { return lo + (hi - lo) * t; };
        out.x = mix(from.x, to.x);
        out.y = mix(from.y, to.y);
        out.rotation = mix(from.rotation, to.rotation);
        out.scaleX = mix(from.scaleX, to.scaleX);
        out.scaleY = mix(from.scaleY, to.scaleY);
        out.opacity = mix(from.opacity, to.opacity);
        out.r = mix(from.r, to.r);
        out.g = mix(from.g, to.g);
        out.b = mix(from.b, to.b);
        return out;
    }
};

}  // namespace eng
