// The kept round's records: read back as written, and a bad set kept aside without blocking PLAY.
#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include "data/SavedRound.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using RecordSet = eng::KeyValueStore::RecordSet;
using RecordsRead = eng::KeyValueStore::RecordsRead;

// Builds one fixed round, keeps it as a set of JSON records, and checks both ways it can come
// back. A whole set must load equal to what was saved; a set that is spoiled, or whose rows do not
// fit together, must be refused with one logged line and moved to a name of its own. The spoiled
// sets start from the same encoded round with one thing changed, so the refusal can be tied to
// that change. The names set aside are read with plain SQLite, because the store itself is under
// test.
KeptRound aRound() {
    KeptRound r;
    r.curLevel = 17;
    r.reviveNum = 0;
    r.extraBallNum = 12;
    r.waitBallNum = 13;
    r.launchPos = eng::Vec2(321.25f, 96.5f);
    r.hero = eng::Vec2(271.25f, 60);
    r.heroPose = 2;
    // The long fraction has no exact float value, so rounding while writing or reading would show
    // up in the bit-for-bit comparison.
    r.aimAngle = -77.123456f;
    r.launchAngle = 77.123456f;
    r.shotAngle = 77.123456f;
    r.timeCount = 90;
    r.doubleSkill = true;
    r.doubleSkillNum = 1;
    r.gameTimeLeft = 54321;
    r.doubleSkillCD = 1800;
    r.doubleSkillUseNum = 2;
    r.columnToggle = 1;
    r.mirrorToggle = 0;
    r.balls = {r.launchPos};
    // Four blocks make five records with the header; the counts and block numbers in the tests
    // below rest on this.
    r.blocks = {{0, 16, 17, 0, false, eng::Vec2(40, 671)},
                {3, 0, 34, 0, false, eng::Vec2(117.5f, 594)},
                {5, 0, 0, 2, false, eng::Vec2(271, 748)},
                {7, 0, 0, 0, true, eng::Vec2(502, 363)}};
    return r;
}

// Adds helpers for bad record sets to the game fixture, which supplies the store and the running
// round.
class SavedRoundTest : public testing_support::GameTest {
protected:
    /// The records of `aRound()` with `change` made to them first.
    static RecordSet spoiled(const std::function<void(std::vector<json>&)>& change,
                             int format = 1) {
        // The encoded texts are parsed so that `change` can edit single fields. Record 0 is the
        // header and the blocks follow from 1; `format` is kept beside the records, not inside
        // them.
        std::vector<json> records;
        for (const std::string& text : SavedRound::encode(aRound())) {
            records.push_back(json::parse(text));
        }
        change(records);
        RecordSet set;
        set.formatVersion = format;
        for (const json& record : records) set.records.push_back(record.dump());
        return set;
    }

    /// The names of the record sets kept aside in `db`, read past the store.
    static std::vector<std::string> keptAside(const std::string& db) {
        std::vector<std::string> names;
        // Both handles start as null, and SQLite accepts null when finalizing and closing, so the
        // clean-up below also holds when opening or preparing failed.
        sqlite3* handle = nullptr;
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(handle,
                               "SELECT DISTINCT set_name FROM records WHERE set_name LIKE "
                               "'savedRound.aside-%' ORDER BY set_name",
                               -1, &rows, nullptr) == SQLITE_OK) {
            while (sqlite3_step(rows) == SQLITE_ROW) {
                // SQLite's text lasts only until the next step, so it is copied into a string
                // here.
                names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
            }
        }
        sqlite3_finalize(rows);
        sqlite3_close_v2(handle);
        return names;
    }
};

TEST_F(SavedRoundTest, ARoundIsReadBackAsItWasKeptAndClearedForGood) {
    KeptRound none;
    // A store with no kept round gives false, the same answer as for a bad one.
    EXPECT_FALSE(SavedRound::load(store.get(), none));
    SavedRound::save(store.get(), aRound());
    KeptRound back;
    ASSERT_TRUE(SavedRound::load(store.get(), back));
    // Comparing the encoded forms covers the fields that encode writes, but a value it rounded
    // would look alike on both sides. The checks after it therefore compare the loaded values
    // themselves.
    EXPECT_EQ(SavedRound::encode(back), SavedRound::encode(aRound()));
    EXPECT_EQ(back.aimAngle, aRound().aimAngle) << "floats come back to the bit";
    EXPECT_EQ(back.blocks[1].position, aRound().blocks[1].position);
    // One header and one record per block, in the format this game writes.
    RecordSet set;
    ASSERT_EQ(store->readRecords(SavedRound::RECORD_SET, set), RecordsRead::READ);
    EXPECT_EQ(set.formatVersion, SavedRound::FORMAT_VERSION);
    EXPECT_EQ(set.records.size(), 5u);
    SavedRound::clear(store.get());
    EXPECT_FALSE(SavedRound::exists(store.get()));
}

// A kept round this game cannot have written: one line, the set kept aside where it can still be
// looked at, and PLAY starts a new round.
TEST_F(SavedRoundTest, ARoundThatCannotBeReadIsKeptAsideAndPlayStartsANewRound) {
    using Records = std::vector<json>;
    // `said` is the part of the log line that names what is wrong, so a set refused for some other
    // reason fails the test.
    struct Case {
        const char* name;
        RecordSet set;
        const char* said;
    };
    // Each set differs from a good one in one respect. Dropping the last record, for example,
    // leaves three blocks while the header still names four, hence "3 blocks of the 4".
    const Case cases[] = {
        {"a newer format", spoiled([](Records&) {}, 2), "newer version"},
        {"no format", spoiled([](Records&) {}, 0), "no format"},
        {"a header that is not an object", spoiled([](Records& r) { r[0] = json::array(); }),
         "no readable header"},
        {"a field missing", spoiled([](Records& r) { r[0].erase("gameTimeLeft"); }),
         "'gameTimeLeft' that is missing"},
        {"a level below zero", spoiled([](Records& r) { r[0]["curLevel"] = -1; }), "'curLevel'"},
        {"a count as text", spoiled([](Records& r) { r[0]["extraBallNum"] = "12"; }),
         "'extraBallNum'"},
        {"no time left", spoiled([](Records& r) { r[0]["gameTimeLeft"] = 0; }), "'gameTimeLeft'"},
        {"a point far outside the field", spoiled([](Records& r) {
             // 1e30 is a valid finite number, so parsing lets it through and only the check on the
             // point's range can refuse it.
             r[0]["launchPos"] = {1e30, 96};
         }),
         "'launchPos'"},
        {"no ball", spoiled([](Records& r) { r[0]["balls"] = json::array(); }), "no ball"},
        {"fewer blocks than named", spoiled([](Records& r) { r.pop_back(); }), "3 blocks of the 4"},
        {"a block of no kind", spoiled([](Records& r) { r[2]["kind"] = 12; }), "block 2 with"},
        {"a dying block", spoiled([](Records& r) { r[1]["state"] = 1; }), "neither standing"},
        {"a block with hits below zero", spoiled([](Records& r) { r[3]["hitNum"] = -3; }),
         "'hitNum'"},
        {"a block that is not JSON",
         spoiled([](Records& r) { r[4] = "x"; }),  // a string where an object belongs
         "block 4 unreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces whatever stands under the live name, so no case depends on the one before. The
        // capture starts after it and counts only what load says.
        store->replaceRecords(SavedRound::RECORD_SET, c.set);
        eng::LogCapture capture;
        KeptRound round;
        EXPECT_FALSE(SavedRound::load(store.get(), round));
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].find(c.said), std::string::npos) << capture.lines()[0];
        EXPECT_NE(capture.lines()[0].find("kept aside as 'savedRound.aside-"), std::string::npos)
            << capture.lines()[0];
        EXPECT_FALSE(SavedRound::exists(store.get())) << "kept aside, it is read no more";

        // Clears what the previous case's round left in the run state, so that level 0 below comes
        // from this start.
        run() = RunState();
        GameRun* played = startRound();
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(run().currentLevel, 0) << "a new round";
        EXPECT_FALSE(played->blocks.empty()) << "with its first row";
        resetDirector();
    }
}

// Rows that are not one whole set (a hand-edited file, a disk that lost a page) count as a bad
// round too; the end of a round leaves them for the next read to keep aside, never deletes them.
TEST_F(SavedRoundTest, RowsThatAreNotOneSetAreKeptAsideNotDeleted) {
    namespace fs = std::filesystem;
    std::string folder = (fs::path(::testing::TempDir()) / "saved-round-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string db = folder + "/progress.db";
    {
        // The scope closes the store before SQLite opens the same file directly.
        auto file = eng::KeyValueStore::open(db);
        SavedRound::save(file.get(), aRound());
    }
    sqlite3* handle = nullptr;
    // Taking one row from the middle leaves four of five, each readable by itself; only the gap
    // shows that the set is not whole.
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(handle, "DELETE FROM records WHERE position = 2", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close_v2(handle);

    auto file = eng::KeyValueStore::open(db);
    // Clearing must leave the broken rows where they are. The capture begins after it, so the one
    // line counted comes from the look that follows, which also moves the rows aside.
    SavedRound::clear(file.get());
    eng::LogCapture capture;
    EXPECT_FALSE(SavedRound::exists(file.get()));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("is damaged"), std::string::npos) << capture.lines()[0];
    // The store lets go of the file before the names are read from it past the store.
    file.reset();
    EXPECT_EQ(keptAside(db).size(), 1u);
    fs::remove_all(folder);
}

}  // namespace
