// Test helper: a viewport whose design points are the target's pixels, for renderer tests that
// draw triangles by hand.
#pragma once

#include "engine/render/Renderer.h"

namespace testing_support {

/// Design points are the frame's pixels, y up, as the director sets it for a frame of the
/// design size `height` points tall.
inline eng::Viewport designViewport(int height) {
    eng::Viewport viewport;
    viewport.designHeight = static_cast<float>(height);
    return viewport;
}

}  // namespace testing_support
