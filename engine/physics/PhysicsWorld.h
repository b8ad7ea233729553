// The physics world of one scene on Chipmunk2D: bodies, stepping, node sync and contact reports.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <functional>
#include <vector>

struct cpSpace;
struct cpShape;

namespace eng {

class EventDispatcher;
class PhysicsBody;
class PhysicsShape;
class Scene;

/// One shape a ray met: where, the outward normal of its surface there, and how far along the
/// ray (0 at its start, 1 at its end).
struct PhysicsRayCastInfo {
    PhysicsShape* shape = nullptr;
    Vec2 point;
    Vec2 normal;
    float fraction = 0.0f;
};

/// Owned by its scene. Bodies are kept (retained) in the order they were added, and the world is
/// built and stepped in that order, so the same scene and steps give the same results.
///
/// Contact begin: a pair the collision rules let meet is first reported (when their contact
/// masks say so) to every EventListenerPhysicsContact whose node is in this world's scene, topmost
/// first; it is resolved (the shapes push apart) only when the rules say they collide and every
/// listener answered true. Otherwise the pair passes through until it separates.
///
/// Bodies sharing a negative group never collide and are reported only to listeners that do
/// not ignore them (EventListenerPhysicsContact::setIgnoresSameNegativeGroup); when every
/// listener ignores them the library's broad phase drops those pairs, with the same results.
///
/// Inside a step (contact listeners) adding, removing, switching bodies on or off and changing
/// their kind are deferred to the end of the step and applied in the order they were asked for.
class PhysicsWorld {
public:
    /// Whether the physics library's one-time banner is printed (on standard error) when the
    /// first world is made; a program that keeps its console quiet turns it off first.
    static void setLibraryBannerShown(bool shown);

    /// Gravity (0, -98) points/s², automatic stepping on. Contacts are reported to the
    /// contact listeners `listeners` holds for the scene's nodes (not owned; null: none).
    PhysicsWorld(Scene* scene, EventDispatcher* listeners);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Scene* getScene() const { return scene_; }

    /// Retains the body and lets it take part; no-op when it is already in. A body in another
    /// world leaves that one first.
    void addBody(PhysicsBody* body);
    /// Releases the body; no-op when it is not in.
    void removeBody(PhysicsBody* body);
    /// Bodies in the order they were added.
    const std::vector<RefPtr<PhysicsBody>>& getAllBodies() const { return bodies_; }

    /// One simulation step of `dt` seconds (nothing for dt <= 0): node moves are carried to the
    /// bodies, the world steps (contact listeners run), bodies with a kept speed get it back,
    /// dynamic bodies write back to their nodes, then the deferred changes are applied.
    void step(float dt);
    /// True during step(): changes to bodies are deferred.
    bool isLocked() const { return locked_; }

    /// When on, the director steps the world by the frame time while its scene runs.
    void setAutoStep(bool autoStep) { autoStep_ = autoStep; }
    bool isAutoStep() const { return autoStep_; }

    /// Points per second squared.
    void setGravity(const Vec2& gravity);
    Vec2 getGravity() const;

    /// Replaces the default bounding-box tree by a spatial hash of square cells of `cellSize`
    /// points with about `count` cells; much faster with many small fast shapes (cell about
    /// the size of the shapes). Refused (logged, false) with bad values or inside a step.
    bool useSpatialHash(float cellSize, int count);

    /// Hands every shape in the world that the segment from `from` to `to` crosses to `visit`,
    /// nearest first, until it returns false. Shapes of every category are met (whether a ball
    /// would pass through is the caller's call); bodies switched off are not in the world.
    void rayCast(const Vec2& from, const Vec2& to,
                 const std::function<bool(const PhysicsRayCastInfo&)>& visit) const;
    /// The same for a circle of `radius` swept from `from` to `to` (asked shape by shape, so
    /// the cast leaves the world exactly as it was): every shape the circle
    /// would touch on the way, nearest first. `point` is where the circle first touches the
    /// shape and `normal` points from the shape to the circle's centre at that moment; the
    /// centre then is `from + (to - from) * fraction`. A radius of 0 meets what the thin ray meets.
    void rayCast(const Vec2& from, const Vec2& to, float radius,
                 const std::function<bool(const PhysicsRayCastInfo&)>& visit) const;

    /// True while pairs sharing a negative group are left out of the search (decided at the
    /// start of each step from the scene's contact listeners).
    bool isFilteringSameNegativeGroup() const { return filtersSameNegativeGroup_; }

private:
    friend class PhysicsBody;
    friend struct PhysicsWorldCallbacks;

    /// Whether the body is in once the deferred changes have run.
    bool willHold(const PhysicsBody* body) const;
    void addNow(PhysicsBody* body);
    void removeNow(PhysicsBody* body);
    /// Puts the body into the space or takes it out so that it is in exactly when it is listed
    /// here and switched on; also applies its kind.
    void reconcile(PhysicsBody* body);
    /// Called by a body whose switch or kind changed.
    void bodyChanged(PhysicsBody* body);
    bool contactBegin(cpShape* a, cpShape* b);
    /// Whether pairs sharing a negative group are left out of the library's search: only while
    /// the scene has contact listeners and every one of them ignores such meetings.
    bool wantsSameNegativeGroupFiltered() const;
    void updateGroupFilter();
    void carryNodesToBodies();
    /// Gives bodies with a kept speed that speed back, direction unchanged.
    void restoreKeptSpeeds();
    void writeBodiesToNodes();
    void flushPending();
    /// The bodies in the space now, in the order of bodies_.
    const std::vector<PhysicsBody*>& bodiesInSpace();
    /// Keeps the cells a static body's shapes cover now, before they move or leave.
    void noteStaticCells(const PhysicsBody* body);
    /// Clears the entries the spatial hash left behind in the noted cells.
    void sweepStaticCells();

    enum class Pending { ADD, REMOVE, REFRESH };
    struct PendingChange {
        Pending kind;
        RefPtr<PhysicsBody> body;
    };

    Scene* scene_;
    EventDispatcher* listeners_;
    cpSpace* space_;  // owned
    std::vector<RefPtr<PhysicsBody>> bodies_;
    // Every step walks the bodies in the space several times; a round keeps far more bodies
    // switched off (landed balls) than in flight, so the walks go over this list, made again
    // from bodies_ whenever a body enters or leaves the space.
    std::vector<PhysicsBody*> inSpace_;
    bool inSpaceStale_ = true;
    std::vector<PendingChange> pending_;
    struct LeftCells {
        cpShape* shape;
        double left, bottom, right, top;
    };
    std::vector<LeftCells> staticLeft_;
    bool spatialHash_ = false;
    bool filtersSameNegativeGroup_ = false;
    bool autoStep_ = true;
    bool locked_ = false;
};

}  // namespace eng
