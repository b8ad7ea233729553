// The host-driven backend.
#include "engine/backend/BackendHost.h"

#include "engine/director/Director.h"

#include <algorithm>

namespace eng {
namespace {

// A debugger stop or a slow resume must not throw the game a huge step.
constexpr float MAX_FRAME_DELTA = 0.25f;

}  // namespace

std::unique_ptr<BackendHost> BackendHost::create(int width, int height) {
    std::unique_ptr<RendererGles2> renderer = RendererGles2::create(width, height);
    if (!renderer) return nullptr;
    return std::unique_ptr<BackendHost>(new BackendHost(std::move(renderer)));
}

float BackendHost::frameDelta() {
    auto now = std::chrono::steady_clock::now();
    float interval = static_cast<float>(Director::getInstance()->getAnimationInterval());
    if (!framed_ || fixed_) {
        framed_ = true;
        lastFrame_ = now;
        return interval;
    }
    float seconds = std::chrono::duration<float>(now - lastFrame_).count();
    lastFrame_ = now;
    return std::clamp(seconds, 0.0f, MAX_FRAME_DELTA);
}

}  // namespace eng
