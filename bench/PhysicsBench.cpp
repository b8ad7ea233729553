// Physics frame cost: a walled field of fast balls stepped six times by 1/360 s per frame.
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Times one frame of a physics world, taken as six fixed sub-steps, for several ball counts with
// the spatial hash on or off. A builder resets the shared director, fills a scene with an edge box
// and seeded balls, and runs the main loop once so the contact listener is in place. The benchmark
// then steps the world itself, counts contacts through that listener, and resets the director when
// done.
constexpr float BALL_RADIUS = 11.2f;
constexpr float BALL_SPEED = 1000.0f;
constexpr float SUB_STEP = 1.0f / 360.0f;
constexpr int SUB_STEPS_PER_FRAME = 6;
constexpr float FIELD_WIDTH = 540.0f;
constexpr float FIELD_HEIGHT = 720.0f;
constexpr float FIELD_BOTTOM = 80.0f;
// About the ball's diameter: each ball then touches only a few cells.
constexpr float HASH_CELL = 24.0f;

/// A small fixed generator so every run builds the same field.
class Lcg {
public:
    // The 32-bit state wraps on overflow, which unsigned arithmetic allows. Dropping the low 8
    // bits leaves 24, which a float holds exactly, so the result runs from 0 up to
    // 16777215/16777216 and never reaches 1.
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }

private:
    uint32_t state_ = 2024;
};

// The listener keeps the contacts pointer, so the caller's counter must stay alive until the scene
// can no longer report contacts.
eng::Scene* buildField(int ballCount, bool spatialHash, int64_t* contacts) {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::Scene* scene = eng::Scene::createWithPhysics();
    director->runWithScene(scene);
    eng::PhysicsWorld* world = scene->getPhysicsWorld();
    world->setGravity({0, 0});
    world->setAutoStep(false);
    // The table grows with the balls: 300 balls ask for 3,000 and 100 or fewer for 1,000.
    if (spatialHash) world->useSpatialHash(HASH_CELL, std::max(1000, ballCount * 10));

    eng::Node* walls = eng::Node::create();
    walls->setPosition(FIELD_WIDTH * 0.5f, FIELD_BOTTOM + FIELD_HEIGHT * 0.5f);
    eng::PhysicsBody* wallBody =
        eng::PhysicsBody::createEdgeBox({FIELD_WIDTH, FIELD_HEIGHT}, {1, 1, 0}, 10);
    wallBody->setCategoryBitmask(1);
    wallBody->setContactTestBitmask(1);
    walls->setPhysicsBody(wallBody);
    scene->addChild(walls, 0, 0);

    Lcg random;
    // The margin is 21.2, so x starts between 21.2 and 518.8 and a ball's edge begins at least 10
    // units inside the box outline. Balls may start overlapping each other.
    const float margin = BALL_RADIUS + 10.0f;
    for (int i = 0; i < ballCount; ++i) {
        eng::Node* ball = eng::Node::create();
        ball->setPosition(margin + random.next() * (FIELD_WIDTH - 2 * margin),
                          FIELD_BOTTOM + margin + random.next() * (FIELD_HEIGHT - 2 * margin));
        eng::PhysicsBody* body = eng::PhysicsBody::createCircle(BALL_RADIUS, {1, 1, 0});
        body->setGravityEnable(false);
        body->setGroup(-1);
        body->setCategoryBitmask(1);
        body->setCollisionBitmask(1);
        body->setContactTestBitmask(1);
        // Each ball takes three draws from one sequence, so the first 300 balls of a 1,000-ball
        // field start as they do in the 300-ball one.
        float angle = random.next() * 6.2831853f;
        // Every direction gets the same speed, about 2.8 units a sub-step, a quarter of the
        // radius.
        body->setVelocity({BALL_SPEED * std::cos(angle), BALL_SPEED * std::sin(angle)});
        ball->setPhysicsBody(body);
        scene->addChild(ball, 2, 1001);
    }

    // The game always listens; its answer for ball meetings is yes.
    auto* listener = eng::EventListenerPhysicsContact::create();
    listener->onContactBegin = [contacts](eng::PhysicsContact&) {
        ++*contacts;
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    director->mainLoop(1.0f / 60.0f);  // listener live, creation pool drained
    return scene;
}

void BM_PhysicsFrame(benchmark::State& state) {
    const int ballCount = static_cast<int>(state.range(0));
    const bool spatialHash = state.range(1) != 0;
    int64_t contacts = 0;
    eng::Scene* scene = buildField(ballCount, spatialHash, &contacts);
    eng::PhysicsWorld* world = scene->getPhysicsWorld();
    int64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < SUB_STEPS_PER_FRAME; ++i) world->step(SUB_STEP);
        ++frames;
    }
    // Without the test, zero frames would divide by zero. As an example, 1,200 contacts over 600
    // frames report 2.
    state.counters["contacts/frame"] = benchmark::Counter(
        frames ? static_cast<double>(contacts) / static_cast<double>(frames) : 0);
    state.SetLabel("one iteration = one frame (6 x 1/360 s)");
    eng::Director::getInstance()->reset();
}

BENCHMARK(BM_PhysicsFrame)
    ->ArgNames({"balls", "hash"})
    ->Args({100, 1})
    ->Args({300, 1})
    ->Args({1000, 1})
    ->Args({300, 0})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
