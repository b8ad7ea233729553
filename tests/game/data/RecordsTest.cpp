// The round's random source, the player's totals and the daily board: their rules and files.
#include "engine/storage/KeyValueStore.h"

#include "common/GameContext.h"
#include "data/DailyBoard.h"
#include "data/RoundRandom.h"
#include "data/SaveFolder.h"
#include "data/Statistics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Puts the random source, the totals and the daily board through their rules, with a folder and
// objects made anew for each test. The file tests share one path: open on a name under the test's
// folder, change something, swap to memory so the values in hand are gone, then open the same name
// again and compare. What is read the second time can then only have come from disk. The draws of
// a normal round go through the C library's one process-wide sequence, so tests that depend on it
// seed it themselves.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the six X's, so it needs a string it may change;
        // afterwards `pattern` holds the folder's path.
        std::string pattern = (fs::path(::testing::TempDir()) / "records-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The files are let go of before their folder goes.
        stats.close();
        board.close();
        fs::remove_all(dir);
    }
    std::string file(const char* name) const { return (dir / name).string(); }

    // The numbers come in draw order and move the source on, so two calls in a row give different
    // stretches of the sequence.
    std::vector<long> draws(int count) {
        std::vector<long> out;
        for (int i = 0; i < count; ++i) out.push_back(random.draw());
        return out;
    }

    fs::path dir;
    // Each fresh, as a new game's are.
    RoundRandom random;
    Statistics stats;
    DailyBoard board;
};

// --- the round's random source ------------------------------------------------------------------

TEST_F(RecordsTest, ANormalRoundDrawsTheCLibrarySequenceItself) {
    for (long seed : {1L, 7L, 1234L, 1700000000L}) {
        // The seed is set twice: once to take the expected numbers straight from lrand48, and
        // again to rewind the shared sequence before `random` draws from it.
        srand48(seed);
        std::vector<long> expected;
        for (int i = 0; i < 20; ++i) expected.push_back(lrand48());
        srand48(seed);
        EXPECT_EQ(draws(20), expected) << "seed " << seed;
    }
}

TEST_F(RecordsTest, ADailyRowIsTheSameWhateverWasDrawnBeforeIt) {
    struct Case {
        int day;
        int level;
        int drawsBefore;  // play draws (redirects, revives) before the row
    };
    // The same day and level come with different amounts of play before the row: 57 draws against
    // none at level 0, 3 against none at level 9.
    const Case cases[] = {{20270102, 0, 0}, {20270102, 0, 57}, {20270102, 9, 3}, {20270102, 9, 0}};
    for (const Case& c : cases) {
        random.useDay(c.day);
        random.beginRow(c.level);
        std::vector<long> fresh = draws(40);
        random.endRow();

        // The second pass takes the same day again but spends play draws and asks for a clock seed
        // before the row. If the row took its numbers from the play sequence, 57 earlier draws
        // would shift all 40 of them.
        random.useDay(c.day);
        draws(c.drawsBefore);
        random.seedFromClock();  // a daily round keeps its sequences
        random.beginRow(c.level);
        EXPECT_EQ(draws(40), fresh) << c.day << " level " << c.level << " after " << c.drawsBefore;
        random.endRow();
    }
}

TEST_F(RecordsTest, DaysAndLevelsGiveRowsOfTheirOwn) {
    // Opens and ends the row around its 12 draws, so that each call leaves no row open for the
    // next. Whole lists are compared, so one number that happens to match does not fail the test.
    auto row = [this](int day, int level) {
        random.useDay(day);
        random.beginRow(level);
        std::vector<long> out = draws(12);
        random.endRow();
        return out;
    };
    EXPECT_NE(row(20270102, 0), row(20270103, 0));
    EXPECT_NE(row(20270102, 0), row(20270102, 1));
    // Only the year differs here, so a row made from month and day alone would be caught.
    EXPECT_NE(row(20270102, 3), row(20280102, 3));
}

TEST_F(RecordsTest, DailyDrawsLeaveTheCLibrarySequenceAlone) {
    srand48(99);
    long first = lrand48();
    long second = lrand48();
    // Seeded again and moved on by one draw, the C library's sequence stands just before `second`.
    // Any lrand48 or reseeding inside the daily calls below would make the last check see another
    // number.
    srand48(99);
    EXPECT_EQ(lrand48(), first);
    random.useDay(20270102);
    random.beginRow(4);
    draws(100);
    random.endRow();
    draws(100);
    random.seedFromClock();
    EXPECT_EQ(lrand48(), second);
}

TEST_F(RecordsTest, TheDailyGeneratorGivesFixedThirtyOneBitNumbers) {
    // SplitMix64's published first outputs from 0 (0xE220A8397B1DCDAF, 0x6E789E6AA1B965F4,
    // 0x06C45D188009454F), top 31 bits: a change of the generator changes every daily row.
    std::uint64_t state = 0;
    std::vector<std::uint32_t> got;
    // next31 moves `state` on through its reference, so three calls walk the sequence from 0.
    for (int i = 0; i < 3; ++i) got.push_back(RoundRandom::next31(state));
    // Shifting 64 bits right by 33 leaves the top 31: 0xE220A8397B1DCDAF becomes 0x7110541C.
    EXPECT_EQ(got,
              (std::vector<std::uint32_t>{0xE220A8397B1DCDAFull >> 33, 0x6E789E6AA1B965F4ull >> 33,
                                          0x06C45D188009454Full >> 33}));
    for (int i = 0; i < 1000; ++i) EXPECT_LT(RoundRandom::next31(state), 1u << 31);
}

// --- statistics -------------------------------------------------------------------------------

TEST_F(RecordsTest, TotalsAreWrittenAtSaveAndReadBackFromTheirOwnFile) {
    stats.open(file("stats.db"));
    stats.roundStarted();
    for (int i = 0; i < 5; ++i) stats.ballFired();
    stats.brickBroken();
    stats.itemTaken();
    stats.itemTaken();
    stats.levelReached(7);
    stats.levelReached(3);  // not a best
    for (int i = 0; i < 125; ++i) stats.roundFrame();
    EXPECT_TRUE(stats.hasUnsaved());
    {
        // Nothing is on file before the save.
        auto peek = eng::KeyValueStore::openWhileFolderInUse(file("stats.db"));
        EXPECT_FALSE(peek->hasKey(Statistics::KEY_BALLS));
    }
    stats.save();
    EXPECT_FALSE(stats.hasUnsaved());
    // Going to memory drops the totals to zero, so the reopening below has to find them in the
    // file.
    stats.openInMemory();
    EXPECT_EQ(stats.get().ballsFired, 0);

    stats.open(file("stats.db"));
    Statistics::Totals expected;
    expected.roundsPlayed = 1;
    expected.ballsFired = 5;
    expected.bricksBroken = 1;
    expected.itemsTaken = 2;
    expected.bestLevel = 7;
    expected.roundFrames = 125;
    EXPECT_TRUE(stats.get() == expected);
    EXPECT_FALSE(fs::exists(dir / "progress.db")) << "the totals stay out of the game's keys";
}

TEST_F(RecordsTest, ACopyThatDoesNotHoldTheFolderReadsTheTotalsAndNeverWritesThem) {
    stats.open(file("stats.db"));
    stats.ballFired();
    stats.save();
    // With false as its second argument, open still reads the one ball on file. The ball fired
    // next is not written by save, so the last open finds 1 and not 2.
    stats.open(file("stats.db"), false);
    EXPECT_EQ(stats.get().ballsFired, 1);
    stats.ballFired();
    stats.save();
    stats.open(file("stats.db"));
    EXPECT_EQ(stats.get().ballsFired, 1);
}

TEST_F(RecordsTest, TotalsNeverWrapOrStartBelowZero) {
    {
        // The store is scoped so that it has let go of the file before the statistics open it.
        auto kv = eng::KeyValueStore::open(file("stats.db"));
        kv->setIntegerForKey(Statistics::KEY_BALLS, INT_MAX);
        kv->setIntegerForKey(Statistics::KEY_BRICKS, -40);
    }
    stats.open(file("stats.db"));
    EXPECT_EQ(stats.get().bricksBroken, 0);
    // One more ball on top of INT_MAX would overflow an int; the total stays at the limit instead.
    // The -40 above reads as 0.
    stats.ballFired();
    EXPECT_EQ(stats.get().ballsFired, INT_MAX);
}

TEST_F(RecordsTest, AGameOnTheSaveFolderKeepsTheRecordsBesideTheProgressAndClosesThemWithIt) {
    {
        auto folder = SaveFolder::open(dir.string());
        // Declared after the folder, the game is destroyed before it, so its last save still has a
        // folder to write to.
        GameContext game(*folder);
        game.statistics().ballFired();
        game.daily().record(20270102, 4);
    }  // letting go of the game saves what is left
    EXPECT_TRUE(fs::exists(dir / SaveFolder::STATISTICS_FILE));
    EXPECT_TRUE(fs::exists(dir / SaveFolder::DAILY_FILE));
    GameContext elsewhere(nullptr);
    EXPECT_EQ(elsewhere.daily().best(20270102), 0) << "a game without the folder keeps its own";
    EXPECT_EQ(elsewhere.statistics().get().ballsFired, 0);
    auto folder = SaveFolder::open(dir.string());
    ASSERT_TRUE(folder->mayWrite()) << "the game before let go of the folder";
    GameContext game(*folder);
    EXPECT_EQ(game.statistics().get().ballsFired, 1);
    EXPECT_EQ(game.daily().best(20270102), 4);
}

// --- the daily board --------------------------------------------------------------------------

TEST_F(RecordsTest, CalendarDays) {
    struct Case {
        int day;
        int before;
        bool valid;
        const char* text;
    };
    // The days before cross a month, a year and the leap rule: 2024 and 2000 have a 29 February,
    // while 2100, divisible by 100 but not by 400, does not.
    const Case cases[] = {
        {20270102, 20270101, true, "2027-01-02"}, {20270101, 20261231, true, "2027-01-01"},
        {20250301, 20250228, true, "2025-03-01"}, {20240301, 20240229, true, "2024-03-01"},
        {21000301, 21000228, true, "2100-03-01"}, {20000301, 20000229, true, "2000-03-01"},
        {20271001, 20270930, true, "2027-10-01"}, {19700101, 19691231, true, "1970-01-01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DailyBoard::previousDay(c.day), c.before) << c.day;
        EXPECT_EQ(DailyBoard::isDay(c.day), c.valid) << c.day;
        EXPECT_EQ(DailyBoard::dayText(c.day), c.text);
    }
    // Zero, a negative number, month 13, days that February lacks and day 0 are refused. 18991231
    // is a real date, so the year has a lower bound as well.
    for (int notADay : {0, -20270102, 20271301, 20270230, 20250229, 20270100, 18991231}) {
        EXPECT_FALSE(DailyBoard::isDay(notADay)) << notADay;
    }
    EXPECT_TRUE(DailyBoard::isDay(DailyBoard::dayOf(1798891200)));  // 2027-01-02 12:00 UTC
}

TEST_F(RecordsTest, TheBoardKeepsEachDaysBest) {
    board.open(file("daily.db"));
    struct Step {
        int day;
        int level;
        int best;  // of that day, after the step
    };
    // The steps build on each other: 2 after 3 leaves 3, 9 raises it, and the next day starts on
    // its own. Zero and -5 do not lower a best of 1, and a number that is no day reads back as 0.
    const Step steps[] = {
        {20270102, 3, 3}, {20270102, 2, 3},  {20270102, 9, 9}, {20270103, 1, 1},
        {20270103, 0, 1}, {20270103, -5, 1}, {20271340, 8, 0},  // not a day
    };
    for (const Step& s : steps) {
        board.record(s.day, s.level);
        EXPECT_EQ(board.best(s.day), s.best) << s.day << " after " << s.level;
    }
    // No save is called between the records and this point; the bests must be on file by the time
    // the board lets go of it.
    board.openInMemory();
    board.open(file("daily.db"));
    EXPECT_EQ(board.best(20270102), 9);
    EXPECT_EQ(board.best(20270103), 1);
    EXPECT_EQ(board.best(20270104), 0);
}

}  // namespace
