// One collision shape of a physics body: circle, box, convex polygon or edge segment.
#pragma once

#include "engine/base/Types.h"
#include "engine/physics/PhysicsMaterial.h"

#include <vector>

struct cpShape;

namespace eng {

class PhysicsBody;

/// A shape belongs to exactly one body and lives as long as that body; do not keep a pointer
/// to it beyond the body's lifetime. Sizes are in world points: node scale does not apply.
class PhysicsShape {
public:
    enum class Type { CIRCLE, BOX, POLYGON, EDGE_SEGMENT };

    PhysicsShape(const PhysicsShape&) = delete;
    PhysicsShape& operator=(const PhysicsShape&) = delete;
    ~PhysicsShape();

    Type getType() const { return type_; }
    PhysicsBody* getBody() const { return body_; }

    /// Mass per square point, 0 or more (a dynamic body with no mass at all gets mass 1 and
    /// does not turn). A negative or non-finite value is refused with a log line.
    void setDensity(float density);
    float getDensity() const { return material_.density; }
    /// 0 or more; 1 on both shapes keeps the speed of a bounce. Negative values are refused.
    void setRestitution(float restitution);
    float getRestitution() const { return material_.restitution; }
    /// 0 or more. Negative values are refused.
    void setFriction(float friction);
    float getFriction() const { return material_.friction; }
    void setMaterial(const PhysicsMaterial& material);
    const PhysicsMaterial& getMaterial() const { return material_; }

    /// Circle radius, or the half thickness of an edge segment; 0 for boxes and polygons.
    float getRadius() const;
    /// Centre of a circle relative to the body; the zero vector for other shapes.
    Vec2 getOffset() const;
    /// Corners of a box or polygon (the convex hull the body was given) or the two ends of an
    /// edge segment, relative to the body; empty for a circle.
    std::vector<Vec2> getPoints() const;

private:
    friend class PhysicsBody;
    friend class PhysicsWorld;
    PhysicsShape(PhysicsBody* body, Type type, cpShape* shape);

    PhysicsBody* body_;
    Type type_;
    cpShape* shape_;  // owned
    PhysicsMaterial material_{0.0f, 0.0f, 0.0f};
};

}  // namespace eng
