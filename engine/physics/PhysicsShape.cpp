// One collision shape of a physics body.
#include "engine/physics/PhysicsShape.h"

#include "engine/base/Log.h"
#include "engine/physics/PhysicsBody.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

namespace eng {
namespace {

// Infinity passes the comparison with 0, so the finiteness test is needed as well; zero is
// accepted.
bool validCoefficient(const char* what, float value) {
    if (std::isfinite(value) && value >= 0.0f) return true;
    log("physics: refusing %s %g (must be finite and 0 or more)", what, value);
    return false;
}

}  // namespace

// The back pointer stored in the Chipmunk shape is how PhysicsWorld's contact and ray callbacks
// get from a cpShape to this object, so it must be set before the shape enters a space.
PhysicsShape::PhysicsShape(PhysicsBody* body, Type type, cpShape* shape)
    : body_(body), type_(type), shape_(shape) {
    cpShapeSetUserData(shape_, this);
}

// Freeing does not unlink the shape from a space, so PhysicsWorld::reconcile must have taken it
// out first.
PhysicsShape::~PhysicsShape() { cpShapeFree(shape_); }

// A refused value returns before either copy changes, which keeps material_ and the Chipmunk shape
// in agreement.
void PhysicsShape::setDensity(float density) {
    if (!validCoefficient("density", density)) return;
    material_.density = density;
    cpShapeSetDensity(shape_, density);
    // Chipmunk recomputes the body's mass from its shapes, possibly to nothing.
    body_->ensureMass();
}

void PhysicsShape::setRestitution(float restitution) {
    if (!validCoefficient("restitution", restitution)) return;
    material_.restitution = restitution;
    // Two touching shapes multiply their values: 0.5 against 0.5 bounces with 0.25.
    cpShapeSetElasticity(shape_, restitution);
}

void PhysicsShape::setFriction(float friction) {
    if (!validCoefficient("friction", friction)) return;
    material_.friction = friction;
    cpShapeSetFriction(shape_, friction);
}

// Each value is checked on its own, so a refused friction still leaves the new density and
// restitution in force.
void PhysicsShape::setMaterial(const PhysicsMaterial& material) {
    setDensity(material.density);
    setRestitution(material.restitution);
    setFriction(material.friction);
}

float PhysicsShape::getRadius() const {
    switch (type_) {
        case Type::CIRCLE:
            return static_cast<float>(cpCircleShapeGetRadius(shape_));
        case Type::EDGE_SEGMENT:
            return static_cast<float>(cpSegmentShapeGetRadius(shape_));
        default:
            return 0.0f;
    }
}

Vec2 PhysicsShape::getOffset() const {
    // Chipmunk's circle getters assert on the shape's class, so other types must return before the
    // call.
    if (type_ != Type::CIRCLE) return {};
    cpVect offset = cpCircleShapeGetOffset(shape_);
    return {static_cast<float>(offset.x), static_cast<float>(offset.y)};
}

}  // namespace eng

namespace eng {

std::vector<Vec2> PhysicsShape::getPoints() const {
    std::vector<Vec2> points;
    auto add = [&points](cpVect v) {
        points.emplace_back(static_cast<float>(v.x), static_cast<float>(v.y));
    };
    // With no default label, a compiler that checks enum switches can point out a Type not handled
    // here.
    switch (type_) {
        case Type::BOX:
        case Type::POLYGON:
            for (int i = 0; i < cpPolyShapeGetCount(shape_); ++i)
                add(cpPolyShapeGetVert(shape_, i));
            break;
        case Type::EDGE_SEGMENT:
            add(cpSegmentShapeGetA(shape_));
            add(cpSegmentShapeGetB(shape_));
            break;
        case Type::CIRCLE:
            break;
    }
    return points;
}

}  // namespace eng
