// Ray casts through the physics world: every shape crossed, nearest first, with its normal.
#include "support/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using physics_test::PhysicsFixture;

// Casts lines, and later circles, at blocks placed by the fixture and looks at what the world's
// visitor is told. The cast and sweep helpers copy each hit into a vector in the order it arrives,
// so the tests can check order, distance and normal after the cast is over. The visitor's answer
// decides whether the cast goes on.
class PhysicsRayCastTest : public PhysicsFixture {
protected:
    std::vector<eng::PhysicsRayCastInfo> cast(eng::Vec2 from, eng::Vec2 to, size_t keep = 100) {
        std::vector<eng::PhysicsRayCastInfo> hits;
        world->rayCast(from, to, [&](const eng::PhysicsRayCastInfo& hit) {
            hits.push_back(hit);
            // The hit is stored first and the room asked for afterwards, so keep = 1 ends the cast
            // right after the first hit: the size is 1 and 1 < 1 is false.
            return hits.size() < keep;
        });
        return hits;
    }
};

TEST_F(PhysicsRayCastTest, MeetsShapesNearestFirstWithTheirSurfaceNormal) {
    // Added far one first, so the order cannot come from the order of adding.
    addBlock({100, 400}, {40, 40}, physics_test::SOLID, 7);
    addBlock({100, 200}, {40, 40}, physics_test::SOLID, 5);
    frames(1);
    std::vector<eng::PhysicsRayCastInfo> hits = cast({100, 0}, {100, 1000});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(physics_test::tagOf(hits[0].shape), 5);
    EXPECT_EQ(physics_test::tagOf(hits[1].shape), 7);
    // The near face is at y 200 - 20 = 180, and the fraction is measured along the whole ray: 180
    // / 1000 = 0.18.
    EXPECT_NEAR(hits[0].point.y, 180.0f, 0.01f);
    EXPECT_NEAR(hits[0].fraction, 0.18f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.y, -1.0f, 1e-4f);  // the face turned to the ray
    EXPECT_LT(hits[0].fraction, hits[1].fraction);
}

TEST_F(PhysicsRayCastTest, StopsWhenTheVisitorSaysSoAndMissesWhatIsBeside) {
    addBlock({100, 200}, {40, 40});
    addBlock({100, 400}, {40, 40});
    addBlock({300, 300}, {40, 40});  // beside the ray
    frames(1);
    EXPECT_EQ(cast({100, 0}, {100, 1000}, 1).size(), 1u);
    EXPECT_EQ(cast({100, 0}, {100, 1000}).size(), 2u);
    EXPECT_TRUE(cast({200, 0}, {200, 1000}).empty());
    // A ray that ends before the first shape meets nothing.
    EXPECT_TRUE(cast({100, 0}, {100, 150}).empty());
}

TEST_F(PhysicsRayCastTest, BodiesSwitchedOffAreNotMet) {
    eng::Node* block = addBlock({100, 200}, {40, 40});
    frames(1);
    bodyOf(block)->setEnabled(false);
    // Cast with no step or frame in between, so the switch has to take effect at once, here and
    // when turned back on.
    EXPECT_TRUE(cast({100, 0}, {100, 1000}).empty());
    bodyOf(block)->setEnabled(true);
    EXPECT_EQ(cast({100, 0}, {100, 1000}).size(), 1u);
}

class PhysicsSweptCastTest : public PhysicsRayCastTest {
protected:
    std::vector<eng::PhysicsRayCastInfo> sweep(eng::Vec2 from, eng::Vec2 to, float radius) {
        std::vector<eng::PhysicsRayCastInfo> hits;
        world->rayCast(from, to, radius, [&](const eng::PhysicsRayCastInfo& hit) {
            hits.push_back(hit);
            return true;
        });
        return hits;
    }
};

TEST_F(PhysicsSweptCastTest, ACircleMeetsWhatItWouldTouchWhereItsCentreThenIs) {
    addBlock({100, 200}, {40, 40}, physics_test::SOLID, 5);
    addBlock({300, 400}, {40, 40}, physics_test::SOLID, 7);
    frames(1);
    struct Case {
        const char* what;
        eng::Vec2 from, to;
        float radius;
        int firstTag;   // 0: nothing met
        float centreY;  // the circle's centre when it first touches
    };
    // The near block's face is at y 180, so a circle of radius 10 touches at 170; for the far
    // block it is 400 - 20 - 8 = 372. The grazing circle's centre passes 5 points beside the
    // block's side at x 120 and meets its corner, where the centre height is not a round number;
    // -1 skips that check.
    const Case cases[] = {
        {"thin, straight on", {100, 0}, {100, 1000}, 0.0f, 5, 180.0f},
        {"radius 10 touches 10 sooner", {100, 0}, {100, 1000}, 10.0f, 5, 170.0f},
        {"a ray beside the block misses, the circle grazes it",
         {125, 0},
         {125, 1000},
         10.0f,
         5,
         -1.0f},
        {"thin beside it misses", {125, 0}, {125, 150}, 0.0f, 0, 0.0f},
        {"far one alone", {300, 0}, {300, 1000}, 8.0f, 7, 372.0f},
        {"bad radius is thin", {100, 0}, {100, 1000}, -3.0f, 5, 180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<eng::PhysicsRayCastInfo> hits = sweep(c.from, c.to, c.radius);
        if (c.firstTag == 0) {
            EXPECT_TRUE(hits.empty());
            continue;
        }
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(physics_test::tagOf(hits[0].shape), c.firstTag);
        // The fraction applies to the path of the centre: 0.17 of 1000 points gives y 170 for
        // radius 10.
        eng::Vec2 centre = c.from + (c.to - c.from) * hits[0].fraction;
        if (c.centreY >= 0.0f) {
            EXPECT_NEAR(centre.y, c.centreY, 0.05f);
        }
        EXPECT_LT(hits[0].normal.y, 0.0f);  // from the shape towards the circle
    }
}

TEST_F(PhysicsSweptCastTest, CastingChangesNothingOfTheStepsAfter) {
    // Two worlds played alike, one cast through between steps: the same bodies end alike.
    auto play = [this](bool cast) {
        std::vector<eng::Vec2> ends;
        world->useSpatialHash(24.0f, 2000);  // as a round's world does
        for (int i = 0; i < 6; ++i) addBlock({60.0f + 70 * i, 400}, {40, 40});
        eng::Node* ball = addBall({200, 100}, {150, 420});
        for (int f = 0; f < 120; ++f) {
            // The cast runs through the block at x 60 + 70 * 2 = 200, so it has a shape to meet on
            // every frame.
            if (cast) sweep({200, 100}, {200, 1000}, 11.0f);
            frames(1);
        }
        ends.push_back(ball->getPosition());
        return ends;
    };
    std::vector<eng::Vec2> quiet = play(false);
    // Run by hand for a fresh world. gtest calls SetUp before the test and TearDown after it, so
    // this order keeps the calls paired. The lambda reads the world member anew on its second run.
    TearDown();
    SetUp();
    EXPECT_EQ(play(true), quiet);
}

}  // namespace
