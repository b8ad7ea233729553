// Touches and keys at scene-graph priority: the topmost hears first, claims, and may swallow.
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Node.h"

#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using testing_support::EngineTest;

namespace {

// Sends touches, keys and walks over contact listeners through the dispatcher and checks who is
// reached and in what order. Listeners hang on nodes, and the order is the running scene's drawing
// order reversed: what is drawn last hears first. Touch listeners append "name:phase" to one log,
// which the tests compare whole, so a missing, extra or misplaced call shows. The derived fixture
// works out the expected order by walking the tree itself and compares it with the dispatcher's.
class EventDispatcherTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runEmptyScene();
    }

    eng::EventListenerTouchOneByOne* listen(eng::Node* node, const std::string& name, bool claim,
                                            bool swallow) {
        auto* l = eng::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The capture copies the name and the claim, which must outlast this call, and holds
        // `this`, so every callback writes to the fixture's log. The value returned here decides
        // whether the moves and the end follow.
        l->onTouchBegan = [=](eng::Touch*, eng::Event*) {
            heard.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [=](eng::Touch*, eng::Event*) { heard.push_back(name + ":moved"); };
        l->onTouchEnded = [=](eng::Touch*, eng::Event*) { heard.push_back(name + ":ended"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    eng::EventDispatcher* dispatcher() {
        return eng::Director::getInstance()->getEventDispatcher();
    }

    // One whole touch of finger 0. It finishes with Ended, so a second tap starts from a finger
    // that is up.
    void tap() {
        dispatcher()->dispatchTouch(eng::TouchPhase::Began, 0, {10, 10});
        dispatcher()->dispatchTouch(eng::TouchPhase::Moved, 0, {10, 5});
        dispatcher()->dispatchTouch(eng::TouchPhase::Ended, 0, {10, 5});
    }

    eng::Scene* scene = nullptr;
    std::vector<std::string> heard;
};

TEST_F(EventDispatcherTest, TopmostHearsFirstAndSwallowingStopsTheRest) {
    eng::Node* back = eng::Node::create();
    eng::Node* front = eng::Node::create();
    // The front node is added first on purpose, so the z-order has to decide and not the order of
    // arrival.
    scene->addChild(front, 1);
    scene->addChild(back, 0);
    listen(back, "back", true, false);
    listen(front, "front", true, true);
    tap();
    EXPECT_EQ(heard, (std::vector<std::string>{"front:began", "front:moved", "front:ended"}));
}

TEST_F(EventDispatcherTest, NonSwallowingClaimLetsTheTouchThrough) {
    eng::Node* back = eng::Node::create();
    eng::Node* front = eng::Node::create();
    scene->addChild(back, 0);
    scene->addChild(front, 1);
    listen(back, "back", true, true);
    // Claiming without swallowing passes the touch on, so both nodes claim it and both hear each
    // later phase, the front one first. The back node's swallowing changes nothing, as no listener
    // lies below it.
    listen(front, "front", true, false);
    tap();
    EXPECT_EQ(heard, (std::vector<std::string>{"front:began", "back:began", "front:moved",
                                               "back:moved", "front:ended", "back:ended"}));
}

TEST_F(EventDispatcherTest, OnlyClaimingListenersHearMovesAndEnds) {
    eng::Node* a = eng::Node::create();
    eng::Node* b = eng::Node::create();
    scene->addChild(a, 0);
    scene->addChild(b, 1);
    listen(a, "a", true, false);
    listen(b, "b", false, true);  // does not claim, so its swallowing does not matter
    tap();
    EXPECT_EQ(heard, (std::vector<std::string>{"b:began", "a:began", "a:moved", "a:ended"}));
}

// Each finger is its own touch: its moves and end go to whoever claimed it, and it is down
// from its beginning to its end or cancel, also when that comes while delivery is off.
TEST_F(EventDispatcherTest, EachFingerIsDownFromItsBeginningToItsEnd) {
    eng::Node* node = eng::Node::create();
    scene->addChild(node);
    listen(node, "n", true, true);
    // Finger 3 goes down before finger 0 and finger 1 never does, so the state must be kept by id,
    // not by count or by position.
    dispatcher()->dispatchTouch(eng::TouchPhase::Began, 3, {10, 10});
    dispatcher()->dispatchTouch(eng::TouchPhase::Began, 0, {20, 20});
    EXPECT_TRUE(dispatcher()->isTouchDown(3));
    EXPECT_TRUE(dispatcher()->isTouchDown(0));
    EXPECT_FALSE(dispatcher()->isTouchDown(1));
    dispatcher()->dispatchTouch(eng::TouchPhase::Ended, 3, {10, 10});
    EXPECT_FALSE(dispatcher()->isTouchDown(3));
    EXPECT_TRUE(dispatcher()->isTouchDown(0)) << "the other finger is still down";

    dispatcher()->setEnabled(false);
    dispatcher()->dispatchTouch(eng::TouchPhase::Cancelled, 0, {20, 20});
    dispatcher()->setEnabled(true);
    EXPECT_FALSE(dispatcher()->isTouchDown(0)) << "lifted while nobody listened";
    // The node had claimed finger 0, so a claim that outlived the cancel would log "n:moved" here.
    // The log instead holds two beginnings, one for each finger, and the end of finger 3 alone.
    dispatcher()->dispatchTouch(eng::TouchPhase::Moved, 0, {25, 25});
    EXPECT_EQ(heard, (std::vector<std::string>{"n:began", "n:began", "n:ended"}));
}

TEST_F(EventDispatcherTest, ChildrenDrawnOnTopOfTheirParentHearBeforeIt) {
    eng::Node* parent = eng::Node::create();
    eng::Node* below = eng::Node::create();
    eng::Node* above = eng::Node::create();
    scene->addChild(parent);
    parent->addChild(below, -1);
    parent->addChild(above, 1);
    // None of the three claims or swallows, so the beginning travels through them all and the log
    // shows the full order.
    listen(parent, "parent", false, false);
    listen(below, "below", false, false);
    listen(above, "above", false, false);
    dispatcher()->dispatchTouch(eng::TouchPhase::Began, 0, {0, 0});
    EXPECT_EQ(heard, (std::vector<std::string>{"above:began", "parent:began", "below:began"}));
}

TEST_F(EventDispatcherTest, NodesOutsideTheRunningSceneHearNothing) {
    eng::Node* loose = eng::Node::create();
    // This node has no parent to hold it, so the test keeps it alive until the release at the end.
    loose->retain();
    listen(loose, "loose", true, true);
    eng::Scene* other = eng::Scene::create();
    eng::Node* inOther = eng::Node::create();
    other->addChild(inOther);
    listen(inOther, "other", true, true);
    tap();
    EXPECT_TRUE(heard.empty());
    loose->release();
}

TEST_F(EventDispatcherTest, ListenerRemovedWhileHandlingATouchIsSafe) {
    eng::Node* node = eng::Node::create();
    scene->addChild(node);
    auto* l = listen(node, "n", true, true);
    // Replaces the callback that listen() set. It takes the listener's own node off the tree while
    // the dispatcher is still delivering the end of the touch to it.
    l->onTouchEnded = [&](eng::Touch*, eng::Event*) {
        heard.push_back("n:ended");
        node->removeFromParent();
    };
    tap();
    // The second tap finds no listener, because it went with its node, so the log holds one tap
    // only.
    tap();
    EXPECT_EQ(heard, (std::vector<std::string>{"n:began", "n:moved", "n:ended"}));
}

TEST_F(EventDispatcherTest, KeysReachKeyboardListenersOfTheRunningScene) {
    std::vector<eng::KeyCode> released;
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](eng::KeyCode k, eng::Event*) { released.push_back(k); };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    // Only the release has a handler, so the press has to pass without one and leave no entry.
    dispatcher()->dispatchKey(eng::KeyCode::BACK, true);
    dispatcher()->dispatchKey(eng::KeyCode::BACK, false);
    EXPECT_EQ(released, std::vector<eng::KeyCode>{eng::KeyCode::BACK});
}

// The order a subsystem walks (physics contacts) against the drawing order, worked out by
// walking the whole tree as drawing does.
class ListenerOrderTest : public EventDispatcherTest {
protected:
    eng::EventListenerPhysicsContact* contactListener(eng::Node* node) {
        auto* l = eng::EventListenerPhysicsContact::create();
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        owners[l] = node;
        return l;
    }

    std::vector<eng::Node*> walked() {
        std::vector<eng::Node*> nodes;
        dispatcher()->forEachListener(eng::EventListener::Type::PhysicsContact,
                                      [&](eng::EventListener* l) {
                                          nodes.push_back(l->getNode());
                                          // Returning true lets the walk go on to the next
                                          // listener.
                                          return true;
                                      });
        return nodes;
    }

    static void drawOrder(eng::Node* node, std::vector<eng::Node*>& out) {
        // The loop below stops at the first child that is not below zero, so it is right only on
        // sorted children. Children with a negative z-order come before the node and the others
        // after it: z-orders -1 and 1 give below, parent, above.
        node->sortAllChildren();
        const auto& children = node->getChildren();
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
            drawOrder(children[i], out);
        out.push_back(node);
        for (; i < children.size(); ++i) drawOrder(children[i], out);
    }

    /// Listening nodes, topmost first, as drawn now.
    std::vector<eng::Node*> expected() {
        std::vector<eng::Node*> drawn;
        drawOrder(scene, drawn);
        std::vector<eng::Node*> result;
        // The map is ordered by address, which says nothing about drawing, so the drawn list
        // leads, walked backwards for topmost first. Only registered listeners on running nodes
        // count.
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
            for (auto& [listener, node] : owners) {
                if (node == *it && listener->isRegistered() && node->isRunning())
                    result.push_back(node);
            }
        }
        return result;
    }

    std::map<eng::EventListener*, eng::Node*> owners;
};

TEST_F(ListenerOrderTest, FollowsTheDrawingOrderOfAMixedTree) {
    // Three levels, z-orders below, at and above zero, ties broken by arrival.
    const int zs[] = {0, -2, 3, 0, -1, 1, 3, -3, 0, 2, -1, 0};
    std::vector<eng::Node*> nodes;
    for (size_t i = 0; i < sizeof zs / sizeof zs[0]; ++i) {
        eng::Node* node = eng::Node::create();
        // The first three nodes go under the scene, then three under each of those: i = 3 to 5
        // under node 0, 6 to 8 under node 1, 9 to 11 under node 2.
        eng::Node* parent = i < 3 ? scene : nodes[(i - 3) / 3];
        parent->addChild(node, zs[i]);
        nodes.push_back(node);
        contactListener(node);
    }
    contactListener(scene);
    // Twelve nodes and the scene itself. Checking the size first keeps two lists that are both too
    // short from passing as equal.
    ASSERT_EQ(walked().size(), nodes.size() + 1);
    EXPECT_EQ(walked(), expected());
}

TEST_F(ListenerOrderTest, IsWorkedOutAgainWhenTheTreeChangesWithinAFrame) {
    eng::Node* a = eng::Node::create();
    eng::Node* b = eng::Node::create();
    eng::Node* holder = eng::Node::create();
    scene->addChild(a, 1);
    scene->addChild(b, 2);
    scene->addChild(holder, 0);
    contactListener(a);
    contactListener(b);
    // This first walk gives the dispatcher an order before anything changes, so one kept too long
    // would show below.
    ASSERT_EQ(walked(), (std::vector<eng::Node*>{b, a}));

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    eng::Node* late = eng::Node::create();
    late->retain();
    const Change changes[] = {
        {"a raised above b", [&] { a->setLocalZOrder(3); }},
        {"a node added on top",
         [&] {
             scene->addChild(late, 5);
             contactListener(late);
         }},
        {"the top node moved under a holder below zero",
         [&] {
             // Taken out without cleanup because it goes straight back into the tree, under
             // another parent.
             late->removeFromParentAndCleanup(false);
             holder->addChild(late, -1);
         }},
        {"a removed", [&] { a->removeFromParent(); }},
        {"b lowered below zero", [&] { b->setLocalZOrder(-4); }},
    };
    // The changes add up, each starting from the tree the last one left, and no frame passes
    // between them. At the end b, at -4, is drawn before the scene, and the late node, at -1 under
    // the holder, after it.
    for (const Change& change : changes) {
        change.apply();
        EXPECT_EQ(walked(), expected()) << change.what;
    }
    late->release();
}

TEST_F(ListenerOrderTest, AListenerThatWasPausedHearsOnceResumed) {
    eng::Node* a = eng::Node::create();
    scene->addChild(a, 1);
    contactListener(a);
    a->pause();
    EXPECT_TRUE(walked().empty());
    // Resuming is enough: the listener is not registered a second time.
    a->resume();
    EXPECT_EQ(walked(), (std::vector<eng::Node*>{a}));
}

}  // namespace
