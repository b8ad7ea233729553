// Event delivery at scene-graph priority.
#include "engine/input/EventDispatcher.h"

#include "engine/scene/Node.h"
#include "engine/scene/NodeServices.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <utility>

namespace eng {
namespace {

// Where a node is drawn, as the path from its scene down to it: at each level the child's z-order
// and arrival, closed by (0, 0) for the node itself, which sits after its children below zero
// and before the others. Comparing two paths in order compares where the nodes are drawn, without
// walking the rest of the tree.
using DrawPath = std::vector<std::pair<int, unsigned>>;

DrawPath drawPathOf(const Node* node) {
    DrawPath path;
    path.emplace_back(0, 0u);
    for (const Node* n = node; n->getParent() != nullptr; n = n->getParent()) {
        path.emplace_back(n->getLocalZOrder(), n->getOrderOfArrival());
    }
    std::reverse(path.begin(), path.end());
    return path;
}

bool isLive(const EventListener* listener) {
    const Node* node = listener->getNode();
    const NodeServices* services = NodeServices::installed();
    return listener->isRegistered() && listener->isEnabled() && node && node->isRunning() &&
           !(services && services->isPaused(node));
}

Scene* runningScene() {
    const NodeServices* services = NodeServices::installed();
    return services ? services->runningScene() : nullptr;
}

}  // namespace

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node && !listener->registered_);
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->node_ = node;
    listener->registered_ = true;
    listeners_.push_back(listener);
    ++version_;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    ++version_;
    listener->registered_ = false;
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    std::vector<EventListener*> keep;
    std::vector<EventListener*> drop;
    for (EventListener* l : listeners_) (l->node_ == node ? drop : keep).push_back(l);
    if (drop.empty()) return;
    listeners_.swap(keep);
    ++version_;
    for (EventListener* l : drop) {
        l->registered_ = false;
        l->release();
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all;
    all.swap(listeners_);
    ++version_;
    for (EventListener* l : all) {
        l->registered_ = false;
        l->release();
    }
    touches_.clear();
}

std::vector<EventListener*> EventDispatcher::sortedListeners(EventListener::Type type,
                                                             bool liveOnly) const {
    std::vector<EventListener*> result;
    Scene* scene = runningScene();
    if (!scene) return result;
    std::vector<std::pair<DrawPath, EventListener*>> ranked;
    for (EventListener* l : listeners_) {
        if (l->getType() != type || (liveOnly && !isLive(l))) continue;
        const Node* node = l->getNode();
        if (!node || node->getScene() != scene) continue;  // not part of the running scene
        ranked.emplace_back(drawPathOf(node), l);
    }
    // Topmost first; listeners of one node keep the order they were added in.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& r : ranked) result.push_back(r.second);
    return result;
}

void EventDispatcher::forEachListener(EventListener::Type type,
                                      const std::function<bool(EventListener*)>& visit) {
    // Physics asks for every contact: the order is kept until a node or a listener comes, goes
    // or changes place, or another scene runs. It holds every listener of the running scene,
    // live or not, since whether one is live is asked again at each call.
    Cache& cache = cache_[type];
    const Scene* scene = runningScene();
    const unsigned graph = Node::getGraphVersion();
    if (!cache.valid || cache.version != version_ || cache.graph != graph || cache.scene != scene) {
        cache.listeners = sortedListeners(type, false);
        cache.valid = true;
        cache.version = version_;
        cache.graph = graph;
        cache.scene = scene;
    }
    std::vector<RefPtr<EventListener>> list(cache.listeners.begin(), cache.listeners.end());
    for (auto& l : list) {
        if (!isLive(l.get())) continue;
        if (!visit(l.get())) break;
    }
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int touchId, const Vec2& location) {
    if (touchObserver_) touchObserver_(phase, location);
    if (!enabled_) {
        // A finger lifted while delivery is off is no longer down, though nobody hears it go.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) touches_.erase(touchId);
        return;
    }
    Event event;
    if (phase == TouchPhase::Began) {
        ActiveTouch& active = touches_[touchId];
        active = ActiveTouch();
        active.touch.setTouchInfo(touchId, location);
        std::vector<RefPtr<EventListener>> list;
        for (EventListener* l : sortedListeners(EventListener::Type::TouchOneByOne, true))
            list.emplace_back(l);
        for (auto& l : list) {
            auto* touchListener = static_cast<EventListenerTouchOneByOne*>(l.get());
            if (!isLive(touchListener) || !touchListener->onTouchBegan) continue;
            auto found = touches_.find(touchId);
            if (found == touches_.end()) break;
            if (touchListener->onTouchBegan(&found->second.touch, &event)) {
                found = touches_.find(touchId);
                if (found == touches_.end()) break;
                found->second.claimed.emplace_back(touchListener);
                if (touchListener->isSwallowTouches()) break;
            }
            if (event.isStopped()) break;
        }
        auto found = touches_.find(touchId);
        if (found != touches_.end() && found->second.claimed.empty()) touches_.erase(found);
        return;
    }

    auto found = touches_.find(touchId);
    if (found == touches_.end()) return;
    found->second.touch.setTouchInfo(touchId, location);
    // Copies: handlers may change scenes or remove listeners while we deliver.
    Touch touch = found->second.touch;
    std::vector<RefPtr<EventListener>> claimed = found->second.claimed;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) touches_.erase(found);
    for (auto& l : claimed) {
        auto* touchListener = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (!isLive(touchListener)) continue;
        switch (phase) {
            case TouchPhase::Moved:
                if (touchListener->onTouchMoved) touchListener->onTouchMoved(&touch, &event);
                break;
            case TouchPhase::Ended:
                if (touchListener->onTouchEnded) touchListener->onTouchEnded(&touch, &event);
                break;
            case TouchPhase::Cancelled:
                if (touchListener->onTouchCancelled)
                    touchListener->onTouchCancelled(&touch, &event);
                break;
            case TouchPhase::Began:
                break;
        }
        if (event.isStopped()) break;
    }
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (keyObserver_) keyObserver_(key, pressed);
    if (!enabled_) return;
    Event event;
    std::vector<RefPtr<EventListener>> list;
    for (EventListener* l : sortedListeners(EventListener::Type::Keyboard, true))
        list.emplace_back(l);
    for (auto& l : list) {
        auto* keyListener = static_cast<EventListenerKeyboard*>(l.get());
        if (!isLive(keyListener)) continue;
        if (pressed && keyListener->onKeyPressed) keyListener->onKeyPressed(key, &event);
        if (!pressed && keyListener->onKeyReleased) keyListener->onKeyReleased(key, &event);
        if (event.isStopped()) break;
    }
}

}  // namespace eng
