// Aiming, the release and the extra-ball stream, driven by touches on a real round.
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"

#include "objects/ObjBall.h"
#include "objects/ObjHero.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Drives a real round with touches and reads back the aim, the shot and the balls it releases.
// SetUp starts a new round for each test, and `touch` or `drag` plays a gesture; `finger` goes to
// the dispatcher directly where a test needs to name the finger. Began sets the start of the pull,
// Moved turns it into angles and arrow sizes, and Ended either shoots or leaves the round aiming.
// The tests read the round's own fields, and several set `launchLock` by hand so that a release
// does not shoot and the same round can be aimed again.
class GameRunAimingTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        run = startRound();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use `run`
        // without checking it for null.
        ASSERT_NE(run, nullptr);
    }

    /// One touch phase of finger `id`.
    static void finger(eng::TouchPhase phase, int id, eng::Vec2 at) {
        eng::Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, id, at);
    }

    /// Finger 0 goes down, and lifts while `away(true)` keeps the round from hearing it; then
    /// finger 1 pulls a shot at 45 degrees.
    void liftUnheardThenShootWithAnother(const std::function<void(bool away)>& away) {
        // The order matters: finger 0 must be down before `away(true)`, and its end must fall
        // between the two calls. A round that went on waiting for finger 0 would then ignore
        // finger 1.
        finger(eng::TouchPhase::Began, 0, {300, 500});
        away(true);
        finger(eng::TouchPhase::Ended, 0, {300, 500});
        away(false);
        finger(eng::TouchPhase::Began, 1, {300, 500});
        // The shot goes opposite to the pull: a pull of (-100, -100) launches along (100, 100),
        // which is 45 degrees.
        finger(eng::TouchPhase::Moved, 1, {200, 400});
        finger(eng::TouchPhase::Ended, 1, {200, 400});
        EXPECT_TRUE(run->isStartGame()) << "the second finger shot";
        EXPECT_NEAR(run->shotAngle, 45, 0.01f);
    }

    GameRun* run = nullptr;
};

TEST_F(GameRunAimingTest, NewRoundStartsAimingWithOneBallTheHeroAndTheHint) {
    ASSERT_EQ(run->balls.size(), 1u);
    EXPECT_EQ(run->balls[0]->getPosition(), eng::Vec2(270, 100));
    ASSERT_NE(run->hero, nullptr);
    // The hero stands 50 to the left of the ball, 220 against 270; the aiming and landing tests
    // rely on the same distance.
    EXPECT_EQ(run->hero->getPosition(), eng::Vec2(220, 60));
    ASSERT_NE(run->hintAnimation, nullptr);
    EXPECT_EQ(run->hintAnimation->getPosition(), eng::Vec2(270, 480));
    EXPECT_TRUE(run->hintAnimation->isVisible());
    EXPECT_EQ(context->run().currentLevel, 0);
    EXPECT_EQ(run->reviveNum, 1);
    EXPECT_EQ(run->launchLock, 0.0f);
    EXPECT_FALSE(run->isStartGame());
    EXPECT_FLOAT_EQ(run->ballLineOffset, 1.2f);
}

TEST_F(GameRunAimingTest, DragAngleAndItsLimits) {
    struct Case {
        const char* what;
        float heroX;
        eng::Vec2 from, to;
        float aim;
    };
    const Case cases[] = {
        {"down-left shoots up-right", 220, {300, 500}, {200, 400}, -45},
        {"straight down points straight up", 220, {300, 500}, {300, 300}, -90},
        {"almost flat is held at 170 degrees", 220, {100, 500}, {500, 497}, -170},
        {"almost flat the other way at 10 degrees", 220, {500, 500}, {100, 497}, -10},
        {"near the right wall at least 40 degrees", 450, {300, 500}, {100, 430}, -40},
        {"near the left wall at most 140 degrees", 0, {100, 500}, {300, 430}, -140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hero is moved before the touch because the limits near the walls go by where he
        // stands when the aim is worked out.
        run->hero->setPositionX(c.heroX);
        touch(eng::TouchPhase::Began, c.from.x, c.from.y);
        touch(eng::TouchPhase::Moved, c.to.x, c.to.y);
        EXPECT_NEAR(run->aimAngle, c.aim, 0.01f);
        EXPECT_NEAR(run->launchAngle, -c.aim, 0.01f);
        EXPECT_TRUE(run->aimArrow->isVisible());
        // The arrow is turned half a circle from the aim: an aim of -45 gives a rotation of 135.
        EXPECT_NEAR(run->aimArrow->getRotation(), c.aim + 180, 0.01f);
        // The arrow starts at the launch point, not at the hero: 50 to his right, and at height
        // 101.2 with the offset of 1.2.
        EXPECT_EQ(run->aimArrow->getPosition(), eng::Vec2(c.heroX + 50, run->ballLineOffset + 100));
        run->launchLock = 1.0f;  // keep the releases of this table from shooting
        touch(eng::TouchPhase::Ended, c.to.x, c.to.y);
        run->launchLock = 0.0f;
    }
}

// Hosts pass any float a platform gives them: the aim keeps a direction at the edges of the
// range and never becomes not-a-number, which would launch a ball nowhere.
TEST_F(GameRunAimingTest, TouchesAtTheFloatLimitsAimWhereTheyPoint) {
    // Subtracting -BIG from BIG in float overflows to infinity, and dividing one infinity by
    // another gives not-a-number. These cases fail if the pull is scaled or normalised that way.
    constexpr float BIG = std::numeric_limits<float>::max();
    struct Case {
        const char* what;
        eng::Vec2 from, to;
        float aim;
    };
    const Case cases[] = {
        {"corner to corner", {BIG, BIG}, {-BIG, -BIG}, -45},
        {"the other two corners", {-BIG, BIG}, {BIG, -BIG}, -135},
        {"from the field to the far lower left", {300, 500}, {-BIG, -BIG}, -45},
        {"straight down the whole range", {300, BIG}, {300, -BIG}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        touch(eng::TouchPhase::Began, c.from.x, c.from.y);
        touch(eng::TouchPhase::Moved, c.to.x, c.to.y);
        EXPECT_NEAR(run->aimAngle, c.aim, 0.01f);
        EXPECT_NEAR(run->launchAngle, -c.aim, 0.01f);
        EXPECT_NEAR(run->aimArrow->getRotation(), c.aim + 180, 0.01f);
        // This is the same scale that a pull of 700 gives in ArrowLengthFollowsThePull, so a huge
        // pull stops at the cap as well.
        EXPECT_NEAR(run->powerArrow->getScale(), 0.96f, 1e-4f) << "the longest pull";
        run->launchLock = 1.0f;
        touch(eng::TouchPhase::Ended, c.to.x, c.to.y);
        run->launchLock = 0.0f;
    }
}

// A coordinate that is infinite or not a number gives no direction. One bad coordinate is enough
// to spoil the whole point, so the list mixes bad and good ones.
TEST_F(GameRunAimingTest, TouchesWithNoPlaceLeaveTheAimAsItWas) {
    constexpr float INF = std::numeric_limits<float>::infinity();
    const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
    const eng::Vec2 nowhere[] = {
        {NOT_A_NUMBER, 300}, {300, NOT_A_NUMBER}, {INF, 300}, {-INF, -INF}, {200, -INF}};
    for (const eng::Vec2& at : nowhere) {
        SCOPED_TRACE(::testing::Message() << at.x << ", " << at.y);
        // Aimed, then the finger goes nowhere and is let go there.
        touch(eng::TouchPhase::Began, 300, 500);
        touch(eng::TouchPhase::Moved, 200, 400);
        // The move before this one set the aim to -45, so unchanged angles show that the bad point
        // was dropped and not merely turned into some finite value.
        touch(eng::TouchPhase::Moved, at.x, at.y);
        EXPECT_NEAR(run->aimAngle, -45, 0.01f);
        EXPECT_NEAR(run->launchAngle, 45, 0.01f);
        EXPECT_NEAR(run->aimArrow->getRotation(), 135, 0.01f);
        EXPECT_TRUE(std::isfinite(run->powerArrow->getScale()));
        // Started nowhere, then moved on the field.
        touch(eng::TouchPhase::Ended, at.x, at.y);
        // With no valid start there is no particular angle to expect, so from here on the test
        // asks only for finite values, whether or not the release shoots.
        touch(eng::TouchPhase::Began, at.x, at.y);
        touch(eng::TouchPhase::Moved, 200, 400);
        EXPECT_TRUE(std::isfinite(run->aimAngle));
        EXPECT_TRUE(std::isfinite(run->launchAngle));
        touch(eng::TouchPhase::Ended, 200, 400);
        for (const auto& ball : run->balls) {
            eng::Vec2 v = ball->getBallBody()->getVelocity();
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << "a ball launched nowhere";
        }
    }
}

// Both arrows grow with the pull up to a cap. At the ratio of the 150 case, a pull of 700 would
// give 1.75 and 1.12; the expected 0.5 and 0.96 are the caps.
TEST_F(GameRunAimingTest, ArrowLengthFollowsThePull) {
    struct Case {
        float pull, shortScale, longScale;
    };
    for (const Case& c : {Case{150, 0.375f, 0.24f}, Case{700, 0.5f, 0.96f}}) {
        SCOPED_TRACE(c.pull);
        touch(eng::TouchPhase::Began, 300, 800);
        touch(eng::TouchPhase::Moved, 300, 800 - c.pull);
        EXPECT_NEAR(run->aimArrow->getScale(), c.shortScale, 1e-4f);
        EXPECT_NEAR(run->powerArrow->getScale(), c.longScale, 1e-4f);
        run->launchLock = 1.0f;
        touch(eng::TouchPhase::Ended, 300, 800 - c.pull);
        run->launchLock = 0.0f;
    }
}

// The first pull, (1, -200), points almost exactly upwards, and the second goes up instead of
// down. Dragging straight down still shows an aim of -90, so it is the release that refuses the
// shot.
TEST_F(GameRunAimingTest, StraightDownOrUpwardReleaseDoesNotShoot) {
    drag(300, 500, 301, 300);
    EXPECT_FALSE(run->isStartGame());
    EXPECT_FALSE(run->aimArrow->isVisible());
    EXPECT_EQ(run->hero->getState(), ObjHero::POSE_HANDS);
    drag(300, 300, 250, 500);
    EXPECT_FALSE(run->isStartGame());
}

TEST_F(GameRunAimingTest, ValidReleaseLaunchesTheWaitingBallAndLocks) {
    drag(300, 500, 200, 400);
    EXPECT_TRUE(run->isStartGame());
    EXPECT_EQ(run->launchLock, 1.0f);
    EXPECT_FALSE(run->hintAnimation->isVisible());
    EXPECT_NEAR(run->shotAngle, 45, 0.01f);
    // A launch speed of 1000 at 45 degrees gives 1000 * 0.7071 on each axis.
    eng::Vec2 v = run->balls[0]->getBallBody()->getVelocity();
    EXPECT_NEAR(v.x, 707.1f, 0.1f);
    EXPECT_NEAR(v.y, 707.1f, 0.1f);
    // A second release while the shot flies only plays the hands pose.
    drag(300, 500, 100, 400);
    EXPECT_EQ(run->balls.size(), 1u);
}

// The first finger down aims until it lifts; a finger whose end the round never heard (it was
// paused under a dialog, or input was off) holds nothing, and the next finger aims.
TEST_F(GameRunAimingTest, AFingerLiftedWhileTheRoundWasPausedLeavesTheAimToTheNext) {
    // Here the round itself is paused, while the dispatcher still takes the touch; the next test
    // stops the touch at the dispatcher.
    liftUnheardThenShootWithAnother([this](bool away) { away ? run->pause() : run->resume(); });
}

TEST_F(GameRunAimingTest, AFingerLiftedWhileInputWasOffLeavesTheAimToTheNext) {
    liftUnheardThenShootWithAnother(
        [](bool away) { eng::Director::getInstance()->getEventDispatcher()->setEnabled(!away); });
}

TEST_F(GameRunAimingTest, ExtraBallsLeaveEverySixFramesFromTheLaunchPoint) {
    // The end of a turn arms the stream; the count starts on the first frame of flight, so the
    // k-th extra ball leaves on flight frame 6k.
    run->extraBallNum = 3;
    run->launchPos = eng::Vec2(270, 100);
    run->setRestartBallsData();
    // Three extra balls and the one already waiting make four. The release sends the first at
    // once, so the list of waiting counts below starts at 3.
    ASSERT_EQ(run->waitBallNum, 4);
    touch(eng::TouchPhase::Began, 300, 500);
    touch(eng::TouchPhase::Moved, 250, 400);
    touch(eng::TouchPhase::Ended, 250, 400);
    ASSERT_TRUE(run->isStartGame());
    ASSERT_NEAR(run->shotAngle, 63.43f, 0.01f);
    std::vector<int> waiting = {run->waitBallNum};
    std::vector<int> released;
    // Running to frame 24 leaves room for one more interval after the last ball at 18, so a fourth
    // extra ball would be noticed.
    for (int frame = 1; frame <= 24; ++frame) {
        size_t before = run->balls.size();
        frames(1);
        if (run->balls.size() == before) continue;
        released.push_back(frame);
        waiting.push_back(run->waitBallNum);
        ObjBall* newest = run->balls.back().get();
        // The ball may already have flown for a frame: at 1000 a second and 63.43 degrees that is
        // about 7.5 sideways, within the tolerance of 10.
        EXPECT_NEAR(newest->getPositionX(), 270, 10) << "leaves from the launch point";
        eng::Vec2 v = newest->getBallBody()->getVelocity();
        EXPECT_NEAR(std::atan2(v.y, v.x) * 57.29578f, run->shotAngle, 0.01f)
            << "the shot's angle, not the 45 degrees a ball made in flight starts with";
    }
    EXPECT_EQ(released, (std::vector<int>{6, 12, 18}));
    EXPECT_EQ(waiting, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(GameRunAimingTest, FirstTapOfAFirstTimePlayerHidesTheHintAndSavesIt) {
    ASSERT_TRUE(progress().getIsFirstTime());
    LayerData* hud = game->getDataLayer();
    ASSERT_TRUE(hud && hud->firstTipSprite);
    // The tip is shown by hand so that its disappearance can only come from the tap.
    hud->firstTipSprite->setVisible(true);
    touch(eng::TouchPhase::Began, 300, 500);
    touch(eng::TouchPhase::Ended, 300, 500);
    EXPECT_FALSE(hud->firstTipSprite->isVisible());
    EXPECT_FALSE(progress().getIsFirstTime());
}

}  // namespace
