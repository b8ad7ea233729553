// The block field and the hit rules: row generation, slide-in, row shift, hits and items.
#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureAnimation.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjHero.h"
#include "objects/ObjTags.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// Checks the rows of blocks and what happens when a ball meets them, a wall or the ground. SetUp
// starts a round and lets its first row slide in; tests then add seeded rows with `buildRow` or
// single blocks with `placeBlock`. Most hit tests call `collision` or `ballCollision` directly, so
// the result does not depend on a ball's flight; the test of two meeting bricks steps the physics
// world instead. Blocks are retired by setting OBJ_STATE_DIE, and tests that need an empty field
// do so first, because the round's own row is already there.
class GameRunFieldTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        run = startRound();
        ASSERT_NE(run, nullptr);
        // A row slides for 60 frames, so after 61 it is at rest and the launch lock is open.
        frames(61);  // the first row has arrived
    }

    /// Builds one row at `level` with fresh seeds; returns the blocks it placed.
    std::vector<ObjBlock*> buildRow(int level, long seed) {
        context->run().currentLevel = level;
        srand48(seed);
        // Both random sources are seeded, the second with a value derived from the first (seed 3
        // gives 22), so a failing seed from the trace builds the same row again.
        eng::setClockSeed(seed * 7 + 1);
        // New blocks are appended, so everything from the old size onwards belongs to this row.
        // The pointers returned do not own the blocks; `run->blocks` does.
        size_t before = run->blocks.size();
        run->generateRow();
        std::vector<ObjBlock*> row;
        for (size_t i = before; i < run->blocks.size(); ++i) row.push_back(run->blocks[i].get());
        return row;
    }

    // Puts a block at rest at `at`, with no slide. It has to be both a child of the round, to be
    // in the scene, and in `run->blocks`, where the row shift, the beams and the win test look for
    // it. Kind 0 is a square brick; callers set `hitNum` themselves.
    ObjBlock* placeBlock(int kind, eng::Vec2 at) {
        ObjBlock* block = ObjBlock::create(*context, kind);
        block->setPosition(at);
        run->addChild(block, 1, TAG_BLOCK);
        run->blocks.emplace_back(block);
        return block;
    }

    // Tests that add a second ball append it, so the front stays the round's first ball.
    ObjBall* ball() { return run->balls.front().get(); }

    GameRun* run = nullptr;
};

// Sixty seeds at each of six levels check rules that must hold for any draw: one plus-one item, at
// least one brick, and no more bricks than the level allows, from 3 at level 0 to 6 from level 30.
TEST_F(GameRunFieldTest, EveryRowHasOnePlusOneItemNoSharedCellAndBricksForItsLevel) {
    struct Band {
        int level;
        int maxBricks;
    };
    for (Band band : {Band{0, 3}, Band{9, 3}, Band{15, 4}, Band{25, 5}, Band{30, 6}, Band{57, 6}}) {
        for (long seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(testing::Message() << "level " << band.level << " seed " << seed);
            std::vector<ObjBlock*> row = buildRow(band.level, seed);
            int plusOne = 0, bricks = 0;
            std::set<float> columns;
            for (ObjBlock* b : row) {
                plusOne += b->getClassId() == ObjBlock::KIND_PLUS_ONE;
                bricks += b->isBrick();
                // `insert` reports false when the x is already in the set, which means two objects
                // share a column.
                EXPECT_TRUE(columns.insert(b->getPositionX()).second) << "two objects in one cell";
                // A row is created 480 above its resting height of 671 and slides down from there.
                EXPECT_FLOAT_EQ(b->getPositionY(), 671 + 480);
            }
            EXPECT_EQ(plusOne, 1);
            EXPECT_GE(bricks, 1);
            EXPECT_LE(bricks, band.maxBricks);
            for (ObjBlock* b : row) b->setState(OBJ_STATE_DIE);
        }
    }
}

TEST_F(GameRunFieldTest, ColumnPatternAlternatesFromRowToRowAndAcrossRounds) {
    std::vector<float> firstColumns;
    std::vector<int> toggles;
    for (long seed = 1; seed <= 4; ++seed) {
        std::vector<ObjBlock*> row = buildRow(0, seed);
        toggles.push_back(context->run().columnToggle);
        firstColumns.push_back(row.front()->getPositionX());
        // The two switches always hold opposite values after a row, so one flip changes both.
        EXPECT_EQ(context->run().mirrorToggle, 1 - context->run().columnToggle);
    }
    for (size_t i = 1; i < toggles.size(); ++i) EXPECT_NE(toggles[i], toggles[i - 1]);
    // Columns are 77 apart and the first is centred at 40, so column 3 is at 3 * 77 + 40 = 271.
    for (size_t i = 0; i < toggles.size(); ++i) {
        // The first pass starts at column 3 in one pattern and at column 0 in the other.
        EXPECT_FLOAT_EQ(firstColumns[i], toggles[i] == 1 ? 3 * 77 + 40 : 40);
    }
    // The switch lives in the run state and not in the round, and a new round builds one row, so
    // it flips once more. The fixture's `run` still names the earlier round after this and is not
    // used again.
    int before = context->run().columnToggle;
    startRound();
    EXPECT_NE(context->run().columnToggle, before) << "a new round continues the alternation";
}

TEST_F(GameRunFieldTest, RowsSlideInForOneSecondAndUnlockTheNextShot) {
    std::vector<ObjBlock*> row = buildRow(0, 3);
    // The lock is set by hand so that the test can see the row's arrival, on frame 60 and not
    // before, set it back to zero.
    run->launchLock = 1.0f;
    frames(59);
    EXPECT_GT(row.front()->getPositionY(), 671);
    EXPECT_EQ(run->launchLock, 1.0f);
    frames(1);
    for (ObjBlock* b : row) EXPECT_FLOAT_EQ(b->getPositionY(), 671);
    EXPECT_EQ(run->launchLock, 0.0f);
}

// A shift moves blocks down by 77. The brick goes from 209 to 132 and stays in play, while the
// item at 286 would reach 209 and is dropped; the one at 363 ends at 286 and is kept. The beam is
// high enough to stay but goes because it has been used.
TEST_F(GameRunFieldTest, RowShiftMovesBricksDownAndDropsLowOrFiredItems) {
    for (auto& b : run->blocks) b->setState(OBJ_STATE_DIE);
    ObjBlock* brick = placeBlock(0, {117, 209});
    ObjBlock* lowItem = placeBlock(ObjBlock::KIND_COIN, {194, 286});
    ObjBlock* highItem = placeBlock(ObjBlock::KIND_COIN, {271, 363});
    ObjBlock* firedBeam = placeBlock(ObjBlock::KIND_ROW_BEAM, {348, 671});
    firedBeam->isUsed = true;
    run->shiftBlocksDown();
    frames(60);
    EXPECT_FLOAT_EQ(brick->getPositionY(), 132);
    EXPECT_FLOAT_EQ(highItem->getPositionY(), 286);
    EXPECT_EQ(lowItem->getState(), OBJ_STATE_DIE);
    EXPECT_EQ(firedBeam->getState(), OBJ_STATE_DIE);
    EXPECT_EQ(brick->getState(), OBJ_STATE_IDLE);
}

// `hitNum` is one less than the number shown, and a brick breaks when a hit takes it below zero.
// Shown 3 means 2: single hits go 2, 1, 0, broken, which is three hits. With the double skill each
// hit takes two: 2, 0, broken, which is two hits.
TEST_F(GameRunFieldTest, BricksTakeOneHitOrTwoWithTheDoubleSkill) {
    struct Case {
        const char* what;
        int shown;  // the number on the brick
        bool doubleSkill;
        int hitsToBreak;
    };
    const Case cases[] = {
        {"a 1 breaks at once", 1, false, 1},
        {"a 3 takes three hits", 3, false, 3},
        {"a 2 with the double skill breaks at once", 2, true, 1},
        {"a 3 with the double skill takes two", 3, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjBlock* brick = placeBlock(0, {117, 500});
        brick->hitNum = c.shown - 1;
        LayerData* hud = game->getDataLayer();
        ASSERT_NE(hud, nullptr);
        run->setDoubleSkill(c.doubleSkill);
        int hits = 0;
        // The limit of ten ends the loop if the brick never breaks, so the test fails on the count
        // instead of hanging.
        while (brick->getState() == OBJ_STATE_IDLE && hits < 10) {
            // The return value tells the physics whether to bounce: true for bricks, false for
            // items the ball flies through.
            EXPECT_TRUE(run->collision(brick, ball())) << "bricks bounce the ball";
            ++hits;
        }
        EXPECT_EQ(hits, c.hitsToBreak);
        EXPECT_EQ(brick->getState(), OBJ_STATE_DIE);
        EXPECT_TRUE(run->collision(brick, ball())) << "a dying brick is ignored";
        run->setDoubleSkill(false);
    }
}

TEST_F(GameRunFieldTest, ItemsLetTheBallThroughAndFireTheirEffect) {
    ObjBall* b = ball();
    b->isStartGame(true, 90);

    ObjBlock* plus = placeBlock(ObjBlock::KIND_PLUS_ONE, {117, 500});
    EXPECT_FALSE(run->collision(plus, b));
    EXPECT_EQ(run->extraBallNum, 1);
    EXPECT_EQ(plus->getState(), OBJ_STATE_COLLECTED);
    // The armature that shows the aiming hint also shows the sign for an extra ball, with another
    // movement and beside the hero.
    EXPECT_TRUE(run->hintAnimation->isVisible());
    EXPECT_EQ(run->hintAnimation->getAnimation()->getCurrentMovementIndex(), 1);
    EXPECT_FLOAT_EQ(run->hintAnimation->getPositionX(), run->hero->getPositionX() - 50);
    frames(61);
    EXPECT_FALSE(run->hintAnimation->isVisible()) << "the sign shows for one second";

    ObjBlock* coin = placeBlock(ObjBlock::KIND_COIN, {194, 500});
    EXPECT_FALSE(run->collision(coin, b));
    EXPECT_EQ(progress().getMoneyNum(), 1);
    EXPECT_EQ(coin->getState(), OBJ_STATE_COLLECTED);

    ObjBlock* redirect = placeBlock(ObjBlock::KIND_REDIRECT, {271, 500});
    // The new direction can differ from one hit to the next, so twenty hits check its limits, 60
    // to 120 degrees, and that the speed stays at 1000.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(run->collision(redirect, b));
        eng::Vec2 v = b->getBallBody()->getVelocity();
        EXPECT_NEAR(v.length(), 1000, 0.1f);
        float degrees = std::atan2(v.y, v.x) * 57.29578f;
        EXPECT_GE(degrees, 60 - 0.01f);
        EXPECT_LE(degrees, 120 + 0.01f);
    }
    // Being used does not retire the item at once: it keeps working for other balls in this turn.
    EXPECT_TRUE(redirect->isUsed);
    EXPECT_EQ(redirect->getState(), OBJ_STATE_IDLE) << "fires again for every ball";
}

// The row beam shares y 517 with one brick; the column beam shares x 271 with both. Ten row hits
// take the first from 20 to 10 and leave the second at 20, then one column hit brings them to 9
// and 19. A beam that has been used still fires at every further touch.
TEST_F(GameRunFieldTest, BeamsHitEveryBrickOfTheirLineOncePerTouch) {
    for (auto& blk : run->blocks) blk->setState(OBJ_STATE_DIE);
    ObjBlock* rowBeam = placeBlock(ObjBlock::KIND_ROW_BEAM, {40, 517});
    ObjBlock* inRow = placeBlock(0, {271, 517});
    ObjBlock* otherRow = placeBlock(0, {271, 594});
    ObjBlock* colBeam = placeBlock(ObjBlock::KIND_COLUMN_BEAM, {271, 363});
    inRow->hitNum = 20;
    otherRow->hitNum = 20;
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(run->collision(rowBeam, ball()));
    EXPECT_EQ(inRow->hitNum, 10);
    EXPECT_EQ(otherRow->hitNum, 20);
    EXPECT_TRUE(rowBeam->isUsed);
    EXPECT_FALSE(run->collision(colBeam, ball()));
    EXPECT_EQ(inRow->hitNum, 9);
    EXPECT_EQ(otherRow->hitNum, 19);
}

// The movement depends on the hits left compared with those at the start: from 9, a brick with 8
// left shows 24, with 5 left 22 and with 1 left 0. A brick that starts at 0 shows 0 even when
// untouched.
TEST_F(GameRunFieldTest, DamageColourFollowsHitsLeft) {
    struct Case {
        int level, startHitNum, hitNum, movementOfSquare;
    };
    const Case cases[] = {
        {9, 9, 8, 24}, {9, 9, 5, 22}, {9, 9, 1, 0}, {10, 10, 9, 24}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "L " << c.level << " hitNum " << c.hitNum);
        context->run().currentLevel = c.level;
        ObjBlock* brick = placeBlock(0, {117, 500});
        brick->setClassId(0);
        // Both numbers have to be set before `showDamageColor`, which picks the movement from them
        // when it is called.
        brick->startHitNum = c.startHitNum;
        brick->hitNum = c.hitNum;
        brick->showDamageColor();
        EXPECT_EQ(brick->getArmature()->getAnimation()->getCurrentMovementIndex(),
                  c.movementOfSquare);
    }
}

// The first ball to land sets the next launch point, held between 50 and 500: 20 becomes 50, 530
// becomes 500, and 300 stays. The hero then moves to 50 left of it.
TEST_F(GameRunFieldTest, LandingFixesTheLaunchPointWithinTheWalls) {
    for (float x : {20.0f, 530.0f, 300.0f}) {
        SCOPED_TRACE(x);
        // Each case has to look like the first landing of a turn; the landing clears this flag,
        // and later ones would not move the launch point.
        run->firstReturn = true;
        run->returnedNum = 0;
        ObjBall* b = ball();
        b->setPosition(x, 95);
        // A second ball still out keeps the turn going.
        run->balls.emplace_back(ObjBall::create(*context));
        run->ballCollision(b);
        float expected = std::min(500.0f, std::max(50.0f, x));
        EXPECT_FLOAT_EQ(run->launchPos.x, expected);
        frames(7);
        EXPECT_FLOAT_EQ(run->hero->getPositionX(), expected - 50);
        EXPECT_FALSE(run->firstReturn);
        run->balls.pop_back();
    }
}

// A ball flying almost level would cross the field for a long time without climbing. At the wall,
// (-900, 50) becomes (-800, 100), which steepens its path from about 3 degrees to about 7.
TEST_F(GameRunFieldTest, SideWallTouchHighUpStraightensAFlatBall) {
    ObjBall* b = ball();
    b->isStartGame(true, 0);
    b->setBallVelocity({-900, 50});
    b->setPosition(5, 500);
    run->balls.emplace_back(ObjBall::create(*context));
    run->ballCollision(b);
    eng::Vec2 v = b->getBallBody()->getVelocity();
    EXPECT_FLOAT_EQ(v.x, -800);
    EXPECT_FLOAT_EQ(v.y, 100);
    EXPECT_EQ(run->returnedNum, 0) << "not landed";
    run->balls.pop_back();
}

// Where two bricks meet, a ball can touch both in one step; it must come away no faster than it
// went in, whichever way it got its speed.
TEST_F(GameRunFieldTest, BallsKeepTheirSpeedWhereTwoBricksMeet) {
    // The three ways a ball gets its velocity here: from the launch, from a redirect item, or from
    // the straightening of a flat path.
    enum class Given { LAUNCH, REDIRECT, STRAIGHTENED };
    struct Case {
        const char* what;
        int first, second;  // kinds: left and right, or upper and lower
        bool stacked;
        Given given;
        float degrees;  // launch and redirect only
        float offset;   // of the path from the bricks' shared corner, across it
    };
    const Case cases[] = {
        {"launched under two squares side by side", 0, 0, false, Given::LAUNCH, 97.5f, 3},
        {"redirected under two squares side by side", 0, 0, false, Given::REDIRECT, 120, 4},
        {"launched at two stacked squares", 0, 0, true, Given::LAUNCH, 15, 1},
        {"straightened at a triangle over a square", 4, 0, true, Given::STRAIGHTENED, 0, 2.75f},
    };
    for (auto& blk : run->blocks) blk->setState(OBJ_STATE_DIE);
    run->blocks.clear();
    run->setStartGame(true);
    // A second ball keeps a landing from ending the turn.
    run->balls.emplace_back(ObjBall::create(*context));
    // Bricks are 77 wide, so this point serves both layouts: side by side it is the middle of the
    // lower edge, between x 194 and 271, and stacked it is the middle of the left edge, between y
    // 523 and 600.
    const eng::Vec2 corner(232.5f, 561.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ObjBlock*> pair;
        pair.push_back(placeBlock(c.first, c.stacked ? eng::Vec2(271, 600) : eng::Vec2(194, 600)));
        pair.push_back(placeBlock(c.second, c.stacked ? eng::Vec2(271, 523) : eng::Vec2(271, 600)));
        // Enough hits that neither brick can break during the case and open a way through.
        for (ObjBlock* brick : pair) brick->hitNum = 1000;
        frames(1);

        // A new ball each time: nothing of an earlier case's contacts carries over.
        eng::RefPtr<ObjBall> fresh(ObjBall::create(*context));
        ObjBall* b = fresh.get();
        run->addChild(b, 2, TAG_BALL);
        run->balls.push_back(fresh);
        b->isStartGame(true, c.given == Given::STRAIGHTENED ? 0 : c.degrees);
        if (c.given == Given::REDIRECT) {
            // Degrees to radians: 120 degrees gives a velocity of about (-500, 866).
            float a = c.degrees * 0.017453292f;
            b->setBallVelocity(eng::Vec2(std::cos(a) * ObjBall::LAUNCH_SPEED,
                                         std::sin(a) * ObjBall::LAUNCH_SPEED));
        } else if (c.given == Given::STRAIGHTENED) {
            b->setBallVelocity({900, 50});
            b->changeBallVelocity();
        }
        // Read after all the velocity changes, because straightening alters the speed; each case
        // is compared with the speed it really starts with.
        eng::Vec2 v0 = b->getBallBody()->getVelocity();
        const float speed = v0.length();
        eng::Vec2 along = v0.normalized();
        // Starts 150 before the corner on the line of flight, moved sideways by the offset. At 15
        // degrees with offset 1, that is about (87.4, 523.6).
        b->setPosition(corner - along * 150 + eng::Vec2(-along.y, along.x) * c.offset);

        bool bounced = false;
        for (int step = 0; step < 80; ++step) {
            // Stepping the world directly shows the speed after each sub-step; whole frames could
            // hide a brief gain between two of them.
            game->getPhysicsWorld()->step(GameScene::PHYSICS_STEP);
            eng::Vec2 v = b->getBallBody()->getVelocity();
            ASSERT_NEAR(v.length(), speed, speed * 0.001f) << "sub-step " << step;
            eng::Vec2 dir = v.normalized();
            // The dot product of two unit directions is the cosine of the angle between them, so
            // below 0.99 means a turn of more than about 8 degrees. Without this, a ball that
            // missed both bricks would pass the speed check.
            bounced = bounced || dir.x * along.x + dir.y * along.y < 0.99f;
        }
        EXPECT_TRUE(bounced) << "the ball met the bricks";
        for (ObjBlock* brick : pair) brick->removeFromParent();
        run->blocks.clear();
        b->removeFromParent();
        // The new ball was added last, so this removes it and leaves the second ball, which keeps
        // the turn open for the next case.
        run->balls.pop_back();
        // If the ball landed during the steps, the count and the flag would carry over into the
        // next case.
        run->returnedNum = 0;
        run->firstReturn = true;
    }
}

// Only OBJ_STATE_DIE takes a block out of the count, so a coin that has been collected but not yet
// retired still holds back the win.
TEST_F(GameRunFieldTest, WinTestIgnoresDyingBlocksButNotCollectedItems) {
    for (auto& blk : run->blocks) blk->setState(OBJ_STATE_DIE);
    EXPECT_TRUE(run->judgeWin());
    ObjBlock* coin = placeBlock(ObjBlock::KIND_COIN, {117, 600});
    coin->setState(OBJ_STATE_COLLECTED);
    EXPECT_FALSE(run->judgeWin());
}

}  // namespace
