// The daily round: rows from the day alone, a board of its own, and nothing else touched.
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/scene/LabelAtlas.h"

#include "app/GameSnapshot.h"
#include "common/SceneFlow.h"
#include "data/DailyBoard.h"
#include "data/GameData.h"
#include "data/RoundRandom.h"
#include "data/RunState.h"
#include "menu/LayerDaily.h"
#include "menu/LayerStore.h"
#include "menu/MenuScene.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr int DAY = 20270102;

struct Cell {
    int kind;
    int hitNum;
    float x;
    bool operator==(const Cell& o) const {
        return kind == o.kind && hitNum == o.hitNum && x == o.x;
    }
};

class DailyRoundTest : public testing_support::GameTest {
protected:
    /// A round of `day` (0: a normal one), built as the daily card's PLAY builds it.
    GameRun* startDay(int day) {
        context->run().dailyRoundDay = day;
        GameRun* run = startRound();
        context->run().dailyRoundDay = 0;
        return run;
    }

    /// A game started afresh on another machine: nothing of this one's scenes, state or store.
    void newGame() {
        endGame();
        store = eng::KeyValueStore::openInMemory();
        eng::Director::getInstance()->setKeyValueStore(store.get());
        startGame();
    }

    /// The row at the top of the field, left to right as the list holds it.
    static std::vector<Cell> topRow(const GameRun* run) {
        std::vector<Cell> row;
        for (const auto& block : run->blocks) {
            if (block->getState() == OBJ_STATE_DIE) continue;
            if (block->getNumberOfRunningActions() == 0 && block->getPositionY() < 671) continue;
            row.push_back({block->getClassId(), block->hitNum, block->getPositionX()});
        }
        return row;
    }

    /// The rows of levels 1 to `levels` of the round of `day`, each built by a turn's end.
    std::vector<std::vector<Cell>> rowsOf(int day, int levels, long lrandSeed) {
        srand48(lrandSeed);
        eng::setClockSeed(lrandSeed);
        GameRun* run = startDay(day);
        std::vector<std::vector<Cell>> rows{topRow(run)};
        for (int level = 1; level < levels; ++level) {
            frames(70);
            // A different play each time: some draws of the round's own in between.
            for (long i = 0; i < lrandSeed % 7; ++i) context->random().draw();
            for (auto& block : run->blocks) block->setState(OBJ_STATE_DIE);
            run->setRestartAddBallsPos();
            rows.push_back(topRow(run));
        }
        return rows;
    }
};

TEST_F(DailyRoundTest, EveryPlayerGetsTheSameRowsOnTheSameDay) {
    std::vector<std::vector<Cell>> first = rowsOf(DAY, 6, 1234);
    newGame();
    // Another machine: another clock, another lrand48 sequence, other switches of the pattern.
    context->run().columnToggle = 1 - context->run().columnToggle;
    context->run().mirrorToggle = 1 - context->run().mirrorToggle;
    std::vector<std::vector<Cell>> second = rowsOf(DAY, 6, 987654321);
    ASSERT_EQ(first.size(), 6u);
    for (size_t level = 0; level < first.size(); ++level) {
        EXPECT_FALSE(first[level].empty());
        EXPECT_EQ(first[level], second[level]) << "level " << level + 1;
    }
    newGame();
    std::vector<std::vector<Cell>> otherDay = rowsOf(DAY + 1, 6, 1234);
    EXPECT_NE(first, otherDay);
}

TEST_F(DailyRoundTest, ADailyRoundLeavesTheNormalRoundsSequenceAndPatternAsTheyWere) {
    srand48(55);
    int columns = context->run().columnToggle;
    int mirrors = context->run().mirrorToggle;
    long next = 0;
    {
        srand48(55);
        next = lrand48();
    }
    srand48(55);
    GameRun* run = startDay(DAY);
    ASSERT_TRUE(run->isDailyRound());
    frames(70);
    run->setRestartAddBallsPos();
    EXPECT_EQ(lrand48(), next) << "the daily rows drew nothing from lrand48";
    EXPECT_EQ(context->run().columnToggle, columns);
    EXPECT_EQ(context->run().mirrorToggle, mirrors);

    resetDirector();  // the daily round is gone; the next round is a normal one
    EXPECT_EQ(context->random().day(), 0);
    GameRun* normal = startDay(0);
    EXPECT_FALSE(normal->isDailyRound());
    EXPECT_EQ(context->run().columnToggle, 1 - columns) << "a normal row flips the switches again";
}

TEST_F(DailyRoundTest, ItsLevelsGoToTheDaysBoardAndNothingElseIsSaved) {
    GameData* data = &progress();
    data->saveMaxLevel(3);
    data->savePreLevel(2);
    int coins = data->getMoneyNum();
    GameRun* run = startDay(DAY);
    EXPECT_EQ(daily().best(DAY), 1) << "the first level is reached at once";
    json state = json::parse(GameSnapshot::dump(*context));
    EXPECT_EQ(state["round"]["daily"], "2027-01-02");

    frames(70);
    for (int turn = 0; turn < 4; ++turn) {
        for (auto& block : run->blocks) block->setState(OBJ_STATE_DIE);
        run->setRestartAddBallsPos();
        frames(70);
    }
    // A coin taken in the round.
    eng::RefPtr<ObjBlock> coin(ObjBlock::create(*context, ObjBlock::KIND_COIN));
    ObjBall* ball = run->balls.front().get();
    run->collision(coin.get(), ball);

    EXPECT_EQ(context->run().currentLevel, 4);
    EXPECT_EQ(daily().best(DAY), 5);
    EXPECT_EQ(data->getMaxLevel(), 3) << "the player's best is not at stake";
    EXPECT_EQ(data->getMoneyNum(), coins);
    run->saveLevelPlayed();
    EXPECT_EQ(data->getPreLevel(), 2);
    EXPECT_EQ(game->getDataLayer()->maxLevelLabel->getString(), "5") << "the day's best";

    // A later daily round of the same day that goes less far keeps the best.
    resetDirector();
    startDay(DAY);
    EXPECT_EQ(daily().best(DAY), 5);
}

TEST_F(DailyRoundTest, ANormalRoundSaysNothingOfADay) {
    startDay(0);
    json state = json::parse(GameSnapshot::dump(*context));
    EXPECT_FALSE(state["round"].contains("daily"));
    EXPECT_EQ(daily().best(DailyBoard::dayOf(eng::timeOfDay())), 0);
}

TEST_F(DailyRoundTest, TheDailyCardStartsTodaysRoundAndTheRoundEndsOnIt) {
    MenuScene* menu = MenuScene::createScene(*context);
    ASSERT_NE(menu, nullptr);
    eng::Director::getInstance()->runWithScene(menu);
    LayerDaily* card = menu->getDailyLayer();
    ASSERT_NE(card, nullptr);
    card->setShowHide(true);
    int today = card->getToday();
    EXPECT_EQ(today, DailyBoard::dayOf(eng::timeOfDay()));
    card->touchEvent(card->getChildByTag(LayerDaily::TAG_PLAY),
                     eng::ui::Widget::TouchEventType::BEGAN);
    card->touchEvent(card->getChildByTag(LayerDaily::TAG_PLAY),
                     eng::ui::Widget::TouchEventType::ENDED);
    frames(40);
    auto* round = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->getGameLayer()->getRoundDay(), today);
    EXPECT_EQ(context->run().dailyRoundDay, 0) << "the next round is a normal one";

    context->flow().gotoMainMenuScene(0);
    frames(90);
    auto* back = dynamic_cast<MenuScene*>(eng::Director::getInstance()->getRunningScene());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->getDailyLayer()->isVisible()) << "the day's card, with its best";
    EXPECT_FALSE(back->getStoreLayer()->isVisible()) << "no store: nothing was earned";
    EXPECT_EQ(back->getDailyLayer()->shownBest(), "1");
}

}  // namespace
