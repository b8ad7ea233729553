// Tests of the saved progress: defaults, write-through, loading once, and restarts.
#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include "data/GameData.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <signal.h>
#include <string>

namespace fs = std::filesystem;
using eng::KeyValueStore;

namespace {

// Keys read on loading: coins, first-time flag, 21 balls, 21 heroes, skill, max and previous level.
constexpr int KEYS_READ_ON_LOAD = 1 + 1 + 21 + 21 + 1 + 1 + 1;

// Gives each test a store in a real file of its own temporary directory, so closing and reopening
// it is a true reload. SetUp opens the store but loads no progress; that happens when progress()
// is first called. A test can therefore put keys in the store beforehand, or make its own GameData
// on the same store.
class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so it needs a writable string, and the
        // directory's name can be taken from pattern only after the call.
        std::string pattern = (fs::path(::testing::TempDir()) / "gamedata-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "quobo.db").string();
        openStore();
    }
    void TearDown() override {
        // GameData was given a bare pointer to the store, so it goes first. The store is closed
        // next, before its file is deleted with the directory.
        data_.reset();
        store_.reset();
        fs::remove_all(dir_);
    }

    void openStore() { store_ = KeyValueStore::open(path_); }
    // The progress as the game loads it from the store, made on first use.
    GameData& progress() {
        // Builds the progress again whenever data_ is empty, as it is after restart(). Pointers
        // taken before a restart are then dangling and must be fetched anew.
        if (!data_) data_ = std::make_unique<GameData>(store_.get());
        return *data_;
    }
    // What a new process sees: the store closed and opened again, and progress loaded anew.
    void restart() {
        // Same order as in TearDown. The old store must be gone before the file is opened again,
        // so that nothing in memory can stand in for what was written.
        data_.reset();
        store_.reset();
        openStore();
    }

    fs::path dir_;
    std::string path_;
    std::unique_ptr<KeyValueStore> store_;
    // Declared after store_, so it is also destroyed before it when the fixture itself goes.
    std::unique_ptr<GameData> data_;
};

TEST_F(GameDataTest, FreshInstallLoadsTheDefaults) {
    GameData* data = &progress();
    EXPECT_EQ(data->getMoneyNum(), 0);
    EXPECT_EQ(data->getMaxLevel(), 0);
    EXPECT_EQ(data->getPreLevel(), 0);
    EXPECT_EQ(data->getDoubleSkillNum(), 0);
    EXPECT_TRUE(data->getIsFirstTime());
    for (int i = 0; i < GameData::PROP_COUNT; ++i) {
        EXPECT_EQ(data->getOpenBallProp(i), 0) << i;
        EXPECT_EQ(data->getOpenHeroProp(i), 0) << i;
    }
}

TEST_F(GameDataTest, LoadingReadsTheStoreOnceAndSavingNeverReadsBack) {
    // Opening the store counts no reads, so the whole count below belongs to loading: 1 + 1 + 21 +
    // 21 + 1 + 1 + 1 = 47.
    EXPECT_EQ(store_->readCount(), 0);
    // Made directly and not through progress(), so the load happens exactly here, between the two
    // counts.
    GameData data(store_.get());
    EXPECT_EQ(store_->readCount(), KEYS_READ_ON_LOAD);
    // Reading the values comes from memory, and saving writes through without reading back.
    EXPECT_EQ(data.getMoneyNum(), 0);
    EXPECT_EQ(data.getOpenBallProp(4), 0);
    data.saveMoneyNum(3);
    data.saveOpenBallProp(4, 1);
    data.saveIsFirstTime(false);
    // Still 47 after two getters and three saves; a save that looked up the old value in the store
    // would raise it.
    EXPECT_EQ(store_->readCount(), KEYS_READ_ON_LOAD);
}

TEST_F(GameDataTest, TwoGamesOnTwoStoresDoNotShareProgress) {
    std::unique_ptr<KeyValueStore> otherStore = KeyValueStore::openInMemory();
    GameData first(store_.get());
    GameData second(otherStore.get());
    first.saveMoneyNum(40);
    first.saveMaxLevel(12);
    first.saveOpenHeroProp(2, 1);
    first.saveIsFirstTime(false);
    EXPECT_EQ(second.getMoneyNum(), 0);
    EXPECT_EQ(second.getMaxLevel(), 0);
    EXPECT_EQ(second.getOpenHeroProp(2), 0);
    EXPECT_TRUE(second.getIsFirstTime());
    // Asks for the key itself, since a stray write of 0 would look just like the default.
    EXPECT_FALSE(otherStore->hasKey("z_moneynum"));
    // And progress loaded afresh from the first store finds what was saved there.
    GameData again(store_.get());
    EXPECT_EQ(again.getMoneyNum(), 40);
    EXPECT_EQ(again.getOpenHeroProp(2), 1);
}

TEST_F(GameDataTest, LoadingReadsEveryKeyIntoItsField) {
    // The keys must be in place before progress() is first called, because GameData reads them
    // once, when it is constructed.
    store_->setIntegerForKey("z_moneynum", 250);
    store_->setBoolForKey("isFirstTime", false);
    store_->setIntegerForKey("buyballid0", 1);
    // Index 20 is the last of the 21. Together with index 0 it covers both ends of the table, and
    // the unset ball 1 and hero 0 checked below would show an index shifted by one.
    store_->setIntegerForKey("buyballid20", 1);
    store_->setIntegerForKey("buyheroid3", 1);
    store_->setIntegerForKey("buyheroid20", 1);
    store_->setIntegerForKey("doubleSkillNum", 1);
    store_->setIntegerForKey("maxlevel", 57);
    store_->setIntegerForKey("prelevel", 12);

    GameData* data = &progress();
    EXPECT_EQ(data->getMoneyNum(), 250);
    EXPECT_FALSE(data->getIsFirstTime());
    EXPECT_EQ(data->getOpenBallProp(0), 1);
    EXPECT_EQ(data->getOpenBallProp(1), 0);
    EXPECT_EQ(data->getOpenBallProp(20), 1);
    EXPECT_EQ(data->getOpenHeroProp(3), 1);
    EXPECT_EQ(data->getOpenHeroProp(0), 0);
    EXPECT_EQ(data->getOpenHeroProp(20), 1);
    EXPECT_EQ(data->getDoubleSkillNum(), 1);
    EXPECT_EQ(data->getMaxLevel(), 57);
    EXPECT_EQ(data->getPreLevel(), 12);
}

// Each save changes its field and, at once, its key in the store.
TEST_F(GameDataTest, EverySaveWritesItsFieldAndItsKey) {
    // One row checks a save twice against the same expected number: the field in memory and the
    // key in the store. The rows share one GameData, so each starts from what the rows before it
    // left.
    struct Case {
        const char* what;
        std::function<void(GameData*)> save;
        std::function<int(GameData*)> field;
        const char* key;
        int expected;
    };
    const Case cases[] = {
        {"coins add up",
         [](GameData* d) {
             // Saving coins adds to the count: 0 + 50 + 25 = 75. The row counts on starting from
             // zero, so no row that changes coins may come before it.
             d->saveMoneyNum(50);
             d->saveMoneyNum(25);
         },
         [](GameData* d) { return d->getMoneyNum(); }, "z_moneynum", 75},
        {"negative amounts go below zero",
         [](GameData* d) {
             // The row above left 75 coins, so this first save adds 50 - 75 = -25 and brings the
             // count to 50. Then 50 - 100 = -50, which is kept and not raised to zero.
             d->saveMoneyNum(50 - d->getMoneyNum());
             d->saveMoneyNum(-100);
         },
         [](GameData* d) { return d->getMoneyNum(); }, "z_moneynum", -50},
        {"skill count is set, not added",
         [](GameData* d) {
             // The second save replaces the first, so the result is 1 and not 5.
             d->saveDoubleSkillNum(4);
             d->saveDoubleSkillNum(1);
         },
         [](GameData* d) { return d->getDoubleSkillNum(); }, "doubleSkillNum", 1},
        {"max level", [](GameData* d) { d->saveMaxLevel(31); },
         [](GameData* d) { return d->getMaxLevel(); }, "maxlevel", 31},
        {"previous level", [](GameData* d) { d->savePreLevel(9); },
         [](GameData* d) { return d->getPreLevel(); }, "prelevel", 9},
        {"first-time flag", [](GameData* d) { d->saveIsFirstTime(false); },
         [](GameData* d) { return d->getIsFirstTime() ? 1 : 0; }, "isFirstTime", 0},
        {"ball 7", [](GameData* d) { d->saveOpenBallProp(7, 1); },
         [](GameData* d) { return d->getOpenBallProp(7); }, "buyballid7", 1},
        {"ball 20", [](GameData* d) { d->saveOpenBallProp(20, 1); },
         [](GameData* d) { return d->getOpenBallProp(20); }, "buyballid20", 1},
        {"hero 7", [](GameData* d) { d->saveOpenHeroProp(7, 1); },
         [](GameData* d) { return d->getOpenHeroProp(7); }, "buyheroid7", 1},
        {"hero 0 closed again",
         [](GameData* d) {
             // Closing stores a 0 and does not remove the key; the hasKey check in the loop
             // depends on that.
             d->saveOpenHeroProp(0, 1);
             d->saveOpenHeroProp(0, 0);
         },
         [](GameData* d) { return d->getOpenHeroProp(0); }, "buyheroid0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData* data = &progress();
        c.save(data);
        EXPECT_EQ(c.field(data), c.expected);
        ASSERT_TRUE(store_->hasKey(c.key));
        // No row expects -999, so an unreadable value cannot pass by accident. The first-time flag
        // is read as an integer too, where false comes back as 0.
        EXPECT_EQ(store_->getIntegerForKey(c.key, -999), c.expected);
    }
    // Saving ball 7 touched no other ball or hero.
    GameData* data = &progress();
    // Balls 6 and 8 are the neighbours of 7, where a wrong index would show first.
    EXPECT_EQ(data->getOpenBallProp(6), 0);
    EXPECT_EQ(data->getOpenBallProp(8), 0);
    EXPECT_FALSE(store_->hasKey("buyballid6"));
}

TEST_F(GameDataTest, SavedProgressSurvivesARestart) {
    GameData* data = &progress();
    data->saveMoneyNum(120);
    data->saveMoneyNum(-20);
    data->saveMaxLevel(18);
    data->savePreLevel(17);
    data->saveDoubleSkillNum(1);
    data->saveIsFirstTime(false);
    data->saveOpenBallProp(0, 1);
    data->saveOpenBallProp(1, 1);
    data->saveOpenHeroProp(5, 1);

    // Destroys the object that data points to, so data is fetched again before its next use.
    restart();

    data = &progress();
    EXPECT_EQ(data->getMoneyNum(), 100);
    EXPECT_EQ(data->getMaxLevel(), 18);
    EXPECT_EQ(data->getPreLevel(), 17);
    EXPECT_EQ(data->getDoubleSkillNum(), 1);
    EXPECT_FALSE(data->getIsFirstTime());
    EXPECT_EQ(data->getOpenBallProp(0), 1);
    EXPECT_EQ(data->getOpenBallProp(1), 1);
    EXPECT_EQ(data->getOpenBallProp(2), 0);
    EXPECT_EQ(data->getOpenHeroProp(5), 1);
}

TEST_F(GameDataTest, WithoutAStoreValuesLiveInMemoryAndOneLineSaysSo) {
    // Starts before the GameData is made, so lines logged while constructing it are caught as
    // well.
    eng::LogCapture capture;
    GameData memoryOnly(nullptr);
    GameData* data = &memoryOnly;
    EXPECT_TRUE(data->getIsFirstTime());
    EXPECT_EQ(data->getMoneyNum(), 0);
    data->saveMoneyNum(10);
    data->saveOpenBallProp(3, 1);
    data->saveIsFirstTime(false);
    EXPECT_EQ(data->getMoneyNum(), 10);
    EXPECT_EQ(data->getOpenBallProp(3), 1);
    EXPECT_FALSE(data->getIsFirstTime());
    // One line covers the construction and all three saves; saving without a store does not log
    // each time.
    ASSERT_EQ(capture.lines().size(), 1u);
    // rfind with position 0 can match only at the very start, so this tests that the line begins
    // with the prefix.
    EXPECT_EQ(capture.lines()[0].rfind("data: ", 0), 0u);
    // The fixture's own store is open all along but was not handed over, so it must stay
    // untouched.
    EXPECT_FALSE(store_->hasKey("z_moneynum"));
}

TEST_F(GameDataTest, IndexOutsideTheTablesIsRefusedWithoutTouchingOtherValues) {
    GameData* data = &progress();
    // Hero 0 and the coins get known values first, so a write that strayed out of the ball or hero
    // table could be noticed in them.
    data->saveOpenHeroProp(0, 1);
    data->saveMoneyNum(5);
    eng::LogCapture capture;
    // One below the range, the first index past its end, and one far outside.
    for (int index : {-1, GameData::PROP_COUNT, 1000}) {
        data->saveOpenBallProp(index, 7);
        data->saveOpenHeroProp(index, 7);
        EXPECT_EQ(data->getOpenBallProp(index), 0) << index;
        EXPECT_EQ(data->getOpenHeroProp(index), 0) << index;
    }
    // Twelve refused calls give six lines, 3 indexes times 2 tables, so a save and a read with the
    // same bad index do not both log.
    EXPECT_EQ(capture.lines().size(), 6u);
    EXPECT_EQ(data->getOpenHeroProp(0), 1);
    EXPECT_EQ(data->getMoneyNum(), 5);
    EXPECT_FALSE(store_->hasKey("buyballid21"));
    EXPECT_FALSE(store_->hasKey("buyheroid-1"));
}

TEST_F(GameDataTest, CoinCountNeverWrapsAround) {
    GameData* data = &progress();
    data->saveMoneyNum(INT_MAX);
    // The count is already at the largest int, and overflow of a signed int is undefined in C++,
    // so the sum must be limited before it is formed. The extra coin is dropped.
    data->saveMoneyNum(1);
    EXPECT_EQ(data->getMoneyNum(), INT_MAX);
    // Brings the count back to exactly 0, so the INT_MIN added next lands on the lowest int
    // without passing it.
    data->saveMoneyNum(-INT_MAX);
    data->saveMoneyNum(INT_MIN);
    EXPECT_EQ(data->getMoneyNum(), INT_MIN);
    EXPECT_EQ(store_->getIntegerForKey("z_moneynum", 0), INT_MIN);
}

TEST_F(GameDataTest, TheLevelLastPlayedIsKeptOnePastItsIndexAfterTheFirst) {
    // Index 0 is saved as 0, higher ones as index + 1, so 1 gives 2 and 29 gives 30. A negative
    // index is saved unchanged: -1 stays -1.
    struct Case {
        int curLevel;
        int saved;
    };
    // A round given up, timed out or lost at these level indexes; the menu shows what is saved.
    const Case cases[] = {{0, 0}, {1, 2}, {2, 3}, {29, 30}, {-1, -1}};
    GameData* data = &progress();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curLevel);
        data->savePlayedLevel(c.curLevel);
        EXPECT_EQ(data->getPreLevel(), c.saved);
        // The fallback is -99 because -1 is itself an expected value here and would hide a missing
        // key.
        EXPECT_EQ(store_->getIntegerForKey("prelevel", -99), c.saved);
    }
}

// Runs first (death tests do), before any other thread exists.
using GameDataDeathTest = GameDataTest;

TEST_F(GameDataDeathTest, ProgressSavedBeforeTheProcessIsKilledIsThereOnTheNextStart) {
    // The block runs in a child process. SIGKILL cannot be caught, so no destructor runs and
    // nothing is flushed on the way out: each save must have reached the file by the time it
    // returned.
    EXPECT_EXIT(
        {
            GameData* data = &progress();
            data->saveMoneyNum(33);
            data->saveMaxLevel(4);
            data->saveOpenBallProp(9, 1);
            raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // The parent's store was opened before the child wrote, so it is closed and reopened to load
    // what the child left in the file.
    restart();
    GameData* data = &progress();
    EXPECT_EQ(data->getMoneyNum(), 33);
    EXPECT_EQ(data->getMaxLevel(), 4);
    EXPECT_EQ(data->getOpenBallProp(9), 1);
}

}  // namespace
