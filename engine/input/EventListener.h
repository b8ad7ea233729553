// Event listeners: one-by-one touches, keys, and physics contacts, attached to a node.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <functional>

namespace eng {

class Node;
class PhysicsContact;

/// Touch phases as the platform delivers them.
enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// Key codes the engine knows; the desktop's Escape and the phone's back key are both BACK.
enum class KeyCode { NONE, BACK, MENU, ENTER, SPACE, OTHER };

class Touch {
public:
    int getId() const { return id_; }
    /// In world (design) points.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }

    void setTouchInfo(int id, const Vec2& location) {
        id_ = id;
        previous_ = started_ ? location_ : location;
        if (!started_) start_ = location;
        location_ = location;
        started_ = true;
    }

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
    bool started_ = false;
};

/// Passed with every event; a listener may stop it from reaching the listeners after it.
class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, PhysicsContact };
    Type getType() const { return type_; }
    /// The node whose place in the scene graph orders this listener (null until added).
    Node* getNode() const { return node_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool registered_ = false;
};

/// A listener that claims touches one at a time: only the listeners whose onTouchBegan returned
/// true hear that touch's moves and end; a swallowing listener that claims keeps it from the
/// listeners below.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

/// Hears the beginning of physics contacts in the world of its node's scene; the contact is
/// resolved (the bodies push apart) only if every listener answers true.
class EventListenerPhysicsContact : public EventListener {
public:
    static EventListenerPhysicsContact* create();
    EventListenerPhysicsContact() : EventListener(Type::PhysicsContact) {}

    std::function<bool(PhysicsContact&)> onContactBegin;

    /// Bodies sharing a negative group never collide, but they are reported like any pair.
    /// A listener that has no use for those meetings says so here and no longer hears them;
    /// once every contact listener of a scene says so, its world stops looking for such pairs
    /// at all (from its next step), which saves much work with many bodies in one group.
    void setIgnoresSameNegativeGroup(bool ignores) { ignoresSameNegativeGroup_ = ignores; }
    bool ignoresSameNegativeGroup() const { return ignoresSameNegativeGroup_; }

private:
    bool ignoresSameNegativeGroup_ = false;
};

}  // namespace eng
