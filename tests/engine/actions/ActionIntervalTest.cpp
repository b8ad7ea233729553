// Interval actions on the real frame loop: when they end, where they land, and how they combine.
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"

#include "support/ActionFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

using eng::Action;
using eng::CallFunc;
using eng::Color3B;
using eng::FiniteTimeAction;
using eng::Node;
using eng::Vec2;
using testing_support::FRAME;

namespace {

// Starts actions on nodes of the fixture's scene, advances whole frames with frames(n), and then
// compares the node's state and its count of running actions with worked-out values. Where timing
// matters, a test stops one frame before the expected end and then steps one more, so an action
// that ends a frame early or late fails. Tables of cases put a new node through the same steps for
// each row. Callbacks count into local variables by reference, which works because the frames run
// inside the same scope.
class ActionIntervalTest : public testing_support::ActionFixture {};

// The node state an action can change: x, y, scale x, scale y, opacity, r, g, b.
using Look = std::array<float, 8>;

// The casts give opacity and colour the same type as the position and scale, so one array
// comparison covers the whole state. The order here must match the rows of the expected tables.
Look lookOf(const Node* node) {
    const Color3B& c = node->getColor();
    return {node->getPositionX(),
            node->getPositionY(),
            node->getScaleX(),
            node->getScaleY(),
            static_cast<float>(node->getOpacity()),
            static_cast<float>(c.r),
            static_cast<float>(c.g),
            static_cast<float>(c.b)};
}

TEST_F(ActionIntervalTest, EndsOnTheFrameItsDurationIsReachedExactlyOnTarget) {
    struct Case {
        float duration;
        // The first frame whose total time reaches the duration: 0.02 s is 1.2 frames, so it ends
        // on frame 2, and 1.05 s is exactly 63 frames.
        int frames;
    };
    // At 60 frames per second; a zero duration still takes its one step.
    const Case cases[] = {{1.0f, 60}, {0.5f, 30}, {0.2f, 12},  {0.1f, 6},
                          {0.02f, 2}, {FRAME, 1}, {1.05f, 63}, {0.0f, 1}};
    // Values where start + (target - start) misses the target in single precision.
    const Vec2 target(123.4f, 0.3f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        Node* node = addNode();
        node->setPosition(689.3f, 5.5f);
        node->runAction(eng::MoveTo::create(c.duration, target));
        // For the one-frame cases this steps nothing, and the check for a move still under way is
        // skipped because there is no earlier frame to look at.
        frames(c.frames - 1);
        if (c.frames > 1) {
            EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
            EXPECT_NE(node->getPosition(), target);
        }
        frames(1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        // Each coordinate is compared exactly, so a move that computes its last position by
        // interpolation, and lands a rounding error away, fails here.
        EXPECT_EQ(node->getPosition().x, target.x);
        EXPECT_EQ(node->getPosition().y, target.y);
    }
}

TEST_F(ActionIntervalTest, EachKindGoesHalfwayThenLandsExactlyOnItsEndValue) {
    struct Case {
        const char* what;
        // A factory rather than a ready action, so the action is created only when its own case
        // runs.
        std::function<Action*()> make;  // every case lasts 1 s
        Look half;                      // after 30 frames (within rounding)
        Look end;                       // after 60 frames, exactly
    };
    // Every node starts at (10, 20), scale 2, opacity 100, black.
    const Case cases[] = {
        {"move to",
         [] { return eng::MoveTo::create(1, Vec2(110, -80)); },
         {60, -30, 2, 2, 100, 0, 0, 0},
         {110, -80, 2, 2, 100, 0, 0, 0}},
        {"move by",
         [] { return eng::MoveBy::create(1, Vec2(100, -100)); },
         {60, -30, 2, 2, 100, 0, 0, 0},
         {110, -80, 2, 2, 100, 0, 0, 0}},
        {"one jump peaks halfway",
         [] { return eng::JumpBy::create(1, Vec2(100, 0), 50, 1); },
         {60, 70, 2, 2, 100, 0, 0, 0},
         {110, 20, 2, 2, 100, 0, 0, 0}},
        {"two jumps touch down halfway",
         [] { return eng::JumpBy::create(1, Vec2(100, 40), 50, 2); },
         {60, 40, 2, 2, 100, 0, 0, 0},
         {110, 60, 2, 2, 100, 0, 0, 0}},
        {"scale to",
         [] { return eng::ScaleTo::create(1, 4); },
         {10, 20, 3, 3, 100, 0, 0, 0},
         {10, 20, 4, 4, 100, 0, 0, 0}},
        {"scale to per axis",
         [] { return eng::ScaleTo::create(1, 1, 3); },
         {10, 20, 1.5f, 2.5f, 100, 0, 0, 0},
         {10, 20, 1, 3, 100, 0, 0, 0}},
        {"scale by multiplies the scale at start",
         [] { return eng::ScaleBy::create(1, 3); },
         {10, 20, 4, 4, 100, 0, 0, 0},
         {10, 20, 6, 6, 100, 0, 0, 0}},
        {"fade to",
         [] { return eng::FadeTo::create(1, 200); },
         {10, 20, 2, 2, 150, 0, 0, 0},
         {10, 20, 2, 2, 200, 0, 0, 0}},
        {"fade in from where it is",
         [] { return eng::FadeIn::create(1); },
         {10, 20, 2, 2, 177.5f, 0, 0, 0},
         {10, 20, 2, 2, 255, 0, 0, 0}},
        {"fade out from where it is",
         [] { return eng::FadeOut::create(1); },
         {10, 20, 2, 2, 50, 0, 0, 0},
         {10, 20, 2, 2, 0, 0, 0, 0}},
        {"tint to",
         [] { return eng::TintTo::create(1, Color3B(255, 100, 50)); },
         {10, 20, 2, 2, 100, 127.5f, 50, 25},
         {10, 20, 2, 2, 100, 255, 100, 50}},
        {"delay changes nothing",
         [] { return eng::DelayTime::create(1); },
         {10, 20, 2, 2, 100, 0, 0, 0},
         {10, 20, 2, 2, 100, 0, 0, 0}},
    };
    // The halfway rows follow from the start values. One jump of height 50 is at its peak after 30
    // frames, so y is 20 + 50 = 70; with two jumps the first has just landed, leaving only half of
    // the 40 points of travel, so y is 20 + 20 = 40. Scaling by 3 from scale 2 ends at 6 and
    // passes 4 on the way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = addNode();
        node->setPosition(10, 20);
        node->setScale(2);
        node->setOpacity(100);
        node->setColor(Color3B::black());
        node->runAction(c.make());
        frames(30);
        const Look half = lookOf(node);
        // The tolerance of 1 leaves room for halves such as 127.5 in the colour and opacity rows,
        // whichever way they are rounded.
        for (size_t i = 0; i < half.size(); ++i) EXPECT_NEAR(half[i], c.half[i], 1.0f) << i;
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        frames(30);
        // No tolerance here: all eight values must be exact, including those the action was not
        // meant to touch.
        EXPECT_EQ(lookOf(node), c.end);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionIntervalTest, MovesTakeThePositionAtTheMomentTheyStart) {
    Node* node = addNode();
    node->setPosition(0, 0);
    node->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, Vec2(100, 0)),
                                          eng::MoveBy::create(0.5f, Vec2(0, 50))));
    // 45 frames are 0.75 s, so the second move is halfway through and has added 25 of its 50
    // points. Had it taken its start when it was created, at (0, 0), x would fall back from 100 to
    // 0.
    frames(45);
    EXPECT_NEAR(node->getPositionX(), 100.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 25.0f, 1e-3f);
    frames(15);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
}

TEST_F(ActionIntervalTest, SequenceCarriesLeftoverTimeIntoTheNextAction) {
    struct Case {
        const char* what;
        std::vector<float> durations;  // moves of 10 points up each
        int lastFrame;                 // frame on which the closing callback runs
    };
    const Case cases[] = {
        {"two half-second moves", {0.5f, 0.5f}, 60},
        {"three fifths", {0.2f, 0.2f, 0.2f}, 36},
        // 0.04 s is 2.4 frames: carried over, the pair ends on frame 3, not 4.
        {"two pops", {0.02f, 0.02f}, 3},
        {"a zero-length move costs no frame", {0.0f, 0.1f}, 6},
        {"one frame each", {FRAME, FRAME, FRAME}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = addNode();
        std::vector<FiniteTimeAction*> steps;
        // The moves are relative, so a step that is skipped or run twice shows up in the final
        // height.
        for (float d : c.durations) steps.push_back(eng::MoveBy::create(d, Vec2(0, 10)));
        int calls = 0;
        // The callback takes no time, so it runs in the same step that finishes the last move and
        // marks the frame on which the sequence ends.
        steps.push_back(CallFunc::create([&calls] { ++calls; }));
        node->runAction(eng::Sequence::create(steps));
        frames(c.lastFrame - 1);
        EXPECT_EQ(calls, 0);
        frames(1);
        EXPECT_EQ(calls, 1);
        // The zero-length move counts in full: durations of 0 and 0.1 s still end at 20 points.
        EXPECT_EQ(node->getPositionY(), 10.0f * static_cast<float>(c.durations.size()));
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionIntervalTest, InstantActionsInASequenceRunInTheStepThatReachesThem) {
    Node* node = addNode();
    std::vector<std::pair<int, unsigned>> calls;  // (id, frame it ran in)
    auto mark = [&calls](int id) {
        return CallFunc::create([&calls, id] {
            // The director's total does not yet include the frame being stepped, so 1 is added to
            // make the first frame number 1.
            calls.emplace_back(id, eng::Director::getInstance()->getTotalFrames() + 1);
        });
    };
    node->runAction(eng::Sequence::create(
        {mark(1), eng::Hide::create(), mark(2), eng::DelayTime::create(0.1f), mark(3)}));
    frames(1);
    EXPECT_FALSE(node->isVisible());
    frames(5);
    // The first three actions share frame 1 because none of them uses up time. The 0.1 s delay
    // then takes 6 frames, and the last callback runs in the step that completes it, not in frame
    // 7.
    const std::vector<std::pair<int, unsigned>> expected = {{1, 1}, {2, 1}, {3, 6}};
    EXPECT_EQ(calls, expected);
}

TEST_F(ActionIntervalTest, SpawnRunsTogetherAndLastsAsLongAsTheLongest) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveBy::create(1, Vec2(60, 0)), eng::FadeOut::create(0.5f)),
        CallFunc::create([&calls] { ++calls; })));
    // At 0.5 s the fade is complete while the move is only halfway. The callback must still wait
    // for the longer move, which ends on frame 60.
    frames(30);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    frames(29);
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionIntervalTest, PopInAndPopOutOfAPanel) {
    // The panel pop-in: from half size, grow past full size while fading in, settle at 1.
    Node* panel = addNode();
    panel->setOpacity(0);
    panel->setScale(0.5f);
    panel->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(0.2f, 1.1f), eng::FadeIn::create(0.2f)),
        eng::ScaleTo::create(0.1f, 1.0f)));
    // 0.2 s is 12 frames, the point where the growing and the fade-in end together; the 0.1 s
    // settling scale takes the next 6.
    frames(12);
    EXPECT_NEAR(panel->getScale(), 1.1f, 1e-3f);
    EXPECT_EQ(panel->getOpacity(), 255);
    frames(6);
    EXPECT_EQ(panel->getScale(), 1.0f);
    EXPECT_EQ(panel->getNumberOfRunningActions(), 0u);

    // The pop-out leaves it in the graph, invisible, at half size and transparent.
    panel->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(0.2f, 0.5f), eng::FadeOut::create(0.2f)),
        eng::Hide::create()));
    // One frame short of 0.2 s, so Hide has not been reached. The next frame completes the scale
    // and the fade and hides the panel in the same step.
    frames(11);
    EXPECT_TRUE(panel->isVisible());
    frames(1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->getScale(), 0.5f);
    EXPECT_EQ(panel->getOpacity(), 0);
    // Hide only clears visibility; the scene still holds the panel, so it can be shown again.
    EXPECT_EQ(panel->getParent(), scene_);
}

TEST_F(ActionIntervalTest, ScaleByThenItsReverseReturnsToTheStartingScale) {
    struct Case {
        float start;
        float factor;
    };
    const Case cases[] = {{1.0f, 1.2f}, {0.36f, 1.2f}, {1.0f, 0.5f}, {0.12f, 3.0f}, {2.0f, 1.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " x " << c.factor);
        Node* item = addNode();
        item->setScale(c.start);
        // The reverse is made before the action has ever run, so it cannot depend on a remembered
        // starting scale, only on the factor. For a start of 0.36 and a factor of 1.2 the scale
        // goes to 0.432 and back to 0.36.
        eng::ScaleBy* pop = eng::ScaleBy::create(0.02f, c.factor);
        item->runAction(eng::Sequence::create(pop, pop->reverse()));
        // The pair lasts 0.04 s. After 2 frames, 0.033 s have passed, which is about two thirds of
        // the way through the reverse; the third frame passes the end.
        frames(2);
        EXPECT_NE(item->getScale(), c.start);  // mid-way through the reverse
        frames(1);
        EXPECT_EQ(item->getNumberOfRunningActions(), 0u);
        // Multiplying by a factor and then undoing it may round, so this allows the few units in
        // the last place of EXPECT_FLOAT_EQ instead of exact equality.
        EXPECT_FLOAT_EQ(item->getScaleX(), c.start);
        EXPECT_FLOAT_EQ(item->getScaleY(), c.start);
    }
    // No factor can bring a scale back from zero, so this action has no reverse.
    EXPECT_EQ(eng::ScaleBy::create(0.02f, 0.0f)->reverse(), nullptr);
}

TEST_F(ActionIntervalTest, FadeOutThenCallbackFiresOnce) {
    Node* block = addNode();
    int calls = 0;
    block->runAction(
        eng::Sequence::create(eng::FadeOut::create(0.2f), CallFunc::create([&calls, block] {
                                  ++calls;
                                  // The fade must have written its final value before the sequence
                                  // moves on to the callback.
                                  EXPECT_EQ(block->getOpacity(), 0);
                              })));
    frames(11);
    EXPECT_EQ(calls, 0);
    EXPECT_GT(block->getOpacity(), 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    // Two more seconds show that a finished sequence is not stepped again.
    frames(120);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(block->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionIntervalTest, RepeatForeverKeepsGoingWithoutDrift) {
    Node* node = addNode();
    int ticks = 0;
    node->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(0.1f), CallFunc::create([&ticks] { ++ticks; }))));
    Node* walker = addNode();
    walker->runAction(eng::RepeatForever::create(eng::MoveBy::create(0.5f, Vec2(10, 0))));

    // A round of 0.1 s is 6 frames, so the 100th tick belongs to frame 600. Checking at 599 and at
    // 600 pins it to that frame, and a round that lost or gained a little time would shift it. In
    // the same 10 s the walker completes 20 rounds of 10 points, which gives 200.
    frames(599);
    EXPECT_EQ(ticks, 99);
    frames(1);
    EXPECT_EQ(ticks, 100);
    EXPECT_NEAR(walker->getPositionX(), 200.0f, 1e-3f);
    // 4200 frames in all, or 70 s: long enough for small timing errors per round to add up to a
    // wrong count.
    frames(3600);
    EXPECT_EQ(ticks, 700);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(walker->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionIntervalTest, RepeatForeverOfAnInstantRoundRunsOncePerFrame) {
    Node* node = addNode();
    int calls = 0;
    // A round of only instant actions takes no time, so the repeat cannot wait for time to run out
    // before it leaves the step. It has to stop after one round per frame, or this test would
    // never finish.
    node->runAction(
        eng::RepeatForever::create(eng::Sequence::create(CallFunc::create([&calls] { ++calls; }))));
    frames(10);
    EXPECT_EQ(calls, 10);
}

TEST_F(ActionIntervalTest, ReverseUndoesAndCloneRunsOnAnotherNode) {
    Node* node = addNode();
    node->setPosition(10, 10);
    eng::Sequence* there = eng::Sequence::create(
        eng::MoveBy::create(0.5f, Vec2(100, -40)), eng::ScaleBy::create(0.25f, 2.0f),
        eng::JumpBy::create(0.25f, Vec2(0, 30), 20, 2), eng::DelayTime::create(0.1f),
        eng::FadeOut::create(0.1f));
    // The manager lets go of an action once it ends, and the test still needs this one for
    // reverse() and clone() afterwards.
    eng::RefPtr<eng::Sequence> keep(there);
    node->runAction(there);
    // The parts add up to 0.5 + 0.25 + 0.25 + 0.1 + 0.1 = 1.2 s, which is 72 frames; the reverse
    // and the clone take as long.
    frames(72);
    // From (10, 10), the move gives (110, -30) and the jump adds 30 to y. The jump height leaves
    // nothing behind once it lands.
    EXPECT_EQ(node->getPosition(), Vec2(110, 0));
    EXPECT_EQ(node->getScale(), 2.0f);
    EXPECT_EQ(node->getOpacity(), 0);

    // The reverse begins with a fade-in and ends with the move back, and it works from wherever
    // the node is now.
    node->runAction(there->reverse());
    frames(72);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 10.0f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    EXPECT_EQ(node->getOpacity(), 255);

    Node* other = addNode();
    other->runAction(there->clone());
    frames(72);
    // The offsets apply to this node's own start at the origin: y is -40 + 30 = -10.
    EXPECT_EQ(other->getPosition(), Vec2(100, -10));
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));  // the original is not shared
}

TEST_F(ActionIntervalTest, CombinationsWithoutAReverseHaveNone) {
    // A move to a fixed point holds nothing that says where to go back to. In the checks below,
    // one such member is enough to leave a whole sequence or spawn without a reverse.
    EXPECT_EQ(eng::MoveTo::create(1, Vec2())->reverse(), nullptr);
    EXPECT_EQ(eng::Sequence::create(eng::MoveBy::create(1, Vec2()), eng::MoveTo::create(1, Vec2()))
                  ->reverse(),
              nullptr);
    EXPECT_EQ(eng::Spawn::create(eng::FadeTo::create(1, 10))->reverse(), nullptr);
    EXPECT_EQ(eng::RepeatForever::create(eng::ScaleTo::create(1, 2))->reverse(), nullptr);
    // A repeat has a reverse exactly when the action inside it has one, as this line and the one
    // above show.
    EXPECT_NE(eng::RepeatForever::create(eng::FadeIn::create(1))->reverse(), nullptr);
}

TEST_F(ActionIntervalTest, CombiningANullActionFailsWithALogLine) {
    eng::LogCapture log;
    FiniteTimeAction* none = nullptr;
    // A valid action beside the null one does not save the sequence: the whole creation fails,
    // with one log line for each of the three attempts.
    EXPECT_EQ(eng::Sequence::create({eng::DelayTime::create(1), none}), nullptr);
    EXPECT_EQ(eng::Spawn::create({none}), nullptr);
    EXPECT_EQ(eng::RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains("actions:"));
}

TEST_F(ActionIntervalTest, EmptySequenceEndsOnItsFirstStep) {
    Node* node = addNode();
    // An empty list is accepted, unlike a list with a null in it. The result is a real action that
    // the manager steps once and then drops.
    node->runAction(eng::Sequence::create(std::vector<FiniteTimeAction*>{}));
    frames(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
