// Interval actions: moves, scales, fades, tints, jumps, delays, sequences, spawns and repeats.
#include "engine/actions/ActionInterval.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Steps that end within this much of the duration count as ending on it: frame times in single
// precision never add up to a duration exactly.
constexpr double DONE_TOLERANCE = 1e-6;

// In floats, from + (to - from) can miss `to` slightly at t = 1, which is why the update methods
// use the stored end value there instead of calling this.
float lerp(float from, float to, float t) { return from + (to - from) * t; }

// Rounds to nearest, then clamps before narrowing so that a value outside the byte range cannot
// wrap. From 0 to 255 at t = 0.5 gives 127.5, which becomes 128.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    const long value = std::lround(lerp(static_cast<float>(from), static_cast<float>(to), t));
    return static_cast<uint8_t>(std::clamp(value, 0L, 255L));
}

// The create methods of Sequence and Spawn call this before allocating anything, so a refused list
// leaves no half-built action behind.
bool hasNull(const std::vector<FiniteTimeAction*>& actions) {
    return std::find(actions.begin(), actions.end(), nullptr) != actions.end();
}

}  // namespace

// --- ActionInterval ---------------------------------------------------------------------------

void ActionInterval::initWithDuration(float duration) { duration_ = std::max(duration, 0.0f); }

// Clears the clock so that one action object can run many times; RepeatForever restarts its inner
// action through this on each round.
void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
    stepped_ = false;
}

// Progress is clamped but elapsed_ is not: a 0.5 s action stepped to 0.6 s applies t = 1 and still
// reports 0.6, from which RepeatForever works out the 0.1 s overrun. A zero duration goes straight
// to t = 1 and avoids the division.
void ActionInterval::step(float dt) {
    if (target_ == nullptr) return;
    elapsed_ += dt;
    stepped_ = true;
    double t = duration_ > 0.0f ? elapsed_ / duration_ : 1.0;
    update(static_cast<float>(std::clamp(t, 0.0, 1.0)));
}

// Without stepped_, a zero-duration action would count as done before its first step, since 0 >= 0
// - 1e-6 holds, and its update would not run.
bool ActionInterval::isDone() const {
    return stepped_ && elapsed_ >= static_cast<double>(duration_) - DONE_TOLERANCE;
}

// --- MoveTo / MoveBy --------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new MoveTo();
    action->initWithDuration(duration);
    action->end_ = position;
    return createWith(action, true);
}

MoveTo* MoveTo::clone() const { return create(duration_, end_); }

// The start is read here and not in create, so a MoveTo later in a sequence sets off from wherever
// the earlier actions left the node.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) return;
    start_ = target->getPosition();
    delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    if (target_ == nullptr) return;
    // Landing exactly matters: rows of the field are compared by position.
    target_->setPosition(t >= 1.0f ? end_ : start_ + delta_ * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = new MoveBy();
    action->initWithDuration(duration);
    action->delta_ = delta;
    return createWith(action, true);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

// The end is fixed anew at each start, so repeated rounds add up: from x = 10 with a delta of 5,
// the first round ends at 15 and the second at 20.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) return;
    start_ = target->getPosition();
    end_ = start_ + delta_;
}

void MoveBy::update(float t) {
    if (target_ == nullptr) return;
    // The position is worked out from start_, not from where the node is now. Moves made to the
    // node by other code during the action are overwritten, and two MoveBy actions in one Spawn do
    // not add up.
    target_->setPosition(t >= 1.0f ? end_ : start_ + delta_ * t);
}

// --- ScaleTo / ScaleBy ------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo();
    action->initWithDuration(duration);
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return createWith(action, true);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) return;
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (target_ == nullptr) return;
    target_->setScaleX(t >= 1.0f ? endX_ : lerp(startX_, endX_, t));
    target_->setScaleY(t >= 1.0f ? endY_ : lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* action = new ScaleBy();
    action->initWithDuration(duration);
    action->factorX_ = factorX;
    action->factorY_ = factorY;
    return createWith(action, true);
}

ScaleBy* ScaleBy::clone() const { return create(duration_, factorX_, factorY_); }

ScaleBy* ScaleBy::reverse() const {
    // A zero factor has no inverse. The null also makes a Sequence or Spawn holding this action
    // irreversible.
    if (factorX_ == 0.0f || factorY_ == 0.0f) return nullptr;
    return create(duration_, 1.0f / factorX_, 1.0f / factorY_);
}

// Factors apply to the scale found at start, and the way there is linear: from 1.5 with factor 2
// the end is 3, and halfway the scale is 2.25.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) return;
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

void ScaleBy::update(float t) {
    if (target_ == nullptr) return;
    target_->setScaleX(t >= 1.0f ? endX_ : lerp(startX_, endX_, t));
    target_->setScaleY(t >= 1.0f ? endY_ : lerp(startY_, endY_, t));
}

// --- fades and tint ---------------------------------------------------------------------------

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    // The base is named because this two-argument overload hides the inherited one-argument
    // version.
    ActionInterval::initWithDuration(duration);
    to_ = opacity;
    return true;
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo();
    return createWith(action, action->initWithDuration(duration, opacity));
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) return;
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_ == nullptr) return;
    target_->setOpacity(t >= 1.0f ? to_ : lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    return createWith(action, action->initWithDuration(duration, 255));
}

FadeIn* FadeIn::clone() const { return create(duration_); }

// The reverse goes to opacity 0, not back to where the fade-in began: a node faded in from 100
// ends at 0 after the reverse.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    return createWith(action, action->initWithDuration(duration, 0));
}

FadeOut* FadeOut::clone() const { return create(duration_); }

FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* action = new TintTo();
    action->initWithDuration(duration);
    action->to_ = color;
    return createWith(action, true);
}

TintTo* TintTo::clone() const { return create(duration_, to_); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) return;
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (target_ == nullptr) return;
    if (t >= 1.0f) {
        target_->setColor(to_);
        return;
    }
    target_->setColor(Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t),
                              lerpByte(from_.b, to_.b, t)));
}

// --- JumpBy / DelayTime -----------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* action = new JumpBy();
    action->initWithDuration(duration);
    action->delta_ = delta;
    action->height_ = height;
    // With 0 jumps the hop share stays 0, so the action becomes a plain straight move.
    action->jumps_ = std::max(jumps, 0);
    return createWith(action, true);
}

JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }

// Only the travel is negated. The height keeps its sign, so the way back hops to the same side.
JumpBy* JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target == nullptr) return;
    start_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (target_ == nullptr) return;
    if (t >= 1.0f) {
        target_->setPosition(start_ + delta_);
        return;
    }
    // Each hop is the parabola 4h·f·(1 - f) over its share f of the way.
    const float hop = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // With delta (100, 0), height 40 and 2 jumps, t = 0.25 gives hop = 0.5 and rise = 40, so the
    // node is at start + (25, 40). At t = 0.5 hop wraps to 0 and the node touches the line at
    // start + (50, 0).
    const float rise = height_ * 4.0f * hop * (1.0f - hop);
    target_->setPosition(start_ + Vec2(delta_.x * t, delta_.y * t + rise));
}

// No update override is needed: the inherited one does nothing, while step still counts the time
// that isDone checks.
DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    return createWith(action, true);
}

DelayTime* DelayTime::clone() const { return create(duration_); }

DelayTime* DelayTime::reverse() const { return create(duration_); }

// --- Sequence ---------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    if (hasNull(actions)) {
        log("actions: a sequence was given a null action");
        return nullptr;
    }
    auto* sequence = new Sequence();
    // The parts are summed in double and narrowed once, so a long list gathers less rounding
    // error. An enclosing Sequence subtracts this total to find the overrun, so it must match the
    // parts.
    double total = 0.0;
    for (FiniteTimeAction* action : actions) {
        sequence->actions_.emplace_back(action);
        total += action->getDuration();
    }
    sequence->initWithDuration(static_cast<float>(total));
    return createWith(sequence, true);
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions_.size());
    // The copies are autoreleased; create retains them through the new sequence's own list.
    for (const auto& action : actions_) copies.push_back(action->clone());
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(actions_.size());
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* back = (*it)->reverse();
        // One irreversible part spoils the whole, as with a MoveTo, which inherits the null
        // reverse. The reverses made so far are autoreleased, so returning here leaks nothing.
        if (back == nullptr) return nullptr;
        reversed.push_back(back);
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    // On a restart in mid-run the current child is stopped first, while current_ still points to
    // it; after the reset below it could no longer be found.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    currentElapsed_ = 0.0;
    // Tells a step() still on the call stack that its run is over, even when the target is the
    // same node as before.
    ++run_;
}

void Sequence::step(float dt) {
    if (target_ == nullptr) return;
    // Progress here follows current_, not elapsed_, but RepeatForever reads elapsed_ through
    // getElapsed() to carry the overrun, so it must be kept up.
    elapsed_ += dt;
    stepped_ = true;
    const unsigned run = run_;
    float remaining = dt;
    // One frame can pass through several actions. With two 0.5 s moves and a first step of 0.6 s,
    // the first move gets 0.6, ends with 0.1 over, and the second starts and steps 0.1 in the same
    // call. An instant action has duration 0, so the time that reached it passes on whole.
    while (current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_].get();
        if (!currentStarted_) {
            // Started only now, so it takes the node as the previous action left it.
            action->startWithTarget(target_);
            currentStarted_ = true;
            currentElapsed_ = 0.0;
        }
        // Counted here because a child may be an instant action, which keeps no elapsed time of
        // its own.
        currentElapsed_ += remaining;
        action->step(remaining);
        // A callback may have stopped or restarted this sequence (or removed its node).
        if (target_ == nullptr || run != run_) return;
        if (!action->isDone()) return;
        // currentStarted_ is cleared along with the stop, so a later stop() or restart does not
        // stop this child again.
        action->stop();
        currentStarted_ = false;
        ++current_;
        const double overrun = currentElapsed_ - static_cast<double>(action->getDuration());
        // A child may end up to 1e-6 s early under the tolerance, which makes the overrun slightly
        // negative. It is raised to 0, and the next action still starts and takes a zero-length
        // step in this frame.
        remaining = overrun > 0.0 ? static_cast<float>(overrun) : 0.0f;
    }
}

// An empty sequence has current_ equal to the size from the outset, so stepped_ is what makes it
// wait for its first step.
bool Sequence::isDone() const { return stepped_ && current_ >= actions_.size(); }

void Sequence::stop() {
    // Children not yet reached were not started in this run, and finished ones are already
    // stopped, so at most the current one needs stopping.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// --- Spawn ------------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    if (hasNull(actions)) {
        log("actions: a spawn was given a null action");
        return nullptr;
    }
    auto* spawn = new Spawn();
    float longest = 0.0f;
    for (FiniteTimeAction* action : actions) {
        spawn->actions_.emplace_back(action);
        longest = std::max(longest, action->getDuration());
    }
    spawn->initWithDuration(longest);
    // True means "not running". Before the first start this keeps startWithTarget and stop from
    // stopping children that were never started.
    spawn->finished_.assign(actions.size(), true);
    return createWith(spawn, true);
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions_.size());
    for (const auto& action : actions_) copies.push_back(action->clone());
    return create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(actions_.size());
    for (const auto& action : actions_) {
        FiniteTimeAction* back = action->reverse();
        if (back == nullptr) return nullptr;
        reversed.push_back(back);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    // A restart in mid-run first stops the children still running; those that have finished were
    // stopped by step().
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) actions_[i]->stop();
    }
    ActionInterval::startWithTarget(target);
    ++run_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        finished_[i] = false;
        actions_[i]->startWithTarget(target);
    }
}

void Spawn::step(float dt) {
    if (target_ == nullptr) return;
    elapsed_ += dt;
    stepped_ = true;
    const unsigned run = run_;
    // Each unfinished child gets the full dt. With parts of 0.2 s and 0.5 s, the first is stopped
    // and marked at 0.2 s and skipped from then on, while the second runs alone.
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* action = actions_[i].get();
        action->step(dt);
        // The child's work may have stopped or restarted this spawn. Going on after a restart
        // could mark a child of the new run as finished and would step the others twice in the
        // frame.
        if (target_ == nullptr || run != run_) return;
        if (action->isDone()) {
            action->stop();
            finished_[i] = true;
        }
    }
}

bool Spawn::isDone() const {
    // An empty spawn has nothing unfinished, so it is done after its first step.
    return stepped_ && std::find(finished_.begin(), finished_.end(), false) == finished_.end();
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) actions_[i]->stop();
        // Marking each child finished keeps a second stop() or a later start from stopping it
        // again.
        finished_[i] = true;
    }
    ActionInterval::stop();
}

// --- RepeatForever ----------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (action == nullptr) {
        log("actions: repeat-forever was given a null action");
        return nullptr;
    }
    auto* repeat = new RepeatForever();
    repeat->inner_ = action;
    // This is the length of one round. It does not end the repeat, since isDone() returns false,
    // so a Sequence does not get past a RepeatForever placed in it.
    repeat->initWithDuration(action->getDuration());
    return createWith(repeat, true);
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* back = inner_->reverse();
    // create would log an error for a null action, so a missing reverse is caught here and
    // returned quietly.
    return back != nullptr ? create(back) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ++run_;
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (target_ == nullptr) return;
    elapsed_ += dt;
    stepped_ = true;
    const unsigned run = run_;
    inner_->step(dt);
    // The run check comes before isDone(): after a restart by a callback, the inner action already
    // belongs to the new round and must not be restarted again.
    if (target_ == nullptr || run != run_ || !inner_->isDone()) return;

    const double duration = inner_->getDuration();
    // Read before the restart below, which sets the inner elapsed time back to 0.
    double overrun = inner_->getElapsed() - duration;
    inner_->stop();
    inner_->startWithTarget(target_);
    // A round without duration runs once per step rather than looping within one.
    if (duration <= 0.0) return;
    // Whole missed rounds are dropped, not replayed. With a 0.5 s round at 1.7 s elapsed, the
    // overrun of 1.2 s becomes 0.2 s, and callbacks in the two skipped rounds do not run.
    if (overrun > duration) overrun = std::fmod(overrun, duration);
    // Stepping even by 0 applies the new round's opening state in this frame. Nothing follows this
    // call, so a callback that stops the repeat here needs no further check.
    inner_->step(overrun > 0.0 ? static_cast<float>(overrun) : 0.0f);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

}  // namespace eng
