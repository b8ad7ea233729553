// Base of the game's two scenes: a scene with its own hand-stepped physics world and the refresh
// hook.
#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

#include <functional>

class GameContext;

class SceneBase : public eng::Scene {
public:
    /// A scene of `context`'s game: after a reward its bridge redraws the running scene when
    /// that scene is one of its own.
    explicit SceneBase(GameContext& context);

    GameContext& context() const { return context_; }
    /// Saved data changed (a rewarded video paid out): redraw every panel.
    virtual void refreshData() {}

protected:
    /// The usual body of a scene's createScene: a world with `gravity` that the scene steps
    /// itself, then init(); null when either fails.
    template <typename S>
    static S* createWithWorld(GameContext& context, const eng::Vec2& gravity) {
        return createWithWorld<S>(context, gravity, [](S*) {});
    }
    /// The same, with `prepare(scene)` run before init() (the choices init() follows).
    template <typename S, typename Prepare>
    static S* createWithWorld(GameContext& context, const eng::Vec2& gravity, Prepare prepare) {
        auto* scene = new S(context);
        prepare(scene);
        if (!scene->initWithHandSteppedWorld(gravity) || !scene->init()) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        return scene;
    }

    bool initWithHandSteppedWorld(const eng::Vec2& gravity);
    /// Advances the world by `subSteps` fixed steps: the same world time per frame whatever the
    /// frame took, so dropped frames slow the game down instead of making it jump.
    void stepWorld(int subSteps, float step);
    /// Calls `onRelease` whenever a key is released while this scene runs.
    void listenForKeyReleases(const std::function<void()>& onRelease);

    GameContext& context_;
};
