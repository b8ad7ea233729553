// Stepping the world: node sync both ways, changes made inside contact listeners, switching
// bodies off and on, walls, energy and reproducibility.
#include "engine/base/Log.h"
#include "engine/base/Ref.h"

#include "support/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <malloc.h>
#include <vector>

using eng::Vec2;
using physics_test::ALL_BITS;
using physics_test::FLYING;
using physics_test::Masks;
using physics_test::PhysicsFixture;
using physics_test::SOLID;

namespace {

// Tags of these tests' own.
constexpr int TAG_WALL = 7;
constexpr int TAG_BALL = 21;
constexpr float BALL_RADIUS = 11.2f;

// Steps the world with balls, blocks and walls and compares bodies with their nodes afterwards.
// Code moves nodes, the next step carries that into the bodies, and a dynamic body's movement then
// goes back to its node. Bodies that a listener adds or removes in the middle of a step join or
// leave when the step ends, though a leaving body stops meeting others at once. All tests but the
// reproducibility one work in the fixture's scene; that one builds a new scene for each run.
class PhysicsWorldTest : public PhysicsFixture {
protected:
    /// A walled box: a static edge box spanning x -5..545 and y 80..800, border 10.
    eng::Node* addField(eng::Node* parent = nullptr) {
        eng::Node* walls = eng::Node::create();
        // Half of 550 x 720 around (270, 440) gives the span above. The border reaches 5 points to
        // each side of the outline, so the free space inside is x 0..540 and y 85..795, the limits
        // the bounce test uses.
        walls->setPosition(270, 440);
        eng::PhysicsBody* body = eng::PhysicsBody::createEdgeBox({550, 720}, {1, 1, 0}, 10);
        physics_test::applyMasks(body, {1, ALL_BITS, 1, 0});
        walls->setPhysicsBody(body);
        (parent ? parent : scene)->addChild(walls, 0, TAG_WALL);
        return walls;
    }
};

TEST_F(PhysicsWorldTest, BodyLeavingInsideAListenerMeetsNothingMoreAndGoesAtTheEndOfTheStep) {
    enum class How { REMOVE_NODE, REMOVE_FROM_WORLD, SWITCH_OFF };
    struct Case {
        const char* what;
        How how;
    };
    const Case cases[] = {
        {"its node leaves the scene", How::REMOVE_NODE},
        {"the body leaves the world", How::REMOVE_FROM_WORLD},
        {"the body is switched off", How::SWITCH_OFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Director::getInstance()->getEventDispatcher()->removeAllEventListeners();
        scene->removeAllChildren();
        heard.clear();
        // The ball touches two blocks at once: both contacts begin in the same step.
        eng::Node* ball = addBall({100, 100}, {0, 0}, FLYING, TAG_BALL);
        // The blocks leave a gap from y 95 to 105 and the ball covers 90 to 110, so it overlaps
        // each by 5 points from the start.
        addBlock({100, 85}, {40, 20}, SOLID, 2);
        addBlock({100, 115}, {40, 20}, SOLID, 3);
        // Keeps the body alive after its node has died, so it can still be looked at below.
        eng::RefPtr<eng::PhysicsBody> body(bodyOf(ball));
        frames(1);  // only the scene holds the ball now
        bool acted = false;
        listen([&](eng::PhysicsContact&) {
            if (acted) return true;
            acted = true;
            switch (c.how) {
                case How::REMOVE_NODE:
                    ball->removeFromParent();  // the last reference: the node dies in the step
                    break;
                case How::REMOVE_FROM_WORLD:
                    body->removeFromWorld();
                    break;
                case How::SWITCH_OFF:
                    body->setEnabled(false);
                    break;
            }
            EXPECT_TRUE(inWorld(body.get()));  // still there until the step ends
            return true;
        });
        steps(10);
        // One of the two contacts is heard: once the ball has left or is off, its meeting with the
        // other block is dropped in that same step.
        EXPECT_EQ(heard.size(), 1u);
        // Switching off differs from removing: the body stays in the world's list and keeps its
        // world.
        EXPECT_EQ(inWorld(body.get()), c.how == How::SWITCH_OFF);
        EXPECT_EQ(body->getWorld(), c.how == How::SWITCH_OFF ? world : nullptr);
        if (c.how == How::REMOVE_NODE) {
            EXPECT_EQ(body->getNode(), nullptr);
        }
        EXPECT_EQ(world->getAllBodies().size(), c.how == How::SWITCH_OFF ? 3u : 2u);
    }
}

TEST_F(PhysicsWorldTest, BodyAddedInsideAListenerJoinsAtTheEndOfTheStep) {
    addBall({100, 100}, {300, 0}, FLYING, TAG_BALL);
    addBlock({160, 100}, {40, 40}, SOLID, 2);
    eng::Node* added = nullptr;
    size_t bodiesDuringTheCall = 0;
    listen([&](eng::PhysicsContact&) {
        if (!added) {
            added = addBall({300, 300}, {0, 360}, FLYING, 7);
            bodiesDuringTheCall = world->getAllBodies().size();
        }
        return true;
    });
    steps(60);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(bodiesDuringTheCall, 2u);
    EXPECT_EQ(world->getAllBodies().size(), 3u);
    EXPECT_EQ(bodyOf(added)->getWorld(), world);
    EXPECT_GT(added->getPositionY(), 300.0f);  // it flies from where its node was put
}

TEST_F(PhysicsWorldTest, RemovedAndAddedAgainInOneListenerStaysIn) {
    eng::Node* ball = addBall({100, 100}, {300, 0}, FLYING, TAG_BALL);
    addBlock({160, 100}, {40, 40}, SOLID, 2);
    bool moved = false;
    listen([&](eng::PhysicsContact&) {
        if (!moved) {
            // Taking the ball out of the scene could drop its last reference, so this one holds it
            // until it is back in.
            eng::RefPtr<eng::Node> keep(ball);
            ball->removeFromParent();
            scene->addChild(ball, 0, TAG_BALL);
            moved = true;
        }
        return true;
    });
    steps(60);
    ASSERT_TRUE(moved);
    // The removal put off to the end of the step must not undo the adding that came after it.
    EXPECT_TRUE(inWorld(bodyOf(ball)));
    EXPECT_EQ(bodyOf(ball)->getWorld(), world);
    EXPECT_LT(bodyOf(ball)->getVelocity().x, 0.0f);  // and it bounced
}

TEST_F(PhysicsWorldTest, SwitchedOffBodyMeetsNothingAndComesBackWhereItsNodeIs) {
    eng::Node* ball = addBall({100, 100}, {300, 0}, FLYING, TAG_BALL);
    addBlock({160, 100}, {40, 40}, SOLID, 2);
    listen();
    bodyOf(ball)->setEnabled(false);
    steps(120);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(ball->getPosition(), Vec2(100, 100));  // does not move either
    EXPECT_TRUE(inWorld(bodyOf(ball)));
    EXPECT_EQ(bodyOf(ball)->getWorld(), world);
    EXPECT_EQ(ball->getPhysicsBody(), bodyOf(ball));

    // The node moves while the body is off. Were the body to come back at its old x of 100, it
    // would touch the block after 30 points, and the first check, 70 steps or 58 points later,
    // would fail.
    ball->setPosition(60, 100);
    bodyOf(ball)->setEnabled(true);
    steps(70);  // from 60 the block is 70 points away: not reached yet
    EXPECT_TRUE(heard.empty());
    steps(60);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_LT(bodyOf(ball)->getVelocity().x, 0.0f);
}

TEST_F(PhysicsWorldTest, StaticBodyIsHitWhereItsNodeWasMoved) {
    struct Case {
        const char* what;
        bool moveParent;
    };
    const Case cases[] = {{"the node moves", false}, {"its parent moves", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        heard.clear();
        eng::Node* holder = eng::Node::create();
        scene->addChild(holder);
        eng::Node* block = addBlock({100, 300}, {40, 40}, SOLID, 2, holder);
        eng::Node* atNewPlace = addBall({300, 200}, {0, 300}, FLYING, 3);
        eng::Node* atOldPlace = addBall({100, 200}, {0, 300}, FLYING, 4);
        listen();
        steps(1);  // the block is in the world at its first place
        if (c.moveParent) {
            holder->setPosition(200, 0);
        } else {
            block->setPosition(300, 300);
        }
        // Half a second at 300 points/s is 150 points: the ball at the new place turns back at y
        // 270, the other gets to 350.
        steps(180);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_TRUE(heard[0].involves(2, 3));
        EXPECT_LT(bodyOf(atNewPlace)->getVelocity().y, 0.0f);
        EXPECT_GT(atOldPlace->getPositionY(), 330.0f);  // flew straight through the old place
        // The solver never moves a static body.
        EXPECT_EQ(bodyOf(block)->getPosition(), Vec2(300, 300));
        EXPECT_EQ(block->getPosition(), c.moveParent ? Vec2(100, 300) : Vec2(300, 300));
        // Otherwise the next case would have two listeners and hear each contact twice.
        eng::Director::getInstance()->getEventDispatcher()->removeAllEventListeners();
    }
}

TEST_F(PhysicsWorldTest, RotatedNodeTurnsItsBody) {
    // A 200 x 10 bar turned a quarter: it stands upright and spans y 200..400.
    eng::Node* bar = addBlock({300, 300}, {200, 10}, SOLID, 2);
    bar->setRotation(90);
    // At y 380 the ball would pass over the bar as it was laid, y 295..305; upright, the bar's
    // side at x 295 stops it at 285, after 35 points.
    eng::Node* ball = addBall({250, 380}, {300, 0}, FLYING, 3);
    listen();
    steps(60);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_LT(bodyOf(ball)->getVelocity().x, 0.0f);
    EXPECT_NEAR(bodyOf(bar)->getRotation(), 90.0f, 1e-4f);
    EXPECT_EQ(bar->getRotation(), 90.0f);
}

TEST_F(PhysicsWorldTest, DynamicBodyWritesBackThroughItsParentAndTakesMovesMadeByCode) {
    eng::Node* parent = eng::Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    scene->addChild(parent);
    // In the world this is 100 + 2 * 10 = 120 and 50 + 2 * 10 = 70. The velocity is in world
    // points, so one step leads to x 121, and back in the parent's space to (121 - 100) / 2 =
    // 10.5.
    eng::Node* ball = addBall({10, 10}, {360, 0}, {}, 1, 10.0f, parent);
    eng::PhysicsBody* body = bodyOf(ball);
    steps(1);
    EXPECT_NEAR(body->getPosition().x, 121.0f, 1e-4f);
    EXPECT_NEAR(body->getPosition().y, 70.0f, 1e-4f);
    EXPECT_NEAR(ball->getPositionX(), 10.5f, 1e-4f);  // world 121 in the parent's space
    EXPECT_NEAR(ball->getPositionY(), 10.0f, 1e-4f);
    EXPECT_EQ(ball->getScale(), 1.0f);

    // The parent's origin is (100, 50) in the world; the step first takes the body there and then
    // moves it one point, to 101.
    ball->setPosition(0, 0);
    ball->setRotation(30);
    steps(1);
    EXPECT_NEAR(body->getPosition().x, 101.0f, 1e-4f);
    EXPECT_NEAR(body->getPosition().y, 50.0f, 1e-4f);
    EXPECT_NEAR(body->getRotation(), 30.0f, 1e-4f);
    EXPECT_NEAR(ball->getRotation(), 30.0f, 1e-4f);
    EXPECT_NEAR(body->getVelocity().x, 360.0f, 1e-4f);  // a move keeps the velocity
}

TEST_F(PhysicsWorldTest, NodeMovedByAListenerKeepsThatMove) {
    eng::Node* ball = addBall({100, 100}, {300, 0}, FLYING, TAG_BALL);
    addBlock({160, 100}, {40, 40}, SOLID, 2);
    listen([&](eng::PhysicsContact&) {
        // Done inside the step, so the write-back to the node must not put the body's own position
        // over it.
        ball->setPosition(20, 20);
        return false;
    });
    // About 36 steps lead to the contact and the last few carry the ball some 3 points on from x
    // 20; without the move it would be near 133.
    steps(40);
    ASSERT_EQ(heard.size(), 1u);
    // Moved back by the listener and flying on from there, not from where the body was.
    EXPECT_LT(ball->getPositionX(), 60.0f);
    EXPECT_NEAR(ball->getPositionY(), 20.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, BallFallingOntoTheFieldBottomReportsTheWallNode) {
    addField();
    // Contact is due at y 96.2, 203.8 points down or about 73 steps. A step covers 1000 / 360 =
    // 2.8 points, which is why the check allows 3.
    eng::Node* ball = addBall({270, 300}, {0, -1000}, FLYING, TAG_BALL, BALL_RADIUS);
    float yAtContact = 0.0f;
    listen([&](eng::PhysicsContact&) {
        yAtContact = bodyOf(ball)->getPosition().y;
        return true;
    });
    steps(120);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].involves(TAG_WALL, TAG_BALL));
    // The bottom edge lies on y 80, 10 points thick: the ball meets it at 80 + 5 + r.
    EXPECT_NEAR(yAtContact, 80.0f + 5.0f + BALL_RADIUS, 3.0f);
    EXPECT_GT(bodyOf(ball)->getVelocity().y, 0.0f);
}

TEST_F(PhysicsWorldTest, PerfectBouncesKeepTheSpeedAndTheBallInside) {
    addField();
    const float angle = 37.0f * 3.14159265f / 180.0f;
    eng::Node* ball = addBall({270, 300}, {1000 * std::cos(angle), 1000 * std::sin(angle)}, FLYING,
                              TAG_BALL, BALL_RADIUS);
    int bounces = 0;
    listen([&](eng::PhysicsContact&) {
        ++bounces;
        return true;
    });
    // 3600 frames of 6 steps are 60 s, or 60000 points of travel. Crossing 517.6 points of width
    // and 687.6 of height at this angle makes about 145 bounces, so the 100 asked below leaves
    // room.
    for (int frame = 0; frame < 3600; ++frame) {
        steps(6);
        if (frame % 60 == 0) {
            ASSERT_GT(ball->getPositionX(), 0.0f + BALL_RADIUS - 3.0f) << "frame " << frame;
            ASSERT_LT(ball->getPositionX(), 540.0f - BALL_RADIUS + 3.0f) << "frame " << frame;
            ASSERT_GT(ball->getPositionY(), 85.0f + BALL_RADIUS - 3.0f) << "frame " << frame;
            ASSERT_LT(ball->getPositionY(), 795.0f - BALL_RADIUS + 3.0f) << "frame " << frame;
        }
    }
    EXPECT_GT(bounces, 100);
    EXPECT_NEAR(bodyOf(ball)->getVelocity().length(), 1000.0f, 1e-3f);
}

TEST_F(PhysicsWorldTest, SameBuildAndStepsGiveTheSameResults) {
    auto run = [this](bool spatialHash) {
        eng::RefPtr<eng::Scene> field(eng::Scene::createWithPhysics());
        eng::PhysicsWorld* w = field->getPhysicsWorld();
        w->setGravity({0, 0});
        if (spatialHash) w->useSpatialHash(24, 1000);
        addField(field.get());
        // Set anew inside the run, so each run draws the same places and directions.
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            // Takes the upper 24 bits, which a float holds exactly, and divides by 2^24, so the
            // result runs from 0 up to but not including 1. The line before wraps modulo 2^32, as
            // unsigned arithmetic does.
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        std::vector<eng::Node*> balls;
        for (int i = 0; i < 80; ++i) {
            float a = next() * 6.2831853f;
            // Values in braces are evaluated from left to right, so x is drawn before y with any
            // compiler. Centres fall in x 30..510 and y 120..760, clear of the walls.
            balls.push_back(addBall({30 + next() * 480, 120 + next() * 640},
                                    {1000 * std::cos(a), 1000 * std::sin(a)}, FLYING, TAG_BALL,
                                    BALL_RADIUS, field.get()));
        }
        for (int i = 0; i < 6 * 120; ++i) w->step(physics_test::SUB_STEP);
        std::vector<float> out;
        for (eng::Node* b : balls) {
            out.push_back(b->getPositionX());
            out.push_back(b->getPositionY());
        }
        return out;
    };
    // Each way of finding pairs is compared with itself and not with the other, and without a
    // tolerance.
    EXPECT_EQ(run(false), run(false));
    EXPECT_EQ(run(true), run(true));
}

TEST_F(PhysicsWorldTest, GravityPullsOnlyBodiesThatTakeIt) {
    world->setGravity({0, -98});
    eng::Node* falling = addBall({100, 500}, {0, 0});
    eng::Node* floating = addBall({300, 500}, {0, 0});
    bodyOf(falling)->setGravityEnable(true);
    // 360 steps are one second: the speed reaches 98 and the fall is 98 / 2 = 49 points. Moving in
    // steps shifts that by about 0.14, well inside the 0.5.
    steps(360);
    EXPECT_NEAR(bodyOf(falling)->getVelocity().y, -98.0f, 0.01f);
    EXPECT_NEAR(falling->getPositionY(), 500.0f - 49.0f, 0.5f);
    EXPECT_EQ(bodyOf(floating)->getVelocity(), Vec2(0, 0));
    EXPECT_EQ(floating->getPosition(), Vec2(300, 500));
}

TEST_F(PhysicsWorldTest, SpatialHashKeepsTheRules) {
    ASSERT_TRUE(world->useSpatialHash(24, 100));
    eng::Node* a = addBall({100, 100}, {200, 0}, FLYING, 1);
    eng::Node* b = addBall({140, 100}, {-200, 0}, SOLID, 2);
    eng::Node* c = addBall({100, 200}, {200, 0}, FLYING, 3);
    eng::Node* d = addBall({140, 200}, {-200, 0}, FLYING, 4);
    listen();
    steps(72);
    EXPECT_LT(bodyOf(a)->getVelocity().x, 0.0f);
    EXPECT_GT(bodyOf(b)->getVelocity().x, 0.0f);
    EXPECT_GT(bodyOf(c)->getVelocity().x, 0.0f);  // same negative group: through
    EXPECT_LT(bodyOf(d)->getVelocity().x, 0.0f);
    EXPECT_EQ(heard.size(), 2u);
}

// The heap the process holds now, in bytes.
size_t heapInUse() {
    struct mallinfo2 info = mallinfo2();
    // glibc counts blocks from the heap proper and large ones mapped on their own apart, so the
    // sum is needed to see growth in either.
    return info.uordblks + info.hblkhd;
}

TEST_F(PhysicsWorldTest, SlidingAndVanishingStaticBodiesDoNotGrowTheSpatialHash) {
    ASSERT_TRUE(world->useSpatialHash(24, 2000));
    // A row of blocks slid a point at a time and blocks switched off and on, where no ball
    // passes to tidy the cells they leave; then a ball must still find the slid block where it
    // ended, and pass where it was.
    std::vector<eng::Node*> sliders;
    for (int i = 0; i < 6; ++i) sliders.push_back(addBlock({40.0f + 80 * i, 600}, {60, 60}));
    eng::Node* blinker = addBlock({500, 100}, {60, 60});
    listen();
    steps(1);
    auto slide = [&](int count) {
        for (int i = 0; i < count; ++i) {
            for (eng::Node* s : sliders) s->setPositionY(s->getPositionY() - 0.05f);
            bodyOf(blinker)->setEnabled(i % 2 == 0);
            steps(1);
        }
    };
    slide(500);  // the library's pools reach their working size
    // Measured after the warm-up, so memory taken once and used again does not count as growth.
    // AddressSanitizer swaps the allocator, so the figures are left unused in such a build.
    const size_t before = heapInUse();
    slide(4000);
    const size_t after = heapInUse();
#ifndef __SANITIZE_ADDRESS__
    // Megabytes of entries are left behind when the old ones stay in their cells.
    EXPECT_LT(after, before + 32 * 1024) << "grew by " << (after - before) << " bytes";
#else
    (void)before;
    (void)after;
#endif
    // 4500 slides of 0.05 make 225 points, so about 375; the tolerance of 1 takes up the rounding
    // of so many small subtractions.
    const float endY = sliders[0]->getPositionY();
    EXPECT_NEAR(endY, 600 - 0.05f * 4500, 1.0f);
    eng::Node* hits = addBall({40, endY - 100}, {0, 600}, FLYING, 3);
    // Flies up where the second block stood, x 120 and y 570..630, and gets to 520 + 150 = 670 in
    // 90 steps if nothing of it is left there.
    eng::Node* passes = addBall({120, 520}, {0, 600}, FLYING, 4);
    heard.clear();
    steps(90);
    EXPECT_LT(bodyOf(hits)->getVelocity().y, 0.0f);
    EXPECT_GT(passes->getPositionY(), 650.0f);
}

TEST_F(PhysicsWorldTest, RefusesBadSpatialHashAndNestedSteps) {
    eng::LogCapture log;
    EXPECT_FALSE(world->useSpatialHash(0, 100));
    EXPECT_FALSE(world->useSpatialHash(24, 0));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("physics:"));

    addBall({100, 100}, {300, 0}, FLYING, 1);
    addBlock({160, 100}, {40, 40}, SOLID, 2);
    bool refused = true;
    listen([&](eng::PhysicsContact&) {
        refused = !world->useSpatialHash(24, 100);
        world->step(1.0f);  // ignored: a listener cannot step the world it is called from
        return true;
    });
    steps(60);
    // Stops here if the listener did not run, as refused starts as true and would pass untested.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(log.contains("inside a step"));
}

}  // namespace
