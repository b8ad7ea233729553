// Playing movements: timing at the file's fps, loops, blending, events, displays and lifetime.
#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureAnimation.h"
#include "engine/anim/Bone.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include "support/AnimFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using eng::Armature;
using eng::MovementEventType;

/// Every movement event an armature reported, in order.
struct Events {
    std::vector<std::pair<MovementEventType, std::string>> seen;

    // The callback stores a bare pointer to this object, so an Events must stay alive and must not
    // be moved or copied elsewhere while its armature can still report.
    void listen(Armature* armature) {
        armature->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType type, const std::string& id) {
                seen.emplace_back(type, id);
            });
    }
    int count(MovementEventType type) const {
        int n = 0;
        // Each comparison adds 0 or 1, so the sum is the number of matches and is 0 for an empty
        // list.
        for (const auto& e : seen) n += e.first == type;
        return n;
    }
};

class ArmatureAnimationTest : public anim_test::AnimTest {
protected:
    /// The rig in the running scene, at (100, 100).
    Armature* rigInScene() {
        // The checks here are EXPECT and not ASSERT because gtest's ASSERT macros return without a
        // value and this method returns a pointer. Callers therefore assert on the result
        // themselves before they use it.
        EXPECT_TRUE(registerRig());
        scene_ = runEmptyScene();
        Armature* armature = Armature::create("rig");
        EXPECT_NE(armature, nullptr);
        if (!armature) return nullptr;
        armature->setPosition(100, 100);
        // Time reaches the armature only through the running scene, so without this step frames()
        // would leave the movement at time 0.
        scene_->addChild(armature);
        return armature;
    }

    // The value is in the armature node's own space, whose bone origin lies 20 to the right (half
    // of the width 40). Expectations are written as 20 plus the x of the key frame, so a key at x
    // 10 reads 30.
    static float rootX(Armature* armature) { return armature->getBone("root")->getPositionX(); }

    // Set by rigInScene() and null until then. It lets a test put the armature back after taking
    // it out.
    eng::Scene* scene_ = nullptr;
};

TEST_F(ArmatureAnimationTest, ARigStandsAtRestWithItsFirstDisplaysBeforeAnyMovement) {
    Armature* armature = rigInScene();
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getContentSize(), eng::Size(40, 20));
    EXPECT_EQ(armature->getAnchorPoint(), eng::Vec2(0.5f, 0.0f));

    // Bone space starts at the anchor point: (20, 0) in the node, so root sits at (20, 5).
    eng::Bone* root = armature->getBone("root");
    eng::Bone* child = armature->getBone("child");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(root->getPosition(), eng::Vec2(20, 5));
    EXPECT_EQ(child->getParent(), root);
    EXPECT_EQ(child->getParentBone(), root);
    // A child bone's position is relative to its parent bone, so the anchor offset of 20 shows up
    // in root only and not again here.
    EXPECT_EQ(child->getPosition(), eng::Vec2(10, 0));
    EXPECT_EQ(child->getBoneData()->name, "child");
    // The bone-space origin lands on the armature's position.
    eng::Vec2 world = root->convertToWorldSpace({0, 0});
    // The anchor (20, 0) is placed at (100, 100), which puts the node's corner at (80, 100). Root
    // at (20, 5) then lands on (100, 105).
    EXPECT_FLOAT_EQ(world.x, 100.0f);
    EXPECT_FLOAT_EQ(world.y, 105.0f);

    EXPECT_EQ(root->getDisplayIndex(), 0);
    ASSERT_NE(root->getDisplayRenderNode(), nullptr);
    // Two different nulls: "plain" is a real bone without a render node, while "nobody" is not a
    // bone at all. Code that walks the bones has to allow for the first.
    EXPECT_EQ(armature->getBone("plain")->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(armature->getBone("nobody"), nullptr);
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "");
    EXPECT_FALSE(armature->getAnimation()->isPlaying());
}

TEST_F(ArmatureAnimationTest, AMovementThatPlaysOnceStartsThenCompletesOnceAtItsLastFrame) {
    Armature* armature = rigInScene();
    ASSERT_NE(armature, nullptr);
    Events events;
    events.listen(armature);
    armature->getAnimation()->playWithIndex(0);
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "once");
    EXPECT_TRUE(armature->getAnimation()->isPlaying());
    EXPECT_TRUE(events.seen.empty()) << "events come from the update, not from play";

    // The first tick does two things: it reports START and it also advances the time. That is why
    // the next four ticks reach frame 5 and not frame 4.
    frames(1);
    ASSERT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(events.seen[0], std::make_pair(MovementEventType::START, std::string("once")));

    frames(4);  // frame 5 of 10: half way from x 0 to x 20
    EXPECT_NEAR(rootX(armature), 20 + 10, 1e-3);
    // Nine ticks in all, one short of the end, which pins completion to frame 10 exactly and not
    // to a frame before it.
    frames(4);
    EXPECT_EQ(events.count(MovementEventType::COMPLETE), 0);
    EXPECT_TRUE(armature->getAnimation()->isPlaying());
    frames(1);
    EXPECT_EQ(events.count(MovementEventType::COMPLETE), 1);
    EXPECT_FALSE(armature->getAnimation()->isPlaying());
    EXPECT_TRUE(armature->getAnimation()->isComplete());
    EXPECT_NEAR(rootX(armature), 20 + 20, 1e-3);

    frames(30);  // it holds its last pose and says nothing more
    // The two events are START and COMPLETE. A second COMPLETE during the 30 idle ticks would
    // raise the count.
    EXPECT_EQ(events.seen.size(), 2u);
    EXPECT_NEAR(rootX(armature), 20 + 20, 1e-3);
    EXPECT_EQ(events.seen[1].second, "once");
}

TEST_F(ArmatureAnimationTest, TimeFollowsTheRealFrameTimeAtTheFilesFps) {
    Armature* armature = rigInScene();
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->playWithIndex(0);
    // The second argument is the length of the tick in seconds: 2.5 / 60 s at 60 fps is 2.5
    // movement frames. The pose is interpolated between whole frames too, so x is 20 * 2.5 / 10 =
    // 5.
    frames(1, 2.5f / 60.0f);  // a slow frame advances two and a half movement frames
    EXPECT_NEAR(armature->getAnimation()->getCurrentTime(), 2.5f, 1e-4);
    EXPECT_NEAR(rootX(armature), 20 + 5, 1e-3);
}

TEST_F(ArmatureAnimationTest, ALoopingMovementReportsEveryWrapAndNeverCompletes) {
    Armature* armature = rigInScene();
    ASSERT_NE(armature, nullptr);
    Events events;
    events.listen(armature);
    armature->getAnimation()->playWithIndex(1);
    frames(35);  // three wraps of 10 frames, then half way through the fourth lap
    EXPECT_EQ(events.count(MovementEventType::START), 1);
    EXPECT_EQ(events.count(MovementEventType::LOOP_COMPLETE), 3);
    EXPECT_EQ(events.count(MovementEventType::COMPLETE), 0);
    EXPECT_TRUE(armature->getAnimation()->isPlaying());
    EXPECT_NEAR(rootX(armature), 20 + 5, 1e-3);

    // One long frame that spans two laps reports both.
    events.seen.clear();
    // The clock stands at frame 5 of the lap and moves on by 20 to 25, crossing the end at 10 and
    // at 20. The wraps have to be counted, since a plain "did it wrap" test would report one.
    frames(1, 20.0f / 60.0f);
    EXPECT_EQ(events.count(MovementEventType::LOOP_COMPLETE), 2);
}

TEST_F(ArmatureAnimationTest, TheLoopArgumentOverridesTheMovementsOwnSetting) {
    // The expected counts belong to the 25 ticks played below. For the loop argument, -1 follows
    // the file, 0 plays once and 1 repeats.
    struct Case {
        const char* what;
        int index;
        int loop;
        int completes;
        int wraps;
    };
    const Case cases[] = {
        {"-1 keeps the looping movement looping", 1, -1, 0, 2},
        {"0 plays the looping movement once", 1, 0, 1, 0},
        {"-1 keeps the single movement single", 0, -1, 1, 0},
        {"1 loops the single movement", 0, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Armature* armature = rigInScene();
        ASSERT_NE(armature, nullptr);
        Events events;
        events.listen(armature);
        // The middle argument is the blend length. It has no effect on these counts, because the
        // first movement of a new armature starts without a blend.
        armature->getAnimation()->playWithIndex(c.index, -1, c.loop);
        // Both movements last 10 frames, so 25 ticks give either one completion at 10 or two
        // wraps, at 10 and 20, with the third lap unfinished.
        frames(25);
        EXPECT_EQ(events.count(MovementEventType::COMPLETE), c.completes);
        EXPECT_EQ(events.count(MovementEventType::LOOP_COMPLETE), c.wraps);
        // The reset has to happen inside the loop body, while the events object that the callback
        // points to still exists. The next case then starts with a scene and an armature of its
        // own.
        eng::Director::getInstance()->reset();
    }
}

TEST_F(ArmatureAnimationTest, PlayingAgainBlendsFromTheCurrentPoseOverTheBlendFrames) {
    Armature* armature = rigInScene();
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->playWithIndex(0);
    frames(10);
    // The numbers below depend on this start pose, so the test stops here if it is wrong.
    ASSERT_NEAR(rootX(armature), 20 + 20, 1e-3);

    armature->getAnimation()->playWithIndex(2);  // x 100, blend 10 frames
    EXPECT_NEAR(rootX(armature), 20 + 20, 1e-3) << "the blend starts at the old pose";
    frames(5);
    // Half of the blend is over: half way from x 20 to x 100 is 60. A blend that started from the
    // rest pose at 0 would give 50 instead.
    EXPECT_NEAR(rootX(armature), 20 + 60, 1e-3);
    frames(5);
    EXPECT_NEAR(rootX(armature), 20 + 100, 1e-3);

    // A blend time of 0 jumps at once; so does the first movement of a new armature.
    armature->getAnimation()->playWithIndex(0, 0);
    // No tick lies between the call and this check, so play itself must apply the first pose when
    // there is nothing to blend.
    EXPECT_NEAR(rootX(armature), 20 + 0, 1e-3);
    Armature* fresh = Armature::create("rig");
    ASSERT_NE(fresh, nullptr);
    // This armature is in no scene and gets no ticks. Its bones can only have moved through the
    // play call.
    fresh->getAnimation()->playWithIndex(2);
    EXPECT_NEAR(rootX(fresh), 20 + 100, 1e-3);
}

TEST_F(ArmatureAnimationTest, KeyFramesSwitchAndHideDisplaysAndLeftOutBonesAreHidden) {
    Armature* armature = rigInScene();
    ASSERT_NE(armature, nullptr);
    eng::Bone* root = armature->getBone("root");
    eng::Bone* child = armature->getBone("child");
    // One child node per display of the bone, in the order of the display indices. Both stay
    // attached the whole time, and switching only changes which one is visible, so the reference
    // remains good through the test.
    const auto& pictures = root->getDisplayRenderNode()->getChildren();
    ASSERT_EQ(pictures.size(), 2u);
    // Gives the index of the one visible picture, -1 when none is visible and -2 when several are.
    // With both pictures drawn it returns -2, so a switch that forgets to hide the old picture
    // cannot pass as index 1.
    auto shown = [&pictures]() {
        int visible = -1, count = 0;
        for (size_t i = 0; i < pictures.size(); ++i) {
            if (pictures[i]->isVisible()) {
                visible = static_cast<int>(i);
                ++count;
            }
        }
        return count > 1 ? -2 : visible;
    };

    armature->getAnimation()->playWithIndex(3);  // display 0, hidden at 2, display 1 at 4
    // The display of frame 0 is set by play itself, before the first tick.
    EXPECT_EQ(shown(), 0);
    frames(2);
    EXPECT_EQ(root->getDisplayIndex(), -1);
    EXPECT_EQ(shown(), -1);
    frames(2);
    EXPECT_EQ(root->getDisplayIndex(), 1);
    EXPECT_EQ(shown(), 1);
    // The second picture is cut from x 10 of the sheet, which shows that index 1 leads to the
    // right image and not just to a visible node.
    EXPECT_EQ(static_cast<eng::Sprite*>(pictures[1])->getTextureRect().origin, eng::Vec2(10, 0));

    // "steps" and "loop" leave the child out, so its picture goes; "once" brings it back.
    EXPECT_EQ(child->getDisplayIndex(), -1);
    armature->getAnimation()->playWithIndex(0);
    // Displays change at once on play, with no tick in between. A bone that the new movement
    // leaves out must be hidden here, or its last picture would stay on screen.
    EXPECT_EQ(child->getDisplayIndex(), 0);
    armature->getAnimation()->playWithIndex(1);
    EXPECT_EQ(child->getDisplayIndex(), -1);
    armature->getAnimation()->playWithIndex(0);
    EXPECT_EQ(child->getDisplayIndex(), 0);
}

TEST_F(ArmatureAnimationTest, AHiddenDisplayNodeStaysHiddenWhateverTheMovementsDo) {
    Armature* armature = rigInScene();
    ASSERT_NE(armature, nullptr);
    // The render node is the parent of the pictures. Movements switch the pictures below it, which
    // leaves the node's own visibility to the caller.
    eng::Node* display = armature->getBone("root")->getDisplayRenderNode();
    display->setVisible(false);
    for (int index : {0, 1, 3, 2}) {
        armature->getAnimation()->playWithIndex(index);
        // Twelve ticks run past the end of the 10-frame movements, past the last display change of
        // "steps" at frame 4 and past the 10-frame blend of movement 2, so each of these moments
        // is covered.
        frames(12);
        EXPECT_FALSE(display->isVisible()) << "movement " << index;
    }
    display->setVisible(true);
    EXPECT_TRUE(display->isVisible());
    // Hiding one bone's picture leaves its child bone drawn.
    EXPECT_TRUE(armature->getBone("child")->isVisible());
}

TEST_F(ArmatureAnimationTest, AnUnknownMovementLogsOneLineAndChangesNothing) {
    Armature* armature = rigInScene();
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->playWithIndex(1);
    frames(3);
    // The valid indices are 0 to 3: 4 is the first one past the end, -1 lies below the range and
    // 41 is far outside it.
    for (int index : {4, -1, 41}) {
        SCOPED_TRACE(index);
        // A new capture for each index, so that one silent call and one that logs twice cannot add
        // up to the right total.
        eng::LogCapture log;
        armature->getAnimation()->playWithIndex(index);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "loop");
        // The time is compared as well, because a refused call that restarted the current movement
        // would keep the name but fall back to 0.
        EXPECT_NEAR(armature->getAnimation()->getCurrentTime(), 3.0f, 1e-4);
    }
    eng::LogCapture log;
    armature->getAnimation()->play("jump");
    EXPECT_TRUE(log.contains("jump"));
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "loop");
    armature->getAnimation()->play("steps");
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "steps");
    // Playing by name also sets the index, so both ways of starting a movement leave the same
    // state behind.
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementIndex(), 3);
}

TEST_F(ArmatureAnimationTest, StopHoldsThePoseWithoutTimeOrEvents) {
    Armature* armature = rigInScene();
    ASSERT_NE(armature, nullptr);
    Events events;
    events.listen(armature);
    armature->getAnimation()->playWithIndex(0);
    frames(5);
    armature->getAnimation()->stop();
    // Without the stop, 20 more ticks would carry the movement past frame 10 and add a COMPLETE.
    // The pose has to stay at frame 5, where x is 10.
    frames(20);
    EXPECT_FALSE(armature->getAnimation()->isPlaying());
    EXPECT_NEAR(rootX(armature), 20 + 10, 1e-3);
    EXPECT_EQ(events.seen.size(), 1u);  // the start only
}

TEST_F(ArmatureAnimationTest, ACallbackMayRemoveTheArmaturesOwnerFromTheScene) {
    ASSERT_TRUE(registerRig());
    eng::Scene* scene = runEmptyScene();
    // The owner is held by the scene only; the callback drops the last reference to it and
    // so to the armature, in the middle of the armature's own update.
    eng::Node* owner = eng::Node::create();
    scene->addChild(owner);
    Armature* armature = Armature::create("rig");
    ASSERT_NE(armature, nullptr);
    owner->addChild(armature);
    int completes = 0;
    armature->getAnimation()->setMovementEventCallFunc(
        [&completes, owner](Armature*, MovementEventType type, const std::string&) {
            if (type != MovementEventType::COMPLETE) return;
            ++completes;
            // Nothing may touch owner after this call. The early return above keeps START from
            // getting here, and a second COMPLETE would use a dead pointer.
            owner->removeFromParent();
        });
    armature->getAnimation()->playWithIndex(3);
    // The movement ends at frame 4 and the other six ticks run without the armature. Its pointer
    // must not be used from here on, so only the counter and the scene are checked.
    frames(10);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ArmatureAnimationTest, ACallbackMayChainTheNextMovement) {
    Armature* armature = rigInScene();
    ASSERT_NE(armature, nullptr);
    Events events;
    armature->getAnimation()->setMovementEventCallFunc(
        [&events](Armature* a, MovementEventType type, const std::string& id) {
            events.seen.emplace_back(type, id);
            // This plays a new movement while the update of the old one is still on the stack, so
            // that update must not write its finished state over the new movement afterwards.
            if (type == MovementEventType::COMPLETE) a->getAnimation()->playWithIndex(1);
        });
    armature->getAnimation()->playWithIndex(3);
    frames(4);
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "loop");
    // The finishing tick leaves the new movement at time 0. Its START and its first frame come
    // with this tick, which gives three events in all: START and COMPLETE of "steps", then START
    // of "loop".
    frames(1);
    ASSERT_EQ(events.seen.size(), 3u);
    EXPECT_EQ(events.seen[2], std::make_pair(MovementEventType::START, std::string("loop")));
    EXPECT_NEAR(armature->getAnimation()->getCurrentTime(), 1.0f, 1e-4);
}

TEST_F(ArmatureAnimationTest, ItRunsOnlyWhileItsSceneRuns) {
    Armature* armature = rigInScene();
    ASSERT_NE(armature, nullptr);
    Events events;
    events.listen(armature);
    armature->getAnimation()->playWithIndex(1);
    frames(3);
    ASSERT_NEAR(armature->getAnimation()->getCurrentTime(), 3.0f, 1e-4);

    // A scene pushed over it pauses the armature with its scene.
    eng::Director::getInstance()->pushScene(eng::Scene::create());
    frames(1);  // the push happens at the end of this tick
    // Read only after the tick that performs the push, because the armature still advances during
    // that tick.
    float before = armature->getAnimation()->getCurrentTime();
    frames(30);
    EXPECT_FLOAT_EQ(armature->getAnimation()->getCurrentTime(), before);
    size_t eventsBefore = events.seen.size();

    eng::Director::getInstance()->popScene();
    // The pop also takes effect at the end of a tick, so this one does not count towards the five
    // frames below.
    frames(1);
    frames(5);
    EXPECT_NEAR(armature->getAnimation()->getCurrentTime(), before + 5.0f, 1e-3);
    // The clock goes from 4 to 9 and stays short of the wrap at 10. Any new event would therefore
    // come from the pause or the resume, for example a repeated START.
    EXPECT_EQ(events.seen.size(), eventsBefore);

    // Taken out with cleanup and put back, it runs again.
    eng::RefPtr<Armature> hold(armature);
    armature->removeFromParent();
    scene_->addChild(armature);
    before = armature->getAnimation()->getCurrentTime();
    frames(2);
    // The two ticks carry the clock over the end of the 10-frame lap: 9 + 2 = 11 becomes 1. Hence
    // the fmod.
    EXPECT_NEAR(armature->getAnimation()->getCurrentTime(), std::fmod(before + 2.0f, 10.0f), 1e-3);

    // An armature outside the running scene never advances.
    Armature* offstage = Armature::create("rig");
    ASSERT_NE(offstage, nullptr);
    // No parent holds this armature, so the reference keeps it alive through the ticks below.
    eng::RefPtr<Armature> keep(offstage);
    offstage->getAnimation()->playWithIndex(1);
    frames(5);
    EXPECT_FLOAT_EQ(offstage->getAnimation()->getCurrentTime(), 0.0f);
}

}  // namespace
