// Two copies of the game on one data folder: the first saves, the second plays and writes nothing.
#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include "common/GameContext.h"
#include "data/SaveFolder.h"
#include "data/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using SaveState = eng::KeyValueStore::SaveState;

namespace {

// Opens the same folder more than once in one process and checks who may write to it. The first
// holder saves; a later one reads the progress and options on file, keeps its own changes for the
// run and leaves the files alone. The tests compare file contents, or reopen the store, after the
// games and folders have been let go in order, so writes made while closing are caught too.
class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "save-folder-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // Reads the bytes as they are; a file that is not there gives an empty string.
    std::string slurp(const char* name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path dir;
};

TEST_F(SaveFolderTest, ASecondCopyPlaysOnTheFirstsProgressAndNeverWritesTheFolder) {
    auto first = SaveFolder::open(dir.string());
    ASSERT_TRUE(first->mayWrite());
    EXPECT_EQ(first->store()->getSaveState(), SaveState::SAVING);
    // The games and folders are held by pointers so that the test can choose the order in which
    // they go.
    auto firstGame = std::make_unique<GameContext>(*first);
    firstGame->progress().saveMoneyNum(40);
    Settings::Values options;
    options.aimGuide = true;
    firstGame->settings().set(options);
    const std::string settingsBefore = slurp(SaveFolder::SETTINGS_FILE);

    // The capture starts before the second open, because the warning is logged while the folder
    // opens.
    eng::LogCapture log;
    auto second = SaveFolder::open(dir.string());
    auto secondGame = std::make_unique<GameContext>(*second);
    EXPECT_FALSE(second->mayWrite());
    EXPECT_EQ(second->store()->getSaveState(), SaveState::FOLDER_IN_USE);
    EXPECT_EQ(second->store()->getIntegerForKey("z_moneynum", 0), 40) << "the player's coins";
    EXPECT_EQ(secondGame->progress().getMoneyNum(), 40) << "as the game loads them";
    EXPECT_TRUE(secondGame->settings().get().aimGuide) << "and options";
    EXPECT_TRUE(log.contains("another copy"));

    // One write goes straight to the second store and one through its game. Neither may show up
    // later: the reopened file must hold 40 coins, not 1000, and level 7, not 99.
    second->store()->setIntegerForKey("z_moneynum", 1000);
    secondGame->progress().saveMaxLevel(99);
    options.aimGuide = false;
    options.musicVolume = 10;
    secondGame->settings().set(options);
    EXPECT_EQ(secondGame->settings().get().musicVolume, 10) << "the change holds for the run";
    EXPECT_EQ(slurp(SaveFolder::SETTINGS_FILE), settingsBefore);
    EXPECT_TRUE(firstGame->settings().get().aimGuide) << "each game has its own options";

    // The first game writes after the second has tried to, which shows that it still holds the
    // folder.
    firstGame->progress().saveMaxLevel(7);
    // Each game goes before the folder it plays on.
    secondGame.reset();
    second.reset();
    firstGame.reset();
    first.reset();
    auto reopened = eng::KeyValueStore::open((dir / SaveFolder::PROGRESS_FILE).string());
    EXPECT_EQ(reopened->getIntegerForKey("z_moneynum", 0), 40);
    EXPECT_EQ(reopened->getIntegerForKey("maxlevel", 0), 7);
    // The store is let go so that the next copy finds nobody on the file.
    reopened.reset();

    // Once the first copy has gone, the next one saves again.
    auto next = SaveFolder::open(dir.string());
    EXPECT_TRUE(next->mayWrite());
    EXPECT_EQ(next->store()->getSaveState(), SaveState::SAVING);
}

TEST_F(SaveFolderTest, AHostThatKnowsTheFolderIsHeldElsewhereWritesNothing) {
    // No other copy runs in this test; the caller's word alone is enough to stop the writing.
    auto held = SaveFolder::openHeldElsewhere(dir.string());
    EXPECT_FALSE(held->mayWrite());
    EXPECT_EQ(held->store()->getSaveState(), SaveState::FOLDER_IN_USE);
    auto game = std::make_unique<GameContext>(*held);
    // Each kind of record gets a change: the raw store, progress, options, totals and the daily
    // board. The folder is looked at only after the game and the folder object are gone, so a save
    // on closing would also leave a file behind.
    held->store()->setIntegerForKey("z_moneynum", 3);
    game->progress().saveMoneyNum(5);
    Settings::Values options;
    options.reducedMotion = true;
    game->settings().set(options);
    game->statistics().ballFired();
    game->statistics().save();
    game->daily().record(20270102, 4);
    game.reset();
    held.reset();
    EXPECT_TRUE(fs::is_empty(dir)) << "no file made";
}

}  // namespace
