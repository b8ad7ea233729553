// The aim guide: where it ends is where a launched ball first meets something, and it shows
// only while the player aims with it switched on.
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Sprite.h"

#include "app/GameSnapshot.h"
#include "game/AimGuide.h"
#include "objects/ObjBall.h"
#include "objects/ObjTags.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class AimGuideTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        run = startRound();
        ASSERT_NE(run, nullptr);
        frames(60);  // the first row is in
        for (eng::Node* child : game->getChildren()) {
            if (auto* found = dynamic_cast<AimGuide*>(child)) guide = found;
        }
        ASSERT_NE(guide, nullptr);
    }

    void switchGuide(bool on) {
        Settings::Values v = settings().get();
        v.aimGuide = on;
        settings().set(v);
    }

    // Aims by a drag that is held, not released.
    void aimAndHold(float x2, float y2) {
        touch(eng::TouchPhase::Began, 300, 500);
        for (int i = 1; i <= 4; ++i) {
            frames(1);
            touch(eng::TouchPhase::Moved, 300 + (x2 - 300) * i / 4.0f, 500 + (y2 - 500) * i / 4.0f);
        }
        frames(2);
    }

    GameRun* run = nullptr;
    AimGuide* guide = nullptr;
};

TEST_F(AimGuideTest, FirstContactIsWhereALaunchedBallFirstMeetsSomething) {
    // Straight up, steep and shallow both ways: walls, bricks and items of the first row.
    for (float angle : {90.0f, 62.0f, 118.0f, 35.0f, 145.0f, 15.0f, 165.0f, 80.0f}) {
        SCOPED_TRACE(angle);
        TearDown();
        SetUp();
        ObjBall* ball = run->balls.front().get();
        eng::PhysicsBody* body = ball->getBallBody();
        ASSERT_NE(body, nullptr);
        float a = angle * 0.017453292f;
        eng::Vec2 direction(std::cos(a), std::sin(a));
        AimGuide::Contact predicted =
            AimGuide::firstContact(*game->getPhysicsWorld(), ball->getPosition(), direction,
                                   body->getShapes().front()->getRadius());
        ASSERT_TRUE(predicted.found);

        // The real ball, launched the way the game launches it, and its first contact begin.
        bool met = false;
        eng::Vec2 metAt;
        auto* listener = eng::EventListenerPhysicsContact::create();
        listener->onContactBegin = [&](eng::PhysicsContact& c) {
            if (!met && (c.getShapeA()->getBody() == body || c.getShapeB()->getBody() == body)) {
                met = true;
                metAt = body->getPosition();
            }
            return true;
        };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener, game);
        run->setStartGame(true);
        ball->isStartGame(true, angle);
        for (int i = 0; i < 120 && !met; ++i) frames(1);
        ASSERT_TRUE(met);
        // The world notices a contact once the ball overlaps, within one sub-step's travel.
        float subStep = ObjBall::LAUNCH_SPEED * GameScene::PHYSICS_STEP;
        EXPECT_LE(metAt.distance(predicted.centre), subStep + 0.5f)
            << "guide " << predicted.centre.x << "," << predicted.centre.y << " ball " << metAt.x
            << "," << metAt.y;
    }
}

TEST_F(AimGuideTest, PassesByOtherBallsAndSurfacesItLeaves) {
    // The waiting ball sits on nothing it would meet going up; a second ball on the way is not
    // met either (balls pass through each other).
    ObjBall* waiting = run->balls.front().get();
    ObjBall* other = ObjBall::create(*context);
    other->setPosition(waiting->getPosition() + eng::Vec2(0, 60));
    run->addChild(other, 2, TAG_BALL);
    frames(1);
    AimGuide::Contact up =
        AimGuide::firstContact(*game->getPhysicsWorld(), waiting->getPosition(), eng::Vec2(0, 1),
                               waiting->getBallBody()->getShapes().front()->getRadius());
    ASSERT_TRUE(up.found);
    EXPECT_GT(up.centre.y, other->getPositionY() + 30);
}

TEST_F(AimGuideTest, ShowsOnlyWhileAimingWithTheGuideOn) {
    struct Case {
        const char* what;
        bool guideOn;
        bool locked;  // a row arriving holds the lock
        bool shows;
    };
    const Case cases[] = {
        {"off by default", false, false, false},
        {"on while aiming", true, false, true},
        {"on, but a row is arriving", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        switchGuide(c.guideOn);
        if (c.locked) run->launchLock = 1.0f;
        aimAndHold(220, 400);
        EXPECT_EQ(guide->getShownDots() > 0, c.shows);
        if (c.shows) {
            // Fading with distance, nearest first.
            ASSERT_GE(guide->getShownDots(), 3);
            EXPECT_GT(guide->getDot(0)->getOpacity(), guide->getDot(2)->getOpacity());
            EXPECT_TRUE(guide->getContact().found);
        }
        touch(eng::TouchPhase::Ended, 220, 400);
        frames(2);
        // Released: a shot flies (or nothing was shot), and no dot shows.
        EXPECT_EQ(guide->getShownDots(), 0);
    }
}

TEST_F(AimGuideTest, SwitchedOnItChangesNoDump) {
    // The same shots with and without the guide play the same round.
    auto play = [this](bool on) {
        // Row patterns alternate across the rounds of a game: each play is a game of its own, so
        // both rounds start from the same.
        TearDown();
        SetUp();
        switchGuide(on);
        drag(300, 500, 200, 400);
        frames(300);
        drag(300, 500, 360, 380);
        frames(300);
        return GameSnapshot::dump(*context);
    };
    std::string without = play(false);
    EXPECT_EQ(play(true), without);
}

}  // namespace
