// The backend of a host that owns the loop and the GL surface (a phone's activity): input comes
// from the host, frames are the host's.
#pragma once

#include "engine/backend/Backend.h"
#include "engine/backend/RendererGles2.h"

#include <chrono>
#include <memory>

namespace eng {

/// Draws with a RendererGles2 into the context the host makes current before each frame; polls
/// nothing (the host delivers input), takes the real time between frames, at most a quarter
/// second as a window does, and never waits (the surface's vertical sync paces the frames).
class BackendHost : public Backend {
public:
    /// A renderer of the context current now, `width` x `height` pixels; null (logged) when
    /// none can be made there.
    static std::unique_ptr<BackendHost> create(int width, int height);

    Renderer* getRenderer() override { return renderer_.get(); }
    RendererGles2& renderer() { return *renderer_; }
    bool pollEvents() override { return true; }
    float frameDelta() override;
    void waitForNextFrame() override {}
    /// The next frame is the first after a pause: the time away is not a frame.
    void restartClock() { framed_ = false; }
    /// Every frame takes the director's interval instead of the real time (runs that must
    /// repeat exactly).
    void setFixedFrameTime(bool fixed) { fixed_ = fixed; }

private:
    explicit BackendHost(std::unique_ptr<RendererGles2> renderer)
        : renderer_(std::move(renderer)) {}

    std::unique_ptr<RendererGles2> renderer_;
    std::chrono::steady_clock::time_point lastFrame_{};
    bool framed_ = false;
    bool fixed_ = false;
};

}  // namespace eng
