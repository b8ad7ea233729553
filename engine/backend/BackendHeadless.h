// The backend without a window: fixed frame time, injected touches and keys, no audio.
#pragma once

#include "engine/backend/Backend.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"

#include <memory>

namespace eng {

/// Runs frames as fast as they come, each covering the director's animation interval, so runs
/// repeat exactly. Draws with the renderer it is given (an off-screen SDL one for screenshots),
/// or else with a renderer that draws nothing.
class BackendHeadless : public Backend {
public:
    /// Takes ownership of `renderer`; null means a RendererHeadless with no frame size (give it
    /// one sized as the host's frame where the viewport matters).
    explicit BackendHeadless(std::unique_ptr<Renderer> renderer = nullptr);

    Renderer* getRenderer() override { return renderer_.get(); }
    /// Nothing to poll: injected input was delivered when injected. Always true.
    bool pollEvents() override { return true; }
    /// The director's animation interval.
    float frameDelta() override;
    void waitForNextFrame() override {}

    /// Delivers a touch at `designPoint` (design points, y up) at once, as the one finger.
    void injectTouch(TouchPhase phase, const Vec2& designPoint);
    /// Delivers a key press or release at once.
    void injectKey(KeyCode key, bool pressed);

private:
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace eng
