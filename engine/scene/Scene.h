// A scene: the root of a node tree the director runs, optionally with its own physics world.
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class PhysicsWorld;

class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithPhysics();
    ~Scene() override;

    bool init() override;
    const Scene* asScene() const override { return this; }
    /// Creates the scene's physics world (gravity (0, -98), automatic stepping on); while the
    /// scene runs, the director steps it by the frame time when its automatic stepping is on.
    virtual bool initWithPhysics();
    /// Null for a scene made without physics.
    PhysicsWorld* getPhysicsWorld() const { return physicsWorld_; }

public:
    Scene();

private:
    PhysicsWorld* physicsWorld_ = nullptr;  // owned, made and destroyed through NodeServices
};

}  // namespace eng
