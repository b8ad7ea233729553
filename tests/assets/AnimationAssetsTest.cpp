// The shipped animation exports: heroes, the block and the hint load, and have the shape the game
// relies on (movement layout, bones, sizes, triangle legs, damage colours, drawn pixels), and
// the colour-blind twin of the block (the same layout; bands and items told apart by shape).
#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureDataManager.h"
#include "engine/anim/Bone.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"

#include "support/AnimFixture.h"
#include "support/RenderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using eng::Armature;
using eng::ArmatureDataManager;
using eng::MovementEventType;

// Registers armature exports from their picture, plist and ExportJson, then checks the loaded data
// and what a played movement shows. The register helpers load an export, the fixtures clear the
// animation caches around a test, and bodyPicture turns a kind and damage step into a Cutout for
// the two difference measures. Block movements are picked by index, so the layout checked by the
// first test is what the later ones compute with. The last two tests draw frames with a software
// renderer and read the pixels back.
constexpr const char* BLOCK = "zhuankuaiAnimation";
constexpr const char* HINT = "tishiAnimation";

bool registerBlock() {
    return ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "block/zhuankuaiAnimation0.png", "block/zhuankuaiAnimation0.plist",
        "block/zhuankuaiAnimation.ExportJson");
}

bool registerHint() {
    return ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "tishiAnimation/tishiAnimation0.png", "tishiAnimation/tishiAnimation0.plist",
        "tishiAnimation/tishiAnimation.ExportJson");
}

/// The hero export's three names, printed the way the round prints them.
bool registerHero(int id) {
    // The id is followed by a literal 0 in the picture and plist names but not in the JSON name:
    // id 3 gives hero_0/hero_30.png, hero_0/hero_30.plist and hero_0/hero_3.ExportJson. The folder
    // stays hero_0 for any id.
    char png[64], plist[64], json[64];
    std::snprintf(png, sizeof png, "%s%s%d%s", "hero_0/", "hero_", id, "0.png");
    std::snprintf(plist, sizeof plist, "%s%s%d%s", "hero_0/", "hero_", id, "0.plist");
    std::snprintf(json, sizeof json, "%s%s%d%s", "hero_0/", "hero_", id, ".ExportJson");
    return ArmatureDataManager::getInstance()->addArmatureFileInfo(png, plist, json);
}

class AnimationAssetsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Clearing before the test as well as after it keeps exports registered by another fixture
        // from satisfying a lookup here. Every test therefore has to register what it uses.
        anim_test::clearAnimationCaches();
    }
    void TearDown() override {
        EngineTest::TearDown();
        anim_test::clearAnimationCaches();
    }

    /// The sheet picture of an export, decoded, and where a display's frame lies in it.
    static eng::Image sheet(const std::string& png) {
        eng::Image image;
        // The helper returns a value, so it can only use the non-fatal EXPECT; a failed load is
        // reported and the caller goes on with whatever the image holds.
        EXPECT_TRUE(eng::TextureCache::loadImage(png, image)) << png;
        return image;
    }
    static eng::Rect frameOf(const std::string& name) {
        const eng::SpriteFrame* frame =
            eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
        // A missing name fails the test, but the empty rectangle returned below lets the caller
        // carry on without touching a null frame.
        EXPECT_NE(frame, nullptr) << name;
        return frame ? frame->rect : eng::Rect();
    }
};

TEST_F(AnimationAssetsTest, TheBlockHasFortyOneMovementsInTheIndexLayoutTheGameUses) {
    ASSERT_TRUE(registerBlock());
    const eng::ArmatureData* armature = ArmatureDataManager::getInstance()->getArmatureData(BLOCK);
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->size, eng::Size(77, 77));
    EXPECT_EQ(armature->anchor, eng::Vec2(0.5f, 0.5f));

    const eng::AnimationData* animation =
        ArmatureDataManager::getInstance()->getAnimationData(BLOCK);
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->getMovementCount(), 41);
    ASSERT_EQ(animation->movementNames.size(), 41u);
    // Kinds 0 to 9 take two neighbouring movements each and so fill indices 0 to 19: kind 3 idles
    // at 6 and dies at 7.
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE("kind " + std::to_string(k));
        const eng::MovementData* idle = animation->getMovementByIndex(2 * k);
        const eng::MovementData* death = animation->getMovementByIndex(2 * k + 1);
        EXPECT_EQ(idle->name, "idle" + std::to_string(k));
        EXPECT_TRUE(idle->loop);
        EXPECT_EQ(death->name, "death" + std::to_string(k));
        EXPECT_FALSE(death->loop) << "a dying block removes itself when its death completes";
        // Duration counts frames, so 18 frames at 60 per second would make 0.3 seconds, inside the
        // accepted range of 0.2 to 0.45.
        float seconds = static_cast<float>(death->duration) / animation->fps;
        EXPECT_GE(seconds, 0.2f);
        EXPECT_LE(seconds, 0.45f);
    }
    EXPECT_EQ(animation->movementNames[20], "collect");
    EXPECT_FALSE(animation->getMovementByIndex(20)->loop);
    // Only kinds 0 to 4 have damage steps, four each, and they follow directly on collect: kind 0
    // step 1 is index 21 and kind 4 step 4 is index 40, the last of the 41.
    for (int k = 0; k < 5; ++k) {
        for (int s = 1; s <= 4; ++s) {
            const eng::MovementData* damage = animation->getMovementByIndex(20 + 4 * k + s);
            EXPECT_EQ(damage->name, "damage" + std::to_string(k) + "_" + std::to_string(s));
            EXPECT_TRUE(damage->loop);
        }
    }
}

TEST_F(AnimationAssetsTest, EachKindShowsItsOwnPictureAndDamageStepsShowOthers) {
    ASSERT_TRUE(registerBlock());
    Armature* block = Armature::create(BLOCK);
    ASSERT_NE(block, nullptr);
    eng::Bone* body = block->getBone("body");
    ASSERT_NE(body, nullptr);
    // Gathers the display index of every look met so far. By the end it holds ten idles and twenty
    // damage steps, and a new one is compared with all before it, so any two of the thirty that
    // share a picture fail.
    std::vector<int> seen;
    // Reads the display straight after starting the movement, with no update in between, so it
    // depends on the first key frame taking effect at once.
    auto shownFor = [&](int index) {
        block->getAnimation()->playWithIndex(index);
        return body->getDisplayIndex();
    };
    for (int k = 0; k < 10; ++k) {
        int idle = shownFor(2 * k);
        EXPECT_GE(idle, 0);
        for (int other : seen) EXPECT_NE(idle, other) << "kind " << k;
        seen.push_back(idle);
        // Kinds 5 and up have no damage steps; for kind 5 the formula below would give 41 and
        // more, past the last movement.
        if (k < 5) {
            for (int s = 1; s <= 4; ++s) {
                int damage = shownFor(20 + 4 * k + s);
                for (int other : seen) EXPECT_NE(damage, other) << "kind " << k << " step " << s;
                seen.push_back(damage);
            }
        }
    }
}

TEST_F(AnimationAssetsTest, DamageStepsGetHotterStepByStep) {
    ASSERT_TRUE(registerBlock());
    Armature* block = Armature::create(BLOCK);
    ASSERT_NE(block, nullptr);
    eng::Image picture = sheet("block/zhuankuaiAnimation0.png");
    const std::vector<std::string>& displays = block->getBone("body")->getBoneData()->displays;
    for (int k = 0; k < 5; ++k) {
        // Heat lies between -255 and 255, so this start value lets step 0 pass whatever its
        // colour, and the real comparison begins with step 1.
        int previousHeat = -1000;
        for (int s = 0; s <= 4; ++s) {
            // Step 0 is the idle look, which sits in the other part of the index layout. Kind 2
            // thus goes through 4, 29, 30, 31 and 32.
            int index = s == 0 ? 2 * k : 20 + 4 * k + s;
            block->getAnimation()->playWithIndex(index);
            int display = block->getBone("body")->getDisplayIndex();
            ASSERT_GE(display, 0);
            eng::Rect r = frameOf(displays[static_cast<size_t>(display)]);
            // Average the opaque pixels; "heat" is how far red runs ahead of green.
            long red = 0, green = 0, n = 0;
            for (int y = 0; y < static_cast<int>(r.size.height); ++y) {
                for (int x = 0; x < static_cast<int>(r.size.width); ++x) {
                    eng::Color4B p = picture.pixel(static_cast<int>(r.origin.x) + x,
                                                   static_cast<int>(r.origin.y) + y);
                    // Soft edge pixels and the clear surroundings would mix foreign colour into
                    // the average.
                    if (p.a < 250) continue;
                    red += p.r;
                    green += p.g;
                    ++n;
                }
            }
            // Stops the test before the division below when the frame has no opaque pixel.
            ASSERT_GT(n, 0);
            int heat = static_cast<int>((red - green) / n);
            // A step has to gain more than 20 over the one before: if step 0 averages -60, step 1
            // must be above -40. The margin makes the change visible, not merely measurable.
            EXPECT_GT(heat, previousHeat + 20) << "kind " << k << " step " << s;
            previousHeat = heat;
        }
    }
}

TEST_F(AnimationAssetsTest, TriangleBricksFillTheHalfOfTheirBodyWithSixtyEightPointLegs) {
    ASSERT_TRUE(registerBlock());
    Armature* block = Armature::create(BLOCK);
    ASSERT_NE(block, nullptr);
    eng::Image picture = sheet("block/zhuankuaiAnimation0.png");
    const std::vector<std::string>& displays = block->getBone("body")->getBoneData()->displays;
    // The solid right-angle corner of each kind, as signs of (x, y) from the centre, y up.
    struct Case {
        int kind;
        int cornerX, cornerY;
    };
    // Kind 1, for example, is solid at the lower right, so the point 28 right and 28 down must be
    // opaque and its mirror image at the upper left clear.
    const Case cases[] = {{1, 1, -1}, {2, -1, -1}, {3, -1, 1}, {4, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        block->getAnimation()->playWithIndex(2 * c.kind);
        eng::Rect r =
            frameOf(displays[static_cast<size_t>(block->getBone("body")->getDisplayIndex())]);
        // A square frame lets the one value half serve as the centre offset on both axes.
        ASSERT_EQ(r.size.width, r.size.height);
        float half = r.size.width / 2.0f;
        // Turns a point relative to the centre into a sheet pixel, flipping y because picture rows
        // run downwards. In a frame 70 wide, half is 35 and the point (28, -28) reads column 63
        // and row 63 of the frame.
        auto alphaAt = [&](float x, float y) {  // centre-relative, y up
            return picture
                .pixel(static_cast<int>(r.origin.x + half + x),
                       static_cast<int>(r.origin.y + half - y))
                .a;
        };
        EXPECT_GT(alphaAt(28.0f * c.cornerX, 28.0f * c.cornerY), 200) << "solid corner";
        EXPECT_LT(alphaAt(-28.0f * c.cornerX, -28.0f * c.cornerY), 20) << "empty corner";
        // Along the leg on the solid side, ink spans 68 points (one row in from the edge).
        int opaque = 0;
        for (int x = -40; x < 40; ++x) {
            // Columns outside the frame are skipped, since on the sheet they belong to whatever
            // lies beside it. With half at 35 the loop samples x from -35 to 34.
            if (x + half < 0 || x + half >= r.size.width) continue;
            // The added 0.5 samples the middle of a pixel, which keeps the truncation to int from
            // sliding into the neighbouring column.
            if (alphaAt(static_cast<float>(x) + 0.5f, 33.0f * c.cornerY) > 127) ++opaque;
        }
        // The tolerance of 2 leaves room for softened ends of the leg, whose alpha may fall on
        // either side of the threshold.
        EXPECT_NEAR(opaque, 68, 2);
    }
}

TEST_F(AnimationAssetsTest, ADeathMovementCompletesOnceForTheBlocksCallback) {
    ASSERT_TRUE(registerBlock());
    eng::Scene* scene = runEmptyScene();
    Armature* block = Armature::create(BLOCK);
    ASSERT_NE(block, nullptr);
    // The armature has to be in the running scene, because nothing here updates it by hand; the
    // frames calls below drive it.
    scene->addChild(block);
    int completes = 0;
    std::string completed;
    block->getAnimation()->setMovementEventCallFunc(
        [&](Armature*, MovementEventType type, const std::string& id) {
            // Other movement events reach the same callback and would spoil the count.
            if (type != MovementEventType::COMPLETE) return;
            ++completes;
            completed = id;
        });
    block->getAnimation()->playWithIndex(1);
    // Frames that run on after the end would bring out a repeated COMPLETE. The count is never
    // reset, so the checks expect running totals of 1, 2 and again 2.
    frames(60);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(completed, "death0");
    block->getAnimation()->playWithIndex(20);
    frames(60);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(completed, "collect");
    block->getAnimation()->playWithIndex(2);  // idle loops: never completes
    frames(180);
    EXPECT_EQ(completes, 2);
}

TEST_F(AnimationAssetsTest, EveryHeroHasStandRunAndHandsAndTheTwoSwitchableBones) {
    for (int id = 0; id < 10; ++id) {
        SCOPED_TRACE("hero " + std::to_string(id));
        ASSERT_TRUE(registerHero(id));
        std::string name = "hero_" + std::to_string(id);
        Armature* hero = Armature::create(name);
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->getAnchorPoint(), eng::Vec2(0.5f, 0.0f)) << "feet at the node origin";
        // The size is held loosely, 55 to 85 wide and 85 to 115 high, so heroes may differ a
        // little in build.
        EXPECT_NEAR(hero->getContentSize().width, 70, 15);
        EXPECT_NEAR(hero->getContentSize().height, 100, 15);

        const eng::AnimationData* data = hero->getAnimation()->getAnimationData();
        // At least three movements are required before the names at 0, 1 and 2 are read; further
        // ones are allowed.
        ASSERT_GE(data->getMovementCount(), 3);
        EXPECT_EQ(data->movementNames[0], "stand");
        EXPECT_EQ(data->movementNames[1], "run");
        EXPECT_EQ(data->movementNames[2], "hands");
        EXPECT_TRUE(data->getMovementByIndex(0)->loop);
        EXPECT_TRUE(data->getMovementByIndex(1)->loop);
        EXPECT_FALSE(data->getMovementByIndex(2)->loop);

        for (const char* boneName : {"erji", "Layer6"}) {
            // Both bones must exist and have a render node from the start, since that node is what
            // gets shown or hidden.
            eng::Bone* bone = hero->getBone(boneName);
            ASSERT_NE(bone, nullptr) << boneName;
            EXPECT_NE(bone->getDisplayRenderNode(), nullptr) << boneName;
        }
        // The headset is switched by what the first movement says about it.
        const eng::MovementData* first = data->getMovement(data->movementNames[0]);
        ASSERT_NE(first, nullptr);
        const eng::MovementBoneData* headset = first->getMovementBoneData("erji");
        ASSERT_NE(headset, nullptr);
        EXPECT_FALSE(headset->frames.empty());

        // Each movement moves something: the poses differ a little way in.
        std::vector<eng::Vec2> handsAt;
        for (int m = 0; m < 3; ++m) {
            // The hero is in no scene, so time moves only through the explicit update: a tenth of
            // a second into the movement, which gives a pose past its first frame.
            hero->getAnimation()->playWithIndex(m, 0);
            hero->update(6.0f / 60.0f);
            // Follows a point 20 units below the left arm bone's origin. The bone turns as well as
            // moves, and a point away from its pivot shows the turn.
            handsAt.push_back(hero->getBone("armL")->convertToWorldSpace({0, -20}));
        }
        // Compares movement 2 with movement 0: the arm point has to be more than 10 units higher,
        // well beyond the sway of a standing pose.
        EXPECT_GT(handsAt[2].y, handsAt[0].y + 10) << "the throw raises the arms";
    }
}

TEST_F(AnimationAssetsTest, TheHintStartsLoopingAndHasThePlusOneSign) {
    ASSERT_TRUE(registerHint());
    Armature* hint = Armature::create(HINT);
    ASSERT_NE(hint, nullptr);
    const eng::AnimationData* data = hint->getAnimation()->getAnimationData();
    ASSERT_GE(data->getMovementCount(), 2);
    EXPECT_TRUE(data->getMovementByIndex(0)->loop);
    hint->getAnimation()->playWithIndex(0);
    // The two movements exclude each other: the first shows the caption without the plus sign, the
    // second the plus sign with neither caption nor hand. A bone that shows nothing reports index
    // -1.
    EXPECT_GE(hint->getBone("caption")->getDisplayIndex(), 0);
    EXPECT_EQ(hint->getBone("plus")->getDisplayIndex(), -1);
    hint->getAnimation()->playWithIndex(1);
    EXPECT_GE(hint->getBone("plus")->getDisplayIndex(), 0);
    EXPECT_EQ(hint->getBone("caption")->getDisplayIndex(), -1);
    EXPECT_EQ(hint->getBone("hand")->getDisplayIndex(), -1);
}

constexpr const char* MARKED_BLOCK = "zhuankuaiAnimationCb";

// Comparing the two looks takes both exports at once, so those tests call this next to
// registerBlock; the two can be loaded together because their armature and frame names differ.
bool registerMarkedBlock() {
    return ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "block/zhuankuaiAnimationCb0.png", "block/zhuankuaiAnimationCb0.plist",
        "block/zhuankuaiAnimationCb.ExportJson");
}

/// One display of an export as its own small picture: luma and alpha per pixel.
struct Cutout {
    int width = 0, height = 0;
    // Luma and alpha run in step, row by row from the top, so pixel (x, y) of both is at y * width
    // + x. Two cutouts can be compared index by index only if their sizes match.
    std::vector<float> luma;
    std::vector<uint8_t> alpha;
};

Cutout cutout(const eng::Image& sheetPicture, const eng::Rect& r) {
    Cutout c;
    c.width = static_cast<int>(r.size.width);
    c.height = static_cast<int>(r.size.height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            eng::Color4B p = sheetPicture.pixel(static_cast<int>(r.origin.x) + x,
                                                static_cast<int>(r.origin.y) + y);
            // The Rec. 709 weights follow the eye's sensitivity: full green counts about 182, full
            // red 54 and full blue 18. Hue is dropped here, which is what lets the measures below
            // judge a picture as if without colour.
            c.luma.push_back(0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b);
            c.alpha.push_back(p.a);
        }
    }
    return c;
}

/// How far two pictures differ in their pattern of light and dark, whatever their hue and
/// brightness: one minus the correlation of their luma over pixels opaque in both. Two flat
/// bricks shaded alike score near 0, however unlike their colours are.
float patternDifference(const Cutout& a, const Cutout& b) {
    // Pixels cannot be paired up between different sizes, so such pictures count as plainly
    // different.
    if (a.width != b.width || a.height != b.height) return 1.0f;
    double meanA = 0, meanB = 0;
    int n = 0;
    // The first pass finds the mean luma of each picture. Both passes must skip the same pixels,
    // or the deviations would be taken from the mean of another set.
    for (size_t i = 0; i < a.luma.size(); ++i) {
        if (a.alpha[i] < 250 || b.alpha[i] < 250) continue;
        meanA += a.luma[i];
        meanB += b.luma[i];
        ++n;
    }
    // With no pixel opaque in both there is nothing to compare and no mean to divide out. The
    // result of 0 reads as alike, so it fails a test that asks for a difference.
    if (n == 0) return 0.0f;
    meanA /= n;
    meanB /= n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.luma.size(); ++i) {
        if (a.alpha[i] < 250 || b.alpha[i] < 250) continue;
        // Subtracting the mean removes overall brightness, and the division at the end removes
        // contrast. Lumas 10, 20, 30 against 110, 120, 130 both deviate by -10, 0, 10, so all
        // three sums are 200 and the difference is 0.
        double da = a.luma[i] - meanA, db = b.luma[i] - meanB;
        ab += da * db;
        aa += da * da;
        bb += db * db;
    }
    // A flat picture has no variance and would make the division below 0 by 0. Two flat pictures
    // count as alike, one flat against one patterned as different.
    if (aa <= 0 || bb <= 0) return aa == bb ? 0.0f : 1.0f;
    // The result runs from 0 for the same pattern through 1 for unrelated ones to 2 for light and
    // dark exchanged.
    return static_cast<float>(1.0 - ab / std::sqrt(aa * bb));
}

/// The share of pixels inside one outline and outside the other.
float silhouetteDifference(const Cutout& a, const Cutout& b) {
    if (a.width != b.width || a.height != b.height) return 1.0f;
    int differ = 0;
    for (size_t i = 0; i < a.alpha.size(); ++i) {
        // A pixel counts as inside from alpha 128 up, so softened edges fall to one side and
        // colours play no part.
        if ((a.alpha[i] >= 128) != (b.alpha[i] >= 128)) ++differ;
    }
    // The share is of the whole picture, clear pixels included: 98 differing pixels in a 70 by 70
    // picture give 0.02.
    return static_cast<float>(differ) / static_cast<float>(a.alpha.size());
}

/// The body picture a block export shows for kind `k` at damage step `s` (0 idle).
Cutout bodyPicture(const char* name, const std::string& png, int k, int s) {
    Armature* block = Armature::create(name);
    EXPECT_NE(block, nullptr) << name;
    if (!block) return {};
    // Kind 3 at step 2 plays index 34, kind 7 at step 0 plays 14. A step above 0 is valid only for
    // kinds 0 to 4, which the callers below keep to.
    block->getAnimation()->playWithIndex(s == 0 ? 2 * k : 20 + 4 * k + s);
    eng::Bone* body = block->getBone("body");
    // The bone reports a number; its display list turns that into the frame name under which the
    // sheet rectangle is cached.
    const std::string& display =
        body->getBoneData()->displays[static_cast<size_t>(body->getDisplayIndex())];
    const eng::SpriteFrame* frame =
        eng::SpriteFrameCache::getInstance().getSpriteFrameByName(display);
    EXPECT_NE(frame, nullptr) << display;
    if (!frame) return {};
    eng::Image picture;
    EXPECT_TRUE(eng::TextureCache::loadImage(png, picture)) << png;
    return cutout(picture, frame->rect);
}

TEST_F(AnimationAssetsTest, TheColourBlindBlockHasTheDefaultBlocksBonesMovementsAndSizes) {
    ASSERT_TRUE(registerBlock());
    ASSERT_TRUE(registerMarkedBlock());
    ArmatureDataManager* animations = ArmatureDataManager::getInstance();
    const eng::ArmatureData* plain = animations->getArmatureData(BLOCK);
    const eng::ArmatureData* marked = animations->getArmatureData(MARKED_BLOCK);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->size, plain->size);
    EXPECT_EQ(marked->anchor, plain->anchor);
    // The counts must agree before the loop indexes both lists with one counter. Order matters
    // too, as bones and displays are matched by position.
    ASSERT_EQ(marked->bones.size(), plain->bones.size());
    for (size_t i = 0; i < plain->bones.size(); ++i) {
        EXPECT_EQ(marked->bones[i].name, plain->bones[i].name);
        ASSERT_EQ(marked->bones[i].displays.size(), plain->bones[i].displays.size());
        for (size_t d = 0; d < plain->bones[i].displays.size(); ++d) {
            const std::string& a = plain->bones[i].displays[d];
            const std::string& b = marked->bones[i].displays[d];
            // Frames are looked up by name alone in one shared cache, so a common name would let
            // one sheet's picture stand in for the other's.
            EXPECT_NE(a, b) << "the two sheets never share a frame name";
            EXPECT_EQ(frameOf(a).size, frameOf(b).size) << a << " / " << b;
        }
    }
    const eng::AnimationData* plainMoves = animations->getAnimationData(BLOCK);
    const eng::AnimationData* markedMoves = animations->getAnimationData(MARKED_BLOCK);
    ASSERT_NE(markedMoves, nullptr);
    // Comparing whole lists fixes the order as well as the names, so any index selects the same
    // movement in either look.
    EXPECT_EQ(markedMoves->movementNames, plainMoves->movementNames);
    for (int i = 0; i < plainMoves->getMovementCount(); ++i) {
        EXPECT_EQ(markedMoves->getMovementByIndex(i)->duration,
                  plainMoves->getMovementByIndex(i)->duration);
        EXPECT_EQ(markedMoves->getMovementByIndex(i)->loop,
                  plainMoves->getMovementByIndex(i)->loop);
    }
}

TEST_F(AnimationAssetsTest, ColourBlindDamageStepsDifferInPatternNotOnlyInColour) {
    ASSERT_TRUE(registerBlock());
    ASSERT_TRUE(registerMarkedBlock());
    // The default look's neighbouring steps share their shading and differ by colour alone;
    // the measure sees them as alike, and must see every pair of marked steps as unlike.
    constexpr float NEIGHBOURS_ALIKE = 0.07f;
    // The two limits leave a gap between them: a pair at 0.10 is neither alike enough for the
    // default look nor distinct enough for the marked one.
    constexpr float OWN_PATTERN = 0.13f;
    struct Look {
        const char* name;
        const char* png;
        bool marked;
    };
    const Look looks[] = {{BLOCK, "block/zhuankuaiAnimation0.png", false},
                          {MARKED_BLOCK, "block/zhuankuaiAnimationCb0.png", true}};
    for (const Look& look : looks) {
        for (int k = 0; k < 5; ++k) {
            std::vector<Cutout> steps;
            for (int s = 0; s <= 4; ++s) steps.push_back(bodyPicture(look.name, look.png, k, s));
            // Takes each pair of steps once, ten per kind. The marked look is held to all ten, the
            // default only to the four neighbouring pairs, since its distant steps may differ in
            // shading too.
            for (int a = 0; a <= 4; ++a) {
                for (int b = a + 1; b <= 4; ++b) {
                    SCOPED_TRACE(std::string(look.name) + " kind " + std::to_string(k) + " steps " +
                                 std::to_string(a) + "/" + std::to_string(b));
                    float d = patternDifference(steps[a], steps[b]);
                    if (look.marked) {
                        EXPECT_GT(d, OWN_PATTERN);
                    } else if (b == a + 1) {
                        EXPECT_LT(d, NEIGHBOURS_ALIKE);
                    }
                }
            }
        }
    }
}

TEST_F(AnimationAssetsTest, ColourBlindItemsHaveOutlinesOfTheirOwn) {
    ASSERT_TRUE(registerBlock());
    ASSERT_TRUE(registerMarkedBlock());
    // Both limits are shares of the whole picture: marked outlines must differ in more than 6
    // percent of it, default ones in less than 2.
    constexpr float OWN_SHAPE = 0.06f;
    constexpr float SAME_SHAPE = 0.02f;
    std::vector<Cutout> plain, marked;
    // The items are kinds 5 to 9 and have only an idle look, hence step 0. Position a in the lists
    // holds kind a + 5, which the trace below adds back.
    for (int k = 5; k < 10; ++k) {
        plain.push_back(bodyPicture(BLOCK, "block/zhuankuaiAnimation0.png", k, 0));
        marked.push_back(bodyPicture(MARKED_BLOCK, "block/zhuankuaiAnimationCb0.png", k, 0));
    }
    for (size_t a = 0; a < marked.size(); ++a) {
        for (size_t b = a + 1; b < marked.size(); ++b) {
            SCOPED_TRACE("kinds " + std::to_string(a + 5) + "/" + std::to_string(b + 5));
            EXPECT_GT(silhouetteDifference(marked[a], marked[b]), OWN_SHAPE);
            EXPECT_LT(silhouetteDifference(plain[a], plain[b]), SAME_SHAPE)
                << "the default items are all discs";
        }
    }
}

/// Real drawing through the off-screen renderer.
class AnimationPixelsTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        anim_test::clearAnimationCaches();
    }
    void TearDown() override {
        anim_test::clearAnimationCaches();  // frames hold textures of the renderer
        RenderTest::TearDown();
    }
    /// The pixel under a design point (the frame is the design size, y down).
    static eng::Color4B at(const eng::Image& frame, int x, int y) {
        // Picture rows count from the top while design y counts from the bottom: in a frame 960
        // high, design y 480 is row 479.
        return frame.pixel(x, frame.height - 1 - y);
    }
};

TEST_F(AnimationPixelsTest, ABlockDrawsOnItsPositionAndHidingItsBodyLeavesNothing) {
    ASSERT_NE(installSoftware(), nullptr);
    ASSERT_TRUE(registerBlock());
    eng::Scene* scene = runEmptyScene();
    Armature* block = Armature::create(BLOCK);
    ASSERT_NE(block, nullptr);
    block->setPosition(270, 480);
    block->getAnimation()->playWithIndex(0);
    scene->addChild(block);

    eng::Image frame = drawFrame();
    // The block's anchor is its middle, so its position falls on the centre of the body, where the
    // colour is steady.
    eng::Color4B centre = at(frame, 270, 480);
    EXPECT_GT(centre.b, 200) << "the calm idle colour is a bright blue";
    EXPECT_LT(centre.r, 140);
    // The body is 77 wide and reaches 38.5 to either side, so 45 to the right must be background.
    // This helper takes picture rows, so y is flipped by hand.
    EXPECT_TRUE(render_test::pixelIs(frame, 270 + 45, frame.height - 1 - 480, render_test::BLACK));

    // Hides only the body's render node, not the armature. Black at the centre afterwards shows
    // that no other bone draws there and that the first frame was cleared away.
    block->getBone("body")->getDisplayRenderNode()->setVisible(false);
    frame = drawFrame();
    EXPECT_TRUE(render_test::near(at(frame, 270, 480), render_test::BLACK));
}

TEST_F(AnimationPixelsTest, AHeroStandsOnItsPosition) {
    ASSERT_NE(installSoftware(), nullptr);
    ASSERT_TRUE(registerHero(0));
    eng::Scene* scene = runEmptyScene();
    Armature* hero = Armature::create("hero_0");
    ASSERT_NE(hero, nullptr);
    hero->setPosition(270, 300);
    hero->getAnimation()->playWithIndex(0);
    scene->addChild(hero);
    eng::Image frame = drawFrame();
    EXPECT_FALSE(render_test::near(at(frame, 270, 340), render_test::BLACK)) << "the body";
    // With the anchor at the bottom middle, a foot lies just above the position and a little to
    // its side, here 8 left and 3 up.
    EXPECT_FALSE(render_test::near(at(frame, 262, 303), render_test::BLACK)) << "a foot";
    // Points 4, 10 and 50 below the position must stay background, so a hero that sinks below its
    // ground line fails.
    for (int y : {296, 290, 250}) {
        EXPECT_TRUE(render_test::near(at(frame, 270, y), render_test::BLACK)) << "below, y " << y;
    }
}

}  // namespace
