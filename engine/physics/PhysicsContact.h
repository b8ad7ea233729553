// The two shapes that have just begun to touch, as handed to contact listeners.
#pragma once

namespace eng {

class PhysicsShape;

/// Valid only during the listener call that receives it; do not store it.
class PhysicsContact {
public:
    PhysicsContact(PhysicsShape* shapeA, PhysicsShape* shapeB) : shapeA_(shapeA), shapeB_(shapeB) {}

    /// Never null. Reach the node through getShapeA()->getBody()->getNode() (which may be null).
    PhysicsShape* getShapeA() const { return shapeA_; }
    PhysicsShape* getShapeB() const { return shapeB_; }

private:
    PhysicsShape* shapeA_;
    PhysicsShape* shapeB_;
};

}  // namespace eng
