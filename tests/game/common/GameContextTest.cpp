// Tests of the run-time values and of the game's context: every game starts clean, and two games
// in one process keep apart.
#include "engine/storage/KeyValueStore.h"

#include "common/GameContext.h"
#include "data/RunState.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Holds a fresh RunState and the run inside a newly made GameContext to the same list. Two start
// values are not zero, currentBallId and mirrorToggle, both 1, so a run that was merely
// zero-filled would fail here. A new field of RunState needs a line here and another in playSome,
// or a value leaking between games would go unseen.
void expectStartValues(const RunState& run) {
    EXPECT_EQ(run.currentLevel, 0);
    EXPECT_EQ(run.currentBallId, 1);
    EXPECT_EQ(run.currentHeroId, 0);
    EXPECT_EQ(run.rowHasPlusOne, 0);
    EXPECT_EQ(run.storeVideosWatched, 0);
    EXPECT_FALSE(run.reviveEarned);
    EXPECT_FALSE(run.showDoubleSkillHint);
    EXPECT_EQ(run.dailyRoundDay, 0);
    EXPECT_EQ(run.columnToggle, 0);
    EXPECT_EQ(run.mirrorToggle, 1);
}

// Moves each field that expectStartValues checks away from its start value. That is why
// mirrorToggle goes to 0 while the others rise: a field left at its start value could leak into
// the next game without any check noticing.
void playSome(RunState& run) {
    run.currentLevel = 12;
    run.currentBallId = 5;
    run.currentHeroId = 3;
    run.rowHasPlusOne = 1;
    run.reviveEarned = true;
    run.storeVideosWatched = 2;
    run.showDoubleSkillHint = true;
    run.dailyRoundDay = 20240301;
    run.columnToggle = 1;
    run.mirrorToggle = 0;
}

TEST(RunStateTest, ANewRunStartsWithBallOneHeroZeroAndNoFlags) {
    // Declared without braces, so the values have to come from RunState itself and not from
    // zeroing at the point of use.
    RunState run;
    expectStartValues(run);
}

// What a host starting the game again in one process gets: the game before may have played,
// and is gone or still there, and none of its run shows.
TEST(RunStateTest, AGameMadeAfterAnotherPlayedStartsClean) {
    // The game gets a bare pointer to the store, so the store is declared first and destroyed
    // last. The game sits in a unique_ptr because it has to end halfway through the test.
    auto firstStore = eng::KeyValueStore::openInMemory();
    auto first = std::make_unique<GameContext>(firstStore.get());
    playSome(first->run());
    {
        // A failure inside expectStartValues names a line of the helper; the trace tells which of
        // the two calls it came from.
        SCOPED_TRACE("beside the first");
        GameContext second(nullptr);
        expectStartValues(second.run());
    }
    // Ends the first game here, so the third one is made after its destructor has run and would
    // show anything left behind in shared state.
    first.reset();
    {
        SCOPED_TRACE("after the first is gone");
        GameContext third(nullptr);
        expectStartValues(third.run());
    }
}

// Each change made to one game of two living side by side, and what the other reads of it.
TEST(GameContextTest, TwoGamesSideBySideShareNoState) {
    // Both functions take the game as a parameter, so one row can be aimed at the first, second or
    // third game. Reads give an int, with flags turned into 1 or 0, so the same comparisons serve
    // every row.
    struct Case {
        const char* what;
        std::function<void(GameContext&)> change;
        std::function<int(GameContext&)> read;
    };
    const Case cases[] = {
        {"coins", [](GameContext& g) { g.progress().saveMoneyNum(30); },
         [](GameContext& g) { return g.progress().getMoneyNum(); }},
        {"best level", [](GameContext& g) { g.progress().saveMaxLevel(9); },
         [](GameContext& g) { return g.progress().getMaxLevel(); }},
        {"level being played", [](GameContext& g) { g.run().currentLevel = 7; },
         [](GameContext& g) { return g.run().currentLevel; }},
        {"revive earned", [](GameContext& g) { g.run().reviveEarned = true; },
         [](GameContext& g) { return g.run().reviveEarned ? 1 : 0; }},
        {"row pattern switch", [](GameContext& g) { g.run().mirrorToggle = 0; },
         [](GameContext& g) { return g.run().mirrorToggle; }},
        {"video request", [](GameContext& g) { g.bridge().requestVideo(nullptr, VIDEO_ID_REVIVE); },
         [](GameContext& g) { return g.bridge().getRequestId(); }},
        // The bridge pays into its own game's progress and run.
        {"store video reward, coins",
         [](GameContext& g) { g.bridge().payVideoReward(VIDEO_ID_STORE_FIRST); },
         [](GameContext& g) { return g.progress().getMoneyNum(); }},
        {"store video reward, count",
         [](GameContext& g) { g.bridge().payVideoReward(VIDEO_ID_STORE_FIRST); },
         [](GameContext& g) { return g.run().storeVideosWatched; }},
        {"aim guide option",
         [](GameContext& g) {
             // Settings are set as a whole, so the current values are copied and one field
             // changed; the other options stay as they were.
             Settings::Values values = g.settings().get();
             values.aimGuide = true;
             g.settings().set(values);
         },
         [](GameContext& g) { return g.settings().get().aimGuide ? 1 : 0; }},
        // Fast-forward follows its own game's speed setting.
        {"speed setting",
         [](GameContext& g) {
             Settings::Values values = g.settings().get();
             values.defaultSpeed = 4;
             g.settings().set(values);
         },
         [](GameContext& g) {
             // The read installs the query itself, so each game is asked under the same condition
             // and only its speed setting can make the answers differ.
             g.fastForward().setShotQuery([] { return true; });
             return g.fastForward().getSpeed();
         }},
        {"rounds played", [](GameContext& g) { g.statistics().roundStarted(); },
         [](GameContext& g) { return g.statistics().get().roundsPlayed; }},
        {"daily best", [](GameContext& g) { g.daily().record(20240301, 6); },
         [](GameContext& g) { return g.daily().best(20240301); }},
        {"music switch", [](GameContext& g) { g.audio().setSoundOn(false); },
         [](GameContext& g) { return g.audio().musicOn() ? 1 : 0; }},
        {"daily random", [](GameContext& g) { g.random().useDay(20240301); },
         [](GameContext& g) { return g.random().day(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New stores and games for each row keep the rows independent. With shared ones, the coin
        // reward row would start from the 30 coins saved by the first row.
        auto firstStore = eng::KeyValueStore::openInMemory();
        auto secondStore = eng::KeyValueStore::openInMemory();
        GameContext first(firstStore.get());
        GameContext second(secondStore.get());
        // The start value is read, not written in the table. For the row pattern switch it is 1:
        // the first game then reads 0, while the second and third must still read 1.
        const int start = c.read(second);
        ASSERT_EQ(c.read(first), start) << "both start alike";
        c.change(first);
        // Without this check, a row whose change did nothing would pass the comparisons below.
        EXPECT_NE(c.read(first), start) << "the change shows in its own game";
        EXPECT_EQ(c.read(second), start) << "and not in the other";
        // Made after the change, unlike the second game, so it also catches a value that is kept
        // in shared state and picked up only on construction.
        GameContext third(nullptr);
        EXPECT_EQ(c.read(third), start) << "nor in a game made after it";
    }
}

TEST(GameContextTest, ProgressSavedByOneGameIsInItsStoreOnly) {
    auto firstStore = eng::KeyValueStore::openInMemory();
    auto secondStore = eng::KeyValueStore::openInMemory();
    GameContext first(firstStore.get());
    GameContext second(secondStore.get());
    EXPECT_EQ(first.store(), firstStore.get());
    EXPECT_EQ(second.store(), secondStore.get());
    first.progress().saveMoneyNum(25);
    // Asks the store directly. The fallback of -1 keeps a missing key from looking like a saved
    // amount.
    EXPECT_EQ(firstStore->getIntegerForKey("z_moneynum", -1), 25);
    EXPECT_FALSE(secondStore->hasKey("z_moneynum"));
    // A game made again on the first store finds the coins: they are the store's, not the game's.
    GameContext again(firstStore.get());
    // The first game is still alive, so the 25 coins must have reached the store when they were
    // saved and not when the game ended.
    EXPECT_EQ(again.progress().getMoneyNum(), 25);
}

}  // namespace
