// Delivers touches and keys to listeners at scene-graph priority: what is drawn on top hears first.
#pragma once

#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace eng {

class Node;
class Scene;

class EventDispatcher {
public:
    ~EventDispatcher();

    /// Registers (retains) a listener ordered by where `node` is drawn in the running scene.
    /// A listener hears nothing while its node is not part of the running scene or is paused.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();

    /// Delivers a touch at once (design points, world space).
    void dispatchTouch(TouchPhase phase, int touchId, const Vec2& location);
    /// True while finger `touchId` is down and claimed by some listener: it began, and has
    /// neither ended nor been cancelled (while delivery is off it still ends).
    bool isTouchDown(int touchId) const { return touches_.count(touchId) != 0; }
    /// Delivers a key press or release at once.
    void dispatchKey(KeyCode key, bool pressed);

    /// Calls `visit` for every live listener of the type in priority order (topmost first),
    /// until it returns false. For subsystems (physics) that deliver their own events.
    void forEachListener(EventListener::Type type,
                         const std::function<bool(EventListener*)>& visit);

    /// Hears every touch and key handed to the dispatcher, before delivery and whether or not
    /// delivery is on (input recorders). Either may be null.
    using TouchObserver = std::function<void(TouchPhase phase, const Vec2& location)>;
    using KeyObserver = std::function<void(KeyCode key, bool pressed)>;
    void setInputObserver(TouchObserver onTouch, KeyObserver onKey) {
        touchObserver_ = std::move(onTouch);
        keyObserver_ = std::move(onKey);
    }

    /// Every registered listener, in the order they were added.
    const std::vector<EventListener*>& getListeners() const { return listeners_; }

    /// Turns all delivery off (during scene transitions).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

private:
    /// Listeners of the type in the running scene, topmost first; only the live ones if asked.
    std::vector<EventListener*> sortedListeners(EventListener::Type type, bool liveOnly) const;

    std::vector<EventListener*> listeners_;
    struct ActiveTouch {
        Touch touch;
        std::vector<RefPtr<EventListener>> claimed;
    };
    std::map<int, ActiveTouch> touches_;
    bool enabled_ = true;
    TouchObserver touchObserver_;
    KeyObserver keyObserver_;
    // The order forEachListener walks, and what it was worked out from.
    struct Cache {
        bool valid = false;
        unsigned version = 0;
        unsigned graph = 0;
        const Scene* scene = nullptr;
        std::vector<EventListener*> listeners;
    };
    std::map<EventListener::Type, Cache> cache_;
    unsigned version_ = 0;
};

}  // namespace eng
