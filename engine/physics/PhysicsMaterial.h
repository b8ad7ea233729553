// The surface of a physics shape: how heavy, how bouncy and how rough it is.
#pragma once

namespace eng {

/// Material of a shape. Density is mass per square point (0 gives a shape no mass);
/// restitution and friction are combined by multiplying the two shapes' values.
struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;

    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float aDensity, float aRestitution, float aFriction)
        : density(aDensity), restitution(aRestitution), friction(aFriction) {}
};

}  // namespace eng
