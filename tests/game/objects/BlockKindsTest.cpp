// The block kinds' table: what the game builds in, what it refuses, and what the assets match.
#include "engine/base/Log.h"

#include "objects/BlockKinds.h"
#include "objects/ObjBlock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace {

// Holds the table of block kinds against three things: the JSON file on disk, the constants in
// ObjBlock and the movements in the animation assets. A further test feeds the parser broken
// tables, made by reading the good file, changing it in memory and turning it back into text, so
// the file itself is never written. The tests need the source tree, since paths start from
// QUOBO_SOURCE_DIR. A file that cannot be opened reads as an empty string, which the JSON parser
// then rejects by throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string TABLE_FILE = std::string(QUOBO_SOURCE_DIR) + "/src/objects/BlockKinds.json";

// The table's text with one value replaced: `at` is a JSON pointer, `value` JSON text.
std::string tableWith(const std::string& at, const std::string& value) {
    // Parsed afresh for each call, so changes from different cases do not add up.
    nlohmann::json doc = nlohmann::json::parse(readFile(TABLE_FILE));
    // An empty value removes the member instead of replacing it: for "/kinds/5/radius" the parent
    // is "/kinds/5" and the erased key is "radius".
    if (value.empty()) {
        doc[nlohmann::json::json_pointer(at).parent_pointer()].erase(
            nlohmann::json::json_pointer(at).back());
    } else {
        // The value is parsed as JSON, so a string needs its own quotes inside the C++ literal. A
        // member that is missing from the object is created.
        doc[nlohmann::json::json_pointer(at)] = nlohmann::json::parse(value);
    }
    return doc.dump();
}

// Needs its own helper because the flag has to be cleared in all rows at once, while tableWith
// changes one value.
std::string tableWithoutRowItems() {
    nlohmann::json doc = nlohmann::json::parse(readFile(TABLE_FILE));
    for (nlohmann::json& kind : doc.at("kinds")) kind["drawnInRow"] = false;
    return doc.dump();
}

}  // namespace

TEST(BlockKindsTest, TheBuiltInTableIsTheFileTheGeneratorReads) {
    std::unique_ptr<BlockKinds> onDisk = BlockKinds::parse(readFile(TABLE_FILE));
    ASSERT_TRUE(onDisk);
    const BlockKinds& built = BlockKinds::get();
    // Equal sizes must be certain before the loop indexes both tables with the same number.
    ASSERT_EQ(built.all().size(), onDisk->all().size());
    for (size_t i = 0; i < built.all().size(); ++i) {
        SCOPED_TRACE(onDisk->all()[i].name);
        EXPECT_EQ(built.all()[i].name, onDisk->all()[i].name);
        EXPECT_EQ(built.all()[i].idleMovement, onDisk->all()[i].idleMovement);
        EXPECT_EQ(built.all()[i].botValue, onDisk->all()[i].botValue);
        EXPECT_EQ(built.all()[i].effect, onDisk->all()[i].effect);
    }
}

TEST(BlockKindsTest, TheNamedKindsAreTheRowsTheyName) {
    const BlockKinds& kinds = BlockKinds::get();
    struct Case {
        int id;
        BlockEffect effect;
    };
    const Case items[] = {
        {ObjBlock::KIND_PLUS_ONE, BlockEffect::EXTRA_BALL},
        {ObjBlock::KIND_ROW_BEAM, BlockEffect::ROW_BEAM},
        {ObjBlock::KIND_COLUMN_BEAM, BlockEffect::COLUMN_BEAM},
        {ObjBlock::KIND_REDIRECT, BlockEffect::REDIRECT},
        {ObjBlock::KIND_COIN, BlockEffect::COIN},
    };
    for (const Case& c : items) {
        SCOPED_TRACE(c.id);
        // Stops the test when the id is unknown, since the next line dereferences the result.
        ASSERT_TRUE(kinds.find(c.id));
        EXPECT_EQ(kinds.find(c.id)->effect, c.effect);
    }
    EXPECT_EQ(kinds.square(), ObjBlock::KIND_SQUARE);
    // Bricks come first, so "up to the last brick" names them all.
    for (const BlockKind& kind : kinds.all()) {
        // The equality works both ways: an item with an id up to the last brick fails, and so does
        // a brick after it.
        EXPECT_EQ(kind.isBrick(), kind.id <= ObjBlock::KIND_LAST_BRICK) << kind.name;
    }
    // Ids are row numbers counted from 0, so the table's size is the first id past the end.
    EXPECT_EQ(kinds.find(static_cast<int>(kinds.all().size())), nullptr);
    EXPECT_EQ(kinds.find(-1), nullptr);
}

TEST(BlockKindsTest, AMalformedTableIsRefusedWithALine) {
    struct Case {
        const char* what;
        std::string text;
        // Part of the expected log line, not the whole of it, so the rest of the wording may
        // change.
        const char* line;
    };
    // Apart from the text that is not JSON, the cases start from the valid table and break one
    // rule, so the logged line can be tied to that rule. The damage case, for instance, gives
    // three steps where four are required.
    const Case cases[] = {
        {"not JSON", "{kinds", "block kinds: the table:"},
        {"another format", tableWith("/format", "2"), "format is not 1"},
        {"an id out of its row", tableWith("/kinds/3/id", "7"), "kind 3: id is not its row"},
        {"an unknown effect", tableWith("/kinds/6/effect", "\"freeze\""), "effect 'freeze'"},
        {"a boxed item", tableWith("/kinds/9/shape", "\"box\""), "kind 9: an item's body"},
        {"an item without a radius", tableWith("/kinds/5/radius", ""), "kind 5:"},
        {"a brick short of a step", tableWith("/kinds/0/movements/damage", "[\"a\", \"b\", \"c\"]"),
         "four damage steps"},
        {"a triangle of two corners", tableWith("/kinds/2/corners", "[[0, 0], [1, 1]]"),
         "three corners"},
        {"a brick drawn as an item", tableWith("/kinds/1/drawnInRow", "true"),
         "only items are drawn"},
        {"no square", tableWith("/kinds/0/shape", "\"triangle\""), "kind 0:"},
        {"no item for a row", tableWithoutRowItems(), "no item drawn in rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so the single line counted below belongs to this table
        // alone.
        eng::LogCapture log;
        // Refusal means a null result even for text that is not JSON; an exception leaving parse
        // would fail the test.
        EXPECT_EQ(BlockKinds::parse(c.text), nullptr);
        // Exactly one line is allowed, so parsing has to stop reporting at the first problem. It
        // also makes sure that the first line exists for the failure message.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.line)) << log.lines()[0];
    }
}

TEST(BlockKindsTest, BothBlockAnimationsHaveEveryMovementTheTableNames) {
    // Both files are held to the same names, so a movement added to one must be added to the other
    // once the table uses it.
    for (const char* file : {"/assets/block/zhuankuaiAnimation.ExportJson",
                             "/assets/block/zhuankuaiAnimationCb.ExportJson"}) {
        SCOPED_TRACE(file);
        nlohmann::json doc = nlohmann::json::parse(readFile(std::string(QUOBO_SOURCE_DIR) + file));
        std::set<std::string> movements;
        // Reads the first animation of the file. The at calls throw when a key or entry is
        // missing, so a changed layout fails the test instead of leaving the set empty.
        for (const nlohmann::json& m : doc.at("animations").at(0).at("movements")) {
            movements.insert(m.at("name").get<std::string>());
        }
        for (const BlockKind& kind : BlockKinds::get().all()) {
            SCOPED_TRACE(kind.name);
            // Idle, death and collect names are required of bricks and items alike, whichever of
            // them a kind plays.
            EXPECT_TRUE(movements.count(kind.idleMovement));
            EXPECT_TRUE(movements.count(kind.deathMovement));
            EXPECT_TRUE(movements.count(kind.collectMovement));
            // A kind without damage steps passes here, as the loop has nothing to check.
            for (const std::string& step : kind.damageMovements) {
                EXPECT_TRUE(movements.count(step)) << step;
            }
        }
    }
}
