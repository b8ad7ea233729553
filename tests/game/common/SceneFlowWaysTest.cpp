// The ways between the scenes: what was installed is taken, and a missing way leaves the scene.
#include "app/AppDelegate.h"
#include "common/SceneFlow.h"
#include "menu/MenuScene.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

namespace {

// Replaces the functions that SceneFlow calls to change scenes and checks which one is taken, what
// happens with none installed, and that the game's own pair leads to a round and back. The
// counters sit at namespace level so that lambdas without captures can raise them.
int menuTaken = 0;
int roundTaken = 0;

// The installed ways outlive a test, so the counters start at zero before each one and the game's
// own ways are put back after it.
class SceneFlowWaysTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        menuTaken = roundTaken = 0;
    }
    void TearDown() override {
        AppDelegate::prepareScenes();  // the next test finds the game's own ways
        GameTest::TearDown();
    }
};

TEST_F(SceneFlowWaysTest, EachWayCallsWhatWasInstalledForIt) {
    // The menu's way comes first and the round's second. Swapped arguments would show, as both
    // counters are checked after each call.
    SceneFlow::install([](float) { ++menuTaken; }, [](float) { ++roundTaken; });
    SceneFlow::gotoMainMenuScene(0);
    EXPECT_EQ(menuTaken, 1);
    EXPECT_EQ(roundTaken, 0);
    SceneFlow::playGame(0);
    EXPECT_EQ(menuTaken, 1);
    EXPECT_EQ(roundTaken, 1);
}

TEST_F(SceneFlowWaysTest, AWayNeverInstalledLeavesTheRunningSceneAlone) {
    // Null replaces whatever was installed before, so both calls have nothing to run.
    SceneFlow::install(nullptr, nullptr);
    MenuScene* menu = MenuScene::createScene();
    ASSERT_NE(menu, nullptr);
    eng::Director::getInstance()->runWithScene(menu);
    SceneFlow::playGame(0);
    SceneFlow::gotoMainMenuScene(0);
    // The game's own way reaches a round within this many frames in the test below, so a late
    // change of scene would be noticed here.
    frames(40);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), menu);
}

TEST_F(SceneFlowWaysTest, TheGamesOwnWaysLeadFromTheMenuToARoundAndBack) {
    AppDelegate::prepareScenes();
    eng::Director::getInstance()->runWithScene(MenuScene::createScene());
    frames(1);
    SceneFlow::playGame(0);
    frames(40);
    EXPECT_NE(dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
    SceneFlow::gotoMainMenuScene(0);
    // The way back gets more frames, since the check needs the menu itself to be running and not a
    // transition to it.
    frames(70);
    EXPECT_NE(dynamic_cast<MenuScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
}

}  // namespace
