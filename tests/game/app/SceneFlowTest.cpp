// Scene flow: the round's walls and stepping, the back key, and the ways back to the menu.
#include "engine/bridge/JavaBridge.h"
#include "engine/director/TransitionFade.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Sprite.h"

#include "menu/MenuScene.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

namespace {

// These tests drive the round and the menu through the shared Director, its event dispatcher and
// the JavaBridgeRegistry. Those are singletons, so what a test leaves in them would reach the next
// one.
class SceneFlowTest : public testing_support::GameTest {
protected:
    void TearDown() override {
        // The back key test registers a handler that refers to a local counter. The counter is
        // gone once the test body returns, so the handler must go before the rest of the teardown
        // can call it.
        eng::JavaBridgeRegistry::getInstance().unregisterAll();
        GameTest::TearDown();
    }

    // A probe ball in the round's world, reporting its wall contacts.
    eng::Sprite* probe(eng::Vec2 at, eng::Vec2 velocity) {
        auto* node = eng::Sprite::create();
        auto* body = eng::PhysicsBody::createCircle(10);
        // Full restitution, no friction and no gravity keep the speed constant, so any change of
        // speed comes from the wall.
        body->getFirstShape()->setRestitution(1);
        body->getFirstShape()->setFriction(0);
        body->setGravityEnable(false);
        body->setCategoryBitmask(1);
        body->setCollisionBitmask(1);
        body->setContactTestBitmask(1);
        body->setVelocity(velocity);
        node->setPhysicsBody(body);
        node->setPosition(at);
        // Tag 99 is how the contact listener tells the probe from the round's own balls.
        game->addChild(node, 5, 99);
        return node;
    }

    void stepWorld(int subSteps) {
        // Steps the physics world directly, without a director tick, so the scene's per-frame
        // updates do not run in between and the position can be read after each step.
        for (int i = 0; i < subSteps; ++i) game->getPhysicsWorld()->step(GameScene::PHYSICS_STEP);
    }
};

TEST_F(SceneFlowTest, WallsSpanTheFieldAndReportTheirTag) {
    GameRun* run = startRound();
    ASSERT_NE(run, nullptr);
    std::vector<std::pair<int, eng::Vec2>> contacts;
    auto* listener = eng::EventListenerPhysicsContact::create();
    // The engine may report the pair in either order, so both are checked. Returning true lets the
    // collision go ahead, which the bounce needs.
    listener->onContactBegin = [&](eng::PhysicsContact& c) {
        eng::Node* a = c.getShapeA()->getBody()->getNode();
        eng::Node* b = c.getShapeB()->getBody()->getNode();
        if (a->getTag() == 99 && b->getTag() == TAG_WALL) contacts.push_back({0, a->getPosition()});
        if (b->getTag() == 99 && a->getTag() == TAG_WALL) contacts.push_back({0, b->getPosition()});
        return true;
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, game);
    frames(1);

    struct Case {
        const char* what;
        eng::Vec2 start, velocity;
        // The position of the ball's centre at the turn, which is the wall's face plus or minus
        // the radius of 10. The bottom wall at y 80 has its face at 85, so the centre turns at 95;
        // the right one turns it at 530.
        float edge;  // where the ball turns
        bool vertical;
    };
    const Case cases[] = {
        {"falling to the bottom at y 80", {150, 200}, {0, -600}, 85 + 10, true},
        {"rising to the top at y 800", {150, 700}, {0, 600}, 795 - 10, true},
        {"left wall 5 points off screen", {100, 400}, {-600, 0}, 0 + 10, false},
        {"right wall 5 points off screen", {440, 400}, {600, 0}, 540 - 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        contacts.clear();
        eng::Sprite* p = probe(c.start, c.velocity);
        float extreme = c.vertical ? c.start.y : c.start.x;
        for (int i = 0; i < 600 && contacts.empty(); ++i) {
            stepWorld(1);
            float now = c.vertical ? p->getPositionY() : p->getPositionX();
            // One component is always zero, so the sum carries the direction: {0, -600} gives -600
            // and the lowest position is kept, {600, 0} gives 600 and the highest is.
            extreme =
                c.velocity.x + c.velocity.y < 0 ? std::min(extreme, now) : std::max(extreme, now);
        }
        ASSERT_FALSE(contacts.empty()) << "no contact with the walls";
        // The contact is reported as it begins, so more steps are needed for the bounce to finish
        // before the velocity is read.
        stepWorld(30);
        eng::Vec2 v = p->getPhysicsBody()->getVelocity();
        EXPECT_NEAR(v.length(), 600, 1) << "bounced back at full speed";
        // A negative product means the direction has reversed: -600 before and 600 after.
        EXPECT_LT((c.vertical ? v.y : v.x) * (c.vertical ? c.velocity.y : c.velocity.x), 0);
        EXPECT_NEAR(extreme, c.edge, 3.0f);
        // Left in place, this probe could hit a wall again and end the next case's loop early.
        p->removeFromParent();
    }
}

TEST_F(SceneFlowTest, RoundStepsSixtiethsOfASecondWhateverTheFrameTime) {
    GameRun* run = startRound();
    ASSERT_NE(run, nullptr);
    frames(1);
    eng::Sprite* p = probe({270, 300}, {0, 600});
    eng::Director::getInstance()->mainLoop(1.0f / 20.0f);  // a dropped-frame tick
    // At 600 points a second, one sixtieth moves the probe 10 points, from 300 to 310. Stepping by
    // the whole twentieth would take it to 330.
    EXPECT_NEAR(p->getPositionY(), 310, 0.05f);
}

TEST_F(SceneFlowTest, BackKeyAsksForTheExitDialogOnTheMenuAndNothingInARound) {
    int exitCalls = 0;
    eng::JavaBridgeRegistry::getInstance().registerMethod(
        PlatformBridge::SDK_CLASS, "exitGame", "()V",
        [&](const std::vector<int>&) { return ++exitCalls; });
    startRound();
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchKey(eng::KeyCode::BACK, true);
    dispatcher->dispatchKey(eng::KeyCode::BACK, false);
    frames(2);
    EXPECT_EQ(exitCalls, 0);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), game);

    resetDirector();
    eng::Director::getInstance()->runWithScene(MenuScene::createScene(*context));
    // Only releases are sent, and no frame has run since the menu was started, so it must be
    // listening as soon as it is the running scene. Both keys count, hence 2.
    dispatcher->dispatchKey(eng::KeyCode::OTHER, false);
    dispatcher->dispatchKey(eng::KeyCode::BACK, false);
    EXPECT_EQ(exitCalls, 2) << "any key released on the menu";
}

TEST_F(SceneFlowTest, DecliningTheReviveReturnsToTheMenuOnlyForId7) {
    GameRun* run = startRound();
    ASSERT_NE(run, nullptr);
    // Other ids must leave the round running, 13 among them, which the bridge also uses for a
    // video request.
    for (int id : {0, 6, 8, 13}) run->onPopupDeclined(id);
    frames(3);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), game);
    run->onPopupDeclined(VIDEO_ID_REVIVE);
    // The change of scene is put off until a later frame, so the round is still there when the
    // call returns. Two frames later the fade is running, and 61 more see it through to the menu.
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), game) << "not inside the call";
    frames(2);
    EXPECT_NE(dynamic_cast<eng::TransitionFade*>(eng::Director::getInstance()->getRunningScene()),
              nullptr);
    frames(61);
    EXPECT_NE(dynamic_cast<MenuScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(SceneFlowTest, LossCheckOffersOneReviveThenEndsTheRoundAndSavesTheLevel) {
    GameRun* run = startRound();
    ASSERT_NE(run, nullptr);
    frames(61);
    context->run().currentLevel = 3;
    ObjBlock* low = ObjBlock::create(*context, 0);
    low->setPosition(117, 132);
    run->addChild(low, 1, TAG_BLOCK);
    // The block goes into the round's own list as well as the scene tree, as blocks do in the
    // revive test below.
    run->blocks.emplace_back(low);

    // The first loss spends the one revive and only shows the game over state. The second finds
    // none left, so it ends the round and saves the level as currentLevel + 1, here 4.
    run->checkForLoss(0);
    EXPECT_TRUE(game->getDataLayer()->isGameOver());
    EXPECT_EQ(run->reviveNum, 0);

    run->checkForLoss(0);
    EXPECT_EQ(progress().getPreLevel(), 4);
    frames(2);
    frames(61);
    EXPECT_NE(dynamic_cast<MenuScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(SceneFlowTest, ReviveClearsTheLowerFieldAndShiftsOnce) {
    GameRun* run = startRound();
    ASSERT_NE(run, nullptr);
    frames(61);
    // The first row is put out of play so that only the 40 blocks made below count.
    for (auto& b : run->blocks) b->setState(OBJ_STATE_DIE);
    std::vector<ObjBlock*> low, high;
    for (int i = 0; i < 40; ++i) {
        ObjBlock* b = ObjBlock::create(*context, 0);
        // The first 20 fill the lower rows at y 209, 286, 363 and 440; the other 20 share the row
        // at 594. Columns are 77 apart, from x 40 to 502.
        b->setPosition(40 + 77 * (i % 7), i < 20 ? 209 + (i % 4) * 77 : 594);
        run->addChild(b, 1, TAG_BLOCK);
        run->blocks.emplace_back(b);
        (i < 20 ? low : high).push_back(b);
    }
    int level = context->run().currentLevel;
    context->run().reviveEarned = true;
    run->refreshData();
    EXPECT_FALSE(context->run().reviveEarned);
    frames(1);
    for (ObjBlock* b : low) EXPECT_EQ(b->getState(), OBJ_STATE_DIE);
    int cleared = 0;
    for (ObjBlock* b : high) cleared += b->getState() == OBJ_STATE_DIE;
    // The lower blocks must all go, but the upper ones only in part: from 5 to 19 of the 20
    // passes, with no exact number expected.
    EXPECT_GT(cleared, 4);
    EXPECT_LT(cleared, 20);
    EXPECT_EQ(context->run().currentLevel, level + 1);
}

TEST_F(SceneFlowTest, FlightTimerFreezesTheRoundAfterNinetySecondsInFlight) {
    GameRun* run = startRound();
    ASSERT_NE(run, nullptr);
    frames(61);
    drag(300, 500, 200, 400);
    ASSERT_TRUE(run->isStartGame());
    // Brings the timer close to its end instead of playing out the whole flight. At sixty frames a
    // second 0.05 s is three frames, so four run it out.
    run->timeCount = 0.05f;
    frames(4);
    EXPECT_EQ(run->timeCount, 0.0f);
    EXPECT_TRUE(run->getIsSwing());
    // The shot still counts as under way after the freeze, so isStartGame alone does not tell that
    // the balls are moving.
    EXPECT_TRUE(run->isStartGame());
    eng::Vec2 at = run->balls[0]->getPosition();
    frames(30);
    // The comparison is exact: a ball that drifted at all in these 30 frames would fail it.
    EXPECT_EQ(run->balls[0]->getPosition(), at);
}

}  // namespace
