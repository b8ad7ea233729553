// The headless backend.
#include "engine/backend/BackendHeadless.h"

#include "engine/backend/RendererHeadless.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"

namespace eng {

// Gives the run loop a steady clock and direct input: each frame covers the director's animation
// interval however long it really took, and injected touches and keys go to the director's
// dispatcher within the call, without a queue.
BackendHeadless::BackendHeadless(std::unique_ptr<Renderer> renderer)
    : renderer_(renderer ? std::move(renderer) : std::make_unique<RendererHeadless>()) {}

float BackendHeadless::frameDelta() {
    return static_cast<float>(Director::getInstance()->getAnimationInterval());
}

// The touch id is always 0, so two overlapping presses cannot stand for two fingers.
void BackendHeadless::injectTouch(TouchPhase phase, const Vec2& designPoint) {
    Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, 0, designPoint);
}

void BackendHeadless::injectKey(KeyCode key, bool pressed) {
    Director::getInstance()->getEventDispatcher()->dispatchKey(key, pressed);
}

}  // namespace eng
