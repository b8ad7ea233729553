// What the round tells its listener, heard by a recorder in place of the HUD.
#include "game/RoundEvents.h"
#include "menu/MenuScene.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Writes down every event, with whether the double skill was still on when it came.
class Recorder : public RoundEvents {
public:
    explicit Recorder(const GameRun*& watched) : round(watched) {}
    void levelWon() override { note("levelWon"); }
    void touchEnded() override { note("touchEnded"); }
    void failure() override { note("failure"); }
    void gameOver() override { note("gameOver"); }
    void coinsChanged() override { note("coinsChanged"); }
    // This is the one call that asks instead of tells: the round reads the answer to know whether
    // to stand still, and a test sets it through offerOpen.
    bool isReviveOfferOpen() const override { return offerOpen; }

    std::vector<std::string> heard;
    std::vector<bool> doubleSkillWhenHeard;
    bool offerOpen = false;

private:
    // Both lists grow together, so an index means the same event in each as long as neither is
    // cleared alone. With no round to watch, the skill is noted as off.
    void note(const char* what) {
        heard.emplace_back(what);
        doubleSkillWhenHeard.push_back(round && round->isDoubleSkill());
    }
    // A reference to the fixture's pointer, not a copy: the recorder is built while that pointer
    // is still null and sees the round once SetUp assigns it.
    const GameRun*& round;
};

class RoundEventsTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        run = startRound();
        ASSERT_NE(run, nullptr);
        watched = run;
        run->setRoundEvents(&recorder);
        frames(61);  // the first row is in
    }

    // A brick may come out in another shape than the one asked for; the tests here need just a
    // brick, so the kind is not checked.
    ObjBlock* place(int kind, eng::Vec2 at) {
        ObjBlock* block = ObjBlock::create(*context, kind);
        block->setPosition(at);
        run->addChild(block, 1, TAG_BLOCK);
        run->blocks.emplace_back(block);
        return block;
    }

    GameRun* run = nullptr;
    const GameRun* watched = nullptr;
    Recorder recorder{watched};
};

using Heard = std::vector<std::string>;

TEST_F(RoundEventsTest, EachHappeningIsToldOnceAndOnlyWhenItHappens) {
    touch(eng::TouchPhase::Began, 300, 500);
    touch(eng::TouchPhase::Ended, 300, 500);
    EXPECT_EQ(recorder.heard, Heard({"touchEnded"})) << "a tap that shoots nothing";

    recorder.heard.clear();
    ObjBlock* coin = place(ObjBlock::KIND_COIN, {194, 500});
    ObjBall* ball = run->balls.front().get();
    EXPECT_FALSE(run->collision(coin, ball));
    EXPECT_EQ(recorder.heard, Heard({"coinsChanged"}));

    recorder.heard.clear();
    // Less than one frame's time is left, so the first frame of the flight uses it up.
    run->timeCount = 0.01f;
    run->setStartGame(true);
    frames(1);
    EXPECT_EQ(recorder.heard, Heard({"failure"})) << "the flight timer ran out";
    frames(5);
    EXPECT_EQ(recorder.heard, Heard({"failure"})) << "and is told once";
}

TEST_F(RoundEventsTest, TheDoubleSkillLastsUntilTheLevelIsWonAndIsStillOnWhenThatIsTold) {
    run->setDoubleSkill(true);
    // The level win is told first and the skill dropped afterwards; the other way round, the
    // recorder would note false.
    run->doNextLevel();
    ASSERT_EQ(recorder.heard, Heard({"levelWon"}));
    EXPECT_TRUE(recorder.doubleSkillWhenHeard[0]) << "the listener settles the cooldown from it";
    EXPECT_FALSE(run->isDoubleSkill());
}

TEST_F(RoundEventsTest, TheLossCheckToldOfTheOneReviveThenEndsTheRound) {
    // At 132 the brick is low enough for the loss check. The first check spends the only revive
    // and tells gameOver; the second finds none left, tells nothing more and leads to the menu.
    place(ObjBlock::KIND_SQUARE, {117, 132});
    run->checkForLoss(0);
    EXPECT_EQ(recorder.heard, Heard({"gameOver"}));
    run->checkForLoss(0);
    EXPECT_EQ(recorder.heard, Heard({"gameOver"})) << "no revive is left to offer";
    frames(70);
    EXPECT_NE(dynamic_cast<MenuScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(RoundEventsTest, TheRoundWaitsWhileItsListenerHoldsTheOfferOpen) {
    run->setStartGame(true);
    float left = run->timeCount;
    recorder.offerOpen = true;
    frames(10);
    // Exact equality holds because the clock is not touched at all while the offer is open.
    EXPECT_EQ(run->timeCount, left) << "the flight clock stands";
    recorder.offerOpen = false;
    frames(1);
    EXPECT_LT(run->timeCount, left);
}

TEST_F(RoundEventsTest, ARoundWithNoListenerPlaysOn) {
    run->setRoundEvents(nullptr);
    place(ObjBlock::KIND_SQUARE, {117, 132});
    run->setDoubleSkill(true);
    run->doNextLevel();
    EXPECT_FALSE(run->isDoubleSkill());
    run->checkForLoss(0);
    EXPECT_EQ(run->reviveNum, 0) << "the revive is taken though nobody offers it";
    // Without a listener the answer is no, so the round does not stand waiting for an offer that
    // nobody can close.
    EXPECT_FALSE(run->isReviveOfferOpen());
    touch(eng::TouchPhase::Began, 300, 500);
    touch(eng::TouchPhase::Ended, 300, 500);
    frames(2);
    // The recorder was detached at the start, so the win, the loss check and the tap must all have
    // passed it by.
    EXPECT_TRUE(recorder.heard.empty());
}

}  // namespace
