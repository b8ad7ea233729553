// The HUD of a real round: labels, round clock, the double-skill button and the two dialogs.
#include "engine/anim/ArmatureDataManager.h"
#include "engine/backend/RendererSoftware.h"
#include "engine/base/Ref.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextBMFont.h"

#include "common/NodeTool.h"
#include "support/HudTest.h"
#include "support/RealRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testing_support::HudTest;

// Drives a started round through the base fixture's taps and frame steps, then reads the HUD, the
// saved progress and the scene stack. A dialog runs as a second scene above the round, so
// running() differs from game while one is open. Tests that start another round must fetch run and
// hud again before using them.
class LayerDataTest : public HudTest {
protected:
    // Turns a missing label into readable text, so a comparison fails with a message instead of
    // calling through null.
    static std::string text(const eng::LabelAtlas* label) {
        return label ? label->getString() : "<no label>";
    }

    // Searches the direct children of whichever scene is running at the moment of the call. The
    // result is null when no child has the tag or the child is not a button, so callers check it
    // before relying on it.
    eng::ui::Button* dialogButton(int tag) const {
        return dynamic_cast<eng::ui::Button*>(running()->getChildByTag(tag));
    }

    /// Opens the pause dialog and lets it finish popping in.
    void openPause() {
        tap(PAUSE_X, PAUSE_Y);
        frames(30);
        // A failed ASSERT returns from openPause but not from the test that called it, which then
        // goes on with the round still in front.
        ASSERT_EQ(eng::Director::getInstance()->getSceneStackSize(), 2u);
        ASSERT_NE(running(), game);
    }

    // Tap targets for the pause dialog. The pause test compares these same coordinates with the
    // buttons' real positions, so a moved button shows up there as well as in taps that miss.
    static constexpr float RESUME_X = 50, SOUND_X = 150, GIVE_UP_X = 470, DIALOG_ROW_Y = 830;
    static constexpr int TAG_RESUME = 167, TAG_GIVE_UP = 168, TAG_SOUND = 169;
};

TEST_F(LayerDataTest, ViewIsLaidOutAsTheRoundStarts) {
    struct Item {
        const char* what;
        const eng::Node* node;
        eng::Vec2 position;
        eng::Vec2 anchor;
        bool visible;
    };
    // One row per HUD node. An anchor of {0, 0.5f} pins the left edge, so a number grows to the
    // right as it gains digits, while {1, 0.5f} on the cross pins its right edge just before the
    // charge count.
    const Item items[] = {
        {"level", hud->levelLabel, {270, 830}, {0.5f, 0.5f}, true},
        {"best level", hud->maxLevelLabel, {490, 820}, {0.5f, 0.5f}, true},
        {"coins", hud->moneyLabel, {35, 40}, {0, 0.5f}, true},
        {"round clock", hud->gameTimeLabel, {170, 910}, {0, 0.5f}, true},
        {"cooldown clock", hud->skillTimeLabel, {380, 40}, {0, 0.5f}, true},
        {"charges", hud->doubleSkillNumLabel, {520, 15}, {0, 0.5f}, false},
        {"cross", hud->crossSprite, {515, 15}, {1, 0.5f}, false},
        {"ready hint", hud->tipSprite, {310, 160}, {0.5f, 0.5f}, false},
        {"first-time hint", hud->firstTipSprite, {310, 160}, {0.5f, 0.5f}, false},
        {"charge hint", hud->usedTipSprite, {310, 160}, {0.5f, 0.5f}, false},
        {"double-skill button", hud->doubleSkillBtn, {490, 40}, {0.5f, 0.5f}, true},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.what);
        // Stops the test at a missing node, because the checks below dereference it.
        ASSERT_NE(item.node, nullptr);
        EXPECT_EQ(item.node->getParent(), hud);
        EXPECT_EQ(item.node->getPosition(), item.position);
        EXPECT_EQ(item.node->getAnchorPoint(), item.anchor);
        EXPECT_EQ(item.node->isVisible(), item.visible);
    }
    for (const eng::Node* hint :
         {static_cast<eng::Node*>(hud->tipSprite), static_cast<eng::Node*>(hud->firstTipSprite),
          static_cast<eng::Node*>(hud->usedTipSprite), static_cast<eng::Node*>(hud->crossSprite)}) {
        EXPECT_EQ(hint->getTag(), 3000);
    }
    EXPECT_EQ(hud->getParent(), game);
    EXPECT_EQ(hud->getLocalZOrder(), 1);
    // Both counters are in frames at 60 per second: 108000 / 60 is 1800 seconds, shown as 30:00,
    // and 1800 / 60 is 30 seconds, shown as 00:30.
    EXPECT_EQ(hud->getGameTimeLeft(), 108000);
    EXPECT_EQ(text(hud->gameTimeLabel), "30:00");
    EXPECT_EQ(hud->getDoubleSkillCD(), 1800);
    EXPECT_EQ(text(hud->skillTimeLabel), "00:30");
    EXPECT_EQ(hud->doubleSkillBtn->getTag(), 1002);
    EXPECT_EQ(hud->doubleSkillBtn->getColor(), eng::Color3B(100, 100, 100));
    EXPECT_EQ(hud->moneyLabel->getColor(), eng::Color3B::yellow());
    EXPECT_FALSE(hud->isDoubleSkill());
    EXPECT_EQ(hud->getDoubleSkillUseNum(), 0);

    // The UI file's widgets the HUD uses are direct children of its root.
    ASSERT_NE(hud->uiRoot, nullptr);
    EXPECT_NE(dynamic_cast<eng::ui::Button*>(hud->uiRoot->getChildByTag(1000)), nullptr);
    EXPECT_NE(dynamic_cast<eng::ui::Button*>(hud->uiRoot->getChildByTag(1001)), nullptr);
    auto* roundCoins = dynamic_cast<eng::ui::TextBMFont*>(hud->uiRoot->getChildByTag(527));
    ASSERT_NE(roundCoins, nullptr);
    EXPECT_NE(roundCoins->getRenderer(), nullptr) << "the HUD font did not load";
}

// The cooldown reads beside the greyed button: printed over its x2 neither could be read.
TEST_F(LayerDataTest, CooldownClockStandsBesideTheButton) {
    ASSERT_NE(hud->skillTimeLabel, nullptr);
    ASSERT_NE(hud->doubleSkillBtn, nullptr);
    // The clock, the button and the coins share the HUD as parent, so their boxes are in the same
    // coordinates and can be compared directly.
    eng::Rect clock = hud->skillTimeLabel->getBoundingBox();
    eng::Rect button = hud->doubleSkillBtn->getBoundingBox();
    EXPECT_LE(clock.maxX(), button.minX()) << "left of the button";
    // The two row checks ask that the clock's vertical span crosses the button's middle. With a
    // centred anchor at y 40 that middle is 40, so the clock has to reach above 40 and start below
    // it.
    EXPECT_GT(clock.maxY(), button.minY() + button.size.height / 2) << "on its row";
    EXPECT_LT(clock.minY(), button.minY() + button.size.height / 2);
    // The clock's left edge is at x 380, so the coin count may reach x 340 at most before this
    // fails.
    EXPECT_GE(clock.minX(), hud->moneyLabel->getBoundingBox().maxX() + 40) << "clear of the coins";
}

TEST_F(LayerDataTest, EveryFrameRedrawsTheNumbersFromSavedData) {
    progress().saveMoneyNum(42);
    progress().saveMaxLevel(17);
    // The level is stored counting from zero and shown counting from one, so 6 reads as "7". The
    // best level is shown as it was saved.
    context->run().currentLevel = 6;
    // The HUD was built before these values changed, so the labels show them once a frame has run.
    frames(1);
    EXPECT_EQ(text(hud->levelLabel), "7");
    EXPECT_EQ(text(hud->maxLevelLabel), "17");
    EXPECT_EQ(text(hud->moneyLabel), "42");
    EXPECT_EQ(text(hud->doubleSkillNumLabel), "0");
    auto* roundCoins = dynamic_cast<eng::ui::TextBMFont*>(hud->uiRoot->getChildByTag(527));
    ASSERT_NE(roundCoins, nullptr);
    EXPECT_EQ(roundCoins->getString(), "0");
}

// The label shows whole seconds, rounded down. After 1 frame 107999 / 60 gives 1799 seconds, or
// 29:59; after 60 frames 107940 / 60 still gives 1799; the 61st frame leaves 107939, which gives
// 1798, or 29:58. The cooldown goes the same way: 1739 / 60 is 28.
TEST_F(LayerDataTest, RoundClockCountsFramesDown) {
    frames(1);
    EXPECT_EQ(hud->getGameTimeLeft(), 107999);
    EXPECT_EQ(text(hud->gameTimeLabel), "29:59");
    frames(59);
    EXPECT_EQ(text(hud->gameTimeLabel), "29:59");
    frames(1);
    EXPECT_EQ(text(hud->gameTimeLabel), "29:58");
    EXPECT_EQ(text(hud->skillTimeLabel), "00:28");
    EXPECT_EQ(hud->getDoubleSkillCD(), 1800 - 61);
}

TEST_F(LayerDataTest, RoundClockAtZeroSavesTheLevelAndGoesToTheMenu) {
    struct Case {
        int curLevel;
        int preLevel;
    };
    // Running out of time on level index 0 stores 0, so there is no level to come back to; index 4
    // stores 5, the number the player sees.
    for (const Case& c : {Case{0, 0}, Case{4, 5}}) {
        SCOPED_TRACE(c.curLevel);
        if (c.curLevel != 0) {
            // A fresh round for the second case.
            resetDirector();
            // The director was reset, so the pointers into the former round must be replaced
            // before the test touches the HUD again.
            run = startRound();
            hud = game->getDataLayer();
            ASSERT_NE(hud, nullptr);
        }
        context->run().currentLevel = c.curLevel;
        // Two frames left separates the steps: the first frame leaves one and must save nothing,
        // the second reaches zero and saves.
        hud->setGameTimeLeft(2);
        frames(1);
        EXPECT_EQ(progress().getPreLevel(), 0);
        frames(1);
        EXPECT_EQ(text(hud->gameTimeLabel), "00:00");
        EXPECT_EQ(progress().getPreLevel(), c.preLevel);
        // The default of -1 tells a stored 0 from a missing key, so the first case also proves
        // that the value was written.
        EXPECT_EQ(store->getIntegerForKey("prelevel", -1), c.preLevel);
        frames(2);
        EXPECT_TRUE(inOrFadingToMenu());
    }
}

TEST_F(LayerDataTest, ButtonIsInertDuringTheFirst1800Frames) {
    progress().saveDoubleSkillNum(1);
    // One frame short of the 1800, which leaves the counter at 1, the last value at which a press
    // must be ignored.
    frames(1799);
    EXPECT_EQ(hud->getDoubleSkillCD(), 1);
    // With a charge the button already looks ready, but it does not work yet.
    EXPECT_EQ(hud->doubleSkillBtn->getColor(), eng::Color3B::white());
    tap(SKILL_X, SKILL_Y);
    EXPECT_FALSE(hud->isDoubleSkill());
    EXPECT_EQ(progress().getDoubleSkillNum(), 1);
    EXPECT_TRUE(videoAsks.empty());
    EXPECT_TRUE(hud->skillTimeLabel->isVisible());

    // The frame that brings the counter to zero also hides the clock and shows the hint. A new
    // player gets firstTipSprite and not tipSprite.
    frames(1);
    EXPECT_EQ(hud->getDoubleSkillCD(), 0);
    EXPECT_FALSE(hud->skillTimeLabel->isVisible());
    EXPECT_TRUE(hud->firstTipSprite->isVisible());
    EXPECT_FALSE(hud->tipSprite->isVisible());
    // The same tap as before now works: it spends the one charge, writes the new count to the
    // store and ends the first-time state, with no video asked for.
    tap(SKILL_X, SKILL_Y);
    EXPECT_TRUE(hud->isDoubleSkill());
    EXPECT_EQ(hud->getDoubleSkillUseNum(), 1);
    EXPECT_EQ(hud->doubleSkillBtn->getColor(), eng::Color3B(180, 50, 50));
    EXPECT_EQ(progress().getDoubleSkillNum(), 0);
    EXPECT_EQ(store->getIntegerForKey("doubleSkillNum", -1), 0);
    EXPECT_FALSE(hud->firstTipSprite->isVisible());
    EXPECT_FALSE(progress().getIsFirstTime());
    EXPECT_TRUE(videoAsks.empty());
    // Once active, pressing again changes nothing.
    tap(SKILL_X, SKILL_Y);
    EXPECT_EQ(hud->getDoubleSkillUseNum(), 1);
}

TEST_F(LayerDataTest, ReadyButtonWithoutAChargeAsksForVideo13AndHidesTheHint) {
    struct Case {
        const char* what;
        bool firstTime;
    };
    for (const Case& c : {Case{"first-time player", true}, Case{"returning player", false}}) {
        SCOPED_TRACE(c.what);
        progress().saveIsFirstTime(c.firstTime);
        // Both cases share one round, so hints left visible by the first pass are hidden before
        // the second one checks which of them appears.
        hud->tipSprite->setVisible(false);
        hud->firstTipSprite->setVisible(false);
        videoAsks.clear();
        finishCooldown();
        // The saved first-time flag chooses the hint that the end of the cooldown shows. The tap
        // below hides it and clears the flag in both cases.
        eng::Sprite* hint = c.firstTime ? hud->firstTipSprite : hud->tipSprite;
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hud->doubleSkillBtn->getColor(), eng::Color3B::white());

        tap(SKILL_X, SKILL_Y);
        EXPECT_EQ(videoAsks, std::vector<int>{13});
        EXPECT_FALSE(hint->isVisible());
        EXPECT_FALSE(progress().getIsFirstTime());
        EXPECT_FALSE(hud->isDoubleSkill());
        EXPECT_FALSE(hud->crossSprite->isVisible());

        // The tap grants nothing by itself; the charge arrives with a result of 1. The frame after
        // it lets the HUD show the cross, the count and the charge hint, and the request for that
        // hint is then cleared so that it is shown once.
        videoResult(VIDEO_ID_DOUBLE_SKILL, 1);
        frames(1);
        EXPECT_EQ(progress().getDoubleSkillNum(), 1);
        EXPECT_TRUE(hud->crossSprite->isVisible());
        EXPECT_TRUE(hud->doubleSkillNumLabel->isVisible());
        EXPECT_EQ(text(hud->doubleSkillNumLabel), "1");
        EXPECT_TRUE(hud->usedTipSprite->isVisible());
        EXPECT_FALSE(context->run().showDoubleSkillHint);

        // Spending the charge hides the charge hint too.
        tap(SKILL_X, SKILL_Y);
        EXPECT_TRUE(hud->isDoubleSkill());
        EXPECT_FALSE(hud->usedTipSprite->isVisible());
        // Winning the level switches the skill off and starts a new cooldown, which finishCooldown
        // runs down in the next pass. The use count goes back to zero so that the second case
        // starts like the first.
        run->doNextLevel();
        hud->setDoubleSkillUseNum(0);
    }
}

TEST_F(LayerDataTest, FailedVideoLeavesTheButtonUsableForAnotherRequest) {
    finishCooldown();
    tap(SKILL_X, SKILL_Y);
    // A result of 0 means no charge. The button must not stay blocked waiting for a video, so the
    // second tap adds another 13 to the list, which is not cleared in between.
    videoResult(VIDEO_ID_DOUBLE_SKILL, 0);
    frames(1);
    EXPECT_EQ(progress().getDoubleSkillNum(), 0);
    EXPECT_FALSE(hud->crossSprite->isVisible());
    EXPECT_FALSE(hud->usedTipSprite->isVisible());
    tap(SKILL_X, SKILL_Y);
    EXPECT_EQ(videoAsks, (std::vector<int>{13, 13}));
}

TEST_F(LayerDataTest, CooldownAfterAWonLevelIs30sThen60s) {
    struct Use {
        int cooldown;
    };
    // Both uses happen in one round without resetting the use count, and that is what the longer
    // second cooldown depends on.
    for (const Use& use : {Use{1800}, Use{3600}}) {
        SCOPED_TRACE(use.cooldown);
        finishCooldown();
        // Saved again in each pass because the tap spends the charge; without one the tap would
        // ask for a video and the skill would stay off.
        progress().saveDoubleSkillNum(1);
        frames(1);
        tap(SKILL_X, SKILL_Y);
        ASSERT_TRUE(hud->isDoubleSkill());
        run->doNextLevel();
        EXPECT_FALSE(hud->isDoubleSkill());
        EXPECT_EQ(hud->getDoubleSkillCD(), use.cooldown);
        EXPECT_EQ(hud->doubleSkillBtn->getColor(), eng::Color3B(100, 100, 100));
        EXPECT_FALSE(hud->crossSprite->isVisible());
        EXPECT_FALSE(hud->doubleSkillNumLabel->isVisible());
        frames(1);
        EXPECT_TRUE(hud->skillTimeLabel->isVisible());
        // One frame has already been counted, so the labels read 1799 / 60 = 29 seconds and 3599 /
        // 60 = 59 seconds.
        EXPECT_EQ(text(hud->skillTimeLabel), NodeTool::timeStr((use.cooldown - 1) / 60, 1));
    }
}

TEST_F(LayerDataTest, LevelWonWithoutTheSkillLeavesButtonAndCooldownAlone) {
    frames(10);
    run->doNextLevel();
    // Winning a level restarts the cooldown only if the skill was in use. Here the ten frames are
    // simply taken off, 1800 - 10, and a button that is already ready stays ready.
    EXPECT_EQ(hud->getDoubleSkillCD(), 1790);
    EXPECT_EQ(hud->doubleSkillBtn->getColor(), eng::Color3B(100, 100, 100));

    finishCooldown();
    run->doNextLevel();
    EXPECT_EQ(hud->getDoubleSkillCD(), 0);
    EXPECT_EQ(hud->doubleSkillBtn->getColor(), eng::Color3B::white());
}

TEST_F(LayerDataTest, PauseDialogFreezesClockAndCooldownUntilResumed) {
    frames(10);
    openPause();
    int clock = hud->getGameTimeLeft();
    int cooldown = hud->getDoubleSkillCD();
    // The dialog: a picture of the round, the dark veil, the panel and three buttons.
    EXPECT_GE(running()->getChildrenCount(), 5u);
    ASSERT_NE(dialogButton(TAG_RESUME), nullptr);
    EXPECT_EQ(dialogButton(TAG_RESUME)->getPosition(), eng::Vec2(RESUME_X, DIALOG_ROW_Y));
    EXPECT_EQ(dialogButton(TAG_SOUND)->getPosition(), eng::Vec2(SOUND_X, DIALOG_ROW_Y));
    EXPECT_EQ(dialogButton(TAG_GIVE_UP)->getPosition(), eng::Vec2(GIVE_UP_X, DIALOG_ROW_Y));
    // Full scale shows that the pop-in has ended, so the buttons are where the taps expect them.
    EXPECT_FLOAT_EQ(dialogButton(TAG_RESUME)->getScale(), 1.0f);
    frames(120);
    EXPECT_EQ(hud->getGameTimeLeft(), clock);
    EXPECT_EQ(hud->getDoubleSkillCD(), cooldown);

    tap(RESUME_X, DIALOG_ROW_Y);
    // The frame that brings the round back does not count for it; both counters go on with the
    // next frame.
    frames(1);
    EXPECT_EQ(running(), game);
    EXPECT_EQ(hud->getGameTimeLeft(), clock);
    frames(1);
    EXPECT_EQ(hud->getGameTimeLeft(), clock - 1);
    EXPECT_EQ(hud->getDoubleSkillCD(), cooldown - 1);
}

TEST_F(LayerDataTest, TwoReleasesOfResumeInOneFrameCloseOnlyTheDialog) {
    openPause();
    tap(RESUME_X, DIALOG_ROW_Y);
    // No frame runs between the two taps, so the dialog is still in front for the second one. If
    // that closed a scene as well, the round would leave the stack and the director would end.
    tap(RESUME_X, DIALOG_ROW_Y);
    frames(1);
    EXPECT_FALSE(eng::Director::getInstance()->isEnded());
    EXPECT_EQ(running(), game);
    EXPECT_EQ(eng::Director::getInstance()->getSceneStackSize(), 1u);
}

TEST_F(LayerDataTest, TwoTapsInOneFrameOpenOneDialogThatOneCloseCloses) {
    struct Button {
        float x, y;
    };
    const Button pause{PAUSE_X, PAUSE_Y}, help{HELP_X, HELP_Y};
    struct Case {
        const char* what;
        Button first, second;
        // Where the dialog that opened closes: resume of the pause dialog, back of the help page.
        Button close;
    };
    // In the mixed cases the first tap wins and the second is dropped, so the closing position
    // belongs to the first dialog.
    const Case cases[] = {
        {"pause twice", pause, pause, {RESUME_X, DIALOG_ROW_Y}},
        {"help twice", help, help, {40, 920}},
        {"pause then help", pause, help, {RESUME_X, DIALOG_ROW_Y}},
        {"help then pause", help, pause, {40, 920}},
    };
    eng::Director* director = eng::Director::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tap(c.first.x, c.first.y);
        tap(c.second.x, c.second.y);
        frames(30);
        EXPECT_EQ(director->getSceneStackSize(), 2u);
        tap(c.close.x, c.close.y);
        frames(1);
        EXPECT_EQ(running(), game) << "one close brings the round back";
        EXPECT_EQ(director->getSceneStackSize(), 1u);
        // Takes off scenes that a failed case left behind, so the next case starts from the round
        // again.
        while (director->getSceneStackSize() > 1) {
            director->popScene();
            frames(1);
        }
    }
}

TEST_F(LayerDataTest, GivingUpActsAtOnceAfterADoubleTapOnPause) {
    context->run().currentLevel = 4;
    tap(PAUSE_X, PAUSE_Y);
    tap(PAUSE_X, PAUSE_Y);
    frames(30);
    tap(GIVE_UP_X, DIALOG_ROW_Y);
    // Checked before a frame has run: the level is saved by the tap itself, and the change of
    // scene follows in later frames. Level index 4 is saved as 5.
    EXPECT_EQ(progress().getPreLevel(), 5);
    frames(3);
    EXPECT_TRUE(inOrFadingToMenu());
}

TEST_F(LayerDataTest, SoundButtonTwiceRestoresBothSwitches) {
    openPause();
    eng::ui::Button* sound = dialogButton(TAG_SOUND);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->isBright());
    tap(SOUND_X, DIALOG_ROW_Y);
    // One button drives both switches, and its brightness follows them: bright with sound on,
    // dimmed with sound off.
    EXPECT_FALSE(context->audio().musicOn());
    EXPECT_FALSE(context->audio().effectsOn());
    EXPECT_FALSE(sound->isBright());
    EXPECT_EQ(running(), dialogButton(TAG_SOUND)->getScene()) << "the dialog stays";
    tap(SOUND_X, DIALOG_ROW_Y);
    EXPECT_TRUE(context->audio().musicOn());
    EXPECT_TRUE(context->audio().effectsOn());
    EXPECT_TRUE(sound->isBright());
}

TEST_F(LayerDataTest, SoundButtonStartsDimmedWhileTheSoundIsOff) {
    // Switched off before the dialog opens, because the button has to take its first look from the
    // current state and not from a press. A single tap must then turn the sound on.
    context->audio().setSoundOn(false);
    openPause();
    ASSERT_NE(dialogButton(TAG_SOUND), nullptr);
    EXPECT_FALSE(dialogButton(TAG_SOUND)->isBright());
    tap(SOUND_X, DIALOG_ROW_Y);
    EXPECT_TRUE(context->audio().musicOn());
    EXPECT_TRUE(dialogButton(TAG_SOUND)->isBright());
}

TEST_F(LayerDataTest, GivingUpInThePauseDialogSavesTheLevelAndGoesToTheMenu) {
    context->run().currentLevel = 8;
    openPause();
    tap(GIVE_UP_X, DIALOG_ROW_Y);
    EXPECT_EQ(progress().getPreLevel(), 9);
    // Giving up takes two steps: the dialog closes and the round is in front again, then the round
    // leaves for the menu.
    frames(1);
    EXPECT_EQ(running(), game);
    frames(2);
    EXPECT_TRUE(inOrFadingToMenu());
}

TEST_F(LayerDataTest, HelpPageOpensAndItsBackButtonCloses) {
    tap(HELP_X, HELP_Y);
    frames(30);
    ASSERT_NE(running(), game);
    // The back button of the help page carries the same tag as resume in the pause dialog. They
    // are in different scenes, so the lookup in the running scene tells them apart.
    eng::Node* back = running()->getChildByTag(TAG_RESUME);
    ASSERT_NE(dynamic_cast<eng::ui::Button*>(back), nullptr);
    EXPECT_EQ(back->getPosition(), eng::Vec2(40, 920));
    int clock = hud->getGameTimeLeft();
    frames(10);
    EXPECT_EQ(hud->getGameTimeLeft(), clock);
    tap(40, 920);
    frames(1);
    EXPECT_EQ(running(), game);
}

TEST_F(LayerDataTest, DialogBackdropIsTheRoundUprightUnderADarkVeil) {
    testing_support::RealRenderer real(renderer.get());
    ASSERT_TRUE(real) << "no real renderer";
    eng::RendererSoftware* sdl = real.get();
    // The round is started again once the real renderer is in place, and its HUD fetched anew, so
    // the pixels read below come from this round.
    run = startRound();
    hud = game->getDataLayer();
    ASSERT_NE(hud, nullptr);
    frames(1);
    eng::Image round;
    // Read before the dialog opens, as the reference for the comparison with the veiled picture.
    ASSERT_TRUE(sdl->readFrame(round));
    openPause();
    eng::Image dialog;
    ASSERT_TRUE(sdl->readFrame(dialog));

    // Picture rows count from the top: the pause and help buttons near the top, the coin icon
    // near the bottom. Under the veil each shows where it was, at 45/255 of its brightness.
    struct Probe {
        const char* what;
        int x, row;
    };
    // Scene heights count from the bottom and picture rows from the top, so a point at y 915 is in
    // row 960 - 915 = 45 and the coin icon at y 40 is in row 920. A backdrop drawn upside down
    // would swap the two ends.
    const Probe probes[] = {{"pause button", 40, 960 - 915},
                            {"help button", 108, 960 - 915},
                            {"coin icon", 18, 960 - 40},
                            {"ground strip", 270, 960 - 20}};
    // Guards against an empty picture: if both frames were black, the brightness checks below
    // would pass without proving anything.
    EXPECT_GT(round.pixel(40, 45).b, 150) << "the pause button is blue";
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        eng::Color4B was = round.pixel(p.x, p.row);
        eng::Color4B now = dialog.pixel(p.x, p.row);
        for (auto [before, after] : {std::pair{was.r, now.r}, {was.g, now.g}, {was.b, now.b}}) {
            // For example, a channel of 200 becomes 200 * 45 / 255, about 35, and values from 28
            // to 43 pass.
            EXPECT_NEAR(after, before * 45 / 255.0, 8);
        }
    }
}

TEST_F(LayerDataTest, TouchesReachTheGameLayerThroughTheHud) {
    // The HUD lies above the game layer, so a drag across the field starts the game only if the
    // HUD lets the touch through.
    drag(300, 500, 200, 400);
    EXPECT_TRUE(run->isStartGame());
}

}  // namespace
