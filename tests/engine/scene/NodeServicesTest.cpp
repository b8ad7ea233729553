// What a node hands to the services it runs on: its work waits, runs, pauses and goes with it,
// its body follows it in and out of the scene's world, and the running scene's world is stepped.
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <algorithm>

using eng::Director;
using eng::Node;
using eng::Vec2;
using testing_support::EngineTest;

namespace {

// A node that counts its updates, timer calls and touches, and has a move running.
class BusyNode : public Node {
public:
    static BusyNode* create() { return eng::createNode<BusyNode>(); }

    bool init() override {
        if (!Node::init()) return false;
        scheduleUpdate();
        schedule([this](float) { ++timerCalls; }, 0.0f, "tick");
        runAction(eng::MoveBy::create(100.0f, Vec2(100.0f, 0.0f)));
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            ++touches;
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener, this);
        return true;
    }
    void update(float) override { ++updates; }

    int updates = 0;
    int timerCalls = 0;
    int touches = 0;
};

class NodeServicesTest : public EngineTest {
protected:
    // Where the node's move has taken it, its counts, and whether the services hold it paused.
    struct Seen {
        int updates;
        int timerCalls;
        int touches;
        float x;
        bool paused;
    };
    static Seen seen(const BusyNode* node) {
        return {node->updates, node->timerCalls, node->touches, node->getPositionX(),
                Director::getInstance()->getScheduler()->isTargetPaused(node)};
    }
    void touch() {
        auto* dispatcher = Director::getInstance()->getEventDispatcher();
        dispatcher->dispatchTouch(eng::TouchPhase::Began, 0, Vec2(10.0f, 10.0f));
        dispatcher->dispatchTouch(eng::TouchPhase::Ended, 0, Vec2(10.0f, 10.0f));
    }
    // One frame with a touch in it.
    void busyFrame() {
        touch();
        frames(1);
    }
    static size_t listenersOf(const Node* node) {
        const auto& all = Director::getInstance()->getEventDispatcher()->getListeners();
        return static_cast<size_t>(std::count_if(
            all.begin(), all.end(), [node](const auto* l) { return l->getNode() == node; }));
    }
};

TEST_F(NodeServicesTest, WorkWaitsOutsideTheRunningSceneAndGoesWithCleanupOrTheNode) {
    eng::Scene* scene = runEmptyScene();
    eng::RefPtr<BusyNode> node(BusyNode::create());
    busyFrame();
    Seen before = seen(node.get());
    EXPECT_EQ(before.updates + before.timerCalls + before.touches, 0);
    EXPECT_EQ(before.x, 0.0f);
    EXPECT_TRUE(before.paused);
    EXPECT_TRUE(node->isScheduled("tick"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    scene->addChild(node.get());
    busyFrame();
    busyFrame();
    Seen running = seen(node.get());
    EXPECT_EQ(running.updates, 2);
    EXPECT_EQ(running.timerCalls, 2);
    EXPECT_EQ(running.touches, 2);
    EXPECT_GT(running.x, 0.0f);
    EXPECT_FALSE(running.paused);

    // Taken out without clean-up: everything waits, and comes back with the node.
    node->removeFromParentAndCleanup(false);
    busyFrame();
    Seen out = seen(node.get());
    EXPECT_EQ(out.updates, running.updates);
    EXPECT_EQ(out.timerCalls, running.timerCalls);
    EXPECT_EQ(out.touches, running.touches);
    EXPECT_EQ(out.x, running.x);
    EXPECT_TRUE(out.paused);
    scene->addChild(node.get());
    busyFrame();
    Seen back = seen(node.get());
    EXPECT_EQ(back.updates, running.updates + 1);
    EXPECT_EQ(back.timerCalls, running.timerCalls + 1);
    EXPECT_EQ(back.touches, running.touches + 1);
    EXPECT_GT(back.x, running.x);

    // Node::pause holds timers, updates, actions and listeners of a running node alike.
    node->pause();
    busyFrame();
    Seen held = seen(node.get());
    EXPECT_EQ(held.updates, back.updates);
    EXPECT_EQ(held.timerCalls, back.timerCalls);
    EXPECT_EQ(held.touches, back.touches);
    EXPECT_EQ(held.x, back.x);
    node->resume();
    busyFrame();
    EXPECT_EQ(seen(node.get()).updates, back.updates + 1);
    EXPECT_GT(seen(node.get()).x, back.x);

    // Taken out with clean-up: nothing of it is left to run, hear or ask about.
    node->removeFromParent();
    EXPECT_FALSE(node->isScheduled("tick"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(listenersOf(node.get()), 0u);

    // A node that dies with its work on takes it along: nothing calls into it afterwards.
    BusyNode* doomed = BusyNode::create();
    doomed->retain();
    scene->addChild(doomed);
    busyFrame();
    scene->removeChild(doomed, false);
    EXPECT_TRUE(doomed->isScheduled("tick"));
    EXPECT_EQ(doomed->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(listenersOf(doomed), 1u);
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    const size_t listenersBefore = dispatcher->getListeners().size();
    doomed->release();
    EXPECT_EQ(dispatcher->getListeners().size(), listenersBefore - 1);
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
    frames(3);  // a timer or update left behind would call into freed memory here
}

class NodeBodyTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = eng::Scene::createWithPhysics();
        Director::getInstance()->runWithScene(scene);
        world = scene->getPhysicsWorld();
        ASSERT_NE(world, nullptr);
    }
    bool inWorld(const eng::PhysicsBody* body) const {
        const auto& bodies = world->getAllBodies();
        return std::any_of(bodies.begin(), bodies.end(),
                           [body](const auto& b) { return b.get() == body; });
    }
    static eng::RefPtr<eng::PhysicsBody> newBody() {
        return eng::RefPtr<eng::PhysicsBody>(eng::PhysicsBody::createCircle(5.0f));
    }

    eng::Scene* scene = nullptr;
    eng::PhysicsWorld* world = nullptr;
};

TEST_F(NodeBodyTest, ABodyIsInTheScenesWorldExactlyWhileItsNodeIsInTheScene) {
    eng::RefPtr<Node> parent(Node::create());
    Node* node = Node::create();
    parent->addChild(node);
    eng::RefPtr<eng::PhysicsBody> body = newBody();
    node->setPhysicsBody(body.get());
    eng::AutoreleasePool::getInstance().clear();  // what is left is held by its owner
    EXPECT_EQ(body->getNode(), node);
    EXPECT_EQ(body->getWorld(), nullptr);

    // The body comes in with the subtree its node is part of, and leaves with it.
    scene->addChild(parent.get());
    EXPECT_EQ(body->getWorld(), world);
    EXPECT_TRUE(inWorld(body.get()));
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_FALSE(inWorld(body.get()));
    scene->addChild(parent.get());
    EXPECT_TRUE(inWorld(body.get()));

    // Another body takes the place of the first in the world; the first is let go of.
    eng::RefPtr<eng::PhysicsBody> other = newBody();
    node->setPhysicsBody(other.get());
    eng::AutoreleasePool::getInstance().clear();
    EXPECT_FALSE(inWorld(body.get()));
    EXPECT_EQ(body->getNode(), nullptr);
    EXPECT_EQ(body->getReferenceCount(), 1u);  // only this test holds it
    EXPECT_TRUE(inWorld(other.get()));
    EXPECT_EQ(other->getNode(), node);

    // A node that dies lets go of its body, which leaves the world.
    parent->removeAllChildren();
    EXPECT_EQ(other->getNode(), nullptr);
    EXPECT_FALSE(inWorld(other.get()));
    EXPECT_EQ(other->getReferenceCount(), 1u);
}

TEST_F(NodeBodyTest, TheDirectorStepsOnlyTheRunningScenesWorldAndOnlyWhenItIsLeftToIt) {
    Node* node = Node::create();
    eng::RefPtr<eng::PhysicsBody> body = newBody();
    node->setPhysicsBody(body.get());
    scene->addChild(node);
    // Gravity's pull on the body's speed tells each step of the world by the frame time.
    const float pull = -98.0f * testing_support::FRAME;

    frames(1);
    EXPECT_NEAR(body->getVelocity().y, pull, 1e-4f);

    world->setAutoStep(false);
    frames(1);
    EXPECT_NEAR(body->getVelocity().y, pull, 1e-4f);

    // Covered by a pushed scene, the world waits even with its stepping left to the director.
    world->setAutoStep(true);
    Director::getInstance()->pushScene(eng::Scene::create());
    frames(1);  // the push shows at the end of this frame, after the world was stepped
    EXPECT_NEAR(body->getVelocity().y, 2.0f * pull, 1e-4f);
    frames(2);
    EXPECT_NEAR(body->getVelocity().y, 2.0f * pull, 1e-4f);
}

}  // namespace
