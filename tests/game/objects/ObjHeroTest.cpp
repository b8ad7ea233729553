// The hero: the animation of the chosen hero, its poses, the headset bone and the walk.
#include "engine/actions/ActionInterval.h"
#include "engine/anim/AnimationData.h"
#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureAnimation.h"
#include "engine/anim/ArmatureDataManager.h"
#include "engine/anim/Bone.h"

#include "game/objects/ObjectTest.h"
#include "objects/ObjHero.h"
#include "objects/ObjTags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::ObjectTest;

class ObjHeroTest : public ObjectTest {
protected:
    ObjHero* newHero() {
        ObjHero* hero = add(ObjHero::create(*context), TAG_HERO);
        if (hero) hero->setPosition(220, 60);
        return hero;
    }

    // Gives null when the hero has no armature, so a caller can assert on it instead of crashing.
    static eng::ArmatureAnimation* animation(const ObjHero* hero) {
        return hero->getArmature() ? hero->getArmature()->getAnimation() : nullptr;
    }

    /// Whether the bone's display is shown; false when the hero has no such bone.
    static bool shown(const ObjHero* hero, const char* bone) {
        eng::Bone* b = hero->getArmature() ? hero->getArmature()->getBone(bone) : nullptr;
        return b && b->getDisplayRenderNode() && b->getDisplayRenderNode()->isVisible();
    }
};

TEST_F(ObjHeroTest, TheAnimationIsTheChosenHeros) {
    for (int id : {0, 1, 3}) {
        SCOPED_TRACE(id);
        run().currentHeroId = id;
        eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "hero_0/hero_" + std::to_string(id) + "0.png",
            "hero_0/hero_" + std::to_string(id) + "0.plist",
            "hero_0/hero_" + std::to_string(id) + ".ExportJson");
        ObjHero* hero = newHero();
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(animation(hero), nullptr);
        EXPECT_EQ(animation(hero)->getAnimationData()->name, "hero_" + std::to_string(id));
        EXPECT_EQ(hero->getState(), ObjHero::POSE_STAND);
        EXPECT_EQ(animation(hero)->getCurrentMovementIndex(), ObjHero::POSE_STAND);
    }
}

TEST_F(ObjHeroTest, EachPosePlaysItsMovementFromTheStart) {
    ObjHero* hero = newHero();
    ASSERT_NE(hero, nullptr);
    struct Case {
        int pose;
        int movement;
    };
    // The same pose twice plays it again from its start; a pose without a movement keeps
    // whatever was playing.
    for (Case c : {Case{1, 1}, Case{1, 1}, Case{2, 2}, Case{0, 0}, Case{5, 0}}) {
        SCOPED_TRACE(c.pose);
        // Moves the animation off time zero, so a later reading of 0 proves a restart.
        frames(5);
        float before = animation(hero)->getCurrentTime();
        hero->setState(c.pose);
        EXPECT_EQ(hero->getState(), c.pose);
        EXPECT_EQ(animation(hero)->getCurrentMovementIndex(), c.movement);
        if (c.pose <= ObjHero::POSE_HANDS) {
            EXPECT_EQ(animation(hero)->getCurrentTime(), 0.0f);
        } else {
            // Exact equality holds because no frame runs between the two readings.
            EXPECT_EQ(animation(hero)->getCurrentTime(), before);
        }
    }
}

TEST_F(ObjHeroTest, TheHeadsetFollowsItsFlagThroughPoseChangesAndLayer6StaysHidden) {
    ObjHero* hero = newHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->getArmature()->getBone("erji"), nullptr) << "this hero has no headset";
    EXPECT_FALSE(shown(hero, "erji"));
    hero->setHeadsetShown(true);
    EXPECT_TRUE(shown(hero, "erji"));
    for (int pose : {ObjHero::POSE_RUN, ObjHero::POSE_HANDS, ObjHero::POSE_STAND}) {
        hero->setState(pose);
        frames(3);
        EXPECT_TRUE(shown(hero, "erji")) << "pose " << pose;
        EXPECT_FALSE(shown(hero, "Layer6")) << "pose " << pose;
    }
    hero->setHeadsetShown(false);
    EXPECT_FALSE(shown(hero, "erji"));
}

// The walk to the landing point takes a tenth of a second and leaves other actions running.
TEST_F(ObjHeroTest, TheWalkTakesATenthOfASecondBesideOtherActions) {
    ObjHero* hero = newHero();
    ASSERT_NE(hero, nullptr);
    // Two seconds is far longer than the seven frames below, so this action must still be running
    // at the end.
    hero->runAction(eng::ScaleTo::create(2.0f, 2.0f));
    hero->setPositionXY({400, 60});
    // Three frames have to end inside the walk and the four after them beyond its end.
    frames(3);
    EXPECT_GT(hero->getPositionX(), 220);
    EXPECT_LT(hero->getPositionX(), 400) << "walks, does not jump";
    frames(4);
    EXPECT_FLOAT_EQ(hero->getPositionX(), 400);
    EXPECT_FLOAT_EQ(hero->getPositionY(), 60);
    EXPECT_EQ(hero->getNumberOfRunningActions(), 1u) << "the other action goes on";
    EXPECT_GT(hero->getScale(), 1.0f);
}

// The rules stand the hero 50 points left of the launch point, so a landing by the left wall puts
// his place at x 0: the figure steps inside the field, the place stays the rules' own.
TEST_F(ObjHeroTest, TheFigureStaysInsideTheFieldWhereverTheHeroStands) {
    ObjHero* hero = newHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->getArmature(), nullptr);
    const float fieldWidth = eng::Director::getInstance()->getVisibleSize().width;
    for (float x : {0.0f, 10.0f, 220.0f, 450.0f, 530.0f, 220.0f}) {
        SCOPED_TRACE(x);
        hero->setPositionXY({x, 60});
        frames(8);
        EXPECT_FLOAT_EQ(hero->getPositionX(), x) << "the hero's place is the rules'";
        eng::Rect figure = hero->getArmature()->getBoundingBox();
        float left = hero->getPositionX() + figure.minX();
        float right = hero->getPositionX() + figure.maxX();
        EXPECT_GE(left, 0.0f);
        EXPECT_LE(right, fieldWidth);
        if (x == 220.0f) {
            EXPECT_FLOAT_EQ(hero->getArmature()->getPositionX(), 0.0f) << "back on his place";
        }
    }
}

}  // namespace
