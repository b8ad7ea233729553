// Widget touch handling.
#include "engine/ui/Widget.h"

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

namespace eng {
namespace ui {

Widget::Widget() = default;

Widget* Widget::create() { return createNode<Widget>(); }

Widget::~Widget() {
    // The dispatcher may still hold the listener for a touch in progress.
    if (self_) *self_ = nullptr;
}

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    self_ = std::make_shared<Widget*>(this);
    std::weak_ptr<Widget*> weak = self_;
    auto alive = [weak]() -> Widget* {
        auto p = weak.lock();
        return p ? *p : nullptr;
    };
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [alive](Touch* touch, Event*) {
        Widget* w = alive();
        return w && w->onTouchBegan(touch);
    };
    listener_->onTouchMoved = [alive](Touch* touch, Event*) {
        if (Widget* w = alive()) w->onTouchMoved(touch);
    };
    listener_->onTouchEnded = [alive](Touch* touch, Event*) {
        if (Widget* w = alive()) w->onTouchEnded(touch);
    };
    listener_->onTouchCancelled = [alive](Touch* touch, Event*) {
        if (Widget* w = alive()) w->onTouchCancelled(touch);
    };
    return true;
}

void Widget::onEnter() {
    // Registered here rather than at creation: a clean-up on removal drops the listener, and
    // the widget may be added to a scene again later.
    if (listener_ && !listener_->isRegistered()) {
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener_.get(), this);
    }
    Node::onEnter();
}

void Widget::onExit() {
    if (tracking_) {
        tracking_ = false;
        setHighlighted(false);
    }
    Node::onExit();
}

void Widget::setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }

void Widget::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled_) highlighted_ = false;
    updateLook();
}

void Widget::setBright(bool bright) {
    if (bright_ == bright) return;
    bright_ = bright;
    updateLook();
}

void Widget::setSwallowTouches(bool swallow) {
    if (listener_) listener_->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const { return listener_ && listener_->isSwallowTouches(); }

bool Widget::hitTest(const Vec2& worldPoint) const {
    const Size& size = getContentSize();
    if (size.width <= 0.0f || size.height <= 0.0f) return false;
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local);
}

bool Widget::isVisibleInTree() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

Widget::Look Widget::currentLook() const {
    if (!enabled_ || !bright_) return Look::DISABLED;
    return highlighted_ ? Look::PRESSED : Look::NORMAL;
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    updateLook();
}

void Widget::fire(TouchEventType type) {
    if (!callback_) return;
    // The callback may remove this widget (closing its own pop-up): keep it alive until the
    // callback returns, and call a copy so replacing the callback inside it is safe.
    RefPtr<Widget> keep(this);
    TouchCallback callback = callback_;
    callback(this, type);
}

bool Widget::onTouchBegan(Touch* touch) {
    if (!touchEnabled_ || !enabled_ || !isVisibleInTree() || !hitTest(touch->getLocation())) {
        return false;
    }
    // A second finger on a held widget is kept from what lies below but changes nothing.
    if (tracking_) return true;
    RefPtr<Widget> keep(this);
    tracking_ = true;
    trackedTouch_ = touch->getId();
    setHighlighted(true);
    fire(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    if (!tracking_ || touch->getId() != trackedTouch_) return;
    RefPtr<Widget> keep(this);
    setHighlighted(enabled_ && hitTest(touch->getLocation()));
    fire(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch) {
    if (!tracking_ || touch->getId() != trackedTouch_) return;
    RefPtr<Widget> keep(this);
    tracking_ = false;
    setHighlighted(false);
    // A widget switched off or hidden while held must not act on the release.
    bool inside = touchEnabled_ && enabled_ && isVisibleInTree() && hitTest(touch->getLocation());
    fire(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch) {
    if (!tracking_ || touch->getId() != trackedTouch_) return;
    RefPtr<Widget> keep(this);
    tracking_ = false;
    setHighlighted(false);
    fire(TouchEventType::CANCELED);
}

}  // namespace ui
}  // namespace eng
