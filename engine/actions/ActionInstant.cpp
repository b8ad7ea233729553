// Instant actions: call back, show, hide, remove the node, place it.
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace eng {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    (void)dt;
    if (target_ == nullptr || done_) return;
    // Marked first: the work may stop this action or start it again.
    done_ = true;
    update(1.0f);
}

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* action = new CallFunc();
    action->func_ = func;
    return createWith(action, true);
}

CallFunc* CallFunc::clone() const { return create(func_); }

CallFunc* CallFunc::reverse() const { return create(func_); }

void CallFunc::update(float t) {
    (void)t;
    if (func_) func_();
}

Show* Show::create() { return createWith(new Show(), true); }

Show* Show::clone() const { return create(); }

ActionInstant* Show::reverse() const { return Hide::create(); }

void Show::update(float t) {
    (void)t;
    if (target_ == nullptr) return;
    target_->setVisible(true);
}

Hide* Hide::create() { return createWith(new Hide(), true); }

Hide* Hide::clone() const { return create(); }

ActionInstant* Hide::reverse() const { return Show::create(); }

void Hide::update(float t) {
    (void)t;
    if (target_ == nullptr) return;
    target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create() { return createWith(new RemoveSelf(), true); }

RemoveSelf* RemoveSelf::clone() const { return create(); }

void RemoveSelf::update(float t) {
    (void)t;
    if (target_ == nullptr) return;
    // The clean-up stops this action and may destroy the node: nothing may touch either after.
    target_->removeFromParentAndCleanup(true);
}

Place* Place::create(const Vec2& position) {
    auto* action = new Place();
    action->position_ = position;
    return createWith(action, true);
}

Place* Place::clone() const { return create(position_); }

void Place::update(float t) {
    (void)t;
    if (target_ == nullptr) return;
    target_->setPosition(position_);
}

}  // namespace eng
