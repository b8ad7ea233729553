// Base of the touchable interface controls: hit testing, press tracking and touch callbacks.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

#include <functional>
#include <memory>

namespace eng {

class EventListenerTouchOneByOne;
class Touch;

namespace ui {

/// A node that can take touches on its content rectangle. Each widget owns a one-by-one touch
/// listener ordered by where the widget is drawn; while touch is enabled the widget claims a
/// touch that begins inside it and swallows it (nothing below hears it). Widgets cascade their
/// colour and opacity to their children, so tinting a button tints its pictures.
class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    /// `sender` is the widget itself; ENDED means released inside the widget, CANCELED
    /// released outside it (or the platform cancelled the touch).
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static Widget* create();
    ~Widget() override;
    bool init() override;

    /// Whether the widget takes touches at all (off by default; buttons turn it on).
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    /// A disabled widget takes no touch and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    /// A widget that is not bright shows its disabled look but still takes touches.
    virtual void setBright(bool bright);
    bool isBright() const { return bright_; }
    /// True while a touch it claimed is held down inside it.
    bool isHighlighted() const { return highlighted_; }
    /// Whether a claimed touch is kept from the listeners below (on by default).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;

    /// Replaces the touch callback (one per widget; an empty function removes it).
    void addTouchEventListener(const TouchCallback& callback) { callback_ = callback; }

    /// True when the world point (design points) lies on the content rectangle, whatever the
    /// widget's scale and rotation and those of its ancestors.
    virtual bool hitTest(const Vec2& worldPoint) const;
    /// True when the widget and every ancestor are visible.
    bool isVisibleInTree() const;

    void onEnter() override;
    /// A touch held while the widget leaves the running scene is dropped without a callback.
    void onExit() override;

public:
    Widget();

protected:
    /// Called whenever normal / pressed / disabled look may have changed.
    virtual void updateLook() {}
    /// Which look the state asks for.
    enum class Look { NORMAL, PRESSED, DISABLED };
    Look currentLook() const;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    void setHighlighted(bool highlighted);
    void fire(TouchEventType type);

    RefPtr<EventListenerTouchOneByOne> listener_;
    // Lets the listener's callbacks tell when the widget is gone; the dispatcher can keep a
    // claimed listener alive a little longer than the widget it belongs to.
    std::shared_ptr<Widget*> self_;
    TouchCallback callback_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool tracking_ = false;
    int trackedTouch_ = 0;
};

}  // namespace ui
}  // namespace eng
