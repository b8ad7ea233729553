// Fast-forward: whole game frames per shown frame while a shot flies, and nothing else changes.
#include "engine/backend/BackendHeadless.h"
#include "engine/backend/RunLoop.h"
#include "engine/ui/Button.h"

#include "app/GameSnapshot.h"
#include "support/GameTest.h"
#include "ui/SpeedButton.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FastForwardTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        run = startRound();
        ASSERT_NE(run, nullptr);
        frames(60);
    }
    void TearDown() override {
        eng::setFrameBatch(nullptr);
        GameTest::TearDown();
    }

    // The window's loop: one shown frame, as many game frames as fast-forward asks for.
    unsigned shownFrame() {
        unsigned before = eng::Director::getInstance()->getTotalFrames();
        eng::runFrames(backend, 1);
        return eng::Director::getInstance()->getTotalFrames() - before;
    }
    void useBatch() {
        // As a host owning the frame loop asks the game.
        eng::setFrameBatch([this](int n) { return app->runAnotherFrame(n); });
    }
    void setDefaultSpeed(int speed) {
        Settings::Values v = settings().get();
        v.defaultSpeed = speed;
        settings().set(v);
    }
    SpeedButton* speedButton() const {
        for (eng::Node* child : game->getChildren()) {
            if (auto* found = dynamic_cast<SpeedButton*>(child)) return found;
        }
        return nullptr;
    }

    eng::BackendHeadless backend;
    GameRun* run = nullptr;
};

TEST_F(FastForwardTest, ShownFrameRunsTheChosenGameFramesWhileAShotFlies) {
    struct Case {
        const char* what;
        int defaultSpeed;
        int buttonTaps;
        bool held;
        int heldFrames;  // shown frames held before measuring
        unsigned perShownFrame;
    };
    const Case cases[] = {
        {"default 1x", 1, 0, false, 0, 1},
        {"default setting 2x", 2, 0, false, 0, 2},
        {"default setting 4x", 4, 0, false, 0, 4},
        {"button once: 2x", 1, 1, false, 0, 2},
        {"button twice: 4x", 1, 2, false, 0, 4},
        {"button three times: back to 1x", 1, 3, false, 0, 1},
        {"button from a 2x default: 4x", 2, 1, false, 0, 4},
        {"held: 2x", 1, 0, true, 1, 2},
        {"held long: 4x", 1, 0, true, FastForward::HOLD_FRAMES_TO_4X + 1, 4},
        {"held over a 4x default stays 4x", 4, 0, true, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        setDefaultSpeed(c.defaultSpeed);
        useBatch();
        drag(300, 500, 200, 400);
        ASSERT_TRUE(fastForward().isShotFlying());
        for (int i = 0; i < c.buttonTaps; ++i) fastForward().cycleSpeed();
        fastForward().setHeld(c.held);
        for (int i = 0; i < c.heldFrames; ++i) shownFrame();
        EXPECT_EQ(shownFrame(), c.perShownFrame);
        EXPECT_EQ(shownFrame(), c.perShownFrame);
    }
}

TEST_F(FastForwardTest, FallsBackWhenTheShotEndsAndNeverRunsFastWhileAiming) {
    useBatch();
    EXPECT_EQ(shownFrame(), 1u);  // aiming: one frame whatever was asked
    fastForward().cycleSpeed();
    EXPECT_EQ(fastForward().getChosenSpeed(), 1);  // no shot: the button is off
    drag(300, 500, 200, 400);
    fastForward().cycleSpeed();
    fastForward().cycleSpeed();
    EXPECT_EQ(shownFrame(), 4u);
    // Play until the shot lands: the last shown frame of the shot stops where the shot ends.
    for (int i = 0; i < 2000 && fastForward().isShotFlying(); ++i) shownFrame();
    ASSERT_FALSE(run->isStartGame());
    EXPECT_EQ(fastForward().getChosenSpeed(), 1);
    EXPECT_EQ(shownFrame(), 1u);
    // The next shot starts at the setting again.
    for (int i = 0; i < 200 && run->launchLock != 0.0f; ++i) shownFrame();
    drag(300, 500, 360, 380);
    EXPECT_EQ(shownFrame(), 1u);
}

TEST_F(FastForwardTest, PausedRoundRunsOneFrame) {
    useBatch();
    drag(300, 500, 200, 400);
    fastForward().cycleSpeed();
    ASSERT_EQ(shownFrame(), 2u);
    game->getDataLayer()->pauseFromKey();
    shownFrame();  // the dialog takes over at the end of this frame
    EXPECT_FALSE(fastForward().isShotFlying());
    EXPECT_EQ(shownFrame(), 1u);
}

TEST_F(FastForwardTest, WithoutABatchEveryShownFrameIsOneGameFrame) {
    // Headless runs and scripts never set a batch: a chosen speed changes nothing.
    setDefaultSpeed(4);
    drag(300, 500, 200, 400);
    fastForward().cycleSpeed();
    EXPECT_EQ(shownFrame(), 1u);
}

TEST_F(FastForwardTest, SpeedButtonShowsOnlyWhileAShotFliesAndStepsTheSpeed) {
    SpeedButton* button = speedButton();
    ASSERT_NE(button, nullptr);
    frames(1);
    EXPECT_FALSE(button->isVisible());
    drag(300, 500, 200, 400);
    frames(1);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->getShownSpeed(), 1);
    // A tap on it, where it sits.
    eng::Vec2 at = button->getButton()->getPosition();
    touch(eng::TouchPhase::Began, at.x, at.y);
    touch(eng::TouchPhase::Ended, at.x, at.y);
    frames(1);
    EXPECT_EQ(fastForward().getChosenSpeed(), 2);
    EXPECT_EQ(button->getShownSpeed(), 2);
    for (int i = 0; i < 2000 && run->isStartGame(); ++i) frames(1);
    frames(1);
    EXPECT_FALSE(button->isVisible());
}

TEST_F(FastForwardTest, SameGameFramesGiveTheSameDumpAtEverySpeed) {
    // The same shots played at 1x and at 4x: after the same number of game frames the rounds
    // are the same, frame for frame.
    auto play = [this](int speed) {
        // Row patterns alternate across the rounds of a game: each play is a game of its own, so
        // every round starts from the same.
        TearDown();
        SetUp();
        setDefaultSpeed(speed);
        useBatch();
        unsigned start = eng::Director::getInstance()->getTotalFrames();
        drag(300, 500, 200, 400);
        // Shown frames until 900 game frames have run (a batch never crosses the shot's end).
        while (eng::Director::getInstance()->getTotalFrames() - start < 900) {
            unsigned left = 900 - (eng::Director::getInstance()->getTotalFrames() - start);
            if (left < 4) {
                frames(1);
            } else {
                shownFrame();
            }
        }
        return GameSnapshot::dump(*context);
    };
    std::string slow = play(1);
    EXPECT_EQ(play(4), slow);
    EXPECT_EQ(play(2), slow);
}

}  // namespace
