// The desktop leaderboard on SQLite: records, order, limits, reopening and bad files.
#include "engine/base/Log.h"

#include "LocalBoard.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the bytes untranslated, so two results can be compared for equality. A file that cannot be
// opened gives an empty string, not an error.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The temporary stream is closed at the end of the statement, so the
// bytes are in place before the next line opens the path.
void spit(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class LocalBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test: CTest runs the tests side by side.
        folder = fs::path(::testing::TempDir()) /
                 (std::string("local-board-") +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown, so its leftovers go first. The folder is
        // not made here: a test that writes into it itself has to create it.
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
    // Seven steps leave four rows: 0 and -3 are accepted but never listed, and the second 4
    // neither adds a row nor replaces the day 2024-01-02 with 2024-03-01.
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
    // Stops the test on a wrong count, because the loop below indexes the four expected pairs by
    // the number of rows returned.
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
    EXPECT_TRUE(board->best(0).empty());
}

TEST_F(LocalBoardTest, AFileKeepsItsLevelsAcrossRuns) {
    std::string path = (folder / "deep" / "rank.db").string();
    {
        // The inner scope destroys the first board before the second one opens, so level 12 can
        // only come from the file.
        auto board = LocalBoard::open(path);
        EXPECT_EQ(board->getPath(), path);
        board->record(12, "2024-05-05");
    }
    auto board = LocalBoard::open(path);
    ASSERT_EQ(board->best(3).size(), 1u);
    EXPECT_EQ(board->best(3)[0].level, 12);
}

TEST_F(LocalBoardTest, AFileThatCannotBeOpenedFallsBackToMemoryWithALogLine) {
    fs::create_directories(folder);
    // Has to exist before open(), which is where the line is logged.
    eng::LogCapture log;
    // A folder where the file would be: nothing to keep aside, nothing to open.
    auto board = LocalBoard::open(folder.string());
    EXPECT_TRUE(board->getPath().empty());
    EXPECT_TRUE(log.contains("leaderboard:"));
    // Still a folder under its own name: open() neither moved it aside nor replaced it.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(board->record(3, "2024-01-01"));
    EXPECT_EQ(board->best(1).size(), 1u);
}

// A board of four levels; the file's bytes, closed.
std::string boardFile(const fs::path& path) {
    {
        auto board = LocalBoard::open(path.string());
        // The remainder keeps the month to one digit after the "0": levels 4, 7, 9 and 12 get
        // months 05, 08, 01 and 04.
        for (int level : {4, 7, 9, 12})
            board->record(level, "2024-0" + std::to_string(level % 9 + 1) + "-01");
    }
    return slurp(path);
}

// Offset in the file of the board table's first leaf page.
size_t tablePage(const fs::path& path) {
    sqlite3* db = nullptr;
    long long root = 0;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'best_levels'",
                               -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            root = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    // Outside the if because SQLite can hand back a handle even when opening fails, and that
    // handle must be closed too; closing null does nothing.
    sqlite3_close_v2(db);
    // SQLite numbers pages from 1, so root page 2 starts at byte 4096. This counts on 4096-byte
    // pages and on a table small enough for its root page to be a leaf, as four short rows are.
    return static_cast<size_t>(root - 1) * 4096;
}

// A damaged board (a flipped byte, not a database, a table of another shape) is kept aside as
// it was and a fresh board starts at its place; never a phantom row from the bad file.
TEST_F(LocalBoardTest, ADamagedFileIsKeptAsideAndAFreshBoardStarts) {
    struct Case {
        const char* what;
        void (*spoil)(const fs::path& path);
    };
    const Case cases[] = {
        {"a flipped bit in a level",
         [](const fs::path& path) {
             std::string bytes = boardFile(path);
             size_t page = tablePage(path);
             // A leaf's first cell pointer (after its 8-byte header) leads to the lowest level:
             // a payload length, then the level itself, 4 here. Flipped, it reads 68.
             size_t cell = page + ((static_cast<unsigned char>(bytes[page + 8]) << 8) |
                                   static_cast<unsigned char>(bytes[page + 9]));
             ASSERT_EQ(bytes[cell + 1], 4);
             // The cell can still be read, but 68 now stands ahead of 7 in a leaf whose keys must
             // ascend.
             bytes[cell + 1] ^= 0x40;
             spit(path, bytes);
         }},
        {"a flipped bit in a cell pointer",
         [](const fs::path& path) {
             std::string bytes = boardFile(path);
             // This is the pointer's low byte, so the flip moves the address it holds by 64 bytes,
             // away from the cell's start.
             bytes[tablePage(path) + 9] ^= 0x40;
             spit(path, bytes);
         }},
        {"not a database",
         [](const fs::path& path) { spit(path, std::string(5000, 'x') + "no database"); }},
        {"a table of another shape",
         [](const fs::path& path) {
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             // SQLite itself finds nothing wrong with this file; only the columns show that the
             // table is not the board's.
             sqlite3_exec(db, "CREATE TABLE best_levels (name TEXT, score REAL)", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case leaves a fresh board and a set-aside copy behind, which would upset the next
        // case's count of one.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path path = folder / "rank.db";
        c.spoil(path);
        // A failed ASSERT inside a spoil function returns from that function only, so the test has
        // to stop itself here.
        if (HasFatalFailure()) return;
        const std::string spoilt = slurp(path);

        eng::LogCapture log;
        auto board = LocalBoard::open(path.string());
        EXPECT_EQ(board->getPath(), path.string()) << "a fresh board on file";
        // The message is evaluated only when the check fails, so the first row is read only when
        // there is one.
        EXPECT_TRUE(board->best(10).empty()) << "row " << board->best(10)[0].level;
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("kept aside"), std::string::npos) << log.lines()[0];
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(folder)) {
            // Finding the prefix at position 0 means the name starts with it; whatever follows the
            // dash is left open.
            if (entry.path().filename().string().rfind("rank.db.corrupt-", 0) == 0)
                aside.push_back(entry.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(slurp(aside[0]), spoilt) << "kept as it was found";

        EXPECT_TRUE(board->record(5, "2024-06-01"));
        // Closes the board, so the next line reads the row back from the file.
        board.reset();
        ASSERT_EQ(LocalBoard::open(path.string())->best(10).size(), 1u) << "the fresh board lasts";
    }
}

TEST_F(LocalBoardTest, ABoardOfANewerGameIsShownAsItIsAndNeverWritten) {
    fs::create_directories(folder);
    const fs::path path = folder / "rank.db";
    boardFile(path);
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // SQLite keeps this number in the file's header for the application's own use; the four
        // rows stay as they were.
        sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Taken after the version change, which itself altered the file.
    const std::string before = slurp(path);

    eng::LogCapture log;
    auto board = LocalBoard::open(path.string());
    EXPECT_TRUE(board->isReadOnly());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("newer version"), std::string::npos) << log.lines()[0];
    EXPECT_NE(board->notice().find("NEWER VERSION"), std::string::npos);
    std::vector<LocalBoard::Row> rows = board->best(10);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].level, 12);
    EXPECT_FALSE(board->record(30, "2024-07-01"));
    EXPECT_EQ(board->best(10).size(), 4u);
    // Closed before the comparison, so a write made on closing would show up as well.
    board.reset();
    EXPECT_EQ(slurp(path), before) << "the newer game's file is as it was";
    EXPECT_EQ(LocalBoard::open("")->notice(), "");
}

}  // namespace
