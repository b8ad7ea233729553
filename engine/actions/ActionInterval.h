// Actions that take time (moves, scales, fades, jumps, delays) and the ways to combine them.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace eng {

/// An action spread over its duration in seconds. Each step adds the frame time (summed in
/// double so long runs do not drift) and applies progress min(1, elapsed / duration). It is done
/// once the elapsed time reaches the duration within 1e-6 s, so a 1 s action stepped at 60 frames
/// per second ends on its 60th step; a zero duration ends on the first step with progress 1.
/// Every concrete action is made by `create(...)` (autoreleased); `clone()` and `reverse()` also
/// return autoreleased actions.
class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    /// Seconds stepped since the action started.
    double getElapsed() const { return elapsed_; }

protected:
    ActionInterval() = default;
    /// Negative durations count as 0.
    void initWithDuration(float duration);

    double elapsed_ = 0.0;
    bool stepped_ = false;  // a zero duration still needs its one step
};

/// Moves the target in a straight line from where it is when the action starts to `position`
/// (parent space), landing exactly on it.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    MoveTo() = default;
    Vec2 end_;
    Vec2 start_;
    Vec2 delta_;
};

/// Moves the target by `delta` from where it is when the action starts.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    /// The move by -delta.
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    MoveBy() = default;
    Vec2 delta_;
    Vec2 start_;
    Vec2 end_;
};

/// Scales the target from its scale at start to the given x and y scale.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ScaleTo() = default;
    float endX_ = 1.0f;
    float endY_ = 1.0f;
    float startX_ = 1.0f;
    float startY_ = 1.0f;
};

/// Multiplies the target's scale at start by the given factors.
class ScaleBy : public ActionInterval {
public:
    static ScaleBy* create(float duration, float factor) {
        return create(duration, factor, factor);
    }
    static ScaleBy* create(float duration, float factorX, float factorY);
    ScaleBy* clone() const override;
    /// The scale by 1/factor (null when a factor is 0), so a scale-by then its reverse returns
    /// to the scale it started from.
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ScaleBy() = default;
    float factorX_ = 1.0f;
    float factorY_ = 1.0f;
    float startX_ = 1.0f;
    float startY_ = 1.0f;
    float endX_ = 1.0f;
    float endY_ = 1.0f;
};

/// Changes the target's opacity from its opacity at start to `opacity` (rounded to the nearest
/// step, landing exactly on it).
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo() = default;
    bool initWithDuration(float duration, uint8_t opacity);

private:
    uint8_t to_ = 255;
    uint8_t from_ = 255;
};

/// Fades the target to full opacity from wherever it is.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    /// A fade-out of the same duration.
    FadeTo* reverse() const override;

private:
    FadeIn() = default;
};

/// Fades the target to full transparency from wherever it is.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    /// A fade-in of the same duration.
    FadeTo* reverse() const override;

private:
    FadeOut() = default;
};

/// Changes the target's colour from its colour at start to `color`.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintTo() = default;
    Color3B to_;
    Color3B from_;
};

/// Moves the target by `delta` while it hops `jumps` times, each hop rising `height` above the
/// straight line (a parabola per hop); lands exactly on start + delta.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    /// The jump by -delta with the same hops.
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    JumpBy() = default;
    Vec2 delta_;
    float height_ = 0.0f;
    int jumps_ = 1;
    Vec2 start_;
};

/// Does nothing for its duration (a pause inside a sequence).
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;

private:
    DelayTime() = default;
};

/// Runs its actions one after another. Each starts (taking the target's state at that moment)
/// when the previous ends, with the time the previous one overran, so a sequence of two 0.5 s
/// moves at 60 frames per second ends on its 60th step; instant actions run within the step that
/// reaches them. The sequence retains its actions; it is done when the last one is.
class Sequence : public ActionInterval {
public:
    /// Null (with a log line) when an action is null. An empty sequence ends on its first step.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    template <typename... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest*... rest) {
        static_assert((std::is_base_of_v<FiniteTimeAction, Rest> && ...),
                      "a sequence holds finite-time actions");
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

    Sequence* clone() const override;
    /// The reversed actions in reverse order; null when one of them has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;

private:
    Sequence() = default;

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    size_t current_ = 0;
    bool currentStarted_ = false;
    double currentElapsed_ = 0.0;  // time handed to the current action
    unsigned run_ = 0;             // changes on every start, so a step can tell it was restarted
};

/// Runs its actions together; lasts as long as the longest. Retains its actions.
class Spawn : public ActionInterval {
public:
    /// Null (with a log line) when an action is null.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    template <typename... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest*... rest) {
        static_assert((std::is_base_of_v<FiniteTimeAction, Rest> && ...),
                      "a spawn holds finite-time actions");
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

    Spawn* clone() const override;
    /// The actions reversed, together; null when one of them has no reverse.
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;

private:
    Spawn() = default;

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> finished_;
    unsigned run_ = 0;
};

/// Restarts its action every time it ends, carrying the overrun time into the next round; never
/// done (stop it, or its node, to end it). Retains its action.
class RepeatForever : public ActionInterval {
public:
    /// Null (with a log line) when the action is null.
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    /// Repeats the reversed action; null when it has no reverse.
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

private:
    RepeatForever() = default;

    RefPtr<ActionInterval> inner_;
    unsigned run_ = 0;
};

}  // namespace eng
