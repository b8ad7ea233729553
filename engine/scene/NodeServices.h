// What the scene graph runs on from the floors above it: timers, actions, listeners, physics.
#pragma once

#include "engine/base/Types.h"
#include "engine/render/Renderer.h"

#include <cstddef>
#include <functional>
#include <string>

namespace eng {

class Action;
class Node;
class PhysicsBody;
class PhysicsWorld;
class Scene;

/// The services a node hands its work to, and a scene its world: the scheduler, the action
/// manager, the event dispatcher and the physics live on floors above the scene graph, so the
/// graph knows them only through this face. The director implements it and installs itself as
/// the one in use when it is made; it is never replaced, and never destroyed.
///
/// Each call does exactly what the service behind it does (see Scheduler, ActionManager,
/// EventDispatcher, PhysicsWorld); nothing is queued or reordered on the way.
class NodeServices {
public:
    /// A timer's repeat count that never runs out.
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffe;

    /// The services in use; null until the director is made (nothing can be scheduled, run or
    /// listened for before that, so there is nothing to stop or ask about either).
    static NodeServices* installed() { return installed_; }
    /// The renderer of the services in use; null before the director is made or while it has
    /// none.
    static Renderer* rendererInUse() { return installed_ ? installed_->renderer() : nullptr; }
    /// The visible area of the services in use; empty before the director is made.
    static Size visibleSizeInUse() { return installed_ ? installed_->visibleSize() : Size(); }

    // --- what the graph is drawn into -----------------------------------------------------
    /// The area scenes and layers take by default, in design points.
    virtual Size visibleSize() const = 0;
    /// The renderer textures are made with and drawn by; null draws nothing.
    virtual Renderer* renderer() const = 0;
    /// Where design points land in the frame (render targets put it back when they are done).
    virtual Viewport frameViewport() const = 0;
    /// The scene that runs now, or null.
    virtual Scene* runningScene() const = 0;

    // --- timers ---------------------------------------------------------------------------
    virtual void scheduleUpdate(Node* target, bool paused) = 0;
    virtual void unscheduleUpdate(Node* target) = 0;
    virtual void schedule(const std::function<void(float)>& callback, Node* target, float interval,
                          unsigned repeat, float delay, bool paused, const std::string& key) = 0;
    virtual void unschedule(const std::string& key, Node* target) = 0;
    virtual bool isScheduled(const std::string& key, const Node* target) const = 0;
    virtual void unscheduleAll(Node* target) = 0;
    /// Whether the target's timers and updates are held (what a listener of it obeys too).
    virtual bool isPaused(const Node* target) const = 0;

    // --- actions --------------------------------------------------------------------------
    virtual void addAction(Action* action, Node* target, bool paused) = 0;
    virtual void removeAction(Action* action) = 0;
    virtual void removeActionByTag(int tag, Node* target) = 0;
    virtual void removeAllActions(Node* target) = 0;
    virtual Action* getActionByTag(int tag, const Node* target) const = 0;
    virtual size_t numberOfRunningActions(const Node* target) const = 0;

    // --- timers and actions together ------------------------------------------------------
    /// Holds (lets go of) the target's timers and updates, then its actions.
    virtual void pause(Node* target) = 0;
    virtual void resume(Node* target) = 0;

    // --- listeners ------------------------------------------------------------------------
    virtual void removeListeners(Node* target) = 0;

    // --- physics --------------------------------------------------------------------------
    /// A world for `scene`, owned by the scene until it hands it to destroyPhysicsWorld.
    virtual PhysicsWorld* createPhysicsWorld(Scene* scene) = 0;
    virtual void destroyPhysicsWorld(PhysicsWorld* world) = 0;
    /// `node` takes the body: retains it and becomes the node it moves.
    virtual void attachBody(PhysicsBody* body, Node* node) = 0;
    /// The node lets go of the body: it leaves whatever world it is in, forgets the node and is
    /// released.
    virtual void detachBody(PhysicsBody* body) = 0;
    /// The body joins (leaves) the world of `scene`, when it has one.
    virtual void addBodyToWorldOf(Scene* scene, PhysicsBody* body) = 0;
    virtual void removeBodyFromWorldOf(Scene* scene, PhysicsBody* body) = 0;

protected:
    NodeServices() = default;
    ~NodeServices() = default;
    NodeServices(const NodeServices&) = delete;
    NodeServices& operator=(const NodeServices&) = delete;

    /// Makes `services` the ones in use (the director, as it is made).
    static void install(NodeServices* services) { installed_ = services; }

private:
    static inline NodeServices* installed_ = nullptr;
};

}  // namespace eng
