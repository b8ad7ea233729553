// Actions that happen at once: call back, show, hide, remove the node, place it.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

#include <functional>

namespace eng {

/// An action of no duration: it does its work on its first step and is done. Inside a sequence it
/// runs within the step that reaches it. Concrete actions are made by `create(...)`
/// (autoreleased); `clone()` and `reverse()` also return autoreleased actions.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    ActionInstant() = default;

private:
    bool done_ = false;
};

/// Calls a function. The function may stop actions (its own included), remove nodes or start
/// new actions; actions it starts begin stepping at the next frame.
class CallFunc : public ActionInstant {
public:
    /// An empty function makes an action that does nothing.
    static CallFunc* create(const std::function<void()>& func);
    CallFunc* clone() const override;
    /// The same call (a reversed sequence still calls back at its place).
    CallFunc* reverse() const override;
    void update(float t) override;

private:
    CallFunc() = default;
    std::function<void()> func_;
};

/// Makes the target visible.
class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;

private:
    Show() = default;
};

/// Makes the target invisible (it stays in the scene graph).
class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;

private:
    Hide() = default;
};

/// Removes the target from its parent with clean-up (its actions and schedules stop; the node is
/// released by its parent and may be destroyed).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    RemoveSelf* clone() const override;
    void update(float t) override;

private:
    RemoveSelf() = default;
};

/// Sets the target's position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;

private:
    Place() = default;
    Vec2 position_;
};

}  // namespace eng
