// A scene change through a colour: the old scene fades to it, then the new scene fades in.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace eng {

class LayerColor;

/// A scene of its own while it runs: both scenes it shows are paused, and when the fade ends
/// the director runs the new scene in its place.
class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* scene,
                                  const Color3B& color = Color3B::black());
    ~TransitionFade() override;

    bool initWithDuration(float duration, Scene* scene, const Color3B& color);
    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    float getDuration() const { return duration_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const DrawState& parent) override;

private:
    void finish();

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    RefPtr<LayerColor> curtain_;
    float duration_ = 0.0f;
    float elapsed_ = 0.0f;
    bool finished_ = false;
};

}  // namespace eng
