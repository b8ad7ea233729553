// The busy round's scene stepped by the physics library alone.
#include "BareRound.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"

#include "app/GameScene.h"
#include "objects/ObjBlock.h"

namespace {

// As the round scene sets up its world.
constexpr float HASH_CELL = 24.0f;
constexpr int HASH_COUNT = 2000;

// Chipmunk calls this in place of its own velocity update for bodies that ignore gravity. The
// space's gravity arrives in the unnamed argument and is replaced by zero, while damping still
// applies.
void noGravity(cpBody* body, cpVect, cpFloat damping, cpFloat dt) {
    cpBodyUpdateVelocity(body, cpvzero, damping, dt);
}

}  // namespace

// Sets up the space first, then copies one body at a time: body, tags, shapes, and last the mass
// and velocity, which depend on the shapes being in place.
BareRound::BareRound(eng::PhysicsWorld& world, Index index, BallMeetings meetings, float landingY)
    : landingY_(landingY), space_(cpSpaceNew()) {
    if (index == Index::HASH) cpSpaceUseSpatialHash(space_, HASH_CELL, HASH_COUNT);
    cpSpaceSetGravity(space_, cpv(world.getGravity().x, world.getGravity().y));
    // The default handler takes pairs whose collision types have no handler of their own. No shape
    // here is given a type, so every pair that passes the filters reaches begin, which finds this
    // object through userData.
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space_);
    handler->beginFunc = begin;
    handler->userData = this;
    // Bodies point at their tags: the list must not move once the first is taken.
    tags_.reserve(world.getAllBodies().size());
    for (const auto& source : world.getAllBodies()) {
        eng::PhysicsBody* from = source.get();
        if (!from->isEnabled() || !from->getNode()) continue;
        const bool dynamic = from->isDynamic();
        // A dynamic body starts with no mass; Chipmunk adds it up from the densities of its
        // shapes.
        cpBody* body = dynamic ? cpBodyNew(0, 0) : cpBodyNewStatic();
        // Where the node is now: the round's world takes it at its next step.
        eng::Node* node = from->getNode();
        eng::Node* parent = node->getParent();
        const eng::Vec2 p =
            parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
        float degrees = 0;
        // Rotations are relative to the parent, so the world angle is the sum up the chain. The
        // sign flips for Chipmunk: 90 degrees becomes about -1.571 radians.
        for (eng::Node* n = node; n; n = n->getParent()) degrees += n->getRotation();
        cpBodySetPosition(body, cpv(p.x, p.y));
        cpBodySetAngle(body, -degrees * 3.14159265358979 / 180.0);
        const auto* block = dynamic_cast<const ObjBlock*>(node);
        // The values follow the field order of Tags. Only the first shape decides whether a body
        // is a wall, and a body without shapes is none.
        tags_.push_back({from->getCategoryBitmask(), from->getCollisionBitmask(),
                         from->getContactTestBitmask(), from->getGroup(),
                         from->getFirstShape() && from->getFirstShape()->getType() ==
                                                      eng::PhysicsShape::Type::EDGE_SEGMENT,
                         block && !block->isBrick()});
        // begin reads the tags back without a null check, so every body added to the space needs
        // them.
        cpBodySetUserData(body, &tags_.back());
        cpSpaceAddBody(space_, body);
        for (eng::PhysicsShape* shape : from->getShapes()) {
            cpShape* copy = nullptr;
            const auto points = shape->getPoints();
            switch (shape->getType()) {
                case eng::PhysicsShape::Type::CIRCLE:
                    copy = cpCircleShapeNew(body, shape->getRadius(),
                                            cpv(shape->getOffset().x, shape->getOffset().y));
                    break;
                case eng::PhysicsShape::Type::EDGE_SEGMENT:
                    copy = cpSegmentShapeNew(body, cpv(points[0].x, points[0].y),
                                             cpv(points[1].x, points[1].y), shape->getRadius());
                    break;
                default: {
                    std::vector<cpVect> verts;
                    for (const auto& v : points) verts.push_back(cpv(v.x, v.y));
                    // Chipmunk copies the corners into the shape, so the local vector may go out
                    // of scope.
                    copy = cpPolyShapeNew(body, static_cast<int>(verts.size()), verts.data(),
                                          cpTransformIdentity, 0.0);
                }
            }
            cpShapeSetDensity(copy, shape->getDensity());
            cpShapeSetElasticity(copy, shape->getRestitution());
            cpShapeSetFriction(copy, shape->getFriction());
            const Tags& t = tags_.back();
            cpShapeFilter filter = {CP_NO_GROUP, CP_ALL_CATEGORIES, CP_ALL_CATEGORIES};
            // Two bodies of one positive group collide whatever their masks say, so such shapes
            // keep the filter that lets everything through. For the others the mask joins
            // collision and contact bits, as begin must see a pair that needs either: collision 2
            // and contact test 4 give mask 6.
            if (t.group <= 0) {
                filter.categories = static_cast<unsigned>(t.category);
                filter.mask =
                    static_cast<unsigned>(t.collision) | static_cast<unsigned>(t.contactTest);
            }
            // Chipmunk drops pairs of equal non-zero group before calling begin, so ballMeetings_
            // does not count them.
            if (meetings == BallMeetings::FILTERED && t.group < 0)
                filter.group = static_cast<unsigned>(t.group);
            cpShapeSetFilter(copy, filter);
            cpSpaceAddShape(space_, copy);
        }
        if (dynamic) {
            // Must follow the shapes: a mass still at zero means that no density supplied one, and
            // a dynamic body needs a positive mass to be stepped.
            if (cpBodyGetMass(body) <= 0) cpBodySetMass(body, 1);
            cpBodySetVelocity(body, cpv(from->getVelocity().x, from->getVelocity().y));
            if (!from->isGravityEnabled()) cpBodySetVelocityUpdateFunc(body, noGravity);
        }
    }
}

// cpSpaceFree leaves bodies and shapes alone, so they are freed here first. Each kind is gathered
// into a list before removal, because the space may not be changed while it is being walked.
// Shapes go before the bodies they point to.
BareRound::~BareRound() {
    std::vector<cpShape*> shapes;
    cpSpaceEachShape(
        space_,
        [](cpShape* shape, void* out) {
            static_cast<std::vector<cpShape*>*>(out)->push_back(shape);
        },
        &shapes);
    for (cpShape* shape : shapes) {
        cpSpaceRemoveShape(space_, shape);
        cpShapeFree(shape);
    }
    std::vector<cpBody*> bodies;
    cpSpaceEachBody(
        space_,
        [](cpBody* body, void* out) { static_cast<std::vector<cpBody*>*>(out)->push_back(body); },
        &bodies);
    for (cpBody* body : bodies) {
        cpSpaceRemoveBody(space_, body);
        cpBodyFree(body);
    }
    cpSpaceFree(space_);
}

void BareRound::frame() {
    for (int i = 0; i < GameScene::PHYSICS_SUB_STEPS; ++i)
        cpSpaceStep(space_, GameScene::PHYSICS_STEP);
}

// Takes a landed ball out once the step is over. The ball is the callback's key, and Chipmunk
// keeps one callback per key, so touching two walls in one step still lands it once. Its entry in
// tags_ stays, which keeps the other bodies' pointers valid.
void BareRound::land(cpSpace* space, void* body, void*) {
    cpBody* b = static_cast<cpBody*>(body);
    if (!cpSpaceContainsBody(space, b)) return;
    std::vector<cpShape*> shapes;
    cpBodyEachShape(
        b,
        [](cpBody*, cpShape* s, void* out) {
            static_cast<std::vector<cpShape*>*>(out)->push_back(s);
        },
        &shapes);
    for (cpShape* s : shapes) {
        cpSpaceRemoveShape(space, s);
        cpShapeFree(s);
    }
    cpSpaceRemoveBody(space, b);
    cpBodyFree(b);
}

// Runs when two shapes start to touch. Returning false makes Chipmunk ignore the pair until they
// part, so a meeting is counted once and not at each sub-step.
cpBool BareRound::begin(cpArbiter* arbiter, cpSpace* space, cpDataPointer data) {
    auto* self = static_cast<BareRound*>(data);
    CP_ARBITER_GET_BODIES(arbiter, a, b);
    const auto* ta = static_cast<const Tags*>(cpBodyGetUserData(a));
    const auto* tb = static_cast<const Tags*>(cpBodyGetUserData(b));
    // Group 0 means no group, so two bodies that both have it fall through to the masks.
    const bool sameGroup = ta->group != 0 && ta->group == tb->group;
    bool collide;
    if (sameGroup) {
        collide = ta->group > 0;
    } else {
        // Both sides must agree: category 1 with collision 2 meets category 2 with collision 1,
        // but not category 2 with collision 4.
        collide = (static_cast<unsigned>(ta->category) & static_cast<unsigned>(tb->collision)) &&
                  (static_cast<unsigned>(tb->category) & static_cast<unsigned>(ta->collision));
    }
    const bool report =
        (static_cast<unsigned>(ta->category) & static_cast<unsigned>(tb->contactTest)) &&
        (static_cast<unsigned>(tb->category) & static_cast<unsigned>(ta->contactTest));
    // A pair nobody listens to still collides or not by the rules above, but enters no count.
    if (!report) return collide ? cpTrue : cpFalse;
    if (sameGroup && ta->group < 0) {
        // Two balls: the round does not listen to these.
        ++self->ballMeetings_;
        return cpFalse;
    }
    ++self->contacts_;
    // The round lets a ball through its items and lands one that meets the walls low enough.
    if (ta->passesThrough || tb->passesThrough) return cpFalse;
    // The ball is whichever body is not the wall; with no wall in the pair it stays null and
    // nothing lands.
    cpBody* ball = ta->wall ? b : tb->wall ? a : nullptr;
    if (ball && cpBodyGetType(ball) == CP_BODY_TYPE_DYNAMIC &&
        cpBodyGetPosition(ball).y <= self->landingY_) {
        // The space is locked during a step, so the removal has to wait for its end. Returning
        // false keeps the ball from bouncing meanwhile.
        cpSpaceAddPostStepCallback(space, land, ball, nullptr);
        return cpFalse;
    }
    return collide ? cpTrue : cpFalse;
}
