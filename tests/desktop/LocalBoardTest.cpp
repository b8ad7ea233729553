// The desktop leaderboard on SQLite: records, order, limits, reopening and bad files.
#include "engine/base/Log.h"

#include "LocalBoard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A LocalBoard is filled through record() and read back through best(), first without a file, then
// across a reopen, then with paths SQLite cannot use. The fixture gives each test a folder path
// but does not create the folder, so a test either makes it or leaves that to LocalBoard::open.
class LocalBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test: CTest runs the tests side by side.
        folder = fs::path(::testing::TempDir()) /
                 (std::string("local-board-") +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an interrupted run would bring old levels into the counts.
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(LocalBoardTest, KeepsEachLevelOnceWithItsFirstDayBestFirst) {
    auto board = LocalBoard::open("");
    struct Step {
        int level;
        const char* day;
        bool ok;
    };
    // Seven steps leave four rows: 0 and -3 are accepted with true but not stored, and the second
    // 4 does not replace the first one's day.
    const Step steps[] = {
        {4, "2024-01-02", true},
        {0, "2024-01-03", true},
        {-3, "2024-01-03", true},
        {9, "2024-02-01", true},
        {4, "2024-03-01", true},
        {7, "2024-02-10", true},
        // Text goes in as a bound value, quotes and all: it is data, never SQL.
        {2, "x'); DROP TABLE best_levels; --", true},
    };
    for (const Step& step : steps) EXPECT_EQ(board->record(step.level, step.day), step.ok);
    std::vector<LocalBoard::Row> rows = board->best(10);
    // This must stop the test on a mismatch, since the loop below uses the row index on the four
    // expected pairs.
    ASSERT_EQ(rows.size(), 4u);
    const std::pair<int, const char*> expected[] = {{9, "2024-02-01"},
                                                    {7, "2024-02-10"},
                                                    {4, "2024-01-02"},
                                                    {2, "x'); DROP TABLE best_levels; --"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].level, expected[i].first);
        EXPECT_EQ(rows[i].day, expected[i].second);
    }
    EXPECT_EQ(board->best(2).size(), 2u);
    // A limit of zero gives no rows; it does not mean "no limit".
    EXPECT_TRUE(board->best(0).empty());
}

TEST_F(LocalBoardTest, AFileKeepsItsLevelsAcrossRuns) {
    // Neither folder nor deep exists yet, so open has to create the parents.
    std::string path = (folder / "deep" / "rank.db").string();
    {
        // The inner block closes this board before the path is opened again, so the level must
        // come from the file.
        auto board = LocalBoard::open(path);
        EXPECT_EQ(board->getPath(), path);
        board->record(12, "2024-05-05");
    }
    auto board = LocalBoard::open(path);
    ASSERT_EQ(board->best(3).size(), 1u);
    EXPECT_EQ(board->best(3)[0].level, 12);
}

TEST_F(LocalBoardTest, UnusableFilesFallBackToMemoryWithALogLine) {
    fs::create_directories(folder);
    struct Case {
        const char* label;
        std::string path;
        std::string contents;
    };
    // The second path is a folder, so it has no contents to write and the empty string skips that
    // step.
    const Case cases[] = {
        {"not a database", (folder / "junk.db").string(), "this is no database at all....."},
        {"a folder", folder.string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.contents.empty()) std::ofstream(c.path) << c.contents;
        // The capture has to be in place before open, which is where the log line is written.
        eng::LogCapture log;
        auto board = LocalBoard::open(c.path);
        // An empty path is how the board shows that it is not kept in a file.
        EXPECT_TRUE(board->getPath().empty());
        EXPECT_TRUE(log.contains("leaderboard:"));
        // The fallback board must still take and return records, so callers need no special case.
        EXPECT_TRUE(board->record(3, "2024-01-01"));
        EXPECT_EQ(board->best(1).size(), 1u);
    }
}

}  // namespace
