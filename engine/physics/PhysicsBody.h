// A rigid body attached to a node: its shapes, motion, masks and group, and its place in a world.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsShape.h"

#include <memory>
#include <vector>

struct cpBody;

namespace eng {

class Node;
class PhysicsWorld;

/// A body follows its node: it joins the world of the node's scene while the node is in that
/// scene's tree, takes the node's position and rotation when code or actions move the node, and
/// (when dynamic) writes the simulated position and rotation back after each step.
///
/// Collision rules, evaluated per pair of shapes with the masks of their bodies:
/// - they push apart when (a.category & b.collision) && (b.category & a.collision), except that
///   two bodies of the same non-zero group push apart exactly when that group is positive;
/// - the contact is reported to contact listeners when
///   (a.category & b.contactTest) && (b.category & a.contactTest), whatever the groups.
class PhysicsBody : public Ref {
public:
    /// One circle of `radius` points centred at `offset` from the node's position. Dynamic.
    /// Null (logged) for a radius that is not positive.
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = {},
                                     const Vec2& offset = {});
    /// One axis-aligned box centred on the node. Dynamic. Null (logged) for an empty size.
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = {});
    /// One convex polygon, points in either winding relative to the node's position (copied).
    /// Dynamic. Null (logged) for fewer than three points or no area.
    static PhysicsBody* createPolygon(const Vec2* points, int count,
                                      const PhysicsMaterial& material = {});
    /// Four segments `border` points thick along the sides of a `size` box centred on the node
    /// (the middle of each segment lies on the box outline). Static.
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = {},
                                      float border = 1.0f);

    ~PhysicsBody() override;

    // --- owner ------------------------------------------------------------------------------
    /// Called by Node when the body is attached (or detached, with null). Not owning.
    void setNode(Node* node);
    Node* getNode() const { return node_; }
    /// The world the body is in (still set while a removal waits for the end of a step).
    PhysicsWorld* getWorld() const { return world_; }
    /// Takes the body out of its world (deferred to the end of the step inside a callback).
    void removeFromWorld();

    // --- motion -----------------------------------------------------------------------------
    /// Static bodies are never moved by the solver; they follow their node only.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return dynamic_; }
    void setGravityEnable(bool enable);
    bool isGravityEnabled() const { return gravityEnabled_; }
    /// Points per second, world space. Ignored on a static body.
    void setVelocity(const Vec2& velocity);
    Vec2 getVelocity() const;
    /// Speed (points per second) the world gives back to a moving dynamic body after every step,
    /// keeping the direction the step left; 0 (the default) leaves the speed to the solver.
    /// Two contacts resolved in one step can otherwise add speed to a perfectly elastic body.
    void setKeptSpeed(float speed);
    float getKeptSpeed() const { return keptSpeed_; }
    /// The body's position in world points as the simulation holds it.
    Vec2 getPosition() const;
    /// Rotation in degrees, clockwise, in world space.
    float getRotation() const;

    // --- masks and group (for all shapes of the body) ---------------------------------------
    void setCategoryBitmask(int bitmask);
    int getCategoryBitmask() const { return categoryBitmask_; }
    void setCollisionBitmask(int bitmask);
    int getCollisionBitmask() const { return collisionBitmask_; }
    void setContactTestBitmask(int bitmask);
    int getContactTestBitmask() const { return contactTestBitmask_; }
    void setGroup(int group);
    int getGroup() const { return group_; }

    /// A switched-off body stays attached to its node and listed in its world but meets
    /// nothing and does not move; switching it on again puts it back where its node is.
    /// Inside a step the change of membership waits for the end of the step, but the body
    /// meets nothing more from the moment it is switched off.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // --- shapes -----------------------------------------------------------------------------
    /// Owned by the body, in creation order.
    const std::vector<PhysicsShape*>& getShapes() const { return shapeList_; }
    PhysicsShape* getFirstShape() const { return shapeList_.empty() ? nullptr : shapeList_[0]; }

private:
    friend class PhysicsShape;
    friend class PhysicsWorld;
    friend struct PhysicsWorldCallbacks;
    PhysicsBody();
    PhysicsShape* addShape(PhysicsShape::Type type, cpShape* shape,
                           const PhysicsMaterial& material);
    void applyFilter();
    void applyType();
    /// Chipmunk refuses to step a dynamic body without mass: give it a unit mass that does
    /// not turn when its shapes carry none.
    void ensureMass();
    /// True while the body may meet others: switched on and not waiting to leave its world.
    bool takesPart() const;

    cpBody* body_;  // owned
    std::vector<std::unique_ptr<PhysicsShape>> shapes_;
    std::vector<PhysicsShape*> shapeList_;
    Node* node_ = nullptr;

    bool dynamic_ = true;
    bool gravityEnabled_ = true;
    bool enabled_ = true;
    int categoryBitmask_ = static_cast<int>(0xFFFFFFFFu);
    int collisionBitmask_ = static_cast<int>(0xFFFFFFFFu);
    int contactTestBitmask_ = 0;
    int group_ = 0;
    float keptSpeed_ = 0.0f;

    // Kept by the world.
    PhysicsWorld* world_ = nullptr;
    bool inSpace_ = false;
    PhysicsWorld* pendingWorld_ = nullptr;  // a locked world that queued a change of membership
    bool pendingIn_ = false;                // whether it will hold the body once the queue runs
    bool needsSync_ = true;                 // take the node's place before the next step
    Vec2 syncedWorldPosition_;              // where the node was (world) when last carried over
    float syncedWorldRotation_ = 0.0f;
    Vec2 writtenPosition_;  // what the world last left in the node (parent space)
    float writtenRotation_ = 0.0f;
    double writtenAngle_ = 0.0;  // body angle at the last write-back
};

}  // namespace eng
