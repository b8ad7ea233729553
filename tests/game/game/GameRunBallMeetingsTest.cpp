// Balls passing through each other: the round does without hearing those meetings, and a round
// played with the world leaving them out is the same round as one where they are reported.
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"

#include "app/GameSnapshot.h"
#include "objects/ObjTags.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GameRunBallMeetingsTest : public testing_support::GameTest {
protected:
    /// Plays a seeded round of quick shots and returns the state after each turn. With
    /// `reported`, a listener that hears every contact (and agrees to each) joins the round,
    /// so the world has to find the balls' meetings again.
    std::vector<std::string> playRound(bool reported, long* ballMeetings = nullptr,
                                       bool* filtering = nullptr) {
        GameTest::TearDown();
        GameTest::SetUp();
        run().columnToggle = 0;
        run().mirrorToggle = 1;
        GameRun* run = startRound();
        EXPECT_NE(run, nullptr);
        if (!run) return {};
        long meetings = 0;
        if (reported) {
            auto* hearsAll = eng::EventListenerPhysicsContact::create();
            hearsAll->onContactBegin = [&meetings](eng::PhysicsContact& c) {
                eng::Node* a = c.getShapeA()->getBody()->getNode();
                eng::Node* b = c.getShapeB()->getBody()->getNode();
                if (a && b && a->getTag() == TAG_BALL && b->getTag() == TAG_BALL) ++meetings;
                return true;
            };
            eng::Director::getInstance()
                ->getEventDispatcher()
                ->addEventListenerWithSceneGraphPriority(hearsAll, run);
        }
        std::vector<std::string> states;
        frames(60);
        const float aims[] = {-140, 40, -70, 100, -20, 140, -100, 20, 70, -40};
        for (int shot = 0; shot < 40; ++shot) {
            drag(270, 600, 270 - aims[shot % 10], 400);
            frames(150);
            states.push_back(GameSnapshot::dump(*context));
        }
        if (ballMeetings) *ballMeetings = meetings;
        if (filtering) *filtering = game->getPhysicsWorld()->isFilteringSameNegativeGroup();
        return states;
    }
};

TEST_F(GameRunBallMeetingsTest, LeavingBallMeetingsOutGivesTheSameRound) {
    long meetings = 0;
    bool filtering = true;
    const std::vector<std::string> reported = playRound(true, &meetings, &filtering);
    EXPECT_FALSE(filtering);
    const std::vector<std::string> filtered = playRound(false, nullptr, &filtering);
    EXPECT_TRUE(filtering);
    // Balls met often, so the two worlds really looked for different pairs.
    EXPECT_GT(meetings, 30);
    ASSERT_EQ(reported.size(), filtered.size());
    for (size_t i = 0; i < reported.size(); ++i) {
        ASSERT_EQ(reported[i], filtered[i]) << "after shot " << i + 1;
    }
    EXPECT_NE(reported.back().find("\"curLevel\""), std::string::npos);
}

}  // namespace
