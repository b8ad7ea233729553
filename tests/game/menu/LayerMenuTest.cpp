// The main menu as a player meets it: level numbers, buttons, sounds, music and missing files.
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridge.h"
#include "engine/director/TransitionFade.h"
#include "engine/input/EventListener.h"
#include "engine/render/ImageFile.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"

#include "menu/LayerBuy.h"
#include "menu/LayerBuyHero.h"
#include "menu/LayerLottery.h"
#include "menu/LayerMenu.h"
#include "menu/LayerRank.h"
#include "menu/MenuScene.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* BUTTON_SOUND = "music/02pop3.mp3";
constexpr const char* TUNE = "music/01intro.mp3";

class LayerMenuTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Every SDK method the menu reaches records its arguments.
        for (const auto& [name, signature] :
             std::map<std::string, std::string>{{"fbShare", "(I)I"},
                                                {"googlePlayRank", "(I)I"},
                                                {"openUrl", "(I)V"},
                                                {"removeBannerAds", "()V"}}) {
            // The handler needs a string of its own. It outlives this loop, while name refers into
            // a temporary map that is gone when the loop ends.
            std::string method = name;
            // One lambda serves all four signatures, so it returns an int for the void methods
            // too. It captures this, which ties it to the life of the fixture.
            eng::JavaBridgeRegistry::getInstance().registerMethod(
                PlatformBridge::SDK_CLASS, name, signature,
                [this, method](const std::vector<int>& a) {
                    sdkCalls[method].push_back(a);
                    return 1;
                });
        }
    }

    void TearDown() override {
        // The handlers write into sdkCalls through this, so they are taken out of the registry
        // before the fixture goes away.
        eng::JavaBridgeRegistry::getInstance().unregisterAll();
        // An empty path means the test made no folder, so there is nothing to delete.
        if (!scratch.empty()) fs::remove_all(scratch);
        GameTest::TearDown();
    }

    /// Builds and runs a menu scene, and lets one frame pass.
    LayerMenu* buildMenu() {
        menu = MenuScene::createScene(*context);
        // ASSERT macros return without a value and so cannot be used in a function that returns a
        // pointer. The failure is noted here, null goes back, and the caller's own ASSERT_NE ends
        // the test.
        EXPECT_NE(menu, nullptr);
        if (!menu) return nullptr;
        eng::Director::getInstance()->runWithScene(menu);
        frames(1);
        return menu->getMenuLayer();
    }

    // Looks the button up afresh on each call, because several tests build more than one menu and
    // an earlier pointer would belong to the old scene. Gives null while there is no menu or no
    // menu panel.
    eng::ui::Widget* button(int tag) const {
        LayerMenu* panel = menu ? menu->getMenuLayer() : nullptr;
        return panel ? eng::ui::findChildByTag<eng::ui::Widget>(panel->getUiRoot(), tag) : nullptr;
    }

    // A position is given in the parent's space, so the parent does the conversion and the node
    // must have one. Callers take the point as the middle of the node.
    static eng::Vec2 onScreen(const eng::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    /// Press and release in the middle of the button with the tag, a frame after each.
    void tap(int tag) {
        eng::ui::Widget* b = button(tag);
        // A failed assertion here leaves tap only; the test goes on with its next line.
        ASSERT_NE(b, nullptr) << "no button " << tag;
        eng::Vec2 at = onScreen(b);
        touch(eng::TouchPhase::Began, at.x, at.y);
        frames(1);
        touch(eng::TouchPhase::Ended, at.x, at.y);
        frames(1);
    }

    // Counts the presses heard since the last clearCalls. The comparison binds tighter than the +=
    // and adds 1 for a matching call and 0 for another.
    int buttonSounds() const {
        int n = 0;
        for (const eng::AudioCall& c : audio->calls())
            n += c.what == "playEffect" && c.path == BUTTON_SOUND;
        return n;
    }

    // Compares with the scene that buildMenu made last. It turns false as soon as a fade takes
    // over, since the fade is then the running scene.
    bool isMenuRunning() const { return eng::Director::getInstance()->getRunningScene() == menu; }

    /// A scratch folder of this process for the test, made empty.
    fs::path freshScratch() {
        // The process id and the test name together keep test programs running side by side, and
        // tests within one program, out of each other's folders.
        scratch = fs::temp_directory_path() /
                  ("quobo-menu-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left a folder with the same name. Its files would
        // otherwise mix with the new ones.
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        return scratch;
    }

    /// A copy of the shipped assets without the named files, used as the assets root.
    void useAssetsWithout(const std::vector<std::string>& names) {
        // Recursive copying into a folder that exists puts the contents straight into it, so paths
        // such as publish/tumboUi_5.json stay valid under the new root. The removals below touch
        // the copy, not the shipped files.
        fs::copy(QUOBO_TEST_ASSETS, freshScratch(), fs::copy_options::recursive);
        for (const std::string& name : names) fs::remove(scratch / name);
        // Has to happen before buildMenu, because the menu loads its files while it is being
        // built.
        eng::FileUtils::getInstance().setAssetsRoot(scratch.string());
        // Textures loaded earlier came from the former root. Dropping them makes the menu load its
        // pictures from the copy.
        eng::TextureCache::getInstance().removeAllTextures();
    }

    // Set by buildMenu and null before it. The director runs the scene; the fixture does not
    // delete it.
    MenuScene* menu = nullptr;
    // One argument list for each call, by method name. Indexing a method that was not called adds
    // an empty entry, so a size or empty check works for it as well.
    std::map<std::string, std::vector<std::vector<int>>> sdkCalls;
    // Empty until freshScratch runs; TearDown takes that as the sign that there is nothing to
    // remove.
    fs::path scratch;
};

TEST_F(LayerMenuTest, LevelNumbersShowTheSavedLevelsNotTheLevelBeingPlayed) {
    struct Case {
        const char* what;
        int preLevel, maxLevel, curLevel;
    };
    // In the last two cases the three levels all differ, so a label that read the wrong one would
    // fail: with 7, 23 and 4 the labels must say 7 and 23. The saved numbers appear as they are,
    // with nothing added.
    const Case cases[] = {
        {"fresh install", 0, 0, 0},
        {"back from a round", 7, 23, 4},
        {"long play", 1, 1000, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDirector();
        // Progress is saved before the build because this test calls no refresh; the labels must
        // be right from the start.
        progress().savePreLevel(c.preLevel);
        progress().saveMaxLevel(c.maxLevel);
        run().currentLevel = c.curLevel;
        LayerMenu* panel = buildMenu();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->getPreLevelLabel(), nullptr);
        ASSERT_NE(panel->getMaxLevelLabel(), nullptr);
        EXPECT_EQ(panel->getPreLevelLabel()->getString(), std::to_string(c.preLevel));
        EXPECT_EQ(panel->getMaxLevelLabel()->getString(), std::to_string(c.maxLevel));
    }
}

TEST_F(LayerMenuTest, LevelNumbersSitCentredUnderTheirCaptionsAndFollowARefresh) {
    LayerMenu* panel = buildMenu();
    ASSERT_NE(panel, nullptr);
    eng::LabelAtlas* last = panel->getPreLevelLabel();
    eng::LabelAtlas* best = panel->getMaxLevelLabel();
    ASSERT_NE(last, nullptr);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(onScreen(last), eng::Vec2(170, 660));
    EXPECT_EQ(onScreen(best), eng::Vec2(390, 660));
    for (eng::LabelAtlas* label : {last, best}) {
        // With the anchor in the middle, the positions checked above are the centres of the
        // numbers, so a number stays centred whether it has one digit or four.
        EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
        EXPECT_EQ(label->getItemWidth(), 20) << "the style 9 strip";
        EXPECT_GT(label->getLocalZOrder(), 0) << "drawn over the title screen";
    }

    // A rewarded video refreshes the running scene; the menu redraws from saved progress.
    progress().savePreLevel(12);
    progress().saveMaxLevel(345);
    // The checks below use the label pointers taken before the refresh, so refreshData must change
    // the text of the same labels rather than put new ones in their place.
    menu->refreshData();
    EXPECT_EQ(last->getString(), "12");
    EXPECT_EQ(best->getString(), "345");
}

TEST_F(LayerMenuTest, ButtonsOpenTheirPanelsOverTheMenu) {
    // The panel is found by a function and not stored as a pointer, because each case builds its
    // own scene and the panel exists only after that.
    struct Case {
        int tag;
        std::function<LayerBase*(MenuScene*)> panel;
    };
    const Case cases[] = {
        {LayerMenu::TAG_BUY_BALL, [](MenuScene* m) -> LayerBase* { return m->getBuyLayer(); }},
        {LayerMenu::TAG_BUY_HERO, [](MenuScene* m) -> LayerBase* { return m->getBuyHeroLayer(); }},
        {LayerMenu::TAG_LOTTERY, [](MenuScene* m) -> LayerBase* { return m->getLotteryLayer(); }},
        {LayerMenu::TAG_RANK, [](MenuScene* m) -> LayerBase* { return m->getRankLayer(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Each case gets a new scene, so a panel opened by the case before does not lie over the
        // menu or take the next touch.
        resetDirector();
        ASSERT_NE(buildMenu(), nullptr);
        LayerBase* panel = c.panel(menu);
        ASSERT_NE(panel, nullptr);
        // Without this check a panel that was open from the start would pass as opened by the
        // button.
        EXPECT_FALSE(panel->isVisible());
        tap(c.tag);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(menu->getMenuLayer()->isVisible()) << "the menu stays under it";
        EXPECT_TRUE(isMenuRunning());
    }
}

TEST_F(LayerMenuTest, QuickPlayTakesBallOneAndHeroZeroStopsTheMusicAndFadesToARound) {
    ASSERT_NE(buildMenu(), nullptr);
    EXPECT_EQ(audio->currentMusic(), TUNE);
    // Set after the build, since building the menu puts the hero back to 0 itself. Set earlier,
    // the hero check below would pass even if PLAY did nothing to it.
    run().currentBallId = 6;  // as if chosen in the shops
    run().currentHeroId = 3;

    eng::ui::Widget* play = button(LayerMenu::TAG_PLAY);
    ASSERT_NE(play, nullptr);
    eng::Vec2 at = onScreen(play);
    // Sent by hand instead of through tap, which lets a frame pass after each touch. The checks
    // below need the state between the release and the next tick.
    touch(eng::TouchPhase::Began, at.x, at.y);
    touch(eng::TouchPhase::Ended, at.x, at.y);
    EXPECT_EQ(run().currentBallId, 1);
    EXPECT_EQ(run().currentHeroId, 0);
    EXPECT_EQ(audio->currentMusic(), "") << "the tune stops before the round";
    EXPECT_TRUE(isMenuRunning()) << "the scene changes at the next tick, not inside the touch";

    frames(1);
    // After one tick the running scene is the fade, which holds the round as its incoming scene.
    // The casts tell the two apart by type.
    auto* fade =
        dynamic_cast<eng::TransitionFade*>(eng::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    EXPECT_NE(dynamic_cast<GameScene*>(fade->getInScene()), nullptr);
    // Enough frames to outlast the half-second fade, after which the round itself is the running
    // scene.
    frames(40);
    EXPECT_NE(dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(LayerMenuTest, ShareSendsTheLastLevelAndMoreOpensLinkZero) {
    // The last level and the best level differ so that each SDK call shows which one it sent: 17
    // for sharing, 40 for the leaderboard.
    progress().savePreLevel(17);
    progress().saveMaxLevel(40);
    ASSERT_NE(buildMenu(), nullptr);
    // Capturing starts after the build, so the openUrl line looked for below can come only from
    // the taps.
    eng::LogCapture log;

    tap(LayerMenu::TAG_SHARE);
    ASSERT_EQ(sdkCalls["fbShare"].size(), 1u);
    EXPECT_EQ(sdkCalls["fbShare"][0], std::vector<int>{17});

    tap(LayerMenu::TAG_RANK);
    ASSERT_EQ(sdkCalls["googlePlayRank"].size(), 1u) << "the rank button asks for the leaderboard";
    EXPECT_EQ(sdkCalls["googlePlayRank"][0], std::vector<int>{40});

    tap(LayerMenu::TAG_MORE);
    ASSERT_EQ(sdkCalls["openUrl"].size(), 1u);
    EXPECT_EQ(sdkCalls["openUrl"][0], std::vector<int>{0});
    EXPECT_TRUE(log.contains("start call openUrl"));
    EXPECT_TRUE(isMenuRunning());
}

TEST_F(LayerMenuTest, WithoutThePlatformShareAndMoreOnlyLog) {
    ASSERT_NE(buildMenu(), nullptr);
    // Emptied after the build, so building the menu still finds its SDK methods and just the two
    // taps meet a platform that has none of them. Each must then leave a log line and keep the
    // menu running.
    eng::JavaBridgeRegistry::getInstance().unregisterAll();
    eng::LogCapture log;
    tap(LayerMenu::TAG_SHARE);
    tap(LayerMenu::TAG_MORE);
    EXPECT_TRUE(log.contains("sms_fbShare not exit"));
    EXPECT_TRUE(log.contains("openUrl not exit"));
    EXPECT_TRUE(isMenuRunning());
}

TEST_F(LayerMenuTest, EveryButtonSoundsOnPressAndActsOnlyWhenReleasedOnIt) {
    ASSERT_NE(buildMenu(), nullptr);
    for (int tag : {LayerMenu::TAG_SHARE, LayerMenu::TAG_MORE, LayerMenu::TAG_LOTTERY,
                    LayerMenu::TAG_BUY_BALL, LayerMenu::TAG_PLAY, LayerMenu::TAG_RANK,
                    LayerMenu::TAG_BUY_HERO}) {
        SCOPED_TRACE(tag);
        eng::ui::Widget* b = button(tag);
        ASSERT_NE(b, nullptr);
        // Cleared for each button, so the count of 1 below belongs to this press and not to the
        // one before.
        audio->clearCalls();
        eng::Vec2 at = onScreen(b);
        touch(eng::TouchPhase::Began, at.x, at.y);
        EXPECT_EQ(buttonSounds(), 1);
        // Slid off the button and let go: nothing happens.
        touch(eng::TouchPhase::Moved, 5, 5);
        // The point (5, 5) lies outside the buttons. The second count still has to be 1, which
        // shows that neither the slide nor the release makes a sound.
        touch(eng::TouchPhase::Ended, 5, 5);
        frames(2);
        EXPECT_EQ(buttonSounds(), 1);
    }
    EXPECT_TRUE(isMenuRunning());
    // PLAY stops the tune at once when it acts, so a tune that still runs shows that PLAY did not
    // act. The checks after it cover the other buttons by their SDK calls and panels.
    EXPECT_EQ(audio->currentMusic(), TUNE);
    EXPECT_TRUE(sdkCalls["fbShare"].empty());
    EXPECT_TRUE(sdkCalls["openUrl"].empty());
    for (LayerBase* panel :
         std::initializer_list<LayerBase*>{menu->getBuyLayer(), menu->getBuyHeroLayer(),
                                           menu->getLotteryLayer(), menu->getRankLayer()}) {
        EXPECT_FALSE(panel->isVisible());
    }

    // With the sound switched off the buttons are silent.
    context->audio().setSoundOn(false);
    audio->clearCalls();
    tap(LayerMenu::TAG_SHARE);
    EXPECT_EQ(buttonSounds(), 0);
    // The switch silences the button but does not disable it. The count is exactly 1 because the
    // slid-off press on the same button above recorded nothing.
    EXPECT_EQ(sdkCalls["fbShare"].size(), 1u);
}

TEST_F(LayerMenuTest, AnUnknownTagSoundsOnPressAndDoesNothingOnRelease) {
    LayerMenu* panel = buildMenu();
    ASSERT_NE(panel, nullptr);
    // This button is never added to the scene, so no touch could reach it; the test hands it to
    // touchEvent directly.
    eng::ui::Button* stranger = eng::ui::Button::create();
    stranger->setTag(4242);
    audio->clearCalls();
    panel->touchEvent(stranger, eng::ui::Widget::TouchEventType::BEGAN);
    // The sound comes on press whatever the tag is; the tag matters on release.
    EXPECT_EQ(buttonSounds(), 1);
    panel->touchEvent(stranger, eng::ui::Widget::TouchEventType::ENDED);
    // A release without a sender must be ignored just like an unknown tag.
    panel->touchEvent(nullptr, eng::ui::Widget::TouchEventType::ENDED);
    // A scene change started by the release would show at a later tick, so a few frames pass
    // before the checks.
    frames(3);
    EXPECT_TRUE(isMenuRunning());
    EXPECT_EQ(audio->currentMusic(), TUNE);
    EXPECT_TRUE(sdkCalls["fbShare"].empty());
    EXPECT_TRUE(sdkCalls["openUrl"].empty());
}

TEST_F(LayerMenuTest, BuildingTheMenuStartsTheTuneResetsTheHeroAndDropsTheBanner) {
    // A value other than 0, so the reset during the build can be seen.
    run().currentHeroId = 5;
    ASSERT_NE(buildMenu(), nullptr);
    EXPECT_EQ(run().currentHeroId, 0);
    EXPECT_EQ(audio->currentMusic(), TUNE);
    EXPECT_FALSE(audio->isBackgroundMusicPaused());
    // Checked before the second build below, because sdkCalls is not cleared in between and would
    // then hold the calls of both builds.
    EXPECT_EQ(sdkCalls["removeBannerAds"].size(), 1u);

    // Sound switched off in a round: the tune starts and is paused in the same step.
    context->audio().setSoundOn(false);
    resetDirector();
    ASSERT_NE(buildMenu(), nullptr);
    EXPECT_EQ(audio->currentMusic(), TUNE);
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
}

TEST_F(LayerMenuTest, TheMenuClaimsEveryTouchAndSwallowsOnlyWhileShown) {
    LayerMenu* panel = buildMenu();
    ASSERT_NE(panel, nullptr);
    eng::EventListenerTouchOneByOne* listener = panel->getTouchListener();
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->isSwallowTouches()) << "from the start";
    // Called with null for both arguments, so the answer cannot depend on where the touch lies:
    // the menu claims it in any case.
    EXPECT_TRUE(panel->onTouchBegan(nullptr, nullptr));
    EXPECT_EQ(panel->getContentSize(), eng::Size(540, 960));

    panel->setShowHide(false);
    EXPECT_FALSE(panel->isVisible());
    // Since onTouchBegan claims a touch wherever it lies, a hidden menu that went on swallowing
    // would keep touches from the listeners behind it.
    EXPECT_FALSE(listener->isSwallowTouches());
    panel->setShowHide(true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(listener->isSwallowTouches());
}

TEST_F(LayerMenuTest, TitleScreenAndButtonsComeFromTheirFiles) {
    // Capturing starts before the build, because messages about a file that fails to load would be
    // logged during it.
    eng::LogCapture log;
    LayerMenu* panel = buildMenu();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(log.contains("00fmScene")) << "the title screen loads cleanly";
    EXPECT_FALSE(log.contains("tumboUi_5")) << "the buttons load cleanly";
    ASSERT_NE(panel->getTitleRoot(), nullptr);
    ASSERT_NE(panel->getUiRoot(), nullptr);
    EXPECT_EQ(panel->getTitleRoot()->getParent(), panel);
    // Order 1 draws the buttons above the title screen, which hangs under the same panel.
    EXPECT_EQ(panel->getUiRoot()->getLocalZOrder(), 1);
    // Every button lies fully on screen and none overlaps another.
    std::vector<eng::Rect> boxes;
    for (int tag : {LayerMenu::TAG_SHARE, LayerMenu::TAG_MORE, LayerMenu::TAG_LOTTERY,
                    LayerMenu::TAG_BUY_BALL, LayerMenu::TAG_PLAY, LayerMenu::TAG_RANK,
                    LayerMenu::TAG_BUY_HERO}) {
        SCOPED_TRACE(tag);
        eng::ui::Widget* b = button(tag);
        ASSERT_NE(b, nullptr);
        eng::Size size = b->getContentSize();
        eng::Vec2 c = onScreen(b);
        // The button's point is taken as its centre, so half the size goes off on each side. A
        // button of 300 by 116 at (270, 500) covers x from 120 to 420 and y from 442 to 558.
        eng::Rect box(c.x - size.width / 2, c.y - size.height / 2, size.width, size.height);
        EXPECT_GE(size.width, 80) << "big enough for a thumb";
        EXPECT_GE(box.minX(), 0);
        EXPECT_LE(box.maxX(), 540);
        EXPECT_GE(box.minY(), 0);
        EXPECT_LE(box.maxY(), 960);
        for (const eng::Rect& o : boxes) {
            // Two boxes are apart when, on either axis, one ends at or before the place where the
            // other begins. Boxes that merely share an edge count as apart.
            bool apart = box.maxX() <= o.minX() || o.maxX() <= box.minX() ||
                         box.maxY() <= o.minY() || o.maxY() <= box.minY();
            EXPECT_TRUE(apart) << "overlaps another button";
        }
        // Added after its own comparison, so a box is never tested against itself. Seven buttons
        // give 21 pairs, each compared once.
        boxes.push_back(box);
    }
}

TEST_F(LayerMenuTest, MissingButtonsFileLeavesAWorkingMenuWithoutButtons) {
    useAssetsWithout({"publish/tumboUi_5.json"});
    // A number other than 0, so the label check below shows that saved progress reaches the menu
    // even without the buttons file.
    progress().saveMaxLevel(9);
    eng::LogCapture log;
    LayerMenu* panel = buildMenu();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(log.contains("tumboUi_5.json"));
    EXPECT_EQ(panel->getUiRoot(), nullptr);
    EXPECT_NE(panel->getTitleRoot(), nullptr);
    ASSERT_NE(panel->getMaxLevelLabel(), nullptr);
    EXPECT_EQ(panel->getMaxLevelLabel()->getString(), "9");

    // Where PLAY would be, a touch reaches only the menu itself.
    touch(eng::TouchPhase::Began, 270, 500);
    touch(eng::TouchPhase::Ended, 270, 500);
    frames(3);
    EXPECT_TRUE(isMenuRunning());
}

TEST_F(LayerMenuTest, WithNoAssetsAtAllTheMenuStillBuildsAndRefreshes) {
    // The folder stays empty, so unlike the test before this one the title screen and the digit
    // strip are missing too.
    freshScratch();
    eng::FileUtils::getInstance().setAssetsRoot(scratch.string());
    eng::LogCapture log;
    LayerMenu* panel = buildMenu();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(log.contains("00fmScene.json"));
    EXPECT_TRUE(log.contains("tumboUi_5.json"));
    EXPECT_EQ(panel->getTitleRoot(), nullptr);
    EXPECT_EQ(panel->getUiRoot(), nullptr);
    EXPECT_EQ(panel->getPreLevelLabel(), nullptr) << "no digit strip, no label";
    // Neither the roots nor the last-level label exist here, so the refresh has to cope with null
    // pointers and leave the menu running.
    menu->refreshData();
    touch(eng::TouchPhase::Began, 270, 500);
    touch(eng::TouchPhase::Ended, 270, 500);
    frames(3);
    EXPECT_TRUE(isMenuRunning());
}

}  // namespace

// Pixels of a picture that lie within `box` (design points) and near `colour`.
int pixelsNear(const eng::Image& picture, const eng::Rect& box, eng::Color3B colour) {
    // The limit applies to the three channel differences added up, not to each one. Against (255,
    // 72, 92), a pixel of (245, 82, 100) differs by 10 + 10 + 8 = 28 and counts; (235, 92, 92)
    // differs by 40 and does not.
    constexpr int TOLERANCE = 40;
    int n = 0;
    // The upper edges are left out, so a box from 880 to 960 reads y up to 959, the last row there
    // is. The box must lie inside the picture, as nothing here clips it.
    for (int y = static_cast<int>(box.minY()); y < static_cast<int>(box.maxY()); ++y) {
        for (int x = static_cast<int>(box.minX()); x < static_cast<int>(box.maxX()); ++x) {
            // Design points count y upwards from the bottom and picture rows count down from the
            // top. In a picture 960 high, y 0 is row 959 and y 959 is row 0.
            eng::Color4B p = picture.pixel(x, picture.height - 1 - y);
            n += std::abs(p.r - colour.r) + std::abs(p.g - colour.g) + std::abs(p.b - colour.b) <
                 TOLERANCE;
        }
    }
    return n;
}

TEST_F(LayerMenuTest, AScreenshotShowsTheTitleTheCardsAndTheButtons) {
    // The saved data and the screenshot both go into the scratch folder, so the run starts without
    // saved progress and TearDown clears it away.
    fs::path dir = freshScratch();
    // Starts the built game as a separate process. The paths are quoted for the shell in case they
    // hold spaces, the dummy driver does without a sound device, and the output is discarded,
    // which leaves the exit status as the sign of failure.
    std::string command = "SDL_AUDIODRIVER=dummy '" + std::string(QUOBO_BINARY) +
                          "' --headless --frames 30 --data-dir '" + (dir / "data").string() +
                          "' --assets '" + QUOBO_TEST_ASSETS + "' --screenshot '" +
                          (dir / "menu.png").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    eng::Image picture;
    ASSERT_TRUE(eng::readPicture((dir / "menu.png").string(), picture));
    // The boxes below are in design points and are read as pixels one to one, which holds only at
    // exactly this size.
    ASSERT_EQ(picture.width, 540);
    ASSERT_EQ(picture.height, 960);

    // Each box is x, y, width and height, with y counted from the bottom. The threshold is a
    // number of pixels well below the area, since captions and edges have other colours: PLAY
    // covers 300 x 116 = 34800 pixels and needs 12000.
    struct Feature {
        const char* what;
        eng::Rect box;
        eng::Color3B colour;
        int atLeast;
    };
    const Feature features[] = {
        {"the red Q of the title", {35, 725, 120, 150}, {255, 72, 92}, 3000},
        {"the yellow middle O of the title", {200, 725, 140, 150}, {255, 214, 60}, 3000},
        {"the cyan last O of the title", {400, 725, 110, 150}, {60, 214, 250}, 3000},
        {"the green PLAY button", {120, 442, 300, 116}, {40, 210, 120}, 12000},
        {"the blue balls shop button", {26, 256, 148, 148}, {62, 120, 255}, 6000},
        {"the purple heroes shop button", {196, 256, 148, 148}, {150, 90, 255}, 6000},
        {"the orange lottery button", {366, 256, 148, 148}, {255, 140, 50}, 6000},
        {"the teal rank button", {84, 86, 112, 128}, {30, 200, 180}, 2500},
        {"the pink share button", {214, 86, 112, 128}, {255, 96, 170}, 2500},
        {"the dark insides of the level cards", {90, 630, 160, 40}, {8, 13, 38}, 3000},
        {"the bricks of the top row", {0, 880, 540, 80}, {255, 72, 92}, 1500},
    };
    for (const Feature& f : features) {
        EXPECT_GE(pixelsNear(picture, f.box, f.colour), f.atLeast) << f.what;
    }
}
