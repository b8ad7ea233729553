// Store panel tests: the round's result and a new best's moment, the two videos for coins,
// rank, sharing, the ball shop.
#include "engine/anim/ArmatureDataManager.h"
#include "engine/backend/RendererSoftware.h"
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridge.h"
#include "engine/director/TransitionFade.h"
#include "engine/input/EventListener.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/ParticleBurst.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/ui/Helper.h"

#include "data/Settings.h"
#include "menu/LayerBuy.h"
#include "menu/LayerMenu.h"
#include "menu/LayerStore.h"
#include "menu/MenuScene.h"
#include "support/GameTest.h"
#include "support/RealRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Tag = int;

// Drives the store panel inside a real menu scene. Taps go in as touches, requests for videos land
// in videoAsks, and videoResult plays the platform's answer, which pays the coins and raises the
// counter in the run data. The panel shows or hides its video widgets from that counter as frames
// pass, so tests let a frame go by before looking at them.
class LayerStoreTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto& bridge = eng::JavaBridgeRegistry::getInstance();
        // The handler only records the id asked for. No video ends by itself; a test has to report
        // the result through videoResult.
        bridge.registerMethod(PlatformBridge::SDK_CLASS, "sendVideoInfo", "(I)I",
                              [this](const std::vector<int>& args) {
                                  videoAsks.push_back(args.at(0));
                                  return 1;
                              });
        for (const char* method : {"googlePlayRank", "fbShare"}) {
            // The lambda copies the pointer, not the text. That is enough here because the names
            // are string literals, which last as long as the program.
            bridge.registerMethod(PlatformBridge::SDK_CLASS, method, "(I)I",
                                  [this, method](const std::vector<int>& args) {
                                      sdkCalls[method].push_back(args.at(0));
                                      return 1;
                                  });
        }
    }

    void TearDown() override {
        // The handlers write to members of this fixture, so they are removed before it is
        // destroyed.
        eng::JavaBridgeRegistry::getInstance().unregisterAll();
        // With an error code, a folder that cannot be deleted does not throw, and the base class
        // still gets its TearDown.
        std::error_code ignored;
        if (!scratchAssets.empty()) std::filesystem::remove_all(scratchAssets, ignored);
        GameTest::TearDown();
    }

    /// A fresh menu scene, running, as after the start of the game; returns its store panel.
    LayerStore* openMenu() {
        menu = MenuScene::createScene(*context);
        EXPECT_NE(menu, nullptr);
        if (!menu) return nullptr;
        eng::Director::getInstance()->runWithScene(menu);
        frames(1);
        return menu->getStoreLayer();
    }

    /// The same with the store panel open, as a round's end leaves it.
    LayerStore* openStore() {
        LayerStore* panel = openMenu();
        if (panel) panel->setShowHide(true);
        frames(1);
        return panel;
    }

    // Searches below the root loaded from the UI file. The number labels have getters of their own
    // and exist even when that file is missing.
    eng::Node* widget(LayerStore* panel, Tag tag) {
        return eng::ui::findChildByTag(panel->getUiRoot(), tag);
    }

    /// A finger down and up on the middle of the widget.
    void tapWidget(LayerStore* panel, Tag tag) {
        eng::Node* node = widget(panel, tag);
        ASSERT_NE(node, nullptr) << "no widget " << tag;
        eng::Size size = node->getContentSize();
        // The point is given in the node's own space, where half the size is the middle whatever
        // its anchor: (74, 74) for a widget of 148 by 148.
        eng::Vec2 at = node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
        touch(eng::TouchPhase::Began, at.x, at.y);
        // No frame passes between or after the two touches. What a tap does at once can be checked
        // directly; what follows the counter needs a frame first.
        touch(eng::TouchPhase::Ended, at.x, at.y);
    }

    // A missing label reads as "?", which equals no expected number, so the comparison fails
    // instead of the test crashing.
    static std::string text(eng::LabelAtlas* label) { return label ? label->getString() : "?"; }

    // Calls the function the Java side would call when a video ends, with null for the environment
    // and the class. In these tests a result of 1 pays the reward and 0 pays nothing.
    static void videoResult(int id, int result) {
        Java_com_ravine_quobo_sdk_SdkManager_GetVideoResult(nullptr, nullptr, id, result);
    }

    /// A copy of the shipped assets without one file.
    std::string assetsWithout(const std::string& name) {
        scratchAssets =
            (std::filesystem::temp_directory_path() / ("quobo-panel-" + std::to_string(::getpid())))
                .string();
        // Clears what an earlier run with the same process id may have left, so the copy holds
        // just the shipped files.
        std::filesystem::remove_all(scratchAssets);
        std::filesystem::copy(QUOBO_TEST_ASSETS, scratchAssets,
                              std::filesystem::copy_options::recursive);
        std::filesystem::remove(std::filesystem::path(scratchAssets) / name);
        return scratchAssets;
    }

    MenuScene* menu = nullptr;
    // Ids in the order they reached the platform. A request the bridge drops does not appear here.
    std::vector<int> videoAsks;
    // The first argument of each call, by method name.
    std::map<std::string, std::vector<int>> sdkCalls;
    std::string scratchAssets;

    /// How often the prize fanfare was played.
    int fanfares() const {
        int n = 0;
        for (const eng::AudioCall& call : audio->calls()) {
            if (call.what == "playEffect" && call.path == "music/13wow.mp3") ++n;
        }
        return n;
    }
};

TEST_F(LayerStoreTest, ShowsTheCoinsTheLevelJustPlayedAndTheBestLevel) {
    GameData* data = &progress();
    data->saveMoneyNum(345);
    data->saveMaxLevel(12);
    data->savePreLevel(4);
    // The run counts levels from 0, so 6 is shown as 7. The saved levels 12 and 4 are different
    // numbers, which gives away a label that reads the wrong source.
    run().currentLevel = 6;

    LayerStore* panel = openMenu();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible()) << "the first start of the game shows the main menu only";
    EXPECT_EQ(text(panel->getMoneyLabel()), "345");
    EXPECT_EQ(text(panel->getLevelLabel()), "7") << "the level of the round, not a saved one";
    EXPECT_EQ(text(panel->getMaxLevelLabel()), "12");

    // Numbers sit where the result card has their places.
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    // Places are measured from the top edge, so they follow the visible height. At 540 by 960 the
    // level stands at (270, 635), the coins at (200, 562) and the best level at (400, 562).
    EXPECT_EQ(panel->getLevelLabel()->getPosition(),
              eng::Vec2(visible.width * 0.5f, visible.height - 325));
    EXPECT_EQ(panel->getMoneyLabel()->getPosition(), eng::Vec2(200, visible.height - 398));
    EXPECT_EQ(panel->getMaxLevelLabel()->getPosition(),
              eng::Vec2(visible.width - 140, visible.height - 398));
}

TEST_F(LayerStoreTest, RoundEndsInTheMenuWithTheStoreOpen) {
    startRound();
    frames(1);
    run().currentLevel = 2;  // the round reached level 3
    GameScene::gotoMainMenuScene(*context, 0);
    MenuScene* arrived = nullptr;
    // While the fade runs, the running scene is the fade and the cast gives null. The limit of 120
    // frames makes a fade that never ends fail the assertion below instead of hanging the test.
    for (int i = 0; i < 120 && !arrived; ++i) {
        frames(1);
        arrived = dynamic_cast<MenuScene*>(eng::Director::getInstance()->getRunningScene());
    }
    ASSERT_NE(arrived, nullptr) << "the fade never reached the menu";
    LayerStore* panel = arrived->getStoreLayer();
    ASSERT_NE(panel, nullptr);
    // No test helper opened the panel here; coming back from a round has to do it.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(text(panel->getLevelLabel()), "3");
}

TEST_F(LayerStoreTest, EveryMenuSceneOffersBothVideosAgain) {
    // Set before the scene is made, because making it is what must put the counter back to 0.
    run().storeVideosWatched = 2;  // both used after the last round
    LayerStore* panel = openStore();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(run().storeVideosWatched, 0);
    EXPECT_TRUE(widget(panel, LayerStore::TAG_FIRST_VIDEO)->isVisible());
    EXPECT_FALSE(widget(panel, LayerStore::TAG_SECOND_VIDEO)->isVisible());
    EXPECT_FALSE(widget(panel, LayerStore::TAG_FIRST_WATCHED)->isVisible());
    EXPECT_EQ(widget(panel, LayerStore::TAG_VIDEO_PLATE)->getColor(), eng::Color3B::white());
}

TEST_F(LayerStoreTest, FirstVideoPaysFiveSecondPaysTenAndAThirdIsNotOffered) {
    progress().saveMoneyNum(20);
    LayerStore* panel = openStore();
    ASSERT_NE(panel, nullptr);

    tapWidget(panel, LayerStore::TAG_FIRST_VIDEO);
    ASSERT_EQ(videoAsks, std::vector<int>({VIDEO_ID_STORE_FIRST}));
    // The coins change within this call, from 20 to 25, so the label is checked without a frame in
    // between. The widgets follow the counter and are checked after one.
    videoResult(VIDEO_ID_STORE_FIRST, 1);
    EXPECT_EQ(text(panel->getMoneyLabel()), "25") << "the reward refreshes the panel at once";
    frames(1);
    EXPECT_FALSE(widget(panel, LayerStore::TAG_FIRST_VIDEO)->isVisible());
    EXPECT_TRUE(widget(panel, LayerStore::TAG_SECOND_VIDEO)->isVisible());
    EXPECT_TRUE(widget(panel, LayerStore::TAG_FIRST_WATCHED)->isVisible());
    EXPECT_EQ(widget(panel, LayerStore::TAG_VIDEO_PLATE)->getColor(), eng::Color3B::white());

    tapWidget(panel, LayerStore::TAG_SECOND_VIDEO);
    ASSERT_EQ(videoAsks, std::vector<int>({VIDEO_ID_STORE_FIRST, VIDEO_ID_STORE_SECOND}));
    videoResult(VIDEO_ID_STORE_SECOND, 1);
    EXPECT_EQ(progress().getMoneyNum(), 35);
    EXPECT_EQ(text(panel->getMoneyLabel()), "35");
    frames(1);
    // The grey plate is the sign that both videos are used up; after the first video it was still
    // white.
    EXPECT_EQ(widget(panel, LayerStore::TAG_VIDEO_PLATE)->getColor(), eng::Color3B(100, 100, 100));
    EXPECT_TRUE(widget(panel, LayerStore::TAG_SECOND_VIDEO)->isVisible())
        << "the widgets are never switched back";

    // Both places that could ask for a video are tried, the button that is still visible and the
    // plate behind it.
    for (Tag tag : {LayerStore::TAG_SECOND_VIDEO, LayerStore::TAG_VIDEO_PLATE}) {
        tapWidget(panel, tag);
    }
    EXPECT_EQ(videoAsks.size(), 2u) << "no third video until the menu is built again";
    EXPECT_EQ(progress().getMoneyNum(), 35);
}

TEST_F(LayerStoreTest, VideoButtonsAskForTheVideoTheCounterCallsFor) {
    struct Case {
        const char* name;
        int watched;
        Tag button;
        std::vector<int> asked;
    };
    // The counter only rises from case to case. The panel does not switch its widgets back, so a
    // case that needs the first button has to come before the ones that hide it.
    const Case cases[] = {
        {"screen, none watched", 0, LayerStore::TAG_VIDEO_PLATE, {VIDEO_ID_STORE_FIRST}},
        {"first button, none watched", 0, LayerStore::TAG_FIRST_VIDEO, {VIDEO_ID_STORE_FIRST}},
        {"screen, one watched", 1, LayerStore::TAG_VIDEO_PLATE, {VIDEO_ID_STORE_SECOND}},
        {"second button, one watched", 1, LayerStore::TAG_SECOND_VIDEO, {VIDEO_ID_STORE_SECOND}},
        {"screen, both watched", 2, LayerStore::TAG_VIDEO_PLATE, {}},
        {"second button, both watched", 2, LayerStore::TAG_SECOND_VIDEO, {}},
    };
    LayerStore* panel = openStore();
    ASSERT_NE(panel, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the request left by the case before, because the bridge drops a new one while
        // another is open. The result 0 pays nothing and leaves the counter alone.
        videoResult(0, 0);
        videoAsks.clear();
        run().storeVideosWatched = c.watched;
        // Lets the panel catch up with the counter, so that the second button is visible before it
        // is tapped.
        frames(1);
        tapWidget(panel, c.button);
        EXPECT_EQ(videoAsks, c.asked);
    }
}

TEST_F(LayerStoreTest, SecondPressBeforeTheRewardAsksAgainButTheBridgeDropsIt) {
    LayerStore* panel = openStore();
    ASSERT_NE(panel, nullptr);
    tapWidget(panel, LayerStore::TAG_FIRST_VIDEO);
    // The second press goes to the plate, which asks for the same video as the button. One
    // recorded id for two presses shows that the bridge held the second back.
    tapWidget(panel, LayerStore::TAG_VIDEO_PLATE);
    EXPECT_EQ(videoAsks, std::vector<int>({VIDEO_ID_STORE_FIRST}));
    EXPECT_EQ(bridge().getRequestId(), VIDEO_ID_STORE_FIRST);

    // A video not watched to the end pays nothing and the offer stays as it was.
    videoResult(VIDEO_ID_STORE_FIRST, 0);
    frames(1);
    EXPECT_EQ(run().storeVideosWatched, 0);
    EXPECT_TRUE(widget(panel, LayerStore::TAG_FIRST_VIDEO)->isVisible());
}

TEST_F(LayerStoreTest, VideoOfferFollowsTheCounterWhileHidden) {
    LayerStore* panel = openMenu();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->isVisible());
    // Jumps from 0 straight to 2. The panel must still hide the first button and show the second,
    // although it never saw the counter at 1.
    run().storeVideosWatched = 2;
    frames(1);
    EXPECT_FALSE(widget(panel, LayerStore::TAG_FIRST_VIDEO)->isVisible());
    EXPECT_TRUE(widget(panel, LayerStore::TAG_SECOND_VIDEO)->isVisible());
    EXPECT_TRUE(widget(panel, LayerStore::TAG_FIRST_WATCHED)->isVisible());
    EXPECT_EQ(widget(panel, LayerStore::TAG_VIDEO_PLATE)->getColor(), eng::Color3B(100, 100, 100));
}

TEST_F(LayerStoreTest, RankAndShareSendTheBestAndTheLastLevel) {
    // Two different levels, so that each call shows which one it sent: the best for the rank, the
    // last for sharing.
    progress().saveMaxLevel(31);
    progress().savePreLevel(17);
    LayerStore* panel = openStore();
    ASSERT_NE(panel, nullptr);
    tapWidget(panel, LayerStore::TAG_RANK);
    tapWidget(panel, LayerStore::TAG_SHARE);
    EXPECT_EQ(sdkCalls["googlePlayRank"], std::vector<int>({31}));
    EXPECT_EQ(sdkCalls["fbShare"], std::vector<int>({17}));
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(LayerStoreTest, BallShopOpensOverThePanelAndCloseLeavesTheMenu) {
    LayerStore* panel = openStore();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(menu->getBuyLayer(), nullptr);
    tapWidget(panel, LayerStore::TAG_BALL_SHOP);
    EXPECT_TRUE(menu->getBuyLayer()->isVisible());
    EXPECT_TRUE(panel->isVisible()) << "the panel stays beneath the shop";

    // The shop lies over the panel, so it has to be closed before a touch can reach the panel's
    // close button.
    menu->getBuyLayer()->setShowHide(false);
    frames(1);
    tapWidget(panel, LayerStore::TAG_CLOSE);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(menu->getMenuLayer()->isVisible());
}

TEST_F(LayerStoreTest, ButtonsPlayTheButtonSoundWhenPressed) {
    LayerStore* panel = openStore();
    ASSERT_NE(panel, nullptr);
    // Building the scene has already made audio calls. After clearing, the press must account for
    // the single call that is left.
    audio->clearCalls();
    eng::Node* close = widget(panel, LayerStore::TAG_CLOSE);
    eng::Vec2 at = close->convertToWorldSpace(
        eng::Vec2(close->getContentSize().width / 2, close->getContentSize().height / 2));
    // Down and up are sent separately, unlike in tapWidget, to look at the panel in between: the
    // sound belongs to the press, the closing to the release.
    touch(eng::TouchPhase::Began, at.x, at.y);
    ASSERT_EQ(audio->calls().size(), 1u);
    EXPECT_EQ(audio->calls()[0].path.find("music/02pop3.mp3") != std::string::npos, true)
        << audio->calls()[0].path;
    EXPECT_TRUE(panel->isVisible()) << "it acts on release only";
    touch(eng::TouchPhase::Ended, at.x, at.y);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(LayerStoreTest, WhileShownTheMainMenuBeneathHearsNoTouch) {
    LayerStore* panel = openMenu();
    ASSERT_NE(panel, nullptr);
    int menuTouches = 0;
    auto* beneath = eng::EventListenerTouchOneByOne::create();
    // The listener claims the touch and counts it. It stands for any control of the main menu and
    // runs only if the store panel has not swallowed the touch first.
    beneath->onTouchBegan = [&menuTouches](eng::Touch*, eng::Event*) {
        ++menuTouches;
        return true;
    };
    // A control of the main menu: drawn over the menu panel itself, under the store panel.
    eng::Node* control = eng::Node::create();
    menu->getMenuLayer()->addChild(control, 100);
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        beneath, control);

    panel->setShowHide(true);
    // No frame passes between showing the panel and this touch, so the panel has to block the menu
    // from the moment it is shown.
    touch(eng::TouchPhase::Began, 20, 500);
    touch(eng::TouchPhase::Ended, 20, 500);
    EXPECT_EQ(menuTouches, 0);

    panel->setShowHide(false);
    touch(eng::TouchPhase::Began, 20, 500);
    touch(eng::TouchPhase::Ended, 20, 500);
    // The same touch now arrives, which proves that the listener works and that the 0 above was
    // the panel's doing.
    EXPECT_EQ(menuTouches, 1);
}

TEST_F(LayerStoreTest, ShowingAfterTheDispatcherDroppedTheListenerIsSafe) {
    LayerStore* panel = openMenu();
    ASSERT_NE(panel, nullptr);
    eng::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(panel);
    // Emptying the pool releases what only the pool still held. If nothing else keeps the panel's
    // listener, it is gone by the time setShowHide is called.
    eng::AutoreleasePool::getInstance().clear();
    panel->setShowHide(true);
    panel->setShowHide(false);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(LayerStoreTest, MissingUiFileLeavesAPanelWithItsNumbersOnly) {
    // Has to come before openStore, as the panel reads the file while the scene is built.
    eng::FileUtils::getInstance().setAssetsRoot(assetsWithout("publish/tumboUi_2.json"));
    progress().saveMoneyNum(8);
    eng::LogCapture log;
    LayerStore* panel = openStore();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(log.contains("publish/tumboUi_2.json")) << "one line names the missing file";
    EXPECT_EQ(panel->getUiRoot(), nullptr);
    EXPECT_EQ(text(panel->getMoneyLabel()), "8");
    // The panel goes on following the counter in each frame, here with no widgets to switch or to
    // turn grey.
    run().storeVideosWatched = 2;
    frames(2);
    touch(eng::TouchPhase::Began, 330, 386);
    touch(eng::TouchPhase::Ended, 330, 386);
    EXPECT_TRUE(videoAsks.empty());
    EXPECT_TRUE(panel->isVisible());
}

// Drawn through the real renderer: each number stands out on its own well of the result card.
TEST_F(LayerStoreTest, NumbersOfTheRoundStandOutOnTheirWells) {
    testing_support::RealRenderer real(renderer.get());
    ASSERT_TRUE(real) << "no real renderer";
    eng::RendererSoftware* sdl = real.get();
    // One design point becomes one pixel, so label boxes can be used directly as pixel positions.
    eng::Director::getInstance()->setFrameSize(540, 960);

    // The three numbers have four, two and one digits (1234, 56 and level 8), so wells are checked
    // behind wide and narrow labels.
    progress().saveMoneyNum(1234);
    progress().saveMaxLevel(56);
    run().currentLevel = 7;
    LayerStore* panel = openStore();
    ASSERT_NE(panel, nullptr);
    frames(30);
    eng::Image frame;
    ASSERT_TRUE(sdl->readFrame(frame));
    ASSERT_EQ(frame.width, 540);

    auto bright = [](const eng::Color4B& c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    // The dark inside of a well (the navy of the card is lighter, the veiled backdrop darker).
    auto wellInside = [](const eng::Color4B& c) {
        return c.r < 20 && c.g < 25 && c.b > 25 && c.b < 55;
    };
    struct Number {
        const char* name;
        eng::LabelAtlas* label;
    };
    const Number numbers[] = {{"level", panel->getLevelLabel()},
                              {"coins", panel->getMoneyLabel()},
                              {"best", panel->getMaxLevelLabel()}};
    for (const Number& n : numbers) {
        SCOPED_TRACE(n.name);
        ASSERT_NE(n.label, nullptr);
        eng::Rect box = n.label->getBoundingBox();  // the panel lies at the origin
        int left = static_cast<int>(box.origin.x);
        int right = static_cast<int>(box.origin.x + box.size.width);
        int bottom = static_cast<int>(box.origin.y);
        int top = static_cast<int>(box.origin.y + box.size.height);
        int litPixels = 0;
        for (int x = left; x < right; ++x) {
            for (int y = bottom; y < top; ++y) {
                // Frame rows count from the top and label boxes from the bottom, hence 959 - y:
                // the lowest row of the screen, y 0, is picture row 959.
                if (bright(frame.pixel(x, 959 - y))) ++litPixels;
            }
        }
        EXPECT_GT(litPixels, 20) << "the digits are drawn, not covered";
        // Just beside the number, on both sides, is the well.
        int y = (bottom + top) / 2;
        // Six pixels beyond each end at half height. The well must therefore reach past the number
        // on both sides, also for the four digits of the coins.
        for (int x : {left - 6, right + 6}) {
            eng::Color4B c = frame.pixel(x, 959 - y);
            EXPECT_TRUE(wellInside(c))
                << "at " << x << "," << y << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b);
        }
    }
}

/// How many sparks bursts hang under the panel now.
int burstsUnder(eng::Node* panel) {
    int n = 0;
    for (eng::Node* child : panel->getChildren()) {
        // Looks at direct children only; a burst hung deeper in the tree is not counted.
        if (dynamic_cast<eng::ParticleBurst*>(child)) ++n;
    }
    return n;
}

TEST_F(LayerStoreTest, ANewBestLevelGetsItsMomentAndAnyOtherResultDoesNot) {
    struct Case {
        const char* name;
        int bestBefore;    // saved before the round
        int bestRaisedTo;  // saved by the round (0: not raised)
        bool reducedMotion;
        bool moment;  // ribbon, sound, count-up
        bool burst;   // sparks and the pop
    };
    // The first two rows differ only in the motion setting, which must take away the sparks and
    // the pop but leave the ribbon, the sound and the count. In the last two the round raises
    // nothing, so a result equal to the best is no new best.
    const Case cases[] = {
        {"new best", 5, 8, false, true, true},
        {"new best, reduced motion", 5, 8, true, true, false},
        {"level equal to the best", 8, 0, false, false, false},
        {"below the best", 12, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts the game anew, so neither progress nor settings of the case before
        // carry over.
        restartGame();
        progress().saveMaxLevel(c.bestBefore);
        progress().takeNewBest();  // what earlier sessions left is not this round's
        // Comes after takeNewBest has used up the mark of the first save. A raise from 5 to 8 here
        // is what the panel finds as the new best; with 0 nothing is waiting.
        if (c.bestRaisedTo > 0) progress().saveMaxLevel(c.bestRaisedTo);
        run().currentLevel = 7;  // the round reached level 8
        Settings::Values values;
        values.reducedMotion = c.reducedMotion;
        // Settings are in place before the panel opens, because the moment starts in the first
        // frames after that.
        settings().set(values);
        audio->clearCalls();

        LayerStore* panel = openStore();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->getNewBestRibbon(), nullptr);
        frames(1);
        EXPECT_EQ(panel->getNewBestRibbon()->isVisible(), c.moment);
        EXPECT_EQ(panel->isCountingUp(), c.moment);
        EXPECT_EQ(fanfares(), c.moment ? 1 : 0);
        EXPECT_EQ(burstsUnder(panel) > 0, c.burst);
        if (c.moment) {
            EXPECT_LT(std::stoi(text(panel->getLevelLabel())), 8) << "the number counts up";
        } else {
            EXPECT_EQ(text(panel->getLevelLabel()), "8");
        }
        // Taken one frame into the moment. Where no pop is due it must be the same after 120
        // frames; in the burst case the label may be in mid-pop, so the two are not compared
        // there.
        float restingScale = panel->getLevelLabel()->getScaleX();
        frames(120);
        EXPECT_EQ(text(panel->getLevelLabel()), "8") << "the count ends on the level reached";
        EXPECT_FALSE(panel->isCountingUp());
        if (!c.burst) {
            EXPECT_FLOAT_EQ(panel->getLevelLabel()->getScaleX(), restingScale);
        }
        // Holds in each case, moment or not: 8 in the first three and 12 in the last.
        EXPECT_EQ(text(panel->getMaxLevelLabel()), std::to_string(progress().getMaxLevel()));
    }
}

TEST_F(LayerStoreTest, TheMomentWaitsForTheFadeFromTheRoundAndComesOnce) {
    startRound();
    frames(1);
    progress().takeNewBest();
    // Raised above whatever is saved, after the older mark was used up, so exactly this round's
    // record is waiting when the menu opens.
    progress().saveMaxLevel(progress().getMaxLevel() + 3);
    run().currentLevel = 4;
    GameScene::gotoMainMenuScene(*context, 0);
    MenuScene* arrived = nullptr;
    for (int i = 0; i < 120 && !arrived; ++i) {
        frames(1);
        arrived = dynamic_cast<MenuScene*>(eng::Director::getInstance()->getRunningScene());
        // Under the fade nothing has started yet.
        if (!arrived) {
            EXPECT_EQ(fanfares(), 0);
        }
    }
    ASSERT_NE(arrived, nullptr);
    // The moment starts with a frame after the fade has ended, not in the frame in which the menu
    // arrives.
    frames(1);
    LayerStore* panel = arrived->getStoreLayer();
    EXPECT_TRUE(panel->getNewBestRibbon()->isVisible());
    EXPECT_TRUE(panel->isCountingUp());
    // Shown again (after the ball shop, say), the same result is no new moment.
    frames(120);
    // By now the count has finished, so a panel that counts again after hiding and showing would
    // have started the moment a second time.
    panel->setShowHide(false);
    panel->setShowHide(true);
    frames(2);
    EXPECT_FALSE(panel->isCountingUp());
}

// The number a new best counts up to must not show before the count: not under the fade, not on
// the count's first frame. From there it only climbs, to the level reached.
TEST_F(LayerStoreTest, TheCountUpStartsAtZeroAndOnlyClimbs) {
    startRound();
    frames(1);
    progress().takeNewBest();
    progress().saveMaxLevel(progress().getMaxLevel() + 3);
    run().currentLevel = 4;  // level 5
    GameScene::gotoMainMenuScene(*context, 0);
    MenuScene* arrived = nullptr;
    int fadeFrames = 0;
    for (int i = 0; i < 120 && !arrived; ++i) {
        frames(1);
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        arrived = dynamic_cast<MenuScene*>(running);
        auto* fade = dynamic_cast<eng::TransitionFade*>(running);
        // During the fade the menu is not running yet, but it already exists as the fade's
        // incoming scene, and its label can be read there.
        auto* coming = fade ? dynamic_cast<MenuScene*>(fade->getInScene()) : nullptr;
        if (coming && coming->getStoreLayer()) {
            ++fadeFrames;
            EXPECT_EQ(text(coming->getStoreLayer()->getLevelLabel()), "0") << "under the fade";
        }
    }
    ASSERT_NE(arrived, nullptr);
    // Shows that the check in the loop really ran; without a single fade frame it would have
    // passed unnoticed.
    EXPECT_GT(fadeFrames, 0);
    LayerStore* panel = arrived->getStoreLayer();
    frames(1);
    ASSERT_TRUE(panel->isCountingUp());
    EXPECT_EQ(text(panel->getLevelLabel()), "0") << "the count's first frame";
    int last = 0;
    // A frame runs before each reading, so the last reading is taken after the step that ended the
    // count. That makes last the final number: the run's level 4, counted from 0, shown as 5.
    while (panel->isCountingUp()) {
        frames(1);
        int shown = std::stoi(text(panel->getLevelLabel()));
        // Equal is allowed, since the number may stay the same for several frames while the count
        // runs.
        EXPECT_GE(shown, last);
        last = shown;
    }
    EXPECT_EQ(last, 5);
}

}  // namespace
