// Whole turns through the real physics: a real drag launches the ball, the world reports its
// contacts, and the round is read back through its dump, its sounds and its visible nodes.
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Sprite.h"

#include "app/GameSnapshot.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"
#include "support/HudTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using testing_support::HudTest;

// What the player hears, by file.
const std::string HIT = "music/04pop.mp3";
const std::string ITEM = "music/06pop3.mp3";
const std::string BEAM_HIT = "music/07lazer.mp3";
const std::string COIN = "music/08coin.mp3";

using Sounds = std::vector<std::string>;

// The cells used below: column 3 lies over the first launch point (x 270).
constexpr float COLUMN_0 = 40, COLUMN_1 = 117, COLUMN_3 = 271, COLUMN_4 = 348, COLUMN_6 = 502;
constexpr float ROW_AT_286 = 286, ROW_AT_363 = 363, ROW_AT_440 = 440, ROW_AT_517 = 517;
constexpr float ROW_AT_594 = 594;
constexpr float BLOCK_CELL_PITCH = 77;

/// One frame of a turn as the player met it: the round's state after the frame and the sounds
/// the frame played.
struct Frame {
    json state;  ///< the round's part of the dump
    int level;
    Sounds sounds;
};

class WholeTurnTest : public HudTest {
public:
    void SetUp() override {
        HudTest::SetUp();
        if (HasFatalFailure()) return;
        frames(61);  // the first row has arrived: the round is aiming
        ASSERT_EQ(round()["launchLock"], 0.0f);
        emptyField();
        audio->clearCalls();
    }

    // --- setting up the field: the only place that reaches into the round's lists -------------

    /// Takes every block out of the round, so a test's field holds only what it places.
    void emptyField() {
        for (auto& block : run->blocks) block->removeFromParent();
        run->blocks.clear();
    }

    /// Places a block of `kind` at `at`; bricks show `shown`.
    ObjBlock* place(int kind, eng::Vec2 at, int shown = 1) {
        // A brick draws its own shape: ask again until it is the one wanted.
        eng::RefPtr<ObjBlock> made;
        for (int tries = 0; tries < 200 && (!made || made->getClassId() != kind); ++tries) {
            made = ObjBlock::create(*context, kind);
        }
        ObjBlock* block = made.get();
        EXPECT_TRUE(block && block->getClassId() == kind) << "no block of kind " << kind;
        if (!block || block->getClassId() != kind) return nullptr;
        if (block->isBrick()) block->hitNum = shown - 1;
        block->setPosition(at);
        run->addChild(block, 1, TAG_BLOCK);
        run->blocks.emplace_back(block);
        return block;
    }

    /// Takes out the row that a turn's end has just brought in (still sliding in above the
    /// field), so the next turn meets only what the test placed.
    void dropNewRow() {
        auto sliding = [](const eng::RefPtr<ObjBlock>& block) {
            if (block->getPositionY() <= 800) return false;
            block->removeFromParent();
            return true;
        };
        run->blocks.erase(std::remove_if(run->blocks.begin(), run->blocks.end(), sliding),
                          run->blocks.end());
    }

    /// Turns the double skill on with the HUD's button, as a player with one charge does.
    void switchDoubleSkillOn() {
        progress().saveDoubleSkillNum(1);
        ASSERT_NO_FATAL_FAILURE(finishCooldown());
        tap(SKILL_X, SKILL_Y);
        ASSERT_TRUE(dump()["hud"]["isDoubleSkill"]) << "the skill button did not switch it on";
        audio->clearCalls();
    }

    // --- what the player sees and hears -------------------------------------------------------

    json dump() const { return json::parse(GameSnapshot::dump(*context)); }
    json round() const { return dump()["round"]; }

    /// The effects played since the last call, by file; the record is emptied.
    Sounds takeSounds() {
        Sounds sounds;
        for (const eng::AudioCall& call : audio->calls()) {
            if (call.what == "playEffect") sounds.push_back(call.path);
        }
        audio->clearCalls();
        return sounds;
    }

    static std::string shownOn(const ObjBlock* block) {
        return block->getNumberLabel() && block->getNumberLabel()->isVisible()
                   ? block->getNumberLabel()->getString()
                   : "";
    }

    std::string levelShown() const { return hud->levelLabel ? hud->levelLabel->getString() : ""; }

    static int liveBlocksAt(const json& state, float y) {
        int n = 0;
        for (const json& b : state["blocks"]) n += b["state"] != OBJ_STATE_DIE && b["y"] == y;
        return n;
    }

    // --- playing ------------------------------------------------------------------------------

    /// A long drag down from (300, 800), `dx` to the side, released: the ball leaves opposite to
    /// the drag, so a small `dx` shoots almost straight up and a positive one leans left.
    void shoot(float dx, float dy = 700) {
        touch(eng::TouchPhase::Began, 300, 800);
        touch(eng::TouchPhase::Moved, 300 + dx, 800 - dy);
        touch(eng::TouchPhase::Ended, 300 + dx, 800 - dy);
        ASSERT_TRUE(round()["isStartGame"]) << "the drag did not shoot";
    }

    /// Runs frames until every ball of the shot has landed; returns every frame of the flight.
    /// `each` looks at the round after every frame.
    std::vector<Frame> flyUntilTurnEnds(const std::function<void()>& each = {}, int limit = 1200) {
        std::vector<Frame> flight;
        takeSounds();
        for (int i = 0; i < limit; ++i) {
            frames(1);
            json state = dump();
            flight.push_back(Frame{state["round"], state["curLevel"], takeSounds()});
            if (each) each();
            if (!flight.back().state["isStartGame"]) return flight;
        }
        ADD_FAILURE() << "the turn did not end in " << limit << " frames";
        return flight;
    }

    /// Runs frames until the next shot may start (the new row and the loss check are done).
    void untilAiming(int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            json state = round();
            if (!state["isStartGame"] && state["launchLock"] == 0.0f) return;
            frames(1);
        }
        FAIL() << "the round did not get back to aiming";
    }

    static Sounds soundsOf(const std::vector<Frame>& flight) {
        Sounds all;
        for (const Frame& f : flight) all.insert(all.end(), f.sounds.begin(), f.sounds.end());
        return all;
    }

    /// The first frame of the flight that played `sound`, or -1.
    static int frameOf(const std::vector<Frame>& flight, const std::string& sound) {
        for (size_t i = 0; i < flight.size(); ++i) {
            for (const std::string& s : flight[i].sounds) {
                if (s == sound) return static_cast<int>(i);
            }
        }
        return -1;
    }
};

// One shot at a brick over the launch point, from the release to the next shot: everything a
// turn changes on the screen, in one walk.
TEST_F(WholeTurnTest, AShotHitsTheBrickOnceThenTheFieldMovesDownAndTheLevelRises) {
    ObjBlock* brick = place(ObjBlock::KIND_SQUARE, {COLUMN_3, ROW_AT_517}, 5);
    frames(1);
    ASSERT_EQ(shownOn(brick), "5");
    ASSERT_EQ(levelShown(), "1");
    const float heroY = round()["hero"][1];

    ASSERT_NO_FATAL_FAILURE(shoot(3));
    std::vector<Frame> flight = flyUntilTurnEnds();
    ASSERT_GE(flight.size(), 2u);

    EXPECT_EQ(soundsOf(flight), Sounds{HIT}) << "one hit, one sound; walls and rows are silent";
    int hitFrame = frameOf(flight, HIT);
    ASSERT_GE(hitFrame, 0);
    ASSERT_LT(hitFrame + 1, static_cast<int>(flight.size()));
    EXPECT_LT(flight[hitFrame + 1].state["balls"][0]["vy"], 0) << "the brick bounced the ball";
    frames(1);
    EXPECT_EQ(shownOn(brick), "4");

    // The first ball down fixes the next launch point; the hero walks there.
    const json& end = flight.back().state;
    float landX = end["launchPos"][0];
    float landY = end["launchPos"][1];
    EXPECT_NEAR(landX, 270, 10) << "an almost vertical shot comes down near where it left";
    EXPECT_LT(landY, 120) << "it landed on the bottom wall";
    ASSERT_EQ(end["balls"].size(), 1u) << "one ball waits for the next shot";
    EXPECT_FLOAT_EQ(end["balls"][0]["x"], landX);
    EXPECT_FLOAT_EQ(end["balls"][0]["y"], landY);
    EXPECT_EQ(end["waitBallNum"], 1);
    frames(7);
    EXPECT_FLOAT_EQ(round()["hero"][0], landX - 50);
    EXPECT_FLOAT_EQ(round()["hero"][1], heroY);

    // The field moved down one row, a new row came in at the top, and the level rose.
    EXPECT_EQ(dump()["curLevel"], 1);
    EXPECT_EQ(levelShown(), "2");
    ASSERT_NO_FATAL_FAILURE(untilAiming());
    EXPECT_FLOAT_EQ(brick->getPositionY(), ROW_AT_517 - BLOCK_CELL_PITCH);
    EXPECT_GE(liveBlocksAt(round(), 671), 2) << "a new top row: at least a brick and the item";
    EXPECT_EQ(shownOn(brick), "4");

    // The next shot leaves from where the first ball landed.
    ASSERT_NO_FATAL_FAILURE(shoot(3));
    frames(1);
    json flying = round();
    EXPECT_NEAR(flying["balls"][0]["x"], landX, 1);
    EXPECT_GT(flying["balls"][0]["vy"], 900);
}

enum class Outcome { SHOWS, BREAKS };

struct HitCase {
    const char* name;
    int shown;
    bool doubleSkill;
    Outcome outcome;
    const char* shownAfter;  // when the brick survives
    Sounds sounds;
    bool badge;  // the -2 badge flashes
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class BrickHitTest : public WholeTurnTest, public ::testing::WithParamInterface<HitCase> {};

// A launched ball takes one off the brick it hits (two with the double skill); at 0 the brick
// breaks, and the ball bounces either way.
TEST_P(BrickHitTest, TheNumberGoesDownPerHitAndTheBrickBreaksAtZero) {
    const HitCase& c = GetParam();
    // A brick out of reach keeps the field from being cleared mid-flight.
    place(ObjBlock::KIND_SQUARE, {COLUMN_0, ROW_AT_594}, 50);
    ObjBlock* brick = place(ObjBlock::KIND_SQUARE, {COLUMN_3, ROW_AT_440}, c.shown);
    eng::RefPtr<ObjBlock> keep(brick);
    if (c.doubleSkill) {
        ASSERT_NO_FATAL_FAILURE(switchDoubleSkillOn());
    }

    ASSERT_NO_FATAL_FAILURE(shoot(3));
    bool badgeSeen = false;
    std::vector<Frame> flight = flyUntilTurnEnds(
        [&] { badgeSeen = badgeSeen || (brick->getBadge() && brick->getBadge()->isVisible()); });
    bool bounced = false;
    for (const Frame& f : flight) {
        const json& balls = f.state["balls"];
        bounced = bounced || (!balls.empty() && balls[0]["vy"] < 0 && balls[0]["y"] > 200);
    }

    EXPECT_EQ(soundsOf(flight), c.sounds);
    EXPECT_TRUE(bounced) << "the ball came back down from the brick";
    EXPECT_EQ(badgeSeen, c.badge);
    EXPECT_EQ(dump()["curLevel"], 1) << "the turn's end counts one level, no more";
    if (c.outcome == Outcome::SHOWS) {
        frames(1);
        EXPECT_EQ(brick->getState(), OBJ_STATE_IDLE);
        EXPECT_EQ(shownOn(brick), c.shownAfter);
    } else {
        EXPECT_EQ(brick->getState(), OBJ_STATE_DIE);
        EXPECT_EQ(shownOn(brick), "") << "a breaking brick hides its number";
        frames(120);
        EXPECT_EQ(brick->getParent(), nullptr) << "gone once its break has played";
    }
}

std::string hitName(const ::testing::TestParamInfo<HitCase>& c) { return c.param.name; }

INSTANTIATE_TEST_SUITE_P(
    WholeTurn, BrickHitTest,
    ::testing::Values(
        HitCase{"AThreeShowsTwo", 3, false, Outcome::SHOWS, "2", {HIT}, false},
        HitCase{"AOneBreaks", 1, false, Outcome::BREAKS, "", {HIT}, false},
        HitCase{"AThreeWithTheDoubleSkillShowsOne", 3, true, Outcome::SHOWS, "1", {HIT}, true},
        // Taking two from a 2 breaks it at once, without the hit sound.
        HitCase{"ATwoWithTheDoubleSkillBreaksSilently", 2, true, Outcome::BREAKS, "", {}, true},
        // A 1 breaks before the skill is asked about: the sound, and no badge.
        HitCase{"AOneWithTheDoubleSkillBreaksWithItsSound",
                1,
                true,
                Outcome::BREAKS,
                "",
                {HIT},
                false}),
    hitName);

// A brick worn down over several turns: its number goes down by one a turn as the field moves
// down, and it breaks on the turn its number would reach 0.
TEST_F(WholeTurnTest, ABrickShowingThreeBreaksOnTheThirdTurn) {
    ObjBlock* brick = place(ObjBlock::KIND_SQUARE, {COLUMN_3, ROW_AT_594}, 3);
    eng::RefPtr<ObjBlock> keep(brick);
    place(ObjBlock::KIND_SQUARE, {COLUMN_0, ROW_AT_594}, 50);
    const char* shownAfter[] = {"2", "1", ""};
    float dx = 3;
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(testing::Message() << "turn " << turn + 1);
        ASSERT_NO_FATAL_FAILURE(shoot(dx));
        std::vector<Frame> flight = flyUntilTurnEnds();
        dropNewRow();
        EXPECT_EQ(soundsOf(flight), Sounds{HIT});
        frames(1);
        EXPECT_EQ(shownOn(brick), shownAfter[turn]);
        EXPECT_EQ(dump()["curLevel"], turn + 1);
        ASSERT_NO_FATAL_FAILURE(untilAiming());
        if (turn < 2) {
            EXPECT_FLOAT_EQ(brick->getPositionY(), ROW_AT_594 - BLOCK_CELL_PITCH * (turn + 1));
        }
        // Lean back towards the brick's column from wherever the ball came down.
        dx = round()["launchPos"][0] > COLUMN_3 ? 3.0f : -3.0f;
    }
    EXPECT_EQ(brick->getState(), OBJ_STATE_DIE);
}

// Breaking the last brick while a ball is still flying counts a level at once and brings in a
// new row; the landing counts one more.
TEST_F(WholeTurnTest, ClearingTheFieldInFlightCountsALevelAtOnce) {
    place(ObjBlock::KIND_SQUARE, {COLUMN_3, ROW_AT_440}, 1);
    ASSERT_NO_FATAL_FAILURE(shoot(3));
    std::vector<Frame> flight = flyUntilTurnEnds();
    int hitFrame = frameOf(flight, HIT);
    ASSERT_GE(hitFrame, 0);
    ASSERT_LT(hitFrame + 2, static_cast<int>(flight.size()));
    const Frame& after = flight[hitFrame + 1];
    EXPECT_TRUE(after.state["isStartGame"]) << "the ball is still flying";
    EXPECT_EQ(after.level, 1) << "the cleared field counted a level";
    EXPECT_GT(after.state["blocks"].size(), 1u) << "and brought in a new row";
    EXPECT_EQ(flight.back().level, 2) << "the landing counted one more";
}

struct ItemCase {
    const char* name;
    int kind;
    eng::Vec2 at;
    /// The other blocks of the field, placed before the shot.
    std::function<void(WholeTurnTest&)> around;
    Sounds sounds;
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class ItemTest : public WholeTurnTest, public ::testing::WithParamInterface<ItemCase> {
public:
    /// The brick that stops the ball above the item, so it comes back through it.
    static void brickAbove(WholeTurnTest& t) {
        t.place(ObjBlock::KIND_SQUARE, {COLUMN_3, ROW_AT_594}, 10);
    }

protected:
    /// Places the case's field, shoots straight up through the item, and plays the turn.
    void playThroughItem() {
        const ItemCase& c = GetParam();
        c.around(*this);
        item = place(c.kind, c.at);
        keep = item;
        ASSERT_NO_FATAL_FAILURE(shoot(3));
        flight = flyUntilTurnEnds();
        dropNewRow();
    }

    ObjBlock* item = nullptr;
    eng::RefPtr<ObjBlock> keep;
    std::vector<Frame> flight;
};

// Every item lets the ball through and plays its own sound (the table says which, in order).
TEST_P(ItemTest, TheBallPassesThroughAndTheItemFires) {
    ASSERT_NO_FATAL_FAILURE(playThroughItem());
    const std::string name = GetParam().name;
    const Sounds heard = soundsOf(flight);
    if (name == "Redirect") {
        // The ball may come down through the item again and be sent up once more.
        ASSERT_FALSE(heard.empty());
        for (const std::string& s : heard) EXPECT_EQ(s, ITEM);
    } else {
        EXPECT_EQ(heard, GetParam().sounds);
    }
    json end = flight.back().state;
    if (name == "PlusOne") {
        EXPECT_EQ(item->getState(), OBJ_STATE_COLLECTED);
        EXPECT_EQ(end["waitBallNum"], 2) << "two balls wait for the next shot";
        ASSERT_NO_FATAL_FAILURE(untilAiming());
        ASSERT_NO_FATAL_FAILURE(shoot(3));
        frames(7);
        EXPECT_EQ(round()["balls"].size(), 2u) << "the next shot fires one more ball";
        EXPECT_EQ(round()["waitBallNum"], 0);
    } else if (name == "Coin") {
        EXPECT_EQ(item->getState(), OBJ_STATE_COLLECTED);
        EXPECT_EQ(dump()["coins"], 1);
        ASSERT_NE(hud->moneyLabel, nullptr);
        EXPECT_EQ(hud->moneyLabel->getString(), "1") << "the HUD shows the coin at once";
    } else if (name == "RowBeam" || name == "ColumnBeam") {
        // A beam is not used up: it fires on the way up and again on the way down.
        const bool row = name == "RowBeam";
        for (const json& b : end["blocks"]) {
            float x = b["x"], y = b["y"];
            if (b["kind"] != ObjBlock::KIND_SQUARE || y > 800) continue;  // not the new row
            bool inLine = row ? y == ROW_AT_363 : x == COLUMN_3;
            bool hitByBall = x == COLUMN_3 && y == ROW_AT_594;
            int placed = y == ROW_AT_594 && x == COLUMN_3 ? 9 : 4;
            int taken = (inLine ? 2 : 0) + (hitByBall ? 1 : 0);
            EXPECT_EQ(b["hitNum"], placed - taken) << "brick at (" << x << ", " << y << ")";
        }
        EXPECT_EQ(item->getState(), OBJ_STATE_DIE) << "a fired beam goes with the turn's end";
    } else if (name == "Redirect") {
        int fired = frameOf(flight, ITEM);
        ASSERT_GE(fired, 0);
        const json& ball = flight[fired].state["balls"][0];
        float vx = ball["vx"], vy = ball["vy"];
        EXPECT_NEAR(std::sqrt(vx * vx + vy * vy), 1000, 1);
        float degrees = std::atan2(vy, vx) * 57.29578f;
        EXPECT_GE(degrees, 60 - 0.01f);
        EXPECT_LE(degrees, 120 + 0.01f);
        EXPECT_EQ(item->getState(), OBJ_STATE_DIE) << "a fired redirect goes with the turn's end";
    }
}

std::string itemName(const ::testing::TestParamInfo<ItemCase>& c) { return c.param.name; }

INSTANTIATE_TEST_SUITE_P(
    WholeTurn, ItemTest,
    ::testing::Values(
        ItemCase{"PlusOne",
                 ObjBlock::KIND_PLUS_ONE,
                 {COLUMN_3, ROW_AT_363},
                 ItemTest::brickAbove,
                 {ITEM, HIT}},
        ItemCase{
            "Coin", ObjBlock::KIND_COIN, {COLUMN_3, ROW_AT_363}, ItemTest::brickAbove, {COIN, HIT}},
        // Two bricks in the beam's row and one out of it.
        ItemCase{"RowBeam",
                 ObjBlock::KIND_ROW_BEAM,
                 {COLUMN_3, ROW_AT_363},
                 [](WholeTurnTest& field) {
                     ItemTest::brickAbove(field);
                     field.place(ObjBlock::KIND_SQUARE, {COLUMN_0, ROW_AT_363}, 5);
                     field.place(ObjBlock::KIND_SQUARE, {COLUMN_6, ROW_AT_363}, 5);
                     field.place(ObjBlock::KIND_SQUARE, {COLUMN_6, ROW_AT_517}, 5);
                 },
                 {BEAM_HIT, BEAM_HIT, HIT, BEAM_HIT, BEAM_HIT}},
        // The brick the ball hits stands in the beam's column; another column is left alone.
        ItemCase{"ColumnBeam",
                 ObjBlock::KIND_COLUMN_BEAM,
                 {COLUMN_3, ROW_AT_286},
                 [](WholeTurnTest& field) {
                     ItemTest::brickAbove(field);
                     field.place(ObjBlock::KIND_SQUARE, {COLUMN_1, ROW_AT_517}, 5);
                 },
                 {BEAM_HIT, HIT, BEAM_HIT}},
        ItemCase{"Redirect",
                 ObjBlock::KIND_REDIRECT,
                 {COLUMN_3, ROW_AT_363},
                 [](WholeTurnTest& field) {
                     field.place(ObjBlock::KIND_SQUARE, {COLUMN_0, ROW_AT_594}, 50);
                 },
                 {ITEM}}),
    itemName);

// With two balls in the shot, the first one down fixes the next launch point and where the
// hero stands, wherever the second one lands.
TEST_F(WholeTurnTest, TheFirstBallDownFixesTheNextLaunchPoint) {
    // Turn one wins a second ball.
    place(ObjBlock::KIND_PLUS_ONE, {COLUMN_3, ROW_AT_363});
    place(ObjBlock::KIND_SQUARE, {COLUMN_0, ROW_AT_594}, 50);
    ASSERT_NO_FATAL_FAILURE(shoot(3));
    flyUntilTurnEnds();
    dropNewRow();
    ASSERT_NO_FATAL_FAILURE(untilAiming());
    ASSERT_EQ(round()["waitBallNum"], 2);

    // Turn two leans right: the first ball breaks a 1 and comes back down; the second flies on
    // through the breaking brick to the top and lands far from the first.
    float startX = round()["launchPos"][0];
    place(ObjBlock::KIND_SQUARE, {COLUMN_4 + (startX - 270), ROW_AT_440}, 1);
    ASSERT_NO_FATAL_FAILURE(shoot(-120));
    std::vector<Frame> flight = flyUntilTurnEnds();
    dropNewRow();
    ASSERT_GE(flight.size(), 3u);
    int firstDown = -1;
    for (size_t i = 0; i < flight.size() && firstDown < 0; ++i) {
        if (flight[i].state["returnedNum"] == 1) firstDown = static_cast<int>(i);
    }
    ASSERT_GE(firstDown, 0);
    float fixedX = flight[firstDown].state["launchPos"][0];
    EXPECT_GT(fixedX, startX + 20) << "the shot leant right";
    // Just before the turn ended, the second ball was coming down elsewhere.
    const json& last = flight[flight.size() - 2].state;
    float otherX = fixedX;
    for (const json& b : last["balls"]) {
        if (b["visible"] && b["x"] != fixedX) otherX = b["x"];
    }
    EXPECT_GT(std::abs(otherX - fixedX), 30) << "the second ball landed elsewhere";

    const json& end = flight.back().state;
    EXPECT_FLOAT_EQ(end["launchPos"][0], fixedX);
    ASSERT_EQ(end["balls"].size(), 1u);
    EXPECT_FLOAT_EQ(end["balls"][0]["x"], fixedX);
    frames(7);
    EXPECT_FLOAT_EQ(round()["hero"][0], fixedX - 50);
    EXPECT_EQ(round()["waitBallNum"], 2);
}

}  // namespace
