// The round kept across runs: taken at each rest, gone on with as it stood, cleared by every end.
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"

#include "app/GameSnapshot.h"
#include "data/SavedRound.h"
#include "menu/LayerMenu.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"
#include "support/HudTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace {

using nlohmann::json;
using testing_support::HudTest;

class KeptRoundTest : public HudTest {
public:
    void SetUp() override {
        HudTest::SetUp();
        if (HasFatalFailure()) return;
        frames(61);  // the first row is in: the round aims
        ASSERT_TRUE(run->isAtRest());
    }

    json dump() const { return json::parse(GameSnapshot::dump(*context)); }

    /// What going on with a round must give back: the level, the round (the blocks still in
    /// play: broken ones are the round's history) and the HUD.
    static json restState(json state) {
        json standing = json::array();
        for (const json& block : state["round"]["blocks"]) {
            if (block["state"] != OBJ_STATE_DIE) standing.push_back(block);
        }
        state["round"]["blocks"] = standing;
        return {{"curLevel", state["curLevel"]}, {"round", state["round"]}, {"hud", state["hud"]}};
    }

    /// A long drag down and to the side, then frames until the round is at rest again.
    void shootToRest(float dx) {
        touch(eng::TouchPhase::Began, 300, 800);
        touch(eng::TouchPhase::Moved, 300 + dx, 100);
        touch(eng::TouchPhase::Ended, 300 + dx, 100);
        ASSERT_TRUE(run->isStartGame()) << "the drag did not shoot";
        for (int i = 0; i < 3000 && !run->isAtRest(); ++i) frames(1);
        ASSERT_TRUE(run->isAtRest()) << "the turn never ended";
    }

    /// A new game over the store, then the round the player goes on with.
    void restart() {
        restartGame();
        run = startRound();
        ASSERT_NE(run, nullptr);
        hud = game->getDataLayer();
    }

    /// The kept round's level, or -1 when none is kept.
    int keptLevel() const {
        KeptRound kept;
        return SavedRound::load(store.get(), kept) ? kept.curLevel : -1;
    }
};

// Each rest is kept, and the round goes on from it as it stood: the same field (kinds, hits,
// places, collected items), level, balls, launch point, hero, clocks. Every turn here is played
// in a round that went on from the one before it.
TEST_F(KeptRoundTest, EachRestIsKeptAndTheRoundGoesOnFromItAsItStood) {
    EXPECT_EQ(keptLevel(), -1) << "nothing is kept before a turn has ended";
    const float sideways[] = {40, -120, 160, -30, 90, -170, 10, 130, -60, 60};
    int collected = 0;
    for (int turn = 0; turn < 10; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        // The revive taken, in the middle: the round goes on without one.
        if (turn == 4) run->reviveNum = 0;
        ASSERT_NO_FATAL_FAILURE(shootToRest(sideways[turn]));
        json atRest = restState(dump());
        ASSERT_EQ(keptLevel(), atRest["curLevel"]);
        for (const json& block : atRest["round"]["blocks"]) collected += block["state"] == 2;

        ASSERT_NO_FATAL_FAILURE(restart());
        EXPECT_EQ(restState(dump()), atRest);
        EXPECT_TRUE(run->isAtRest());
        EXPECT_EQ(run->reviveNum, turn >= 4 ? 0 : 1);
    }
    EXPECT_GT(collected, 0) << "no turn kept a collected item: pick other shots";
    // The field went on as the round would: its rows shift and grow on top of the kept ones.
    EXPECT_EQ(context->run().currentLevel, keptLevel());
    EXPECT_GE(context->run().currentLevel, 10);
}

// What the player changes while aiming (the double skill switched on, the clock running) is
// kept when the app leaves the screen or ends; a shot in flight is not: its rest stands.
TEST_F(KeptRoundTest, LeavingTheScreenKeepsTheRoundAtRestAndNeverAShotInFlight) {
    app->applicationDidEnterBackground();
    app->applicationWillEnterForeground();
    EXPECT_EQ(keptLevel(), -1) << "a round with no turn ended is not kept";

    ASSERT_NO_FATAL_FAILURE(shootToRest(50));
    progress().saveDoubleSkillNum(1);
    ASSERT_NO_FATAL_FAILURE(finishCooldown());
    tap(SKILL_X, SKILL_Y);
    ASSERT_TRUE(run->isDoubleSkill());
    frames(100);
    json aiming = restState(dump());
    app->applicationDidEnterBackground();
    app->applicationWillEnterForeground();

    // Now a shot: leaving in its flight keeps nothing new.
    touch(eng::TouchPhase::Began, 300, 800);
    touch(eng::TouchPhase::Moved, 340, 100);
    touch(eng::TouchPhase::Ended, 340, 100);
    frames(30);
    ASSERT_TRUE(run->isStartGame());
    app->applicationWillTerminate();

    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_EQ(restState(dump()), aiming);
    EXPECT_TRUE(hud->isDoubleSkill());
    EXPECT_EQ(hud->getDoubleSkillUseNum(), 1);
    EXPECT_EQ(progress().getDoubleSkillNum(), 0) << "the charge was spent";
    EXPECT_EQ(hud->doubleSkillBtn->getColor(), eng::Color3B(180, 50, 50)) << "shown as on";
}

// Every way a round ends leaves nothing to continue: PLAY starts a new round afterwards.
TEST_F(KeptRoundTest, EveryEndOfTheRoundClearsTheKeptRound) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"lost with the revive taken",
         [this] {
             run->reviveNum = 0;
             for (auto& block : run->blocks) {
                 if (block->getState() != OBJ_STATE_DIE) block->setPositionY(150);
             }
             run->checkForLoss(0);
         }},
        {"the round clock ran out",
         [this] {
             hud->setGameTimeLeft(1);
             frames(1);
         }},
        {"given up in the pause dialog",
         [this] {
             tap(PAUSE_X, PAUSE_Y);
             frames(30);
             tap(470, 830);
         }},
        {"the revive declined", [this] { hud->onPopupDeclined(7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(restart());
        frames(61);
        ASSERT_NO_FATAL_FAILURE(shootToRest(30));
        ASSERT_GE(keptLevel(), 1);
        c.end();
        EXPECT_EQ(keptLevel(), -1);
        // Nor does anything keep it again on the way to the menu.
        app->applicationDidEnterBackground();
        app->applicationWillEnterForeground();
        frames(80);
        EXPECT_TRUE(inOrFadingToMenu());
        app->applicationWillTerminate();
        EXPECT_EQ(keptLevel(), -1);
        EXPECT_FALSE(dump().contains("savedRound"));
        ASSERT_NO_FATAL_FAILURE(restart());
        EXPECT_EQ(context->run().currentLevel, 0) << "a new round";
    }
}

// A round of its own (started by something other than PLAY) is never kept and leaves the
// player's kept round as it was, at its rests and at its end.
TEST_F(KeptRoundTest, ARoundThatIsNotKeptLeavesTheKeptRoundAlone) {
    ASSERT_NO_FATAL_FAILURE(shootToRest(30));
    const int kept = keptLevel();
    ASSERT_GE(kept, 1);
    restartGame();
    game = GameScene::createNewRound(*context, false);
    ASSERT_NE(game, nullptr);
    eng::Director::getInstance()->runWithScene(game);
    run = game->getGameLayer();
    hud = game->getDataLayer();
    EXPECT_EQ(context->run().currentLevel, 0);
    frames(61);
    ASSERT_NO_FATAL_FAILURE(shootToRest(-40));
    app->applicationWillTerminate();
    EXPECT_EQ(keptLevel(), kept);
    hud->onPopupDeclined(7);
    EXPECT_EQ(keptLevel(), kept);
}

// The day's round is a round of its own: it does not go on with the kept round, and playing it
// neither keeps it nor clears the kept one.
TEST_F(KeptRoundTest, TheDailyRoundNeitherContinuesNorTouchesTheKeptRound) {
    ASSERT_NO_FATAL_FAILURE(shootToRest(30));
    const int kept = keptLevel();
    ASSERT_GE(kept, 1);
    restartGame();
    context->run().dailyRoundDay = 20270102;
    run = startRound();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->isDailyRound());
    hud = game->getDataLayer();
    EXPECT_EQ(context->run().currentLevel, 0) << "a new round, not the kept one";
    frames(61);
    ASSERT_NO_FATAL_FAILURE(shootToRest(-40));
    EXPECT_EQ(keptLevel(), kept) << "its rest is not kept";
    hud->onPopupDeclined(7);
    EXPECT_EQ(keptLevel(), kept) << "its end clears nothing";
}

// The menu says what PLAY does, and the dump says which level it would continue; PLAY then
// goes on with that round.
TEST_F(KeptRoundTest, TheMenuOffersToContinueAndPlayDoesSo) {
    auto menuShows = [this](bool& continuing, json& state) {
        restartGame();
        MenuScene* menu = MenuScene::createScene(*context);
        ASSERT_NE(menu, nullptr);
        eng::Director::getInstance()->runWithScene(menu);
        frames(1);
        continuing = menu->getMenuLayer()->isPlayContinuing();
        state = dump();
    };
    bool continuing = true;
    json state;
    ASSERT_NO_FATAL_FAILURE(menuShows(continuing, state));
    EXPECT_FALSE(continuing);
    EXPECT_FALSE(state.contains("savedRound"));

    ASSERT_NO_FATAL_FAILURE(restart());
    frames(61);
    ASSERT_NO_FATAL_FAILURE(shootToRest(70));
    ASSERT_NO_FATAL_FAILURE(shootToRest(-70));
    const int kept = keptLevel();
    ASSERT_NO_FATAL_FAILURE(menuShows(continuing, state));
    EXPECT_TRUE(continuing);
    EXPECT_EQ(state["savedRound"], json({{"curLevel", kept}}));
    auto* play = dynamic_cast<eng::ui::Button*>(eng::ui::findChildByTag(
        dynamic_cast<MenuScene*>(running())->getMenuLayer()->getUiRoot(), LayerMenu::TAG_PLAY));
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->getShownRenderer(), nullptr);
    eng::RefPtr<eng::Sprite> picture(eng::Sprite::create(LayerMenu::CONTINUE_IMAGE));
    ASSERT_NE(picture.get(), nullptr);
    EXPECT_EQ(play->getShownRenderer()->getTexture(), picture->getTexture());
    EXPECT_EQ(play->getShownRenderer()->getTextureRect().origin, picture->getTextureRect().origin);

    tap(270, 500);
    frames(40);
    auto* round = dynamic_cast<GameScene*>(running());
    ASSERT_NE(round, nullptr) << "PLAY did not open the round";
    EXPECT_EQ(context->run().currentLevel, kept);
    EXPECT_FALSE(dump().contains("savedRound")) << "a round is on the stack";
}

}  // namespace
