// A ball made during a shot leaves at once; one made between shots waits where it is.
#include "engine/physics/PhysicsBody.h"

#include "objects/ObjBall.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ObjBallLaunchTest : public testing_support::GameTest {};

TEST_F(ObjBallLaunchTest, ABallMadeInFlightLeavesAt45DegreesAndOneMadeBetweenShotsWaits) {
    struct Case {
        bool inFlight;
        float speed;
    };
    const Case cases[] = {{false, 0.0f}, {true, ObjBall::LAUNCH_SPEED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inFlight);
        ObjBall* ball = ObjBall::create(*context, c.inFlight);
        ASSERT_NE(ball, nullptr);
        ASSERT_NE(ball->getBallBody(), nullptr);
        eng::Vec2 v = ball->getBallBody()->getVelocity();
        EXPECT_NEAR(v.length(), c.speed, 0.01f);
        if (c.inFlight) {
            EXPECT_NEAR(v.x, v.y, 0.01f) << "45 degrees: as fast up as sideways";
        }
    }
}

}  // namespace
