// Bricks and items: the kind a block takes, its number for the level, the number's place and
// size, the damage colour bands, the -2 badge, and how a block dies or is collected.
#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureAnimation.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/scene/LabelAtlas.h"

#include "game/objects/ObjectTest.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace {

using testing_support::ObjectTest;

class ObjBlockTest : public ObjectTest {
protected:
    ObjBlock* newBlock(int kind, eng::Vec2 at = {271, 440}) {
        ObjBlock* block = add(ObjBlock::create(*context, kind), TAG_BLOCK);
        if (block) block->setPosition(at);
        return block;
    }

    /// A brick of exactly `kind` (bricks draw their own shape).
    ObjBlock* newBrick(int kind) {
        for (int tries = 0; tries < 200; ++tries) {
            eng::RefPtr<ObjBlock> made(ObjBlock::create(*context, kind));
            if (made && made->getClassId() == kind) return add(made.get(), TAG_BLOCK);
        }
        ADD_FAILURE() << "no brick of kind " << kind;
        return nullptr;
    }

    static int movement(const ObjBlock* block) {
        return block->getArmature()
                   ? block->getArmature()->getAnimation()->getCurrentMovementIndex()
                   : -2;
    }
};

TEST_F(ObjBlockTest, ItemKindsStayAndEveryOtherKindDrawsABrickShape) {
    for (int kind = ObjBlock::KIND_PLUS_ONE; kind <= ObjBlock::KIND_COIN; ++kind) {
        SCOPED_TRACE(kind);
        ObjBlock* item = newBlock(kind);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getClassId(), kind);
        EXPECT_FALSE(item->isBrick());
    }
    for (int asked : {0, 3, 4, 10, 12, -1}) {
        SCOPED_TRACE(asked);
        std::map<int, int> drawn;
        const int n = 400;
        for (int i = 0; i < n; ++i) {
            eng::RefPtr<ObjBlock> block(ObjBlock::create(*context, asked));
            ASSERT_TRUE(block);
            drawn[block->getClassId()] += 1;
        }
        EXPECT_GT(drawn[0], n * 60 / 100) << "about 70 % squares";
        EXPECT_LT(drawn[0], n * 80 / 100);
        for (int k = 1; k <= 4; ++k) EXPECT_GT(drawn[k], 0) << "triangle " << k << " never drawn";
        EXPECT_EQ(drawn.size(), 5u) << "only kinds 0 to 4";
    }
}

// The number shown is the hits a brick takes: the level's, doubled plus one on most bricks of
// every tenth level. Items never show one.
TEST_F(ObjBlockTest, TheNumberFollowsTheLevel) {
    struct Case {
        int level;
        std::set<std::string> shown;
    };
    const Case cases[] = {
        {0, {"1"}}, {8, {"9"}}, {9, {"10", "20"}}, {19, {"20", "40"}}, {20, {"21"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        run().currentLevel = c.level;
        std::set<std::string> seen;
        for (int i = 0; i < 40; ++i) {
            ObjBlock* brick = newBlock(ObjBlock::KIND_SQUARE);
            ASSERT_NE(brick, nullptr);
            EXPECT_EQ(brick->startHitNum, brick->hitNum);
            frames(1);
            seen.insert(brick->getNumberLabel()->getString());
            brick->removeFromParent();
        }
        EXPECT_EQ(seen, c.shown);
        ObjBlock* coin = newBlock(ObjBlock::KIND_COIN);
        EXPECT_EQ(coin->hitNum, 0);
        EXPECT_FALSE(coin->getNumberLabel()->isVisible());
    }
}

TEST_F(ObjBlockTest, LongerNumbersAreDrawnSmaller) {
    for (int kind = ObjBlock::KIND_SQUARE; kind <= ObjBlock::KIND_LAST_BRICK; ++kind) {
        SCOPED_TRACE(kind);
        ObjBlock* brick = newBrick(kind);
        ASSERT_NE(brick, nullptr);
        float before = 100.0f;
        for (int hitNum : {0, 8, 9, 99, 999}) {
            SCOPED_TRACE(hitNum);
            brick->hitNum = hitNum;
            frames(1);
            EXPECT_EQ(brick->getNumberLabel()->getString(), std::to_string(hitNum + 1));
            float scale = brick->getNumberLabel()->getScale();
            EXPECT_LE(scale, before);
            before = scale;
        }
    }
}

// A brick's number is as large as its face allows: the digits' cells, as drawn, stay inside
// the brick, 3 points clear of its edges, and a short number on a square stands taller than
// two fifths of the brick (it was a fifth: small beside the brick and hard to read).
TEST_F(ObjBlockTest, NumbersAreAsLargeAsTheBrickAllows) {
    constexpr float CLEAR = 3.0f, HALF = 34.0f, ROUNDING = 1e-3f;
    for (int kind = ObjBlock::KIND_SQUARE; kind <= ObjBlock::KIND_LAST_BRICK; ++kind) {
        ObjBlock* brick = newBrick(kind);
        ASSERT_NE(brick, nullptr);
        for (int hitNum : {0, 9, 99, 999}) {
            SCOPED_TRACE(std::to_string(kind) + " showing " + std::to_string(hitNum + 1));
            brick->hitNum = hitNum;
            frames(1);
            const eng::LabelAtlas* label = brick->getNumberLabel();
            float s = label->getScale();
            float halfW = label->getContentSize().width * s / 2;
            float halfH = label->getContentSize().height * s / 2;
            // The number's place, from the brick's centre.
            eng::Vec2 at = label->getPosition() - eng::Vec2(77.0f / 2, 77.0f / 2);
            for (float sx : {-1.0f, 1.0f}) {
                for (float sy : {-1.0f, 1.0f}) {
                    eng::Vec2 corner(at.x + sx * halfW, at.y + sy * halfH);
                    EXPECT_LE(std::abs(corner.x), HALF - CLEAR + ROUNDING);
                    EXPECT_LE(std::abs(corner.y), HALF - CLEAR + ROUNDING);
                    // The long side of a triangle runs through the centre, away from its number.
                    if (kind != ObjBlock::KIND_SQUARE) {
                        float ax = at.x > 0 ? 1.0f : -1.0f, ay = at.y > 0 ? 1.0f : -1.0f;
                        float inside = (-ax * corner.x - ay * corner.y) / std::sqrt(2.0f);
                        EXPECT_LE(inside, -CLEAR + ROUNDING) << "clear of the long side";
                    }
                }
            }
            if (kind == ObjBlock::KIND_SQUARE && hitNum < 99) {
                EXPECT_GT(2 * halfH, 77.0f * 0.4f);
            }
            // As large as allowed: no smaller than a tenth below the room it has.
            if (kind == ObjBlock::KIND_SQUARE) {
                EXPECT_GT(std::max(2 * halfW / (2 * (HALF - CLEAR)), 2 * halfH / 40.0f), 0.9f);
            }
        }
    }
}

// The number and the badge sit in the solid half of a triangle, away from its cut corner.
TEST_F(ObjBlockTest, TriangleNumbersSitInTheSolidHalf) {
    struct Case {
        int kind;
        eng::Vec2 offset;
    };
    for (Case c : {Case{0, {0, 0}}, Case{1, {12, -15}}, Case{2, {-12, -15}}, Case{3, {-12, 15}},
                   Case{4, {12, 15}}}) {
        SCOPED_TRACE(c.kind);
        ObjBlock* brick = newBrick(c.kind);
        ASSERT_NE(brick, nullptr);
        eng::Vec2 centre(brick->getContentSize().width / 2, brick->getContentSize().height / 2);
        EXPECT_EQ(brick->getNumberLabel()->getPosition(), centre + c.offset);
        EXPECT_EQ(brick->getBadge()->getPosition(), centre + c.offset);
    }
}

// After a hit the look follows the hits left, in bands of the brick's start; the band's
// movement belongs to the brick's own shape.
TEST_F(ObjBlockTest, DamageColourBandsFollowHitsLeftForEveryShape) {
    struct Case {
        int level, startHitNum, hitNum, step;  // step 0: the idle look
    };
    const Case cases[] = {
        {9, 9, 8, 4}, {9, 9, 5, 2}, {9, 9, 1, 0}, {10, 10, 9, 4}, {29, 59, 40, 3}, {20, 20, 3, 0},
    };
    for (int kind = 0; kind <= ObjBlock::KIND_LAST_BRICK; ++kind) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << kind << " L " << c.level << " hitNum " << c.hitNum);
            run().currentLevel = c.level;
            ObjBlock* brick = newBrick(kind);
            ASSERT_NE(brick, nullptr);
            brick->startHitNum = c.startHitNum;
            brick->hitNum = c.hitNum;
            brick->showDamageColor();
            EXPECT_EQ(movement(brick), c.step == 0 ? 2 * kind : 20 + 4 * kind + c.step);
            brick->removeFromParent();
        }
    }
}

TEST_F(ObjBlockTest, AnItemOrALeavingBlockKeepsItsLook) {
    run().currentLevel = 9;
    ObjBlock* coin = newBlock(ObjBlock::KIND_COIN);
    int before = movement(coin);
    coin->startHitNum = 9;
    coin->hitNum = 8;
    coin->showDamageColor();
    EXPECT_EQ(movement(coin), before);

    ObjBlock* dying = newBrick(ObjBlock::KIND_SQUARE);
    dying->startHitNum = 9;
    dying->hitNum = 8;
    dying->setState(OBJ_STATE_DIE);
    dying->showDamageColor();
    EXPECT_EQ(movement(dying), 1) << "the break keeps playing";
}

// Dying and being collected both take the body out at once, hide the number and play their own
// movement; the block leaves the scene when that movement ends, not before.
TEST_F(ObjBlockTest, DyingOrCollectedBlocksLeaveWhenTheirMovementEnds) {
    struct Case {
        const char* what;
        int kind;
        int state;
        int movement;
    };
    const Case cases[] = {
        {"a square breaks", 0, OBJ_STATE_DIE, 1},
        {"a triangle breaks", 3, OBJ_STATE_DIE, 7},
        {"a coin is collected", ObjBlock::KIND_COIN, OBJ_STATE_COLLECTED, 20},
        {"a beam dies", ObjBlock::KIND_ROW_BEAM, OBJ_STATE_DIE, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::RefPtr<ObjBlock> block(c.kind <= ObjBlock::KIND_LAST_BRICK ? newBrick(c.kind)
                                                                        : newBlock(c.kind));
        ASSERT_TRUE(block);
        frames(1);
        ASSERT_TRUE(block->getPhysicsBody()->isEnabled());
        block->setState(c.state);
        EXPECT_FALSE(block->getPhysicsBody()->isEnabled()) << "balls pass through at once";
        EXPECT_FALSE(block->getNumberLabel()->isVisible());
        EXPECT_EQ(movement(block.get()), c.movement);
        frames(1);
        EXPECT_NE(block->getParent(), nullptr) << "still showing its movement";
        eng::RefPtr<eng::Armature> look(block->getArmature());
        int waited = 0;
        while (block->getParent() && waited < 600) {
            frames(1);
            ++waited;
        }
        EXPECT_EQ(block->getParent(), nullptr) << "never left";
        EXPECT_TRUE(look->getAnimation()->isComplete());
        // The round keeps the block for its state; its pictures are let go.
        EXPECT_EQ(block->getArmature(), nullptr);
        EXPECT_EQ(block->getNumberLabel(), nullptr);
        EXPECT_EQ(block->getChildrenCount(), 0u);
    }
}

TEST_F(ObjBlockTest, OtherStatesAreOnlyStored) {
    ObjBlock* brick = newBrick(ObjBlock::KIND_SQUARE);
    ASSERT_NE(brick, nullptr);
    int idle = movement(brick);
    brick->setState(3);
    frames(120);
    EXPECT_EQ(brick->getState(), 3);
    EXPECT_EQ(movement(brick), idle);
    EXPECT_NE(brick->getParent(), nullptr);
    EXPECT_TRUE(brick->getPhysicsBody()->isEnabled());
    EXPECT_TRUE(brick->getNumberLabel()->isVisible());
}

// The -2 badge flashes for a tenth of a second, even when the hit also broke the brick.
TEST_F(ObjBlockTest, TheBadgeFlashesForATenthOfASecond) {
    for (bool breaks : {false, true}) {
        SCOPED_TRACE(breaks ? "the hit broke it" : "the brick stands");
        eng::RefPtr<ObjBlock> brick(newBrick(ObjBlock::KIND_SQUARE));
        ASSERT_TRUE(brick);
        brick->showMinusTwo();
        if (breaks) brick->setState(OBJ_STATE_DIE);
        EXPECT_TRUE(brick->getBadge()->isVisible());
        frames(5);
        EXPECT_TRUE(brick->getBadge()->isVisible());
        frames(2);
        EXPECT_FALSE(brick->getBadge()->isVisible());
    }
}

}  // namespace
