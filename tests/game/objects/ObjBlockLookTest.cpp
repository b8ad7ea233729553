// The colour-blind look of bricks and items: the player's switch picks the patterned export,
// live, and the default look stays the picture it always was.
#include "engine/anim/ArmatureDataManager.h"
#include "engine/anim/Bone.h"
#include "engine/scene/LabelAtlas.h"

#include "data/Settings.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Animation data is registered afresh for each test and dropped afterwards, because the manager is
// a single shared instance and would carry it into other tests.
class ObjBlockLookTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // What the round registers before it makes its first block.
        eng::ArmatureDataManager::getInstance()->removeAll();
        ASSERT_TRUE(eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "block/zhuankuaiAnimation0.png", "block/zhuankuaiAnimation0.plist",
            "block/zhuankuaiAnimation.ExportJson"));
        run().currentLevel = 9;
    }
    void TearDown() override {
        eng::ArmatureDataManager::getInstance()->removeAll();
        GameTest::TearDown();
    }

    // The values are copied, changed in one field and stored whole, so the other settings keep
    // what they had. Blocks that already exist pick up the change in their next update.
    void setColourBlind(bool on) {
        Settings::Values values = settings().get();
        values.colourBlind = on;
        settings().set(values);
    }

    /// The name of the picture the block's body shows now.
    static std::string shown(ObjBlock* block) {
        // The bone's display index selects a name from its display list. A negative index means
        // that nothing is displayed, so it must be caught before the cast to an unsigned type.
        eng::Bone* body = block->getArmature()->getBone("body");
        if (!body || body->getDisplayIndex() < 0) return "";
        return body->getBoneData()->displays[static_cast<size_t>(body->getDisplayIndex())];
    }

    /// A brick of `kind` left at damage step `step` (0 the idle look, 4 the strongest).
    ObjBlock* brickAtStep(int kind, int step) {
        // Creation draws a random shape for bricks, so the kind is set again afterwards, and
        // showDamageColor then picks the picture for that kind.
        ObjBlock* block = ObjBlock::create(*context, kind);
        block->setClassId(kind);
        block->startHitNum = 50;
        // Of 50 starting hits, steps 1 to 4 leave 11, 22, 33 and 44, which is 22, 44, 66 and 88
        // percent, one in each damage band. Step 0 leaves 0, which falls in the idle band.
        block->hitNum = step == 0 ? 0 : step * 11;
        block->showDamageColor();
        return block;
    }
};

// Items have one picture per look and ignore the step, as in zhuankuaiCb_k7.png, while a brick's
// name carries it, as in zhuankuai_k2_s2.png.
std::string expectedPicture(bool marked, int kind, int step) {
    std::string prefix = marked ? "zhuankuaiCb" : "zhuankuai";
    if (kind >= ObjBlock::KIND_PLUS_ONE) return prefix + "_k" + std::to_string(kind) + ".png";
    return prefix + "_k" + std::to_string(kind) + "_s" + std::to_string(step) + ".png";
}

TEST_F(ObjBlockLookTest, EachKindAndDamageStepShowsTheLookTheSwitchChose) {
    struct Case {
        int kind;
        int step;
    };
    // The square goes through all five steps, each triangle is sampled at one, and the item kinds
    // 5 to 9 appear once with an unused step of 0.
    const Case cases[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {2, 2},
                          {3, 3}, {4, 4}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}};
    for (bool marked : {false, true}) {
        // The switch is set before the blocks are made, so this covers the look chosen at
        // creation; the next test covers a change on existing blocks.
        setColourBlind(marked);
        for (const Case& c : cases) {
            SCOPED_TRACE("marked " + std::to_string(marked) + " kind " + std::to_string(c.kind) +
                         " step " + std::to_string(c.step));
            ObjBlock* block = c.kind >= ObjBlock::KIND_PLUS_ONE ? ObjBlock::create(*context, c.kind)
                                                                : brickAtStep(c.kind, c.step);
            ASSERT_NE(block, nullptr);
            ASSERT_NE(block->getArmature(), nullptr);
            EXPECT_EQ(block->isMarkedLook(), marked);
            EXPECT_EQ(shown(block), expectedPicture(marked, c.kind, c.step));
        }
    }
}

TEST_F(ObjBlockLookTest, TheSwitchIsFollowedLiveAndTheBlockKeepsItsMovementAndNumberOnTop) {
    ObjBlock* brick = brickAtStep(0, 3);
    ObjBlock* item = ObjBlock::create(*context, ObjBlock::KIND_ROW_BEAM);
    // Movement and scale are noted before the switch, since the change of look must carry both
    // over.
    int brickMovement = brick->getMovementIndex();
    float itemScale = item->getArmature()->getScaleX();
    ASSERT_EQ(shown(brick), expectedPicture(false, 0, 3));

    setColourBlind(true);
    // These blocks are not in a running scene, so the test calls update itself. A step of zero
    // lets them notice the switch without moving their animation on.
    brick->update(0);
    item->update(0);
    EXPECT_TRUE(brick->isMarkedLook());
    EXPECT_EQ(shown(brick), expectedPicture(true, 0, 3));
    EXPECT_EQ(brick->getMovementIndex(), brickMovement);
    EXPECT_EQ(shown(item), expectedPicture(true, ObjBlock::KIND_ROW_BEAM, 0));
    EXPECT_FLOAT_EQ(item->getArmature()->getScaleX(), itemScale) << "items stay at their size";
    // Exactly one armature under the block, drawn below the number.
    const auto& children = brick->getChildren();
    EXPECT_EQ(std::count_if(children.begin(), children.end(),
                            [&](eng::Node* n) { return n == brick->getArmature(); }),
              1);
    EXPECT_LT(brick->getArmature()->getLocalZOrder(), brick->getNumberLabel()->getLocalZOrder());

    // Switching back must also work, and must return to the picture of damage step 3, not to the
    // idle look.
    setColourBlind(false);
    brick->update(0);
    EXPECT_FALSE(brick->isMarkedLook());
    EXPECT_EQ(shown(brick), expectedPicture(false, 0, 3));
}

TEST_F(ObjBlockLookTest, ABlockThatIsDyingKeepsItsLookUntilItIsGone) {
    ObjBlock* brick = brickAtStep(0, 2);
    // The block has to be dying before the switch changes. Its break movement is then playing, and
    // the block leaves when that ends, so a new armature would interrupt it.
    brick->setState(OBJ_STATE_DIE);
    eng::Armature* before = brick->getArmature();
    setColourBlind(true);
    brick->update(0);
    // The same pointer shows that the armature was not replaced at all, which comparing picture
    // names alone would not prove.
    EXPECT_EQ(brick->getArmature(), before);
    EXPECT_FALSE(brick->isMarkedLook());
}

}  // namespace
