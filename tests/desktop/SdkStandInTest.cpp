// The desktop SDK stand-in, headless end to end: the video scene, its result on the main loop,
// skipping, sharing to the clipboard, the leaderboard, the about card and the quit question.
#include "engine/backend/BackendSdl.h"
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridge.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"

#include "SdkStandIn.h"
#include "app/GameScene.h"
#include "common/SceneBase.h"
#include "menu/MenuScene.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"
#include "support/CountingScene.h"
#include "support/GameTest.h"

#include <SDL2/SDL.h>  // tests get no SDL include path
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::CountingScene;

// Every text shown under `node`, depth first.
void collectTexts(const eng::Node* node, std::vector<std::string>& texts) {
    // The three casts are independent tests: a node that is none of these label kinds adds no text
    // of its own, but the walk still goes into its children.
    if (auto* text = dynamic_cast<const eng::LabelTTF*>(node)) texts.push_back(text->getString());
    if (auto* text = dynamic_cast<const eng::LabelBMFont*>(node))
        texts.push_back(text->getString());
    if (auto* text = dynamic_cast<const eng::LabelAtlas*>(node)) texts.push_back(text->getString());
    // `node` must not be null here. The casts above would bear a null pointer, this call would
    // not, so `shows` checks before it calls.
    for (const eng::Node* child : node->getChildren()) collectTexts(child, texts);
}

// Compares whole strings, not parts: looking for "3" does not match a label that reads "3.  LEVEL
// 5". A null node shows nothing, so a scene that never came gives false instead of a crash.
bool shows(const eng::Node* node, const std::string& text) {
    std::vector<std::string> texts;
    if (node) collectTexts(node, texts);
    for (const std::string& t : texts) {
        if (t == text) return true;
    }
    return false;
}

class SdkStandInTest : public testing_support::GameTest {
protected:
    // Where the buttons stand on the 540 x 960 design area.
    static constexpr float SKIP_X = 270, SKIP_Y = 192;
    static constexpr float YES_X = 170, NO_X = 370, ANSWER_Y = 420;
    static constexpr float BOARD_CLOSE_Y = 230, ABOUT_CLOSE_Y = 270;

    void SetUp() override {
        GameTest::SetUp();
        freshStandIn();
        scene = CountingScene::make(*context);
        ASSERT_NE(scene, nullptr);
        eng::Director::getInstance()->runWithScene(scene);
        frames(1);
    }

    void TearDown() override {
        // The registry's methods call into the stand-in: they go before it does.
        eng::JavaBridgeRegistry::getInstance().unregisterAll();
        standIn.reset();
        GameTest::TearDown();
    }

    /// Replaces the stand-in with a new one of the fixture's game, installed headless over a
    /// board in memory: nothing of an earlier video, card or board is left.
    void freshStandIn() {
        eng::JavaBridgeRegistry& registry = eng::JavaBridgeRegistry::getInstance();
        registry.unregisterAll();
        standIn.reset();
        standIn = std::make_unique<SdkStandIn>(*app);
        standIn->install(registry, false);
        standIn->setBoard(LocalBoard::open(""));
    }

    // Press and release come in the same frame gap. What the tap sets off on the main loop, such
    // as a scene change, shows only after a following `frames()` call.
    void tap(float x, float y) {
        touch(eng::TouchPhase::Began, x, y);
        touch(eng::TouchPhase::Ended, x, y);
    }

    static eng::Scene* running() { return eng::Director::getInstance()->getRunningScene(); }
    static void key(eng::KeyCode code) {
        // Goes straight to the director's dispatcher, past any window. The quit test also sends
        // keys through a real SDL window, to cover the translation from SDL's key codes.
        eng::EventDispatcher* keys = eng::Director::getInstance()->getEventDispatcher();
        keys->dispatchKey(code, true);
        keys->dispatchKey(code, false);
    }
    static eng::BackendSdl::Definition windowDefinition() {
        eng::BackendSdl::Definition definition;
        definition.width = 540;
        definition.height = 960;
        return definition;
    }
    // The bridge's counter stays above zero from a video request until its answer arrives, so this
    // tells "asked and not yet answered", whether or not a video scene is showing.
    bool busy() { return bridge().getBusyCounter() != 0; }

    std::unique_ptr<SdkStandIn> standIn;
    CountingScene* scene = nullptr;
};

TEST_F(SdkStandInTest, WatchedVideoPaysOnTheMainLoopOnceTheGameSceneIsBack) {
    // The frames here add up to one video. The first puts the scene up, 90 and 89 more bring it to
    // 179 frames, and at 60 frames a second the third second ends with frame 180.
    GameData& data = progress();
    bridge().requestVideo(nullptr, VIDEO_ID_DOUBLE_SKILL);
    EXPECT_TRUE(busy()) << "no answer inside the call that asked";

    frames(1);
    eng::Scene* videoScene = standIn->getVideoScene();
    ASSERT_NE(videoScene, nullptr);
    EXPECT_EQ(running(), videoScene);
    for (const char* text : {"3", "WATCH TO THE END FOR THE REWARD"}) {
        EXPECT_TRUE(shows(videoScene, text)) << text;
    }
    // After 90 frames 1.5 of the 3 seconds are left, and the countdown rounds up: it reads 2, not
    // 1.
    frames(90);
    EXPECT_TRUE(shows(videoScene, "2")) << "halfway the countdown says 2";
    frames(89);  // 179 frames of video: just short of three seconds
    EXPECT_EQ(running(), videoScene);
    EXPECT_TRUE(busy());
    EXPECT_EQ(data.getDoubleSkillNum(), 0);
    EXPECT_EQ(scene->refreshes, 0);

    // A few frames rather than one: the last step of the countdown, the return to the game scene
    // and the answer from the main loop all have to fit in. The order matters, since the reward
    // refreshes whichever scene is running when it arrives.
    frames(3);
    EXPECT_EQ(running(), scene);
    EXPECT_FALSE(busy());
    EXPECT_EQ(data.getDoubleSkillNum(), 1);
    EXPECT_TRUE(run().showDoubleSkillHint);
    EXPECT_EQ(scene->refreshes, 1) << "the reward found the game scene running and refreshed it";
    EXPECT_EQ(standIn->getVideoScene(), nullptr);

    // Longer than another whole video of 180 frames, so a result sent twice, or a video started
    // again, would have shown up in the count by now.
    frames(200);
    EXPECT_EQ(scene->refreshes, 1) << "one result per video";
}

TEST_F(SdkStandInTest, ReviveVideoOverARoundReachesTheGameLayer) {
    // The fixture's counting scene has to go before a real round can be the running scene. From
    // here on the test compares with `game`, not with `scene`.
    resetDirector();
    ASSERT_NE(startRound(), nullptr);
    frames(2);
    bridge().requestVideo(nullptr, VIDEO_ID_REVIVE);
    frames(1);
    ASSERT_EQ(running(), standIn->getVideoScene());
    // The 180 frames of the video and five to spare for the way back and the answer.
    frames(185);
    EXPECT_EQ(running(), game);
    EXPECT_FALSE(busy());
    // The round's refresh took the earned revive (and scheduled it), so the flag is spent.
    EXPECT_FALSE(run().reviveEarned);
}

TEST_F(SdkStandInTest, RoundEndingInTheFrameOfARequestLeavesNoVideoWaitingAndNoRoundBehind) {
    // Each case asks for something over the round in the same frame gap as the round's way back
    // to the menu (the clock running out, or NO THANKS after REVIVE).
    struct Case {
        const char* what;
        // Called between two frames, after the round has settled. Whatever it asks for is still
        // pending when the next single frame runs, which is how the two scene changes come to
        // meet.
        std::function<void(GameScene*)> gap;
        int videoAsked;  // 0: none
    };
    // As the round's clock leaves: the game's way to the menu at the next tick.
    auto clockRunsOut = [](GameScene* round) {
        // The scheduled callback runs after this lambda has returned, so it refers to the context
        // itself and not to the local pointer `round`.
        GameContext& roundContext = round->context();
        // A delay of zero still waits for the next tick. The round is therefore not left inside
        // this call, and the case can add its own request in the same gap.
        round->getDataLayer()->scheduleOnce(
            [&roundContext](float dt) { roundContext.flow().gotoMainMenuScene(dt); }, 0.0f,
            "gotoMainMenuScene");
    };
    const Case cases[] = {
        {"x2 on the clock's last frame",
         [&](GameScene* round) {
             // The way to the menu is scheduled before the video is asked for, and no frame runs
             // between the two, so the next frame has to deal with both.
             clockRunsOut(round);
             bridge().requestVideo(nullptr, VIDEO_ID_DOUBLE_SKILL);
         },
         13},
        {"REVIVE then NO THANKS",
         [this](GameScene* round) {
             // Here the request comes first and the round is declined after it, the other way
             // round from the clock's case.
             bridge().requestVideo(nullptr, VIDEO_ID_REVIVE);
             round->getGameLayer()->onPopupDeclined(7);
         },
         7},
        {"pause on the clock's last frame",
         [&](GameScene* round) {
             clockRunsOut(round);
             round->getDataLayer()->stopView();
         },
         0},
    };
    eng::Director* director = eng::Director::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDirector();
        freshStandIn();
        ASSERT_NE(startRound(), nullptr);
        frames(2);
        // Capturing starts before the gap, as the line about the video may be written inside the
        // request itself or only in the frame after it.
        eng::LogCapture log;
        c.gap(game);
        frames(1);
        if (c.videoAsked) {
            EXPECT_TRUE(log.contains("playing video " + std::to_string(c.videoAsked)));
        }
        // At 60 frames a second the fade takes 60 frames; the other ten let the menu become the
        // running scene and the old round leave.
        frames(70);  // the 1 s fade to the menu
        EXPECT_NE(dynamic_cast<MenuScene*>(running()), nullptr);
        EXPECT_EQ(director->getSceneStackSize(), 1u) << "no old round left at the bottom";
        EXPECT_FALSE(busy()) << "the request was answered";
        EXPECT_EQ(standIn->getVideoScene(), nullptr);
        EXPECT_EQ(progress().getDoubleSkillNum(), 0) << "nothing watched, nothing paid";

        // Later requests are served as usual, and the cancelled one sends no second answer.
        int coins = progress().getMoneyNum();
        bridge().requestVideo(nullptr, VIDEO_ID_LOTTERY);
        frames(1);
        ASSERT_NE(standIn->getVideoScene(), nullptr);
        EXPECT_EQ(running(), standIn->getVideoScene());
        // One second into the new video. If the cancelled request still sent a late answer, the
        // counter would already be back at zero here.
        frames(60);
        EXPECT_TRUE(busy());
        // 60 and 125 frames make 185, just past the 180 of a full video.
        frames(125);
        EXPECT_FALSE(busy());
        // Compared with the coins held before this request, because the lottery videos of earlier
        // cases may already have paid 5 each.
        EXPECT_EQ(progress().getMoneyNum(), coins + 5);
        EXPECT_EQ(director->getSceneStackSize(), 1u);
    }
}

TEST_F(SdkStandInTest, SkipPopsTheVideoAndAnswersZeroLater) {
    bridge().requestVideo(nullptr, VIDEO_ID_REVIVE);
    // Half a second in, so the video is well away from its own end and only the tap can finish it.
    frames(30);
    ASSERT_EQ(running(), standIn->getVideoScene());

    tap(SKIP_X, SKIP_Y);
    EXPECT_TRUE(busy()) << "the skip answers from the main loop, not from the touch";
    frames(3);

    EXPECT_EQ(running(), scene);
    EXPECT_FALSE(busy());
    // An answer of zero sets the bridge free but gives nothing: no revive is earned and the scene
    // is not refreshed.
    EXPECT_FALSE(run().reviveEarned);
    EXPECT_EQ(scene->refreshes, 0);

    // The bridge is idle again: the next request plays a new video.
    bridge().requestVideo(nullptr, VIDEO_ID_LOTTERY);
    frames(1);
    EXPECT_NE(standIn->getVideoScene(), nullptr);
    frames(185);
    EXPECT_EQ(progress().getMoneyNum(), 5);
}

TEST_F(SdkStandInTest, TouchesOutsideSkipDoNotEndTheVideo) {
    bridge().requestVideo(nullptr, VIDEO_ID_REVIVE);
    frames(10);
    // One tap far above the button, and one at the button's own height but 120 to its right, at x
    // = 390. The second shows that the width counts as well as the height.
    tap(270, 700);
    tap(SKIP_X + 120, SKIP_Y);
    frames(3);
    EXPECT_EQ(running(), standIn->getVideoScene());
    EXPECT_TRUE(busy());
}

TEST_F(SdkStandInTest, VideoAskedWhileOnePlaysIsRefused) {
    bridge().requestVideo(nullptr, VIDEO_ID_REVIVE);
    frames(5);
    eng::Scene* first = standIn->getVideoScene();
    eng::LogCapture log;
    EXPECT_EQ(standIn->sendVideoInfo(VIDEO_ID_DOUBLE_SKILL), 0);
    EXPECT_TRUE(log.contains("sdk stand-in:"));
    frames(1);
    EXPECT_EQ(running(), first);
    // Two scenes: the game scene and the first video. A third would mean that the refused one had
    // been pushed as well.
    EXPECT_EQ(eng::Director::getInstance()->getSceneStackSize(), 2u);
}

TEST_F(SdkStandInTest, WithoutASceneTheVideoCountsAsNotWatched) {
    // Leaves the director with no running scene, so there is nothing to show a video over.
    resetDirector();
    eng::LogCapture log;
    bridge().requestVideo(nullptr, VIDEO_ID_DOUBLE_SKILL);
    EXPECT_TRUE(log.contains("no scene"));
    EXPECT_TRUE(busy());
    // Even a failure known at once is answered by the main loop and not inside the call, so
    // callers get the same order of events as with a played video.
    frames(1);
    EXPECT_FALSE(busy()) << "the game hears a failure and may ask again";
    EXPECT_EQ(progress().getDoubleSkillNum(), 0);
}

TEST_F(SdkStandInTest, ShareCopiesTheLevelToTheClipboardAndSaysSo) {
    struct Case {
        // `clipboard` says whether a writer is set at all, and `copies` what that writer returns.
        // The last two cases differ in how copying fails but must show the same tip.
        const char* label;
        bool clipboard;
        bool copies;
        const char* tip;
    };
    const Case cases[] = {
        {"copied", true, true, "LEVEL 12 COPIED TO THE CLIPBOARD"},
        {"clipboard refused", true, false, "COULD NOT COPY THE SHARE TEXT"},
        {"no clipboard (headless)", false, false, "COULD NOT COPY THE SHARE TEXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> copied;
        if (c.clipboard) {
            // The writer refers to this pass's `copied` and `c`. That holds because the next pass
            // replaces the writer before it shares again, and the last pass leaves none set.
            standIn->setClipboardWriter([&](const std::string& text) {
                copied.push_back(text);
                return c.copies;
            });
        } else {
            standIn->setClipboardWriter(nullptr);
        }
        eng::LogCapture log;
        // The tip is looked for right after this call with no frame between, so it has to be on
        // the running scene by the time `share` returns.
        PlatformBridge::share(12);
        EXPECT_TRUE(shows(running(), c.tip));
        EXPECT_EQ(copied.size(), c.clipboard ? 1u : 0u);
        if (c.clipboard) {
            EXPECT_EQ(copied[0], SdkStandIn::shareText(12));
        }
        // Leaves out the first letter so that both "Level 12" and "level 12" match.
        EXPECT_TRUE(log.contains("evel 12")) << "the log says what was shared";
        EXPECT_EQ(running(), scene);
        frames(125);
        EXPECT_FALSE(shows(running(), c.tip)) << "the tip leaves";
    }
    EXPECT_NE(SdkStandIn::shareText(34).find("level 34"), std::string::npos);
}

// The tip is read before it goes: it stands still at full strength for a while, then fades, in
// the capitals every other text of the game is written in.
TEST_F(SdkStandInTest, TheShareTipStaysReadableThenFades) {
    PlatformBridge::share(12);
    // Found by its tag, as the tip is a direct child of whichever scene is running.
    eng::Node* tip = running()->getChildByTag(SdkStandIn::TAG_TIP);
    ASSERT_NE(tip, nullptr);
    eng::Vec2 at = tip->getPosition();
    std::vector<std::string> texts;
    collectTexts(tip, texts);
    ASSERT_EQ(texts.size(), 1u);
    // The cast is needed because `std::islower` is undefined for negative values, which a plain
    // `char` can hold.
    for (char ch : texts[0]) EXPECT_FALSE(std::islower(static_cast<unsigned char>(ch))) << ch;
    // Despite its name, `second` counts steps of 30 frames, so the tip is checked at frames 30, 60
    // and 90.
    for (int second = 0; second < 3; ++second) {
        frames(30);
        SCOPED_TRACE(second);
        EXPECT_EQ(tip->getOpacity(), 255) << "no fading while it is read";
        EXPECT_EQ(tip->getPosition(), at) << "it stands still";
    }
    // Frame 110: the tip has begun to fade but is still there, so the pointer can still be read.
    frames(20);
    EXPECT_LT(tip->getOpacity(), 255) << "then it fades";
    // Frame 140. From here `tip` is no longer used, since the node has left the scene; only a new
    // search by tag tells that it is gone.
    frames(30);
    EXPECT_EQ(running()->getChildByTag(SdkStandIn::TAG_TIP), nullptr) << "and leaves";
    // A second tip takes the place of one still shown.
    PlatformBridge::share(3);
    PlatformBridge::share(4);
    // Counted by hand, because `getChildByTag` returns a single node and would hide a second tip
    // with the same tag.
    int tips = 0;
    for (eng::Node* child : running()->getChildren())
        tips += child->getTag() == SdkStandIn::TAG_TIP;
    EXPECT_EQ(tips, 1);
}

// The countdown is drawn from digits made at its size: a small font blown up four times blurs.
TEST_F(SdkStandInTest, TheVideoCountdownIsDrawnAtItsOwnSize) {
    bridge().requestVideo(nullptr, VIDEO_ID_LOTTERY);
    frames(1);
    eng::Scene* video = standIn->getVideoScene();
    ASSERT_NE(video, nullptr);
    const eng::LabelAtlas* countdown = nullptr;
    // Looks only at the scene's direct children. The cast picks out the label drawn from a digit
    // strip; the scene's other children are passed over.
    for (eng::Node* child : video->getChildren()) {
        if (auto* digits = dynamic_cast<const eng::LabelAtlas*>(child)) countdown = digits;
    }
    ASSERT_NE(countdown, nullptr) << "digits of a strip";
    EXPECT_EQ(countdown->getString(), "3");
    // A scale of 1 both ways together with the item height below proves the size: 72 or more comes
    // from the strip itself, not from stretching small digits.
    EXPECT_FLOAT_EQ(countdown->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(countdown->getScaleY(), 1.0f);
    EXPECT_GE(countdown->getItemHeight(), 72) << "large enough to read across the room";
}

TEST_F(SdkStandInTest, LeaderboardRecordsLevelsWithTheirDayAndShowsTheBestFirst) {
    PlatformBridge::showRank(0);
    frames(1);
    ASSERT_EQ(running(), standIn->getBoardScene());
    EXPECT_TRUE(shows(running(), "NO LEVELS YET: PLAY A ROUND!")) << "level 0 is no record";
    tap(270, BOARD_CLOSE_Y);
    frames(2);
    EXPECT_EQ(running(), scene);
    EXPECT_EQ(standIn->getBoardScene(), nullptr);

    // Out of order and with 9 twice, so the final board has to sort and to drop the repeat. With
    // the 7 added below, five requests leave four rows: 9, 7, 5, 3.
    for (int level : {5, 3, 9, 9}) {
        PlatformBridge::showRank(level);
        frames(1);
        ASSERT_EQ(running(), standIn->getBoardScene()) << level;
        EXPECT_EQ(eng::Director::getInstance()->getSceneStackSize(), 2u);
        key(eng::KeyCode::OTHER);  // keys do nothing on the board
        tap(270, BOARD_CLOSE_Y);
        frames(2);
    }
    PlatformBridge::showRank(7);
    frames(1);
    eng::Scene* board = standIn->getBoardScene();
    for (const char* row : {"1.  LEVEL 9", "2.  LEVEL 7", "3.  LEVEL 5", "4.  LEVEL 3"}) {
        EXPECT_TRUE(shows(board, row)) << row;
    }
    EXPECT_FALSE(shows(board, "5.  LEVEL 9")) << "a level is kept once";
    std::vector<std::string> texts;
    collectTexts(board, texts);
    int days = 0;
    // Recognises a day by its shape, ten characters with dashes at positions 4 and 7 (year, month,
    // day). Each match adds 1, so the sum is the number of rows with a day.
    for (const std::string& t : texts) days += t.size() == 10 && t[4] == '-' && t[7] == '-';
    EXPECT_EQ(days, 4) << "each row has its day";
    EXPECT_EQ(progress().getMaxLevel(), 0) << "the game's own keys are untouched";
}

// A round's level reaches the board as the round ends, whichever way it ends, without a tap on
// RANK: the board shows the rounds played, not only the best levels somebody asked it to keep.
TEST_F(SdkStandInTest, EveryRoundEndRecordsTheLevelOnTheBoard) {
    struct Case {
        const char* what;
        // Ends the round, or does the last thing that leads to its end. It must return before a
        // frame runs, as the board is checked right after it and has to be empty still.
        std::function<void(GameScene*)> end;
    };
    const Case cases[] = {
        {"the loss check with no revive left",
         [](GameScene* round) {
             GameRun* run = round->getGameLayer();
             // With no revive left the check ends the round instead of offering one. The block is
             // then set up by hand, both as a child of the layer and in the run's own list.
             run->reviveNum = 0;
             ObjBlock* low = ObjBlock::create(round->context(), 0);
             low->setPosition(117, 132);
             run->addChild(low, 1, TAG_BLOCK);
             run->blocks.emplace_back(low);
             run->checkForLoss(0);
         }},
        {"NO THANKS", [](GameScene* round) { round->getDataLayer()->onPopupDeclined(7); }},
        {"the round clock", [](GameScene* round) { round->getDataLayer()->setGameTimeLeft(1); }},
        {"giving up in the pause dialog",
         [this](GameScene* round) {
             // The pause dialog gets 30 frames to appear and settle before its button is tapped.
             round->getDataLayer()->stopView();
             frames(30);
             tap(470, 830);  // the home button
         }},
    };
    int level = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDirector();
        std::unique_ptr<LocalBoard> fresh = LocalBoard::open("");
        LocalBoard* board = fresh.get();
        standIn->setBoard(std::move(fresh));
        ASSERT_NE(startRound(), nullptr);
        frames(2);
        // The level is stored one lower than it is shown: 4 here must reach the board, and the
        // saved last level, as 5.
        run().currentLevel = level;
        c.end(game);
        EXPECT_TRUE(board->best(8).empty()) << "not inside the call that ends the round";
        frames(3);
        ASSERT_EQ(board->best(8).size(), 1u);
        EXPECT_EQ(board->best(8)[0].level, level + 1);
        EXPECT_EQ(progress().getPreLevel(), level + 1) << "the board's is LAST";
        EXPECT_EQ(standIn->getBoardScene(), nullptr) << "nothing is shown";
        frames(70);
        EXPECT_NE(dynamic_cast<MenuScene*>(running()), nullptr);
        // The passes run with 4, 7, 10 and 13 and so record 5, 8, 11 and 14. A last level left by
        // an earlier pass can never be taken for the right one.
        level += 3;
    }
}

TEST_F(SdkStandInTest, LeaderboardFileLiesBesideTheProgressStore) {
    namespace fs = std::filesystem;
    // Removed at the start as well as at the end, so a run that was broken off cannot leave a
    // board with old levels here.
    fs::path folder = fs::path(::testing::TempDir()) / "standin-board";
    fs::remove_all(folder);
    {
        // A game whose progress is saved in the folder, and its stand-in with no board set:
        // the board is opened on first use, from the folder of the game's store.
        auto progressStore = eng::KeyValueStore::open((folder / "progress.db").string());
        ASSERT_NE(progressStore, nullptr);
        AppDelegate saved(progressStore.get());
        SdkStandIn savedStandIn(saved);
        eng::JavaBridgeRegistry& registry = eng::JavaBridgeRegistry::getInstance();
        registry.unregisterAll();
        savedStandIn.install(registry, false);
        PlatformBridge::showRank(6);
        // Checked before any frame runs: the level is written to disk inside `showRank`, not when
        // the board closes. Opening the file a second time shows what is really stored, not what
        // the first board holds in memory.
        EXPECT_TRUE(fs::exists(folder / SdkStandIn::BOARD_FILE));
        auto again = LocalBoard::open((folder / SdkStandIn::BOARD_FILE).string());
        ASSERT_EQ(again->best(5).size(), 1u);
        EXPECT_EQ(again->best(5)[0].level, 6);
        // The board shown is the saved game's: it closes before that game goes.
        frames(1);
        ASSERT_EQ(running(), savedStandIn.getBoardScene());
        tap(270, BOARD_CLOSE_Y);
        frames(2);
        EXPECT_EQ(running(), scene);
        // Must come before the block ends. The registry would otherwise keep methods that call
        // into `savedStandIn` after it is destroyed.
        registry.unregisterAll();
    }
    // The newest game took the SDK's answers; the fixture's game takes them and its calls back.
    context->bridge().listenForAnswers();
    standIn->install(eng::JavaBridgeRegistry::getInstance(), false);
    // Only after the block has closed the store that lies in this folder.
    fs::remove_all(folder);
}

TEST_F(SdkStandInTest, MoreShowsTheAboutCardWithVersionAndLicenceAndNoAddress) {
    // The page is passed as a plain number and cast, and both values must open the same card.
    for (int index : {static_cast<int>(URL_MORE_GAMES), 7}) {
        SCOPED_TRACE(index);
        PlatformBridge::openUrl(static_cast<UrlPage>(index));
        frames(1);
        eng::Scene* about = standIn->getAboutScene();
        ASSERT_EQ(running(), about);
        EXPECT_TRUE(shows(about, std::string("VERSION ") + SdkStandIn::version()));
        EXPECT_TRUE(shows(about, "FREE SOFTWARE UNDER THE MIT LICENCE"));
        std::vector<std::string> texts;
        collectTexts(about, texts);
        for (const std::string& t : texts) {
            // Searched in capitals, the case in which the card's own texts are written.
            EXPECT_EQ(t.find("WWW"), std::string::npos) << t;
            EXPECT_EQ(t.find("HTTP"), std::string::npos) << t;
        }
        tap(270, ABOUT_CLOSE_Y);
        frames(2);
        EXPECT_EQ(running(), scene);
    }
}

// Escape and Enter answer every card as its one button does; other keys answer none.
TEST_F(SdkStandInTest, EscapeAndEnterAnswerTheVideoTheBoardAndTheAboutCard) {
    struct Card {
        const char* name;
        std::function<void()> open;
        std::function<eng::Scene*()> shown;
    };
    const Card cards[] = {
        {"video", [this] { bridge().requestVideo(nullptr, VIDEO_ID_LOTTERY); },
         [this] { return standIn->getVideoScene(); }},
        {"board", [] { PlatformBridge::showRank(4); }, [this] { return standIn->getBoardScene(); }},
        {"about", [] { PlatformBridge::openUrl(URL_MORE_GAMES); },
         [this] { return standIn->getAboutScene(); }},
    };
    for (const Card& card : cards) {
        for (eng::KeyCode answer : {eng::KeyCode::BACK, eng::KeyCode::ENTER}) {
            SCOPED_TRACE(std::string(card.name) +
                         (answer == eng::KeyCode::BACK ? " by Escape" : " by Enter"));
            // A lottery video watched to the end pays coins, so an unchanged number proves that
            // the key skipped it. The other two cards never touch the coins.
            int coins = progress().getMoneyNum();
            card.open();
            frames(1);
            eng::Scene* shown = card.shown();
            ASSERT_NE(shown, nullptr);
            ASSERT_EQ(running(), shown);
            key(eng::KeyCode::SPACE);
            key(eng::KeyCode::OTHER);
            frames(1);
            EXPECT_EQ(running(), shown) << "other keys do not answer";
            key(answer);
            key(answer);  // twice in one frame gap: only the card goes
            // If the second key press were taken as another answer, it could pop the scene beneath
            // the card. The running scene and a stack of one rule that out.
            frames(3);
            EXPECT_EQ(running(), scene);
            EXPECT_EQ(eng::Director::getInstance()->getSceneStackSize(), 1u);
            EXPECT_EQ(card.shown(), nullptr);
            EXPECT_FALSE(busy()) << "a video ended by a key is answered";
            EXPECT_EQ(progress().getMoneyNum(), coins) << "and was not watched";
        }
    }
}

TEST_F(SdkStandInTest, BannerCallsAreLoggedOnly) {
    eng::LogCapture log;
    PlatformBridge::showBanner();
    PlatformBridge::removeBanner();
    // Compares the whole log, so the two calls may write these lines in this order and nothing
    // besides.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"sdk stand-in: banner shown",
                                                     "sdk stand-in: banner removed"}));
    frames(1);
    EXPECT_EQ(running(), scene);
}

TEST_F(SdkStandInTest, QuitDialogNoGoesBackAndYesEndsTheGame) {
    struct Case {
        const char* label;
        // `no` must take the player back to the game and `yes` must end it. Each is run against
        // its own showing of the dialog.
        std::function<void()> no, yes;
    };
    // The window's own keys, as a player at the desktop presses them.
    std::unique_ptr<eng::BackendSdl> window = eng::BackendSdl::create(windowDefinition());
    ASSERT_NE(window, nullptr) << "no SDL window (is SDL_VIDEODRIVER=dummy set?)";
    // Sends a press and a release through the window's own event handling. The rest of the event
    // is zeroed and only the type and key symbol are set, which also means no modifier is held.
    auto windowKey = [&window](SDL_Keycode sym) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = sym;
            window->handleEvent(e);
        }
    };
    const Case cases[] = {
        {"buttons", [this] { tap(NO_X, ANSWER_Y); }, [this] { tap(YES_X, ANSWER_Y); }},
        {"keys", [] { key(eng::KeyCode::BACK); }, [] { key(eng::KeyCode::ENTER); }},
        {"Escape and Return", [&] { windowKey(SDLK_ESCAPE); }, [&] { windowKey(SDLK_RETURN); }},
        {"Escape and the keypad's Enter", [&] { windowKey(SDLK_ESCAPE); },
         [&] { windowKey(SDLK_KP_ENTER); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The pass before this one ended the director, so it has to be reset and given a new scene
        // before `isEnded` can mean anything again.
        resetDirector();
        scene = CountingScene::make(*context);
        eng::Director::getInstance()->runWithScene(scene);
        freshStandIn();
        frames(1);
        PlatformBridge::askToExit();
        frames(1);
        eng::Scene* dialog = standIn->getQuitDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(running(), dialog);
        EXPECT_TRUE(shows(dialog, "YOUR PROGRESS IS SAVED"));
        PlatformBridge::askToExit();  // asked again while it shows: still one dialog
        frames(1);
        EXPECT_EQ(eng::Director::getInstance()->getSceneStackSize(), 2u);
        key(eng::KeyCode::SPACE);  // other keys do not answer
        frames(1);
        EXPECT_EQ(running(), dialog);

        c.no();
        frames(2);
        EXPECT_EQ(running(), scene);
        EXPECT_FALSE(eng::Director::getInstance()->isEnded());
        EXPECT_EQ(standIn->getQuitDialog(), nullptr);

        // The dialog is asked for again after NO, so this also shows that a declined question does
        // not block the next one.
        PlatformBridge::askToExit();
        frames(1);
        ASSERT_EQ(running(), standIn->getQuitDialog());
        eng::LogCapture log;
        c.yes();
        // Checked with no frame in between: YES ends the game inside the key or touch itself.
        EXPECT_TRUE(eng::Director::getInstance()->isEnded());
        EXPECT_TRUE(log.contains("exit game-------------------"));
    }
}

}  // namespace
