// The revive offer over a real round: opening, waiting, watching the video and giving up.
#include "engine/ui/Button.h"

#include "support/HudTest.h"
#include "ui/ReviveOfferFrame.h"

#include <gtest/gtest.h>

namespace {

using testing_support::HudTest;

class ReviveOfferFrameTest : public HudTest {
protected:
    /// The loss check found a brick at the bottom: the HUD opens the offer on its next frame.
    ReviveOfferFrame* openOffer() {
        GameRun::isGameOver = true;
        frames(1);
        EXPECT_TRUE(ReviveOfferFrame::isHasFrame());
        EXPECT_FALSE(GameRun::isGameOver);
        return ReviveOfferFrame::getInstance();
    }

    static constexpr float GIVE_UP_X = 160, WATCH_X = 370, BUTTONS_Y = 410;
};

TEST_F(ReviveOfferFrameTest, LossOpensTheOfferOverTheHud) {
    ReviveOfferFrame* offer = openOffer();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(ReviveOfferFrame::frameCount, 1);
    EXPECT_EQ(offer->getParent(), hud);
    EXPECT_EQ(offer->getLocalZOrder(), 20);
    EXPECT_TRUE(offer->isVisible());
    EXPECT_EQ(offer->popupId, 7);
    EXPECT_EQ(offer->ownerLayer, hud);
    EXPECT_FALSE(offer->isExitIng);
    auto* giveUp = dynamic_cast<eng::ui::Button*>(offer->getChildByTag(0));
    auto* watch = dynamic_cast<eng::ui::Button*>(offer->getChildByTag(1));
    ASSERT_NE(giveUp, nullptr);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(giveUp->getPosition(), eng::Vec2(GIVE_UP_X, BUTTONS_Y));
    EXPECT_EQ(watch->getPosition(), eng::Vec2(WATCH_X, BUTTONS_Y));
    EXPECT_EQ(offer->getContentSize(), eng::Size(540, 960));
    // The same offer until it closes.
    EXPECT_EQ(ReviveOfferFrame::getInstance(), offer);
}

TEST_F(ReviveOfferFrameTest, WhileOpenTheRoundWaitsAndTakesNoTouches) {
    frames(5);
    openOffer();
    int clock = hud->gameTimeLeft;
    int cooldown = hud->doubleSkillCD;
    frames(60);
    EXPECT_EQ(hud->gameTimeLeft, clock);
    EXPECT_EQ(hud->doubleSkillCD, cooldown);

    drag(300, 600, 200, 500);
    EXPECT_FALSE(GameRun::isStartGame);
    // The pause button lies under the offer's veil.
    tap(PAUSE_X, PAUSE_Y);
    frames(1);
    EXPECT_EQ(running(), game);
    EXPECT_EQ(eng::Director::getInstance()->getSceneStackSize(), 1u);
}

TEST_F(ReviveOfferFrameTest, GivingUpClosesTheOfferAndGoesToTheMenu) {
    ReviveOfferFrame* offer = openOffer();
    tap(GIVE_UP_X, BUTTONS_Y);
    EXPECT_FALSE(ReviveOfferFrame::isHasFrame());
    EXPECT_EQ(offer->getParent(), nullptr);
    EXPECT_TRUE(videoAsks.empty());
    // A second release on the closing offer does nothing more.
    tap(GIVE_UP_X, BUTTONS_Y);
    EXPECT_EQ(ReviveOfferFrame::frameCount, 0);
    frames(3);
    EXPECT_TRUE(inOrFadingToMenu());
}

TEST_F(ReviveOfferFrameTest, WatchingTheVideoClosesTheOfferAndTheReviveRunsNextFrame) {
    ReviveOfferFrame* offer = openOffer();
    tap(WATCH_X, BUTTONS_Y);
    EXPECT_EQ(videoAsks, std::vector<int>{7});
    EXPECT_TRUE(ReviveOfferFrame::isHasFrame()) << "the offer waits for the video";
    EXPECT_EQ(offer->getParent(), hud);

    int level = GlobalsData::_curLevel;
    int clock = hud->gameTimeLeft;
    videoResult(7, 1);
    EXPECT_FALSE(ReviveOfferFrame::isHasFrame());
    EXPECT_EQ(offer->getParent(), nullptr);
    EXPECT_FALSE(offer->isVisible());
    EXPECT_FALSE(GlobalsData::_isRevive) << "the game layer took the revive";
    EXPECT_NE(ReviveOfferFrame::getInstance(), offer) << "a closed offer is forgotten";
    EXPECT_EQ(GlobalsData::_curLevel, level);

    frames(1);
    // The revive shifted the field once more: one level further.
    EXPECT_EQ(GlobalsData::_curLevel, level + 1);
    EXPECT_EQ(hud->gameTimeLeft, clock - 1) << "the clock runs again";
    EXPECT_FALSE(inOrFadingToMenu());
}

TEST_F(ReviveOfferFrameTest, FailedVideoLeavesTheOfferOpenForAnotherTry) {
    openOffer();
    tap(WATCH_X, BUTTONS_Y);
    videoResult(7, 0);
    frames(1);
    EXPECT_TRUE(ReviveOfferFrame::isHasFrame());
    EXPECT_FALSE(GlobalsData::_isRevive);
    tap(WATCH_X, BUTTONS_Y);
    EXPECT_EQ(videoAsks, (std::vector<int>{7, 7}));
    videoResult(7, 1);
    EXPECT_FALSE(ReviveOfferFrame::isHasFrame());
}

TEST_F(ReviveOfferFrameTest, RewardWithNoOfferOpenChangesNothing) {
    ReviveOfferFrame* idle = ReviveOfferFrame::getInstance();
    ASSERT_NE(idle, nullptr);
    EXPECT_FALSE(idle->isVisible());
    EXPECT_EQ(idle->popupId, -1);
    videoResult(13, 1);
    EXPECT_EQ(ReviveOfferFrame::frameCount, 0);
    EXPECT_FALSE(inOrFadingToMenu());
    frames(2);
    EXPECT_EQ(running(), game);
    EXPECT_EQ(GameData::getInstance()->getDoubleSkillNum(), 1);
}

}  // namespace
