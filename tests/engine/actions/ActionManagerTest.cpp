// The action manager on the real director: pausing with the scene, ordering, and callbacks that
// stop, remove or start actions while the frame's actions are stepping.
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"

#include "support/ActionFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using eng::CallFunc;
using eng::Director;
using eng::MoveBy;
using eng::Node;
using eng::RefPtr;
using eng::Sequence;
using eng::Vec2;
using testing_support::ProbeNode;

namespace {

// Gives nodes actions through runAction, lets the director step them with frames(n), and checks
// positions, running counts and references. The setups turn on the order in which actions are
// added, because that order decides what has already stepped when a callback interferes. Nodes
// taken out of the scene but inspected later are held in a RefPtr, since the scene no longer keeps
// them alive. Where destruction itself is the point, a probe node with no such hold is used
// instead.
class ActionManagerTest : public testing_support::ActionFixture {
protected:
    // The node keeps the pointer and reports its destruction through it, so the flag must outlive
    // the node. The scene holds the node; the returned pointer does not keep it alive.
    ProbeNode* addProbe(bool* destroyed) {
        auto* node = eng::createNode<ProbeNode>();
        node->destroyed = destroyed;
        scene_->addChild(node);
        return node;
    }
};

TEST_F(ActionManagerTest, NodesOutsideTheRunningSceneDoNotAdvance) {
    RefPtr<eng::Scene> other(eng::Scene::create());  // made but never run
    Node* inOther = Node::create();
    other->addChild(inOther);
    RefPtr<Node> loose(Node::create());  // in no scene at all, as after a removal
    for (Node* node : {inOther, loose.get()}) {
        node->setPosition(5, 5);
        node->runAction(MoveBy::create(1, Vec2(100, 0)));
    }
    // Twice the length of the moves, so an action that advanced at all would have moved its node.
    // Both actions stay registered and simply wait.
    frames(120);
    for (Node* node : {inOther, loose.get()}) {
        EXPECT_EQ(node->getPosition(), Vec2(5, 5));
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    }
}

TEST_F(ActionManagerTest, CoveredSceneHoldsItsActionsUntilItIsBackOnTop) {
    Node* node = addNode();
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    frames(30);
    Director::getInstance()->pushScene(eng::Scene::create());
    // The action therefore steps once more before the scene is covered, which is why the position
    // is read after this frame instead of being assumed to be 30.
    frames(1);  // the push takes effect at the end of this frame
    const float covered = node->getPositionX();
    frames(60);
    EXPECT_EQ(node->getPositionX(), covered);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    Director::getInstance()->popScene();
    // 29 frames of the move are left. Running 60 leaves room for the pop to take effect first, and
    // the exact end position shows that the covered time was not counted.
    frames(60);
    EXPECT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, NodeTakenOutWithoutCleanupKeepsItsActionsPausedUntilReadded) {
    Node* node = addNode();
    RefPtr<Node> keep(node);
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    frames(30);
    // Passing false leaves the actions registered. The 60 frames outside the scene do not count,
    // so after the node returns, the remaining 30 frames finish the move.
    node->removeFromParentAndCleanup(false);
    frames(60);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    scene_->addChild(node);
    frames(30);
    EXPECT_EQ(node->getPositionX(), 60.0f);
}

TEST_F(ActionManagerTest, RemovingWithCleanupStopsTheNodesActions) {
    Node* node = addNode();
    RefPtr<Node> keep(node);
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    node->removeFromParent();
    // The count drops at once, before any frame runs. Adding the node again below must not bring
    // the stopped move back.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    scene_->addChild(node);
    frames(60);
    EXPECT_EQ(node->getPositionX(), 0.0f);
}

// A node kept by the game after it was taken out with clean-up (a collected item) is given a
// move every turn; those moves could never run, so none of them may stay in the manager.
TEST_F(ActionManagerTest, ActionsGivenToANodeTakenOutWithCleanupDoNotPileUp) {
    eng::ActionManager* manager = Director::getInstance()->getActionManager();
    Node* node = addNode();
    Node* child = Node::create();
    // The child is never removed by itself, so it shows that clean-up, and the refusal of new
    // actions that follows, reaches the nodes below.
    node->addChild(child);
    RefPtr<Node> keep(node);
    node->removeFromParent();
    // Taken after the removal, so the comparison covers only what the loop adds. If the moves were
    // kept, 200 turns with two nodes would leave 400 of them.
    const size_t before = manager->getNumberOfRunningActions();
    for (int turn = 0; turn < 200; ++turn) {
        for (Node* target : {node, child}) target->runAction(MoveBy::create(0.1f, Vec2(0, -10)));
        frames(2);
    }
    EXPECT_EQ(manager->getNumberOfRunningActions(), before);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);

    // Put back, it (and what it holds) takes actions again.
    scene_->addChild(node);
    for (Node* target : {node, child}) target->runAction(MoveBy::create(0.5f, Vec2(40, 0)));
    frames(60);
    // Each node moves within its own parent, so the child also reads 40, not 80.
    EXPECT_EQ(node->getPositionX(), 40.0f);
    EXPECT_EQ(child->getPositionX(), 40.0f);
}

TEST_F(ActionManagerTest, NodePutUnderADetachedParentAfterCleanupTakesActionsWhenItEnters) {
    Node* node = addNode();
    RefPtr<Node> keep(node);
    node->removeFromParent();
    RefPtr<Node> holder(Node::create());
    // Being given a parent is enough to let the node take actions again, even though that parent
    // is in no scene yet. The move is kept and waits, and it starts to advance when the holder
    // enters the scene.
    holder->addChild(node);
    node->runAction(MoveBy::create(0.5f, Vec2(0, 30)));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    scene_->addChild(holder.get());
    frames(60);
    EXPECT_EQ(node->getPositionY(), 30.0f);
}

TEST_F(ActionManagerTest, StepsActionsInTheOrderTheyWereAdded) {
    std::vector<int> order;
    Node* a = addNode();
    Node* b = addNode();
    auto note = [&order](int id) {
        return CallFunc::create([&order, id] { order.push_back(id); });
    };
    // Node b goes first although a was added to the scene first, and the two alternate. Stepping
    // in scene order would give 2, 4, 1, 3 and grouping by node 1, 3, 2, 4, so only the order of
    // the runAction calls gives 1 to 4.
    b->runAction(note(1));
    a->runAction(note(2));
    b->runAction(note(3));
    a->runAction(note(4));
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ActionManagerTest, ActionsStartedByACallbackFirstStepOnTheNextFrame) {
    Node* node = addNode();
    Node* other = addNode();
    std::vector<unsigned> ranIn;
    auto now = [] { return Director::getInstance()->getTotalFrames() + 1; };
    auto record = [&ranIn, now] { ranIn.push_back(now()); };
    // The callback starts one action on the node being stepped and one on a node that has had none
    // so far, so both ways of adding during a step are covered. Neither may run in frame 1.
    node->runAction(CallFunc::create([&, node, other] {
        record();
        node->runAction(CallFunc::create(record));
        other->runAction(CallFunc::create(record));
    }));
    frames(1);
    EXPECT_EQ(ranIn, (std::vector<unsigned>{1}));
    frames(1);
    EXPECT_EQ(ranIn, (std::vector<unsigned>{1, 2, 2}));
}

TEST_F(ActionManagerTest, CallbacksMayStopActionsWhileTheFrameSteps) {
    struct Case {
        // The returned check runs after arrange has finished, so it captures its nodes by value.
        const char* what;
        // Sets up the nodes; returns the check to run after the frames.
        std::function<std::function<void()>()> arrange;
    };
    const Case cases[] = {
        {"a callback stops its own sequence",
         [this]() -> std::function<void()> {
             Node* n = addNode();
             // The move comes right after the callback in the same sequence, so the sequence must
             // notice that it was stopped and not carry on within the step.
             n->runAction(Sequence::create(CallFunc::create([n] { n->stopAllActions(); }),
                                           MoveBy::create(0.5f, Vec2(100, 0))));
             return [n] {
                 EXPECT_EQ(n->getPositionX(), 0.0f);
                 EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
             };
         }},
        {"a callback stops an action that would step later in the frame",
         [this]() -> std::function<void()> {
             Node* a = addNode();
             Node* b = addNode();
             // Added before b's move, so it runs first in frame 1, and that move must not get even
             // its first step.
             a->runAction(CallFunc::create([b] { b->stopAllActions(); }));
             b->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
             return [b] { EXPECT_EQ(b->getPositionX(), 0.0f); };
         }},
        {"a callback stops an action that already stepped this frame",
         [this]() -> std::function<void()> {
             Node* a = addNode();
             Node* b = addNode();
             // Here the move is added first, so it steps once before the callback stops it: 30
             // points over 30 frames leaves x at 1.
             eng::Action* move = b->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
             a->runAction(CallFunc::create([b, move] { b->stopAction(move); }));
             return [b] { EXPECT_NEAR(b->getPositionX(), 1.0f, 1e-4f); };
         }},
        {"a callback clears every action of every node",
         [this]() -> std::function<void()> {
             Node* a = addNode();
             Node* b = addNode();
             // The three actions step in the order they are added: this move advances by 1, then
             // the callback clears everything, and the last move, like the rest of the clearing
             // sequence, never gets a step.
             b->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
             a->runAction(Sequence::create(
                 CallFunc::create(
                     [] { Director::getInstance()->getActionManager()->removeAllActions(); }),
                 MoveBy::create(0.5f, Vec2(30, 0))));
             b->runAction(MoveBy::create(0.5f, Vec2(0, 30)));
             return [a, b] {
                 EXPECT_EQ(a->getPositionX(), 0.0f);
                 EXPECT_NEAR(b->getPositionX(), 1.0f, 1e-4f);  // stepped once before the clear
                 EXPECT_EQ(b->getPositionY(), 0.0f);
                 EXPECT_EQ(a->getNumberOfRunningActions() + b->getNumberOfRunningActions(), 0u);
             };
         }},
        {"a callback restarts its own sequence",
         [this]() -> std::function<void()> {
             Node* n = addNode();
             // The callback and the check outlive this function, so both share the counter through
             // a shared_ptr. The sequence pointer is shared as well because the callback needs it
             // before create has returned it; it is filled in by the assignment that follows. It
             // is a plain pointer inside, so the sequence does not own itself.
             auto calls = std::make_shared<int>(0);
             auto seq = std::make_shared<Sequence*>(nullptr);
             *seq =
                 Sequence::create(eng::DelayTime::create(0.1f), CallFunc::create([n, seq, calls] {
                                      // Bounded, so a sequence that loops within a
                                      // step fails here instead of hanging.
                                      if (++*calls >= 50) return;
                                      // The stop has to come first, since starting an action that
                                      // is still running is refused. The sequence is used again
                                      // straight afterwards, so it must stay alive through the
                                      // stop.
                                      n->stopAction(*seq);
                                      n->runAction(*seq);
                                  }));
             n->runAction(*seq);
             // Each restart waits a full 0.1 s again: 60 frames give 10 calls.
             return [n, calls] {
                 EXPECT_EQ(*calls, 10);
                 EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::function<void()> check = c.arrange();
        frames(60);
        check();
        // The cases share one manager, so anything still running would step during the next case.
        Director::getInstance()->getActionManager()->removeAllActions();
    }
}

TEST_F(ActionManagerTest, NodeRemovedByItsOwnActionIsDestroyedSafely) {
    struct Case {
        const char* what;
        // Takes the node and a counter; actions placed after the removal add to the counter, which
        // must stay at 0.
        std::function<eng::Action*(Node*, int*)> make;
    };
    const Case cases[] = {
        {"remove-self in a sequence",
         [](Node*, int* after) -> eng::Action* {
             return Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), eng::RemoveSelf::create(),
                                     CallFunc::create([after] { ++*after; }));
         }},
        {"a callback removing its node inside a spawn",
         [](Node* n, int* after) -> eng::Action* {
             return eng::Spawn::create(CallFunc::create([n] { n->removeFromParent(); }),
                                       CallFunc::create([after] { ++*after; }),
                                       MoveBy::create(1, Vec2(10, 0)));
         }},
        {"remove-self inside a repeat",
         [](Node*, int* after) -> eng::Action* {
             return eng::RepeatForever::create(
                 Sequence::create(eng::DelayTime::create(0.1f), eng::RemoveSelf::create(),
                                  CallFunc::create([after] { ++*after; })));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool destroyed = false;
        int after = 0;
        // Only the scene holds this node, so the removal destroys it while its own action is being
        // stepped. The pointer must not be used once the frames have run.
        ProbeNode* node = addProbe(&destroyed);
        node->runAction(c.make(node, &after));
        // Later actions of the same node are dropped with it.
        node->runAction(MoveBy::create(1, Vec2(0, 10)));
        // The removals come on frame 6, frame 1 and frame 6 of the three cases, so most of these
        // frames run with the node already gone.
        frames(60);
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(after, 0) << "actions after the removal must not run";
        EXPECT_EQ(scene_->getChildrenCount(), 0u);
    }
}

TEST_F(ActionManagerTest, ReleasesActionsWhenTheyEndOrAreStopped) {
    Node* node = addNode();
    // The three actions leave the manager in different ways: one by reaching its end after 6
    // frames, one stopped between frames, and one stopped from a callback while the frame is
    // stepping.
    RefPtr<MoveBy> finished(MoveBy::create(0.1f, Vec2(1, 0)));
    RefPtr<MoveBy> stopped(MoveBy::create(1, Vec2(1, 0)));
    RefPtr<MoveBy> stoppedInCallback(MoveBy::create(1, Vec2(1, 0)));
    node->runAction(finished.get());
    node->runAction(stopped.get());
    node->runAction(stoppedInCallback.get());
    node->runAction(CallFunc::create(
        [node, &stoppedInCallback] { node->stopAction(stoppedInCallback.get()); }));
    frames(1);
    node->stopAction(stopped.get());
    frames(10);
    for (const auto* action : {finished.get(), stopped.get(), stoppedInCallback.get()}) {
        // The RefPtr above accounts for the one reference, so a higher count means the manager
        // still holds the action. The target must be cleared too, or a kept action would point at
        // a node that may be gone.
        EXPECT_EQ(action->getReferenceCount(), 1u);
        EXPECT_EQ(action->getTarget(), nullptr);
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, TagsFindAndStopTheFirstMatchingAction) {
    Node* node = addNode();
    Node* other = addNode();
    eng::Action* first = MoveBy::create(1, Vec2(10, 0));
    eng::Action* second = MoveBy::create(1, Vec2(0, 10));
    eng::Action* elsewhere = MoveBy::create(1, Vec2(10, 0));
    // The same tag on all three, so the checks depend on which node is asked and on the order of
    // adding, not on the tag alone.
    for (eng::Action* a : {first, second, elsewhere}) a->setTag(7);
    node->runAction(first);
    node->runAction(second);
    other->runAction(elsewhere);
    EXPECT_EQ(node->getActionByTag(7), first);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    node->stopActionByTag(7);
    // Only one action is stopped per call, and the next one with the tag is then found. No frame
    // runs in this test, so lookups and stops take effect immediately.
    EXPECT_EQ(node->getActionByTag(7), second);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(other->getActionByTag(7), elsewhere);
}

TEST_F(ActionManagerTest, StartingAnActionThatIsAlreadyRunningIsRefused) {
    Node* node = addNode();
    Node* other = addNode();
    eng::Action* move = node->runAction(MoveBy::create(1, Vec2(60, 0)));
    frames(30);
    eng::LogCapture log;
    // The same action object is offered to a second node halfway through its run. The call is
    // refused with a log line, and the first run continues from where it was: 30 more frames bring
    // the first node to exactly 60.
    other->runAction(move);
    EXPECT_TRUE(log.contains("actions:"));
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    frames(30);
    EXPECT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(other->getPositionX(), 0.0f);
}

}  // namespace
