// A scene: the root of a node tree the director runs, optionally with its own physics world.
#pragma once

#include "engine/scene/Node.h"

#include <memory>

namespace eng {

class PhysicsWorld;

class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithPhysics();
    ~Scene() override;

    bool init() override;
    const Scene* asScene() const override { return this; }
    /// Creates the scene's physics world (gravity (0, -98), automatic stepping on).
    virtual bool initWithPhysics();
    /// Null for a scene made without physics.
    PhysicsWorld* getPhysicsWorld() const { return physicsWorld_.get(); }

    /// Steps the world by the frame time when its automatic stepping is on.
    void stepPhysicsAutomatically(float dt);

public:
    Scene();

private:
    std::unique_ptr<PhysicsWorld> physicsWorld_;
};

}  // namespace eng
