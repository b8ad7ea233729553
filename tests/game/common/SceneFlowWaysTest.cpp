// The ways between the scenes: what was installed is taken, and a missing way leaves the scene.
#include "engine/storage/KeyValueStore.h"

#include "app/AppDelegate.h"
#include "common/LayerBase.h"
#include "common/SceneFlow.h"
#include "menu/MenuScene.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Replaces the functions that SceneFlow calls to change scenes and checks which one is taken, what
// happens with none installed, and that the game's own pair leads to a round and back. The
// counters sit at namespace level so that lambdas without captures can raise them.
int menuTaken = 0;
int roundTaken = 0;

// A panel that asks for a way between scenes, as the menu's and the round's buttons do.
class AskingPanel : public LayerBase {
public:
    using LayerBase::LayerBase;
    static AskingPanel* create(GameContext& context) {
        auto* panel = new AskingPanel(context);
        return eng::createWith(panel, panel->init());
    }
    void ask(void (SceneFlow::*way)(float dt), const std::string& key) { scheduleWay(way, key); }
};

class SceneFlowWaysTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        menuTaken = roundTaken = 0;
    }
};

TEST_F(SceneFlowWaysTest, EachWayCallsWhatWasInstalledForIt) {
    context->flow().install([](float) { ++menuTaken; }, [](float) { ++roundTaken; });
    context->flow().gotoMainMenuScene(0);
    EXPECT_EQ(menuTaken, 1);
    EXPECT_EQ(roundTaken, 0);
    context->flow().playGame(0);
    EXPECT_EQ(menuTaken, 1);
    EXPECT_EQ(roundTaken, 1);
    // The daily round goes the round's way and forgets its day, so a later round is a normal one.
    run().dailyRoundDay = 20270102;
    context->flow().playDaily(0);
    EXPECT_EQ(roundTaken, 2);
    EXPECT_EQ(run().dailyRoundDay, 0);
}

// A panel's way is its own game's, taken at the next tick, and only once.
TEST_F(SceneFlowWaysTest, APanelTakesTheWaysOfItsOwnGameAtTheNextTick) {
    auto otherStore = eng::KeyValueStore::openInMemory();
    auto other = std::make_unique<AppDelegate>(otherStore.get());
    int otherTaken = 0;
    other->context().flow().install([&](float) { ++otherTaken; }, [&](float) { ++otherTaken; });
    context->flow().install([](float) { ++menuTaken; }, [](float) { ++roundTaken; });

    eng::Scene* scene = eng::Scene::create();
    ASSERT_NE(scene, nullptr);
    AskingPanel* panel = AskingPanel::create(*context);
    ASSERT_NE(panel, nullptr);
    scene->addChild(panel);
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
    panel->ask(&SceneFlow::playGame, "playGame");
    EXPECT_EQ(roundTaken, 0) << "not under the caller's feet";
    frames(3);
    EXPECT_EQ(roundTaken, 1);
    panel->ask(&SceneFlow::gotoMainMenuScene, "gotoMainMenuScene");
    frames(3);
    EXPECT_EQ(menuTaken, 1);
    EXPECT_EQ(roundTaken, 1);
    EXPECT_EQ(otherTaken, 0) << "another game's ways are not this panel's";
}

TEST_F(SceneFlowWaysTest, AWayNeverInstalledLeavesTheRunningSceneAlone) {
    context->flow().install(nullptr, nullptr);
    MenuScene* menu = MenuScene::createScene(*context);
    ASSERT_NE(menu, nullptr);
    eng::Director::getInstance()->runWithScene(menu);
    context->flow().playGame(0);
    context->flow().gotoMainMenuScene(0);
    frames(40);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), menu);
}

TEST_F(SceneFlowWaysTest, TheGamesOwnWaysLeadFromTheMenuToARoundAndBack) {
    app->prepareScenes();
    eng::Director::getInstance()->runWithScene(MenuScene::createScene(*context));
    frames(1);
    context->flow().playGame(0);
    frames(40);
    EXPECT_NE(dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
    context->flow().gotoMainMenuScene(0);
    frames(70);
    EXPECT_NE(dynamic_cast<MenuScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
}

}  // namespace
