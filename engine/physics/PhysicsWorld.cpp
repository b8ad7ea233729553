// The physics world of one scene on Chipmunk2D.
#include "engine/physics/PhysicsWorld.h"

#include "engine/base/AffineTransform.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/SpatialHash.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace eng {
namespace {

constexpr double DEGREES_PER_RADIAN = 180.0 / 3.14159265358979323846;
constexpr float DEFAULT_GRAVITY_Y = -98.0f;

unsigned maskOf(int bits) { return static_cast<unsigned>(bits); }

bool isSelfOrAncestor(const Node* candidate, const Node* node) {
    for (const Node* n = node; n != nullptr; n = n->getParent()) {
        if (n == candidate) return true;
    }
    return false;
}

/// The parent frame of the node last looked at: bodies usually share one parent, so each step
/// computes that parent's transform once instead of once per body.
class ParentFrameCache {
public:
    struct Frame {
        AffineTransform toWorld;
        AffineTransform toParent;
        float rotation = 0.0f;  // clockwise degrees of the parent in world space
    };

    const Frame& lookup(const Node* parent) {
        if (!valid_ || parent != parent_) {
            parent_ = parent;
            valid_ = true;
            frame_ = Frame();
            if (parent) {
                frame_.toWorld = parent->getNodeToWorldTransform();
                frame_.toParent = frame_.toWorld.inverted();
                for (const Node* n = parent; n != nullptr; n = n->getParent()) {
                    frame_.rotation += n->getRotation();
                }
            }
        }
        return frame_;
    }

    /// After `moved` changed its place, a cached frame at or below it is stale.
    void nodeMoved(const Node* moved) {
        if (valid_ && isSelfOrAncestor(moved, parent_)) valid_ = false;
    }

private:
    const Node* parent_ = nullptr;
    bool valid_ = false;
    Frame frame_;
};

}  // namespace

struct PhysicsWorldCallbacks {
    static cpBool begin(cpArbiter* arbiter, cpSpace* /*space*/, cpDataPointer data) {
        CP_ARBITER_GET_SHAPES(arbiter, a, b);
        return static_cast<PhysicsWorld*>(data)->contactBegin(a, b) ? cpTrue : cpFalse;
    }

    static void carry(PhysicsWorld& world, PhysicsBody* body, ParentFrameCache& cache) {
        Node* node = body->node_;
        if (!node) return;
        const bool dynamic = body->dynamic_;
        // A dynamic body owns its node's place: only a move made by code since the last
        // write-back is carried over.
        if (dynamic && !body->needsSync_ && node->getPosition() == body->writtenPosition_ &&
            node->getRotation() == body->writtenRotation_) {
            return;
        }
        Node* parent = node->getParent();
        const auto& frame = cache.lookup(parent);
        Vec2 worldPosition =
            parent ? frame.toWorld.apply(node->getPosition()) : node->getPosition();
        float worldRotation = node->getRotation() + frame.rotation;
        if (!dynamic && !body->needsSync_ && worldPosition == body->syncedWorldPosition_ &&
            worldRotation == body->syncedWorldRotation_) {
            return;
        }
        cpBodySetPosition(body->body_, cpv(worldPosition.x, worldPosition.y));
        cpBodySetAngle(body->body_, -worldRotation / DEGREES_PER_RADIAN);
        // Static shapes sit in their own index, which is only rebuilt when asked.
        if (!dynamic && body->inSpace_) {
            world.noteStaticCells(body);
            cpSpaceReindexShapesForBody(world.space_, body->body_);
            world.sweepStaticCells();
        }
        body->syncedWorldPosition_ = worldPosition;
        body->syncedWorldRotation_ = worldRotation;
        body->writtenPosition_ = node->getPosition();
        body->writtenRotation_ = node->getRotation();
        body->writtenAngle_ = cpBodyGetAngle(body->body_);
        body->needsSync_ = false;
    }

    static void writeBack(PhysicsBody* body, ParentFrameCache& cache) {
        Node* node = body->node_;
        if (!node || !body->dynamic_ || !body->inSpace_ || !body->takesPart()) return;
        if (node->getPosition() != body->writtenPosition_ ||
            node->getRotation() != body->writtenRotation_) {
            // Moved by code during the step (a contact listener): that move wins and is
            // carried to the body before the next step.
            body->needsSync_ = true;
            return;
        }
        Node* parent = node->getParent();
        const auto& frame = cache.lookup(parent);
        cpVect p = body->body_->p;
        Vec2 worldPosition(static_cast<float>(p.x), static_cast<float>(p.y));
        node->setPosition(parent ? frame.toParent.apply(worldPosition) : worldPosition);
        double angle = body->body_->a;
        if (angle != body->writtenAngle_) {
            node->setRotation(static_cast<float>(-angle * DEGREES_PER_RADIAN) - frame.rotation);
            body->writtenAngle_ = angle;
        }
        body->writtenPosition_ = node->getPosition();
        body->writtenRotation_ = node->getRotation();
        cache.nodeMoved(node);
    }
};

namespace {

bool showLibraryBanner = true;

// The library prints a banner on standard output the first time a space is made. Standard
// output belongs to the program (scripts print their state there), so the banner is sent to
// standard error instead, or nowhere.
cpSpace* newSpaceQuietly() {
    static bool bannerShown = false;
    if (bannerShown) return cpSpaceNew();
    bannerShown = true;
    std::fflush(stdout);
    int saved = ::dup(STDOUT_FILENO);
    int sink = showLibraryBanner ? STDERR_FILENO : ::open("/dev/null", O_WRONLY);
    if (saved >= 0 && sink >= 0) ::dup2(sink, STDOUT_FILENO);
    if (sink >= 0 && sink != STDERR_FILENO) ::close(sink);
    cpSpace* space = cpSpaceNew();
    std::fflush(stdout);
    if (saved >= 0) {
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
    }
    return space;
}

}  // namespace

void PhysicsWorld::setLibraryBannerShown(bool shown) { showLibraryBanner = shown; }

PhysicsWorld::PhysicsWorld(Scene* scene, EventDispatcher* listeners)
    : scene_(scene), listeners_(listeners), space_(newSpaceQuietly()) {
    cpSpaceSetGravity(space_, cpv(0.0, DEFAULT_GRAVITY_Y));
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space_);
    handler->beginFunc = PhysicsWorldCallbacks::begin;
    handler->userData = this;
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& change : pending_) change.body->pendingWorld_ = nullptr;
    pending_.clear();
    for (auto& body : bodies_) {
        body->world_ = nullptr;
        reconcile(body.get());
    }
    bodies_.clear();
    cpSpaceFree(space_);
}

bool PhysicsWorld::willHold(const PhysicsBody* body) const {
    if (body->pendingWorld_ == this) return body->pendingIn_;
    return body->world_ == this;
}

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (!body || willHold(body)) return;
    PhysicsWorld* other = body->pendingWorld_ ? body->pendingWorld_ : body->world_;
    if (other && other != this) {
        if (other->locked_) {
            log("physics: a body cannot move to another world while its world steps");
            return;
        }
        other->removeBody(body);
    }
    if (locked_) {
        pending_.push_back({Pending::ADD, RefPtr<PhysicsBody>(body)});
        body->pendingWorld_ = this;
        body->pendingIn_ = true;
        return;
    }
    addNow(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || !willHold(body)) return;
    if (locked_) {
        pending_.push_back({Pending::REMOVE, RefPtr<PhysicsBody>(body)});
        body->pendingWorld_ = this;
        body->pendingIn_ = false;
        return;
    }
    removeNow(body);
}

void PhysicsWorld::bodyChanged(PhysicsBody* body) {
    if (locked_) {
        pending_.push_back({Pending::REFRESH, RefPtr<PhysicsBody>(body)});
        return;
    }
    reconcile(body);
}

void PhysicsWorld::addNow(PhysicsBody* body) {
    if (body->world_ == this) return;
    bodies_.emplace_back(body);
    body->world_ = this;
    body->needsSync_ = true;
    body->applyFilter();
    reconcile(body);
}

void PhysicsWorld::removeNow(PhysicsBody* body) {
    if (body->world_ != this) return;
    RefPtr<PhysicsBody> keep(body);
    body->world_ = nullptr;
    reconcile(body);
    body->applyFilter();
    auto it = std::find(bodies_.begin(), bodies_.end(), keep);
    if (it != bodies_.end()) bodies_.erase(it);
}

const std::vector<PhysicsBody*>& PhysicsWorld::bodiesInSpace() {
    if (inSpaceStale_) {
        inSpace_.clear();
        for (auto& body : bodies_) {
            if (body->inSpace_) inSpace_.push_back(body.get());
        }
        inSpaceStale_ = false;
    }
    return inSpace_;
}

void PhysicsWorld::reconcile(PhysicsBody* body) {
    const bool wanted = body->world_ == this && body->enabled_;
    if (wanted != body->inSpace_) inSpaceStale_ = true;
    if (wanted && !body->inSpace_) {
        body->applyType();
        body->needsSync_ = true;
        ParentFrameCache cache;
        PhysicsWorldCallbacks::carry(*this, body, cache);
        cpSpaceAddBody(space_, body->body_);
        for (auto& shape : body->shapes_) cpSpaceAddShape(space_, shape->shape_);
        body->inSpace_ = true;
        body->ensureMass();
    } else if (!wanted && body->inSpace_) {
        // Removing a shape unlinks it from its body; the body keeps its own list to re-add.
        if (!body->dynamic_) noteStaticCells(body);
        for (auto& shape : body->shapes_) cpSpaceRemoveShape(space_, shape->shape_);
        cpSpaceRemoveBody(space_, body->body_);
        body->inSpace_ = false;
        sweepStaticCells();
    } else if (wanted) {
        body->applyType();
    }
}

void PhysicsWorld::step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    if (locked_) {
        log("physics: ignoring a step asked for inside a step");
        return;
    }
    updateGroupFilter();
    locked_ = true;
    carryNodesToBodies();
    cpSpaceStep(space_, dt);
    restoreKeptSpeeds();
    writeBodiesToNodes();
    locked_ = false;
    flushPending();
}

bool PhysicsWorld::wantsSameNegativeGroupFiltered() const {
    if (!listeners_) return false;
    bool any = false;
    for (const EventListener* listener : listeners_->getListeners()) {
        if (listener->getType() != EventListener::Type::PhysicsContact) continue;
        const Node* owner = listener->getNode();
        if (!owner || owner->getScene() != scene_) continue;
        if (!static_cast<const EventListenerPhysicsContact*>(listener)->ignoresSameNegativeGroup())
            return false;
        any = true;
    }
    return any;
}

void PhysicsWorld::updateGroupFilter() {
    const bool wanted = wantsSameNegativeGroupFiltered();
    if (wanted == filtersSameNegativeGroup_) return;
    filtersSameNegativeGroup_ = wanted;
    for (auto& body : bodies_) body->applyFilter();
}

void PhysicsWorld::carryNodesToBodies() {
    ParentFrameCache cache;
    for (PhysicsBody* body : bodiesInSpace()) PhysicsWorldCallbacks::carry(*this, body, cache);
}

void PhysicsWorld::restoreKeptSpeeds() {
    for (PhysicsBody* body : bodiesInSpace()) {
        if (!(body->keptSpeed_ > 0.0f) || !body->dynamic_ || !body->inSpace_) continue;
        // The velocity is read and written in place, after every sub-step of every ball: the
        // library's setter would also wake the body and its touching neighbours, which only
        // matters where bodies may sleep, and this world never lets them.
        cpBody* b = body->body_;
        double speed = cpvlength(b->v);
        if (speed <= 1e-9) continue;  // at rest: no direction to keep
        b->v = cpvmult(b->v, body->keptSpeed_ / speed);
    }
}

void PhysicsWorld::writeBodiesToNodes() {
    ParentFrameCache cache;
    // Changes to bodies are deferred during the step, so the list stays as it is while a
    // node's (possibly overridden) setPosition runs.
    for (PhysicsBody* body : bodiesInSpace()) PhysicsWorldCallbacks::writeBack(body, cache);
}

void PhysicsWorld::flushPending() {
    std::vector<PendingChange> changes;
    changes.swap(pending_);
    for (auto& change : changes) {
        if (change.body->pendingWorld_ == this) change.body->pendingWorld_ = nullptr;
    }
    for (auto& change : changes) {
        PhysicsBody* body = change.body.get();
        switch (change.kind) {
            case Pending::ADD:
                addNow(body);
                break;
            case Pending::REMOVE:
                removeNow(body);
                break;
            case Pending::REFRESH:
                if (body->world_ == this) reconcile(body);
                break;
        }
    }
}

bool PhysicsWorld::contactBegin(cpShape* a, cpShape* b) {
    auto* shapeA = static_cast<PhysicsShape*>(cpShapeGetUserData(a));
    auto* shapeB = static_cast<PhysicsShape*>(cpShapeGetUserData(b));
    PhysicsBody* bodyA = shapeA->getBody();
    PhysicsBody* bodyB = shapeB->getBody();
    // Switched off or removed earlier in this step: it meets nothing more.
    if (!bodyA->takesPart() || !bodyB->takesPart()) return false;

    bool collide;
    if (bodyA->group_ != 0 && bodyA->group_ == bodyB->group_) {
        collide = bodyA->group_ > 0;
    } else {
        collide = (maskOf(bodyA->categoryBitmask_) & maskOf(bodyB->collisionBitmask_)) != 0 &&
                  (maskOf(bodyB->categoryBitmask_) & maskOf(bodyA->collisionBitmask_)) != 0;
    }
    const bool report =
        (maskOf(bodyA->categoryBitmask_) & maskOf(bodyB->contactTestBitmask_)) != 0 &&
        (maskOf(bodyB->categoryBitmask_) & maskOf(bodyA->contactTestBitmask_)) != 0;
    if (!report) return collide;

    // Listeners may remove the nodes or detach the bodies: keep everything alive until all
    // of them have answered.
    RefPtr<PhysicsBody> keepBodyA(bodyA);
    RefPtr<PhysicsBody> keepBodyB(bodyB);
    RefPtr<Node> keepNodeA(bodyA->getNode());
    RefPtr<Node> keepNodeB(bodyB->getNode());
    PhysicsContact contact(shapeA, shapeB);
    const bool sameNegativeGroup = bodyA->group_ < 0 && bodyA->group_ == bodyB->group_;
    bool everyoneAgrees = true;
    if (listeners_) {
        listeners_->forEachListener(
            EventListener::Type::PhysicsContact, [&](EventListener* listener) {
                Node* owner = listener->getNode();
                if (!owner || owner->getScene() != scene_) return true;
                auto* contactListener = static_cast<EventListenerPhysicsContact*>(listener);
                if (sameNegativeGroup && contactListener->ignoresSameNegativeGroup()) return true;
                // Every listener hears the contact; any one of them can veto resolving it.
                if (contactListener->onContactBegin && !contactListener->onContactBegin(contact)) {
                    everyoneAgrees = false;
                }
                return true;
            });
    }
    return collide && everyoneAgrees;
}

void PhysicsWorld::setGravity(const Vec2& gravity) {
    cpSpaceSetGravity(space_, cpv(gravity.x, gravity.y));
}

Vec2 PhysicsWorld::getGravity() const {
    cpVect g = cpSpaceGetGravity(space_);
    return {static_cast<float>(g.x), static_cast<float>(g.y)};
}

void PhysicsWorld::noteStaticCells(const PhysicsBody* body) {
    if (!spatialHash_) return;
    for (auto& shape : body->shapes_) {
        cpBB bb = cpShapeGetBB(shape->shape_);
        staticLeft_.push_back({shape->shape_, bb.l, bb.b, bb.r, bb.t});
    }
}

void PhysicsWorld::sweepStaticCells() {
    // The hash forgets a moved or removed shape by marking its old entries, which stay in their
    // cells until a query walks them, and every later insertion into a cell walks its whole
    // chain. Cells no ball passes would keep them for good: a brick sliding one frame at a time
    // grew those chains (and the library's pools) all round long. A query over the cells the
    // shape left drops the marked entries; the live ones keep their order, so pairs are found
    // in the same order as before. The query must carry an object of its own: the library
    // skips an entry equal to the querying object, and a marked entry's object is null.
    for (const auto& left : staticLeft_) {
        cpSpatialIndexQuery(
            space_->staticShapes, left.shape, cpBBNew(left.left, left.bottom, left.right, left.top),
            [](void*, void*, cpCollisionID id, void*) { return id; }, nullptr);
    }
    staticLeft_.clear();
}

bool PhysicsWorld::useSpatialHash(float cellSize, int count) {
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize) || count <= 0) {
        log("physics: refusing a spatial hash of cell %g and %d cells", cellSize, count);
        return false;
    }
    if (locked_) {
        log("physics: cannot change the spatial index inside a step");
        return false;
    }
    // Our hash keeps the library's cells and order but empties only the cells it filled; it is
    // put in as the library would put in its own, shapes copied in the order the old index
    // lists them.
    cpSpatialIndex* statics =
        newSpatialHash(cellSize, count, cpSpatialIndexBBFunc(cpShapeGetBB), nullptr);
    // Shapes sharing a group are dropped by the library's filter before anything else, so the
    // hash need not look for those pairs at all.
    auto groupOf = [](void* shape) { return static_cast<cpShape*>(shape)->filter.group; };
    cpSpatialIndex* dynamics =
        statics
            ? newSpatialHash(cellSize, count, cpSpatialIndexBBFunc(cpShapeGetBB), statics, groupOf)
            : nullptr;
    if (!dynamics) {
        if (statics) cpSpatialIndexFree(statics);
        cpSpaceUseSpatialHash(space_, cellSize, count);
        spatialHash_ = true;
        return true;
    }
    auto copy = [](void* shape, void* index) {
        cpSpatialIndexInsert(static_cast<cpSpatialIndex*>(index), shape,
                             static_cast<cpShape*>(shape)->hashid);
    };
    cpSpatialIndexEach(space_->staticShapes, copy, statics);
    cpSpatialIndexEach(space_->dynamicShapes, copy, dynamics);
    cpSpatialIndexFree(space_->staticShapes);
    cpSpatialIndexFree(space_->dynamicShapes);
    space_->staticShapes = statics;
    space_->dynamicShapes = dynamics;
    spatialHash_ = true;
    return true;
}

void PhysicsWorld::rayCast(const Vec2& from, const Vec2& to,
                           const std::function<bool(const PhysicsRayCastInfo&)>& visit) const {
    if (!visit) return;
    std::vector<PhysicsRayCastInfo> hits;
    auto collect = [](cpShape* shape, cpVect point, cpVect normal, cpFloat alpha, void* data) {
        auto* shapeOf = static_cast<PhysicsShape*>(cpShapeGetUserData(shape));
        if (!shapeOf) return;
        PhysicsRayCastInfo hit;
        hit.shape = shapeOf;
        hit.point = Vec2(static_cast<float>(point.x), static_cast<float>(point.y));
        hit.normal = Vec2(static_cast<float>(normal.x), static_cast<float>(normal.y));
        hit.fraction = static_cast<float>(alpha);
        static_cast<std::vector<PhysicsRayCastInfo>*>(data)->push_back(hit);
    };
    cpSpaceSegmentQuery(space_, cpv(from.x, from.y), cpv(to.x, to.y), 0.0, CP_SHAPE_FILTER_ALL,
                        collect, &hits);
    std::stable_sort(hits.begin(), hits.end(),
                     [](const PhysicsRayCastInfo& a, const PhysicsRayCastInfo& b) {
                         return a.fraction < b.fraction;
                     });
    for (const PhysicsRayCastInfo& hit : hits) {
        if (!visit(hit)) break;
    }
}

void PhysicsWorld::rayCast(const Vec2& from, const Vec2& to, float radius,
                           const std::function<bool(const PhysicsRayCastInfo&)>& visit) const {
    if (!visit) return;
    if (!(radius >= 0.0f)) radius = 0.0f;
    // Each shape in the space is asked on its own: walking the world's index would tidy the
    // spatial hash's cells as it goes, and that changes the order of later contacts, so a
    // cast made while aiming would change how the next shot plays.
    std::vector<PhysicsRayCastInfo> hits;
    for (const RefPtr<PhysicsBody>& body : bodies_) {
        if (!body->inSpace_) continue;
        for (PhysicsShape* shape : body->getShapes()) {
            cpSegmentQueryInfo info;
            if (!cpShapeSegmentQuery(shape->shape_, cpv(from.x, from.y), cpv(to.x, to.y), radius,
                                     &info)) {
                continue;
            }
            PhysicsRayCastInfo hit;
            hit.shape = shape;
            hit.point = Vec2(static_cast<float>(info.point.x), static_cast<float>(info.point.y));
            hit.normal = Vec2(static_cast<float>(info.normal.x), static_cast<float>(info.normal.y));
            hit.fraction = static_cast<float>(info.alpha);
            hits.push_back(hit);
        }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const PhysicsRayCastInfo& a, const PhysicsRayCastInfo& b) {
                         return a.fraction < b.fraction;
                     });
    for (const PhysicsRayCastInfo& hit : hits) {
        if (!visit(hit)) break;
    }
}

}  // namespace eng
