// Fade-through-colour scene changes.
#include "engine/director/TransitionFade.h"

#include "engine/director/Director.h"
#include "engine/scene/Layer.h"

namespace eng {

// Runs a fade as a scene of its own, drawing one of two scenes under a coloured curtain. Scheduled
// ticks advance elapsed_, which sets the curtain's opacity and tells visit() which scene to draw.
// The last tick hands the new scene to the director.
TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* transition = new TransitionFade();
    return eng::createWith(transition, transition->initWithDuration(duration, scene, color));
}

TransitionFade::~TransitionFade() = default;

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!scene || !Scene::init()) return false;
    duration_ = duration;
    inScene_ = scene;
    // Read here, so the transition must be made while the old scene still runs. It may be null,
    // which visit() allows for.
    outScene_ = Director::getInstance()->getRunningScene();
    curtain_ = LayerColor::create(Color4B(color.r, color.g, color.b, 0));
    return curtain_ != nullptr;
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    scheduleUpdate();
}

void TransitionFade::onExit() {
    unscheduleUpdate();
    Scene::onExit();
}

void TransitionFade::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    float t = duration_ > 0.0f ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
    // First half darkens over the old scene, second half clears over the new one.
    float cover = t < 0.5f ? t * 2.0f : (1.0f - t) * 2.0f;
    // Adding 0.5 rounds to nearest: t = 0.25 gives cover 0.5 and opacity 128.
    curtain_->setOpacity(static_cast<uint8_t>(cover * 255.0f + 0.5f));
    if (elapsed_ + 1e-6f >= duration_) finish();
}

void TransitionFade::finish() {
    // Set first, so any later update returns early and the director is asked only once.
    finished_ = true;
    curtain_->setOpacity(0);
    Director::getInstance()->replaceScene(inScene_.get());
}

void TransitionFade::visit(Renderer& renderer, const DrawState& parent) {
    bool firstHalf = elapsed_ < duration_ * 0.5f && !finished_;
    Scene* shown = firstHalf ? outScene_.get() : inScene_.get();
    if (shown) shown->visit(renderer, parent);
    curtain_->visit(renderer, parent);
}

}  // namespace eng
