// The round kill trials' check on what two runs printed: the round PLAY goes on with must be the
// killed run's last turn's end, as it stood; anything older, missing or changed fails.
#include "support/ShellCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::exitCodeOf;
using testing_support::shellQuoted;
using testing_support::textOf;

// A round's dump with the fields the check reads: in flight, or at rest at `level`.
json roundDump(int level, bool flying, float lock, int clock) {
    // The first block's `hitNum` follows `level`, so a dump at level 2 holds a block with 2 hits.
    // The second has `state` 1 and 0 hits at every level, and is the one a case below takes away.
    json blocks = json::array({{{"kind", 0},
                                {"hitNum", level},
                                {"state", 0},
                                {"isUsed", false},
                                {"x", 40.0},
                                {"y", 594.0}},
                               {{"kind", 3},
                                {"hitNum", 0},
                                {"state", 1},
                                {"isUsed", false},
                                {"x", 117.0},
                                {"y", 517.0}}});
    // `level` goes into three places at once (`curLevel`, `extraBallNum` and the first block's
    // `hitNum`), so dumps of different levels differ in more than the level number.
    return {{"scene", "game"},
            {"curLevel", level},
            {"round",
             {{"isStartGame", flying},
              {"launchLock", lock},
              {"extraBallNum", level},
              {"blocks", blocks}}},
            {"hud", {{"gameTimeLeft", clock}, {"doubleSkillCD", 0}}}};
}

// `dump()` without an indent keeps each object on one line, so the text holds one dump per line in
// the order given.
std::string lines(const std::vector<json>& dumps) {
    std::string text;
    for (const json& d : dumps) text += d.dump() + "\n";
    return text;
}

class RoundKillCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("quobo-round-kill-check-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returns the script's exit code and puts its stderr in `reason`. Both streams are
    // temporaries, closed at the end of their statements, so the dumps are on disk before the
    // script starts.
    int check(const std::string& killed, const std::string& continued, std::string& reason) {
        std::ofstream(dir / "killed.out") << killed;
        std::ofstream(dir / "continued.out") << continued;
        int code =
            exitCodeOf("/usr/bin/python3 " QUOBO_SOURCE_DIR "/scripts/round-kill-check.py " +
                       shellQuoted(dir / "killed.out") + " " + shellQuoted(dir / "continued.out") +
                       " >/dev/null 2>" + shellQuoted(dir / "reason.txt"));
        // The shell empties reason.txt at each run, so the text belongs to this call and not to
        // the case before.
        reason = textOf(dir / "reason.txt");
        return code;
    }

    fs::path dir;
};

TEST_F(RoundKillCheckTest, PassesTheLastTurnsEndAndFailsAnythingElse) {
    // Level 1 shot and landed, rested (its save), aimed a while, shot again and was killed.
    const std::vector<json> killedRun = {roundDump(1, true, 1, 900), roundDump(2, false, 1, 800),
                                         roundDump(2, false, 0, 799), roundDump(2, false, 0, 700),
                                         roundDump(2, true, 1, 650)};
    // Equal to the third dump of `killedRun`: the first one at rest with `launchLock` back at 0,
    // clock 799. The later dump at 700 is the same turn, still being aimed.
    const json atRest = roundDump(2, false, 0, 799);
    // A negative `kept` leaves `savedRound` out altogether, which stands for a menu with no round
    // to go on with.
    auto menu = [](int kept) {
        json d = {{"scene", "menu"}};
        if (kept >= 0) d["savedRound"] = {{"curLevel", kept}};
        return d;
    };
    json changed = atRest;
    changed["round"]["blocks"][0]["hitNum"] = 5;
    // 700 is a clock the killed run did print, but while aiming after the turn's end, so the case
    // must still fail.
    json laterClock = atRest;
    laterClock["hud"]["gameTimeLeft"] = 700;
    // Drops the block with `state` 1. Its absence is accepted, unlike a changed `hitNum` in the
    // block that stays.
    json brokenGone = atRest;
    brokenGone["round"]["blocks"].erase(1);
    struct Case {
        const char* what;
        std::vector<json> killed;
        std::vector<json> continued;
        bool passes;
        // Looked for in the script's stderr in failing cases only; passing ones leave it empty.
        const char* reason;
    };
    const Case cases[] = {
        {"the turn's end, as it stood", killedRun, {menu(2), atRest}, true, ""},
        {"without the blocks broken before", killedRun, {menu(2), brokenGone}, true, ""},
        {"killed before the first turn ended, nothing kept",
         {roundDump(0, false, 0, 990), roundDump(0, true, 1, 950)},
         {menu(-1), roundDump(0, false, 0, 990)},
         true,
         ""},
        {"nothing kept after a turn's end", killedRun, {menu(-1), atRest}, false, "no round kept"},
        {"an older turn kept", killedRun, {menu(1), roundDump(1, false, 0, 900)}, false, "level 1"},
        {"a block changed", killedRun, {menu(2), changed}, false, "round.blocks"},
        {"the clock of a later moment", killedRun, {menu(2), laterClock}, false, "hud"},
        {"PLAY opened nothing", killedRun, {menu(2)}, false, "did not open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reason;
        int code = check(lines(c.killed), lines(c.continued), reason);
        if (c.passes) {
            EXPECT_EQ(code, 0) << reason;
        } else {
            EXPECT_NE(code, 0);
            // The exit code alone would also accept a script that failed for some other cause, so
            // the message must name the expected one.
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
    }
}

}  // namespace
