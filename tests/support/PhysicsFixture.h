// Test fixture for the physics layer: a running scene with a hand-stepped, gravity-free world.
#pragma once

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace physics_test {

constexpr float SUB_STEP = 1.0f / 360.0f;
constexpr int ALL_BITS = static_cast<int>(0xFFFFFFFFu);

/// Category, collision and contact-test bitmasks and group of a body.
struct Masks {
    int category = ALL_BITS;
    int collision = ALL_BITS;
    int contactTest = 0;
    int group = 0;
};

/// Masks of a ball in flight: passes through other balls but still hears them.
constexpr Masks FLYING{1, 1, 1, -1};
/// Masks of a wall or a block: stops balls and reports them.
constexpr Masks SOLID{1, ALL_BITS, 1, 0};

/// The node tags of a reported contact, in the order the shapes came.
struct Heard {
    int tagA;
    int tagB;
    bool involves(int a, int b) const {
        return (tagA == a && tagB == b) || (tagA == b && tagB == a);
    }
};

inline int tagOf(eng::PhysicsShape* shape) {
    eng::Node* node = shape->getBody()->getNode();
    return node ? node->getTag() : -1;
}

inline void applyMasks(eng::PhysicsBody* body, const Masks& m) {
    body->setCategoryBitmask(m.category);
    body->setCollisionBitmask(m.collision);
    body->setContactTestBitmask(m.contactTest);
    body->setGroup(m.group);
}

class PhysicsFixture : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = eng::Scene::createWithPhysics();
        eng::Director::getInstance()->runWithScene(scene);
        world = scene->getPhysicsWorld();
        ASSERT_NE(world, nullptr);
        world->setGravity({0, 0});
        world->setAutoStep(false);
        frames(1);
    }

    /// A node carrying a gravity-free, perfectly bouncy circle, added to `parent` (the scene).
    eng::Node* addBall(eng::Vec2 position, eng::Vec2 velocity, const Masks& masks = {}, int tag = 1,
                       float radius = 10.0f, eng::Node* parent = nullptr) {
        eng::Node* node = eng::Node::create();
        node->setPosition(position);
        eng::PhysicsBody* body = eng::PhysicsBody::createCircle(radius, {1.0f, 1.0f, 0.0f});
        body->setGravityEnable(false);
        body->setVelocity(velocity);
        applyMasks(body, masks);
        node->setPhysicsBody(body);
        (parent ? parent : scene)->addChild(node, 0, tag);
        return node;
    }

    /// A node carrying a static, perfectly bouncy box.
    eng::Node* addBlock(eng::Vec2 position, eng::Size size, const Masks& masks = SOLID, int tag = 2,
                        eng::Node* parent = nullptr) {
        eng::Node* node = eng::Node::create();
        node->setPosition(position);
        eng::PhysicsBody* body = eng::PhysicsBody::createBox(size, {0.0f, 1.0f, 0.0f});
        body->setDynamic(false);
        applyMasks(body, masks);
        node->setPhysicsBody(body);
        (parent ? parent : scene)->addChild(node, 0, tag);
        return node;
    }

    /// Registers a contact listener on the scene that records every contact it hears.
    eng::EventListenerPhysicsContact* listen(
        std::function<bool(eng::PhysicsContact&)> answer = nullptr, eng::Node* on = nullptr) {
        auto* listener = eng::EventListenerPhysicsContact::create();
        listener->onContactBegin = [this, answer](eng::PhysicsContact& contact) {
            heard.push_back({tagOf(contact.getShapeA()), tagOf(contact.getShapeB())});
            return answer ? answer(contact) : true;
        };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener, on ? on : scene);
        return listener;
    }

    void steps(int n, eng::PhysicsWorld* w = nullptr) {
        for (int i = 0; i < n; ++i) (w ? w : world)->step(SUB_STEP);
    }

    static eng::PhysicsBody* bodyOf(eng::Node* node) { return node->getPhysicsBody(); }

    bool inWorld(eng::PhysicsBody* body) const {
        for (const auto& b : world->getAllBodies()) {
            if (b.get() == body) return true;
        }
        return false;
    }

    eng::Scene* scene = nullptr;
    eng::PhysicsWorld* world = nullptr;
    std::vector<Heard> heard;
};

}  // namespace physics_test
