// The revive offer over a real round: opening, waiting, watching the video and giving up.
#include "engine/ui/Button.h"

#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"
#include "support/HudTest.h"
#include "ui/ReviveOfferFrame.h"

#include <gtest/gtest.h>

namespace {

using testing_support::HudTest;

class ReviveOfferFrameTest : public HudTest {
protected:
    /// The loss check found a brick at the bottom: the HUD opens the offer on its next frame.
    ReviveOfferFrame* openOffer() {
        hud->gameOver();
        frames(1);
        EXPECT_NE(hud->getReviveOffer(), nullptr);
        EXPECT_FALSE(hud->isGameOver());
        EXPECT_EQ(hud->getChildByTag(ReviveOfferFrame::TAG_OFFER), hud->getReviveOffer())
            << "the round's own offer";
        return hud->getReviveOffer();
    }

    static constexpr float GIVE_UP_X = 160, WATCH_X = 370, BUTTONS_Y = 410;
};

TEST_F(ReviveOfferFrameTest, LossOpensTheOfferOverTheHud) {
    ReviveOfferFrame* offer = openOffer();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->frameCount, 1);
    EXPECT_EQ(offer->getParent(), hud);
    EXPECT_EQ(offer->getLocalZOrder(), 20);
    EXPECT_TRUE(offer->isVisible());
    EXPECT_EQ(offer->popupId, 7);
    EXPECT_EQ(offer->ownerLayer, hud);
    EXPECT_FALSE(offer->exiting);
    auto* giveUp = dynamic_cast<eng::ui::Button*>(offer->getChildByTag(0));
    auto* watch = dynamic_cast<eng::ui::Button*>(offer->getChildByTag(1));
    ASSERT_NE(giveUp, nullptr);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(giveUp->getPosition(), eng::Vec2(GIVE_UP_X, BUTTONS_Y));
    EXPECT_EQ(watch->getPosition(), eng::Vec2(WATCH_X, BUTTONS_Y));
    EXPECT_EQ(offer->getContentSize(), eng::Size(540, 960));
    // The same offer until it closes.
    frames(2);
    EXPECT_EQ(hud->getReviveOffer(), offer);
}

TEST_F(ReviveOfferFrameTest, WhileOpenTheRoundWaitsAndTakesNoTouches) {
    frames(5);
    openOffer();
    int clock = hud->getGameTimeLeft();
    int cooldown = hud->getDoubleSkillCD();
    frames(60);
    EXPECT_EQ(hud->getGameTimeLeft(), clock);
    EXPECT_EQ(hud->getDoubleSkillCD(), cooldown);

    drag(300, 600, 200, 500);
    EXPECT_FALSE(run->isStartGame());
    // The pause button lies under the offer's veil.
    tap(PAUSE_X, PAUSE_Y);
    frames(1);
    EXPECT_EQ(running(), game);
    EXPECT_EQ(eng::Director::getInstance()->getSceneStackSize(), 1u);
}

TEST_F(ReviveOfferFrameTest, GivingUpClosesTheOfferAndGoesToTheMenu) {
    eng::RefPtr<ReviveOfferFrame> offer(openOffer());
    tap(GIVE_UP_X, BUTTONS_Y);
    EXPECT_FALSE(offer->isOpen());
    EXPECT_EQ(hud->getReviveOffer(), nullptr);
    EXPECT_EQ(offer->getParent(), nullptr);
    EXPECT_TRUE(videoAsks.empty());
    // A second release on the closing offer does nothing more.
    tap(GIVE_UP_X, BUTTONS_Y);
    EXPECT_EQ(offer->frameCount, 0);
    frames(3);
    EXPECT_TRUE(inOrFadingToMenu());
}

// NO THANKS ends the round like the three other ends: the menu's LAST and SHARE must show this
// round, not the one before.
TEST_F(ReviveOfferFrameTest, GivingUpSavesTheLevelLastPlayed) {
    struct Case {
        int curLevel;
        int preLevel;
    };
    for (Case c : {Case{0, 0}, Case{1, 2}, Case{6, 7}}) {
        SCOPED_TRACE(c.curLevel);
        progress().savePreLevel(42);
        context->run().currentLevel = c.curLevel;
        openOffer();
        tap(GIVE_UP_X, BUTTONS_Y);
        EXPECT_EQ(progress().getPreLevel(), c.preLevel);
        // The next case opens the offer of a fresh round.
        resetDirector();
        run = startRound();
        ASSERT_NE(run, nullptr);
        hud = game->getDataLayer();
    }
}

TEST_F(ReviveOfferFrameTest, WatchingTheVideoClosesTheOfferAndTheReviveRunsNextFrame) {
    eng::RefPtr<ReviveOfferFrame> offer(openOffer());
    tap(WATCH_X, BUTTONS_Y);
    EXPECT_EQ(videoAsks, std::vector<int>{7});
    EXPECT_EQ(hud->getReviveOffer(), offer.get()) << "the offer waits for the video";
    EXPECT_EQ(offer->getParent(), hud);

    int level = context->run().currentLevel;
    int clock = hud->getGameTimeLeft();
    videoResult(VIDEO_ID_REVIVE, 1);
    EXPECT_FALSE(offer->isOpen());
    EXPECT_EQ(offer->getParent(), nullptr);
    EXPECT_FALSE(offer->isVisible());
    EXPECT_FALSE(context->run().reviveEarned) << "the game layer took the revive";
    EXPECT_EQ(hud->getReviveOffer(), nullptr) << "a closed offer is forgotten";
    EXPECT_EQ(context->run().currentLevel, level);

    frames(1);
    // The revive shifted the field once more: one level further.
    EXPECT_EQ(context->run().currentLevel, level + 1);
    EXPECT_EQ(hud->getGameTimeLeft(), clock - 1) << "the clock runs again";
    EXPECT_FALSE(inOrFadingToMenu());
}

TEST_F(ReviveOfferFrameTest, FailedVideoLeavesTheOfferOpenForAnotherTry) {
    openOffer();
    tap(WATCH_X, BUTTONS_Y);
    videoResult(VIDEO_ID_REVIVE, 0);
    frames(1);
    ReviveOfferFrame* offer = hud->getReviveOffer();
    ASSERT_NE(offer, nullptr) << "the offer stays open";
    EXPECT_TRUE(offer->isOpen());
    EXPECT_FALSE(context->run().reviveEarned);
    tap(WATCH_X, BUTTONS_Y);
    EXPECT_EQ(videoAsks, (std::vector<int>{7, 7}));
    videoResult(VIDEO_ID_REVIVE, 1);
    EXPECT_EQ(hud->getReviveOffer(), nullptr);
}

TEST_F(ReviveOfferFrameTest, RewardWithNoOfferOpenChangesNothing) {
    eng::RefPtr<ReviveOfferFrame> idle(ReviveOfferFrame::create(*context));
    ASSERT_NE(idle, nullptr);
    EXPECT_FALSE(idle->isVisible());
    EXPECT_EQ(idle->popupId, -1);
    EXPECT_FALSE(idle->isOpen()) << "an offer not shown is not open";
    EXPECT_EQ(hud->getReviveOffer(), nullptr);
    askForVideo(VIDEO_ID_DOUBLE_SKILL);
    videoResult(VIDEO_ID_DOUBLE_SKILL, 1);
    EXPECT_EQ(idle->frameCount, 0);
    EXPECT_FALSE(idle->exiting);
    EXPECT_FALSE(inOrFadingToMenu());
    frames(2);
    EXPECT_EQ(running(), game);
    EXPECT_EQ(progress().getDoubleSkillNum(), 1);
}

// Ways out of a round while its offer is open; the offer must go with the round.
enum class Exit { TURN_ENDS_BEHIND_THE_OFFER, CLOCK_RUNS_OUT_IN_THE_LOSS_CHECKS_FRAME };

struct ExitCase {
    const char* name;
    Exit exit;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class OfferLeftOpenTest : public ReviveOfferFrameTest,
                          public ::testing::WithParamInterface<ExitCase> {
protected:
    void placeBrickAtTheBottom() {
        ObjBlock* block = ObjBlock::create(*context, ObjBlock::KIND_SQUARE);
        block->setPosition(40, 160);
        run->addChild(block, 1, TAG_BLOCK);
        run->blocks.emplace_back(block);
    }

    /// Leaves the round with its offer open, the way `exit` does.
    void leaveWithTheOfferOpen(Exit exit) {
        frames(61);  // the first row is in
        placeBrickAtTheBottom();
        if (exit == Exit::TURN_ENDS_BEHIND_THE_OFFER) {
            // A ball still flying when the loss check opens the offer: it lands behind the offer,
            // the turn ends there, and that turn's loss check has no revive left.
            run->setStartGame(true);
            run->launchLock = 1.0f;
            run->balls.front()->isStartGame(true, 60);
        } else {
            hud->setGameTimeLeft(1);
        }
        run->checkForLoss(0);
        frames(1);
        ASSERT_NE(hud->getReviveOffer(), nullptr) << "the offer opened";
        for (int i = 0; i < 3000 && !inOrFadingToMenu(); ++i) frames(1);
        ASSERT_TRUE(inOrFadingToMenu());
        frames(120);  // the fade is over, the menu runs
    }
};

TEST_P(OfferLeftOpenTest, TheNextRoundPlays) {
    ASSERT_NO_FATAL_FAILURE(leaveWithTheOfferOpen(GetParam().exit));
    run = startRound();
    ASSERT_NE(run, nullptr);
    hud = game->getDataLayer();
    ASSERT_NE(hud, nullptr);
    frames(61);
    EXPECT_EQ(hud->getReviveOffer(), nullptr) << "the new round has no offer open";
    EXPECT_LT(hud->getGameTimeLeft(), 108000 - 50) << "the clock runs";
    drag(300, 600, 200, 500);
    EXPECT_TRUE(run->isStartGame()) << "shots are taken";
}

std::string caseName(const ::testing::TestParamInfo<ExitCase>& c) { return c.param.name; }

INSTANTIATE_TEST_SUITE_P(ReviveOffer, OfferLeftOpenTest,
                         ::testing::Values(ExitCase{"TurnEndsBehindTheOffer",
                                                    Exit::TURN_ENDS_BEHIND_THE_OFFER},
                                           ExitCase{"ClockRunsOutInTheLossChecksFrame",
                                                    Exit::CLOCK_RUNS_OUT_IN_THE_LOSS_CHECKS_FRAME}),
                         caseName);

}  // namespace
