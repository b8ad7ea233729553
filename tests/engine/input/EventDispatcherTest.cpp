// Touches and keys at scene-graph priority: the topmost hears first, claims, and may swallow.
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Node.h"

#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::EngineTest;

namespace {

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

TEST_F(EventDispatcherTest, ChildrenDrawnOnTopOfTheirParentHearBeforeIt) {
    eng::Node* parent = eng::Node::create();
    eng::Node* below = eng::Node::create();
    eng::Node* above = eng::Node::create();
    scene->addChild(parent);
    parent->addChild(below, -1);
    parent->addChild(above, 1);
    listen(parent, "parent", false, false);
    listen(below, "below", false, false);
    listen(above, "above", false, false);
    dispatcher()->dispatchTouch(eng::TouchPhase::Began, 0, {0, 0});
    EXPECT_EQ(heard, (std::vector<std::string>{"above:began", "parent:began", "below:began"}));
}

TEST_F(EventDispatcherTest, NodesOutsideTheRunningSceneHearNothing) {
    eng::Node* loose = eng::Node::create();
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
    l->onTouchEnded = [&](eng::Touch*, eng::Event*) {
        heard.push_back("n:ended");
        node->removeFromParent();
    };
    tap();
    tap();
    EXPECT_EQ(heard, (std::vector<std::string>{"n:began", "n:moved", "n:ended"}));
}

TEST_F(EventDispatcherTest, KeysReachKeyboardListenersOfTheRunningScene) {
    std::vector<eng::KeyCode> released;
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](eng::KeyCode k, eng::Event*) { released.push_back(k); };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    dispatcher()->dispatchKey(eng::KeyCode::BACK, true);
    dispatcher()->dispatchKey(eng::KeyCode::BACK, false);
    EXPECT_EQ(released, std::vector<eng::KeyCode>{eng::KeyCode::BACK});
}

}  // namespace
