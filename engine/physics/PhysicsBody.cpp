// A rigid body attached to a node.
#include "engine/physics/PhysicsBody.h"

#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"

#include <chipmunk/chipmunk.h>

#include <cassert>
#include <cmath>

namespace eng {
namespace {

// Wraps one Chipmunk body and its shapes for a node. The factories reject unusable sizes and
// points with a log line and null, then add shapes through addShape, which also sets material and
// filter. Changes of type or enabled state are passed to the world when the body is in one. The
// group and bitmask setters all rebuild one filter from the current fields, so their order doesn't
// matter.
constexpr double DEGREES_PER_RADIAN = 180.0 / 3.14159265358979323846;

// Stands in for Chipmunk's own velocity step with gravity zeroed, so damping and applied forces
// still act.
void velocityWithoutGravity(cpBody* body, cpVect /*gravity*/, cpFloat damping, cpFloat dt) {
    cpBodyUpdateVelocity(body, cpvzero, damping, dt);
}

bool finite(const Vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

// Starts with no mass or moment; ensureMass fills them in if nothing else has by the time the body
// needs them. The user data leads from the Chipmunk body back to this object.
PhysicsBody::PhysicsBody() : body_(cpBodyNew(0.0, 0.0)) { cpBodySetUserData(body_, this); }

PhysicsBody::~PhysicsBody() {
    assert(!inSpace_ && "a body in a space is retained by its world");
    // shapeList_ holds bare pointers into shapes_, so it goes first, and the shapes go before the
    // body they point at.
    shapeList_.clear();
    shapes_.clear();
    cpBodyFree(body_);
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material,
                                       const Vec2& offset) {
    // Written as !(radius > 0) so that NaN, which fails every comparison, is refused too.
    if (!(radius > 0.0f) || !std::isfinite(radius) || !finite(offset)) {
        log("physics: cannot make a circle of radius %g", radius);
        return nullptr;
    }
    auto* body = new PhysicsBody();
    body->addShape(PhysicsShape::Type::CIRCLE,
                   cpCircleShapeNew(body->body_, radius, cpv(offset.x, offset.y)), material);
    body->autorelease();
    return body;
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material) {
    if (!(size.width > 0.0f) || !(size.height > 0.0f) || !std::isfinite(size.width) ||
        !std::isfinite(size.height)) {
        log("physics: cannot make a box of %g x %g", size.width, size.height);
        return nullptr;
    }
    auto* body = new PhysicsBody();
    body->addShape(PhysicsShape::Type::BOX,
                   cpBoxShapeNew(body->body_, size.width, size.height, 0.0), material);
    body->autorelease();
    return body;
}

PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count,
                                        const PhysicsMaterial& material) {
    if (points == nullptr || count < 3) {
        log("physics: a polygon needs at least 3 points, got %d", points ? count : 0);
        return nullptr;
    }
    std::vector<cpVect> verts;
    verts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!finite(points[i])) {
            log("physics: polygon point %d is not a number", i);
            return nullptr;
        }
        verts.push_back(cpv(points[i].x, points[i].y));
    }
    // Chipmunk keeps the convex hull whatever the winding; refuse what has no area left.
    // One spare slot: the library's hull routine reads one point past the end of its scratch
    // buffer when the last point lies on the hull (seen as a crash under the address sanitizer).
    std::vector<cpVect> hull(verts.size() + 1);
    int hullCount = cpConvexHull(count, verts.data(), hull.data(), nullptr, 0.0);
    // Points on one line, such as (0,0), (1,0), (2,0), leave a hull of two.
    if (hullCount < 3 || !(cpAreaForPoly(hullCount, hull.data(), 0.0) > 0.0)) {
        log("physics: polygon of %d points has no area", count);
        return nullptr;
    }
    auto* body = new PhysicsBody();
    // The hull above served only as a check; Chipmunk works out its own from the raw points.
    body->addShape(PhysicsShape::Type::POLYGON,
                   cpPolyShapeNew(body->body_, count, verts.data(), cpTransformIdentity, 0.0),
                   material);
    body->autorelease();
    return body;
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material,
                                        float border) {
    if (!(size.width > 0.0f) || !(size.height > 0.0f) || !std::isfinite(size.width) ||
        !std::isfinite(size.height) || !(border >= 0.0f) || !std::isfinite(border)) {
        log("physics: cannot make an edge box of %g x %g, border %g", size.width, size.height,
            border);
        return nullptr;
    }
    auto* body = new PhysicsBody();
    body->setDynamic(false);
    // Corners run counter-clockwise around the body's origin: 100 x 60 gives x of -50 and 50, y of
    // -30 and 30.
    const double hw = size.width * 0.5;
    const double hh = size.height * 0.5;
    const cpVect corners[4] = {cpv(-hw, -hh), cpv(hw, -hh), cpv(hw, hh), cpv(-hw, hh)};
    // Side i runs from corner i to the next, wrapping round. For i = 0 that is 0 to 1, with corner
    // 3 before it and corner 2 after. Half the border is the segment's radius, so a border of 4
    // reaches 2 to either side of the line.
    for (int i = 0; i < 4; ++i) {
        cpShape* segment =
            cpSegmentShapeNew(body->body_, corners[i], corners[(i + 1) % 4], border * 0.5);
        // Neighbours keep a shape sliding along one side from catching on the corner.
        cpSegmentShapeSetNeighbors(segment, corners[(i + 3) % 4], corners[(i + 2) % 4]);
        body->addShape(PhysicsShape::Type::EDGE_SEGMENT, segment, material);
    }
    body->autorelease();
    return body;
}

// Takes ownership of `shape`. The returned pointer stays valid as shapes_ grows, because each
// wrapper is its own heap object. The filter is applied last because a new Chipmunk shape starts
// with one that lets everything through.
PhysicsShape* PhysicsBody::addShape(PhysicsShape::Type type, cpShape* shape,
                                    const PhysicsMaterial& material) {
    shapes_.push_back(std::unique_ptr<PhysicsShape>(new PhysicsShape(this, type, shape)));
    PhysicsShape* added = shapes_.back().get();
    shapeList_.push_back(added);
    added->setMaterial(material);
    applyFilter();
    return added;
}

void PhysicsBody::setNode(Node* node) {
    node_ = node;
    needsSync_ = true;
}

void PhysicsBody::removeFromWorld() {
    if (world_) world_->removeBody(this);
}

void PhysicsBody::setDynamic(bool dynamic) {
    if (dynamic_ == dynamic) return;
    dynamic_ = dynamic;
    // Chipmunk forbids changing a body's type while its space is stepping, so a body in a space
    // leaves the change to its world.
    if (world_ && inSpace_) {
        world_->bodyChanged(this);
    } else {
        applyType();
    }
}

void PhysicsBody::applyType() {
    cpBodyType wanted = dynamic_ ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_STATIC;
    if (cpBodyGetType(body_) == wanted) return;
    cpBodySetType(body_, wanted);
    needsSync_ = true;
    // Turning a body dynamic makes Chipmunk recompute its mass from its shapes, which can come out
    // as zero.
    ensureMass();
}

// Chipmunk needs a positive mass and moment to simulate a dynamic body. If either is missing both
// are replaced: mass 1, and an infinite moment, so the body moves but collisions never spin it.
void PhysicsBody::ensureMass() {
    if (!dynamic_ || !inSpace_) return;
    if (cpBodyGetMass(body_) > 0.0 && cpBodyGetMoment(body_) > 0.0) return;
    cpBodySetMass(body_, 1.0);
    cpBodySetMoment(body_, INFINITY);
}

void PhysicsBody::setGravityEnable(bool enable) {
    gravityEnabled_ = enable;
    cpBodySetVelocityUpdateFunc(body_, enable ? cpBodyUpdateVelocity : velocityWithoutGravity);
}

void PhysicsBody::setVelocity(const Vec2& velocity) {
    // A NaN let in here would spread to the position and to whatever the body touches.
    if (!finite(velocity)) {
        log("physics: refusing a velocity that is not a number");
        return;
    }
    if (!dynamic_) return;  // static bodies keep still; Chipmunk would treat them as moving
    cpBodySetVelocity(body_, cpv(velocity.x, velocity.y));
}

void PhysicsBody::setKeptSpeed(float speed) {
    if (!std::isfinite(speed) || speed < 0.0f) {
        log("physics: refusing a kept speed that is negative or not a number");
        return;
    }
    keptSpeed_ = speed;
}

Vec2 PhysicsBody::getVelocity() const {
    cpVect v = cpBodyGetVelocity(body_);
    return {static_cast<float>(v.x), static_cast<float>(v.y)};
}

Vec2 PhysicsBody::getPosition() const {
    cpVect p = cpBodyGetPosition(body_);
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

float PhysicsBody::getRotation() const {
    // Chipmunk angles are counter-clockwise radians; the minus makes clockwise positive, so a
    // quarter turn counter-clockwise reads as -90.
    return static_cast<float>(-cpBodyGetAngle(body_) * DEGREES_PER_RADIAN);
}

void PhysicsBody::setCategoryBitmask(int bitmask) {
    categoryBitmask_ = bitmask;
    applyFilter();
}

void PhysicsBody::setCollisionBitmask(int bitmask) {
    collisionBitmask_ = bitmask;
    applyFilter();
}

void PhysicsBody::setContactTestBitmask(int bitmask) {
    contactTestBitmask_ = bitmask;
    applyFilter();
}

void PhysicsBody::setGroup(int group) {
    group_ = group;
    applyFilter();
}

void PhysicsBody::applyFilter() {
    // Chipmunk's filter only thins out the broad phase; the exact rules are applied when a
    // contact begins. It must never reject a pair that may collide or be reported, so it has
    // no group unless the world says nobody listens to a negative group's meetings, and a
    // positive group (which collides whatever the masks) lets everything by.
    cpShapeFilter filter;
    filter.group = CP_NO_GROUP;
    // Depends on the world and its flag as well as this body's fields, so the filter must be
    // applied again when either changes.
    if (group_ < 0 && world_ && world_->filtersSameNegativeGroup_) {
        // Chipmunk drops pairs that share a non-zero group. Group -1 becomes 4294967295, which
        // can't be mistaken for CP_NO_GROUP.
        filter.group = static_cast<cpGroup>(static_cast<unsigned>(group_));
    }
    if (group_ > 0) {
        filter.categories = CP_ALL_CATEGORIES;
        filter.mask = CP_ALL_CATEGORIES;
    } else {
        filter.categories = static_cast<cpBitmask>(static_cast<unsigned>(categoryBitmask_));
        // Joins both masks, since a pair wanted only for reporting must get through as well:
        // collision 1 and contact test 4 give 5.
        filter.mask = static_cast<cpBitmask>(static_cast<unsigned>(collisionBitmask_) |
                                             static_cast<unsigned>(contactTestBitmask_));
    }
    for (auto& shape : shapes_) cpShapeSetFilter(shape->shape_, filter);
}

void PhysicsBody::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Raised before the world is told, so the flag is already set when bodyChanged runs.
    if (enabled) needsSync_ = true;
    if (world_) world_->bodyChanged(this);
}

// A body with a pending move out of a world already counts as gone; one waiting to go in counts as
// taking part, provided it is enabled.
bool PhysicsBody::takesPart() const { return enabled_ && !(pendingWorld_ && !pendingIn_); }

}  // namespace eng
