// The ball: its picture by id, its masks as it is made, parked and launched, the flat-path
// correction, the field it stays in and its removal.
#include "engine/physics/PhysicsBody.h"

#include "game/objects/ObjectTest.h"
#include "objects/ObjBall.h"
#include "objects/ObjTags.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ObjectTest;

class ObjBallTest : public ObjectTest {
protected:
    // The position is set only after creation, and a failed creation comes back as null for the
    // caller to assert on.
    ObjBall* newBall(eng::Vec2 at, bool inFlight = false) {
        ObjBall* ball = add(ObjBall::create(*context, inFlight), TAG_BALL);
        if (ball) ball->setPosition(at);
        return ball;
    }
};

TEST_F(ObjBallTest, PicturePathChangesItsPrefixAtTen) {
    struct Case {
        int id;
        const char* path;
    };
    // Ids 9 and 10 sit on either side of the change from two padding zeros to one; the number
    // stays three digits wide.
    for (Case c : {Case{0, "ball/ball000.png"}, Case{9, "ball/ball009.png"},
                   Case{10, "ball/ball010.png"}, Case{12, "ball/ball012.png"}}) {
        EXPECT_EQ(ObjBall::imagePath(c.id), c.path);
    }
}

// What meets a ball depends on its masks: made idle it bumps but is never reported, parked it
// meets nothing, launched it bounces and is reported.
TEST_F(ObjBallTest, MasksAndVelocityFollowMadeParkedAndLaunched) {
    enum class Step { MADE, PARKED, LAUNCHED_45, LAUNCHED_90, MADE_DURING_A_SHOT };
    struct Case {
        const char* what;
        Step step;
        int category, collision, contactTest, group;
        eng::Vec2 velocity;
    };
    const int ALL = -1;  // every bit set
    // The 45-degree rows split a speed of 1000 evenly: 1000 * 0.707107 = 707.107 on each axis.
    // Group -1 marks a ball that has been launched or parked, while an idle new one keeps group 0.
    const Case cases[] = {
        {"made with no shot running", Step::MADE, ALL, ALL, 0, 0, {0, 0}},
        {"parked", Step::PARKED, 0, 0, 0, -1, {0, 0}},
        {"launched at 45 degrees", Step::LAUNCHED_45, 1, 1, 1, -1, {707.107f, 707.107f}},
        {"launched straight up", Step::LAUNCHED_90, 1, 1, 1, -1, {0, 1000}},
        {"made while a shot flies", Step::MADE_DURING_A_SHOT, 1, 1, 1, -1, {707.107f, 707.107f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjBall* ball = newBall({270, 400}, c.step == Step::MADE_DURING_A_SHOT);
        ASSERT_NE(ball, nullptr);
        // The ball is launched before it is parked, so the zero masks and zero velocity expected
        // here show that parking clears what a launch had set, not merely that nothing was ever
        // set.
        if (c.step == Step::PARKED) {
            ball->isStartGame(true, 45);
            ball->isStartGame(false, 45);
        }
        // The two MADE steps call nothing here: their masks and velocity must come from creation
        // alone.
        if (c.step == Step::LAUNCHED_45) ball->isStartGame(true, 45);
        if (c.step == Step::LAUNCHED_90) ball->isStartGame(true, 90);
        eng::PhysicsBody* body = ball->getBallBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getCategoryBitmask(), c.category);
        EXPECT_EQ(body->getCollisionBitmask(), c.collision);
        EXPECT_EQ(body->getContactTestBitmask(), c.contactTest);
        EXPECT_EQ(body->getGroup(), c.group);
        EXPECT_NEAR(body->getVelocity().x, c.velocity.x, 0.01f);
        EXPECT_NEAR(body->getVelocity().y, c.velocity.y, 0.01f);
        EXPECT_TRUE(body->isDynamic());
        EXPECT_FALSE(body->isGravityEnabled());
        ball->setState(OBJ_STATE_DIE);
    }
}

TEST_F(ObjBallTest, OnlyFlatPathsAreStraightened) {
    struct Case {
        eng::Vec2 before, after;
    };
    // A path is flat when its vertical speed is below 100 either way. It then becomes 800 across
    // and 100 up or down, each keeping its sign, with zero counted as positive: (5, -99.5) turns
    // into (800, -100). Exactly 100 is steep enough and stays untouched, as (300, 100) shows. The
    // total speed is not preserved.
    const Case cases[] = {
        {{0, 0}, {800, 100}},       {{-1, -50}, {-800, -100}}, {{-900, 99}, {-800, 100}},
        {{5, -99.5f}, {800, -100}}, {{300, 100}, {300, 100}},  {{300, -100}, {300, -100}},
        {{-700, 700}, {-700, 700}},
    };
    // One ball serves all the cases, because each sets the whole velocity anew before correcting
    // it.
    ObjBall* ball = newBall({270, 400});
    ASSERT_NE(ball, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.before.x << ", " << c.before.y << ")");
        ball->setBallVelocity(c.before);
        ball->changeBallVelocity();
        EXPECT_FLOAT_EQ(ball->getBallBody()->getVelocity().x, c.after.x);
        EXPECT_FLOAT_EQ(ball->getBallBody()->getVelocity().y, c.after.y);
    }
}

TEST_F(ObjBallTest, StaysInsideTheFieldFrameByFrame) {
    struct Case {
        eng::Vec2 placed, kept;
    };
    // The ball's centre is held to x 5 to 535 and y 45 to 872. Each axis is clamped on its own, so
    // (-50, 2000) lands in the corner (5, 872), and a point already inside does not move.
    const Case cases[] = {
        {{2, 400}, {5, 400}},   {{600, 400}, {535, 400}}, {{270, 900}, {270, 872}},
        {{270, 10}, {270, 45}}, {{-50, 2000}, {5, 872}},  {{300, 400}, {300, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.placed.x << ", " << c.placed.y << ")");
        ObjBall* ball = newBall(c.placed);
        ASSERT_NE(ball, nullptr);
        // Parking gives the ball zero velocity and empty masks, so during the frame neither flight
        // nor a bump can shift it and only the clamp can change its position.
        ball->isStartGame(false, 0);
        frames(1);
        EXPECT_FLOAT_EQ(ball->getPositionX(), c.kept.x);
        EXPECT_FLOAT_EQ(ball->getPositionY(), c.kept.y);
        // Dying takes effect when frames run, so this ball leaves during the next case's frame.
        ball->setState(OBJ_STATE_DIE);
    }
}

TEST_F(ObjBallTest, OnlyDyingRemovesTheBallAndItsBody) {
    struct Case {
        int state;
        bool removed;
    };
    // Collected is no reason to leave for a ball, though a collected block does go; 3 stands for a
    // state the ball has no special handling for.
    for (Case c : {Case{OBJ_STATE_DIE, true}, Case{OBJ_STATE_COLLECTED, false}, Case{3, false},
                   Case{OBJ_STATE_IDLE, false}}) {
        SCOPED_TRACE(c.state);
        // The RefPtr keeps the ball alive after its parent lets go, so its state and body can
        // still be read below.
        eng::RefPtr<ObjBall> ball(newBall({270, 400}));
        ASSERT_TRUE(ball);
        ball->isStartGame(true, 90);
        // This frame comes first so that the body is known to be in a world; otherwise finding it
        // without one later would prove nothing about removal.
        frames(1);
        ASSERT_NE(ball->getBallBody()->getWorld(), nullptr);
        ball->setState(c.state);
        frames(1);
        EXPECT_EQ(ball->getState(), c.state);
        // Comparing against the expected flag checks both directions: the dying ball must lose its
        // parent, and the others must keep theirs.
        EXPECT_EQ(ball->getParent() == nullptr, c.removed);
        EXPECT_EQ(ball->getBallBody()->getWorld() == nullptr, c.removed)
            << "a removed ball's body leaves the world with it";
        if (!c.removed) ball->setState(OBJ_STATE_DIE);
    }
}

}  // namespace
