// Ray casts through the physics world: every shape crossed, nearest first, with its normal.
#include "support/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using physics_test::PhysicsFixture;

class PhysicsRayCastTest : public PhysicsFixture {
protected:
    std::vector<eng::PhysicsRayCastInfo> cast(eng::Vec2 from, eng::Vec2 to, size_t keep = 100) {
        std::vector<eng::PhysicsRayCastInfo> hits;
        world->rayCast(from, to, [&](const eng::PhysicsRayCastInfo& hit) {
            hits.push_back(hit);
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
    EXPECT_TRUE(cast({100, 0}, {100, 1000}).empty());
    bodyOf(block)->setEnabled(true);
    EXPECT_EQ(cast({100, 0}, {100, 1000}).size(), 1u);
}

}  // namespace
