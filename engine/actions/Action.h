// Base of every action: something that changes a node over time, stepped by the action manager.
#pragma once

#include "engine/base/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    /// A fresh copy that can run on another node.
    virtual Action* clone() const = 0;
    /// The action running backwards, or null when it has no reverse.
    virtual Action* reverse() const { return nullptr; }

    /// Called once before the first step; remembers the target and its start values.
    virtual void startWithTarget(Node* target) { target_ = target; }
    /// Advances by dt seconds of the frame.
    virtual void step(float dt) = 0;
    /// Applies progress t in [0, 1] (interval actions).
    virtual void update(float t) { (void)t; }
    virtual bool isDone() const = 0;
    /// Called when the action ends or is stopped; the target is forgotten.
    virtual void stop() { target_ = nullptr; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    int tag_ = INVALID_TAG;
};

/// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float duration_ = 0.0f;
};

}  // namespace eng
