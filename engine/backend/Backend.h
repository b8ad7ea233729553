// The platform seam the run loop drives: a renderer, input delivery and frame pacing.
#pragma once

#include "engine/render/Renderer.h"

namespace eng {

/// What the run loop needs from a platform. Input goes through the director's event dispatcher
/// the moment it is polled, before the frame's tick.
class Backend {
public:
    virtual ~Backend() = default;

    /// The renderer frames are drawn with (owned by the backend).
    virtual Renderer* getRenderer() = 0;
    /// Delivers pending input; false once the window was closed.
    virtual bool pollEvents() = 0;
    /// The time the coming tick covers, in seconds.
    virtual float frameDelta() = 0;
    /// Waits until the next frame is due (headless: not at all).
    virtual void waitForNextFrame() = 0;
};

}  // namespace eng
