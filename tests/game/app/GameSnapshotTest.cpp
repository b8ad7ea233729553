// The state dump as tools read it: the scene stack, the open panels, the HUD and the bridge.
#include "engine/bridge/JavaBridge.h"

#include "app/GameSnapshot.h"
#include "menu/LayerBuy.h"
#include "menu/LayerLottery.h"
#include "menu/LayerStore.h"
#include "menu/MenuScene.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Each test works on the context and round that GameTest sets up and reads the result only through
// the dumped text. Parsing it here means a dump that is not valid JSON throws and fails the test
// before any field is compared.
class GameSnapshotTest : public testing_support::GameTest {
protected:
    MenuScene* startMenu() {
        MenuScene* menu = MenuScene::createScene(*context);
        eng::Director::getInstance()->runWithScene(menu);
        frames(1);
        return menu;
    }
    json dump() const { return json::parse(GameSnapshot::dump(*context)); }
};

TEST_F(GameSnapshotTest, PanelsAndSceneDepthFollowWhatIsOpen) {
    struct Case {
        const char* what;
        // Runs after the fixture has been set up afresh for its case. The lambdas capture this, so
        // they use the context and game of that moment, not those that stood when the table was
        // built.
        std::function<void()> open;
        size_t sceneDepth;
        std::vector<std::string> panels;
    };
    // Depth and panels vary separately: the store, ball shop and lottery open inside the menu and
    // leave the depth at 1, while the rules, pause and help pages are scenes of their own and make
    // it 2.
    const Case cases[] = {
        {"the menu alone", [this] { startMenu(); }, 1, {}},
        {"the store, then the ball shop over it",
         [this] {
             MenuScene* menu = startMenu();
             menu->getStoreLayer()->setShowHide(true);
             menu->getBuyLayer()->setShowHide(true);
         },
         1,
         {"store", "shopBall"}},
        {"the lottery with its rules page pushed",
         [this] {
             MenuScene* menu = startMenu();
             menu->getLotteryLayer()->setShowHide(true);
             menu->getLotteryLayer()->stopAboutView();
             frames(1);
         },
         2,
         {"lottery", "lotteryRules"}},
        {"a round", [this] { startRound(); }, 1, {}},
        {"a round paused",
         [this] {
             startRound();
             game->getDataLayer()->stopView();
             frames(1);
         },
         2,
         {"pause"}},
        {"a round's help page",
         [this] {
             startRound();
             game->getDataLayer()->stopAboutView();
             frames(1);
         },
         2,
         {"help"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // GoogleTest sets the fixture up once for the whole test, so each case replaces it by
        // hand; otherwise the scenes of one case would still be there in the next. The last SetUp
        // is matched by GoogleTest's own TearDown.
        TearDown();
        SetUp();
        c.open();
        json state = dump();
        EXPECT_EQ(state["sceneDepth"], c.sceneDepth) << state.dump();
        // Arrays compare in order, so the ball shop must come after the store. With nothing open
        // the value must be an empty array: a missing key reads as null and fails.
        EXPECT_EQ(state["panels"], json(c.panels)) << state.dump();
    }
}

TEST_F(GameSnapshotTest, ARoundShowsItsHudAndTheBridgeItsRequest) {
    startMenu();
    json menu = dump();
    EXPECT_FALSE(menu.contains("hud"));
    EXPECT_EQ(menu["bridge"], json({{"busy", false}, {"requestId", 0}}));

    startRound();
    LayerData* hud = game->getDataLayer();
    // No frame may run between here and the dump, or the clock would count down from 1234.
    hud->setGameTimeLeft(1234);
    hud->setDoubleSkillCD(7);
    game->getGameLayer()->setDoubleSkill(true);
    progress().saveDoubleSkillNum(1);
    // A platform that takes the request and has not answered yet.
    eng::JavaBridgeRegistry& platform = eng::JavaBridgeRegistry::getInstance();
    platform.registerMethod(PlatformBridge::SDK_CLASS, "sendVideoInfo", "(I)I",
                            [](const std::vector<int>&) { return 0; });
    bridge().requestVideo(hud, 13);
    // The request outlives its handler: nothing has answered it, so the bridge still reports busy
    // with id 13.
    platform.unregisterAll();
    json round = dump();
    EXPECT_EQ(round["hud"], json({{"gameTimeLeft", 1234},
                                  {"doubleSkillCD", 7},
                                  {"isDoubleSkill", true},
                                  {"doubleSkillNum", 1}}))
        << round.dump();
    EXPECT_EQ(round["bridge"], json({{"busy", true}, {"requestId", 13}})) << round.dump();
}

// The README is what tools are written from: the round clock it describes must be the one dumped.
TEST_F(GameSnapshotTest, TheHudsClockCountsFramesAsTheReadmeSays) {
    startRound();
    int before = dump()["hud"]["gameTimeLeft"];
    frames(60);
    // A clock in seconds would have dropped by only 1 over these 60 frames.
    EXPECT_EQ(dump()["hud"]["gameTimeLeft"], before - 60) << "one a frame, not one a second";
    std::ifstream in(QUOBO_SOURCE_DIR "/README.md");
    std::stringstream readme;
    readme << in.rdbuf();
    // A file that could not be opened also gives empty text, so it stops here, not at the search
    // below.
    ASSERT_FALSE(readme.str().empty());
    EXPECT_NE(readme.str().find("`gameTimeLeft` (frames"), std::string::npos);
}

}  // namespace
