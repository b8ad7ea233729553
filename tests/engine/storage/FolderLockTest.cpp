// The data folder's lock: one holder at a time, let go on close, and a run that cannot lock.
#include "engine/base/Log.h"
#include "engine/storage/FolderLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using eng::FolderLock;

namespace {

class FolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "folder-lock-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = (dir / "data" / "game.lock").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string slurp(const std::string& file) {
        std::ifstream in(file);
        std::string text;
        std::getline(in, text);
        return text;
    }

    fs::path dir;
    std::string path;
};

TEST_F(FolderLockTest, OneHolderAtATimeAndTheNextTakesItOnceLetGo) {
    eng::LogCapture log;
    auto first = FolderLock::take(path);
    EXPECT_EQ(first->state(), FolderLock::State::HELD);
    EXPECT_TRUE(first->mayWrite());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(slurp(path), std::to_string(::getpid())) << "the file names its holder";

    // A second take, even in the same process, finds the folder in use and says who has it.
    auto second = FolderLock::take(path);
    EXPECT_EQ(second->state(), FolderLock::State::IN_USE);
    EXPECT_FALSE(second->mayWrite());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("another copy (process " + std::to_string(::getpid()) + ")"),
              std::string::npos)
        << log.lines()[0];

    second.reset();
    EXPECT_EQ(FolderLock::take(path)->state(), FolderLock::State::IN_USE) << "still held";
    first.reset();
    EXPECT_TRUE(fs::exists(path)) << "the file stays; only the lock goes";
    EXPECT_EQ(FolderLock::take(path)->state(), FolderLock::State::HELD);
}

TEST_F(FolderLockTest, AFolderThatCannotHoldALockLeavesTheRunUnguarded) {
    // A plain file where the folder would be: no lock file can be made under it.
    std::ofstream(dir / "data") << "not a folder";
    eng::LogCapture log;
    auto lock = FolderLock::take(path);
    EXPECT_EQ(lock->state(), FolderLock::State::UNGUARDED);
    EXPECT_TRUE(lock->mayWrite()) << "as without locks: the store says for itself what it can do";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("unguarded"), std::string::npos) << log.lines()[0];
}

}  // namespace
