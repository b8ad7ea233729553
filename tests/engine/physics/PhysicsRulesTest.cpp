// Which pairs push apart and which are reported: masks, groups, and the listeners' answers.
#include "engine/base/Ref.h"

#include "support/PhysicsFixture.h"

#include <gtest/gtest.h>

using eng::Vec2;
using physics_test::ALL_BITS;
using physics_test::FLYING;
using physics_test::Masks;
using physics_test::PhysicsFixture;
using physics_test::SOLID;

namespace {

// Plays short meetings between balls and blocks and checks two separate outcomes: whether the
// bodies bounce, read from the sign of a velocity, and whether listeners were called, read from
// the fixture's heard list. Masks and groups settle both for a pair; when a contact is reported,
// the answers of the listeners can still refuse the bounce. Tests that loop over cases share one
// scene and the running event dispatcher, so each case starts by clearing what it would otherwise
// inherit.
class PhysicsRulesTest : public PhysicsFixture {
protected:
    /// Two balls 20 points apart closing at 400 points/s: they meet after 0.05 s and are
    /// watched for 0.2 s. Returns whether A came back (bounced).
    bool headOn(const Masks& a, const Masks& b) {
        eng::Node* ballA = addBall({100, 100}, {200, 0}, a, 1);
        addBall({140, 100}, {-200, 0}, b, 2);
        steps(72);
        // A starts with positive x velocity and nothing else is in its way, so a negative one can
        // only come from meeting B.
        return bodyOf(ballA)->getVelocity().x < 0.0f;
    }
};

TEST_F(PhysicsRulesTest, MasksAndGroupsDecideCollisionAndReport) {
    struct Case {
        const char* what;
        // The numbers are category, collision mask, contact test mask and group. Category and mask
        // must match in both directions: {1, 2} against {2, 1} gives 1 & 1 and 2 & 2, so the pair
        // collides, while {1, 1} against {1, 2} fails on 1 & 2 = 0. Reports follow the same rule
        // with the third number. An equal group other than zero overrides the collision masks,
        // positive to collide and negative to pass, but not the report.
        Masks a, b;
        bool collide, reported;
    };
    const Case cases[] = {
        {"defaults collide silently", {}, {}, true, false},
        {"flying balls pass through each other but are heard", FLYING, FLYING, false, true},
        {"flying ball meets a wall", FLYING, SOLID, true, true},
        {"parked ball meets nothing", {0, 0, 0, -1}, FLYING, false, false},
        {"parked ball passes a wall", {0, 0, 0, -1}, SOLID, false, false},
        {"categories outside the other's collision mask", {1, 1, 0, 0}, {2, 2, 0, 0}, false, false},
        {"collision must be allowed both ways", {1, 1, 0, 0}, {1, 2, 0, 0}, false, false},
        {"crossed masks collide", {1, 2, 0, 0}, {2, 1, 0, 0}, true, false},
        {"report must be asked both ways", {1, 1, 1, 0}, {1, 1, 0, 0}, true, false},
        {"reported without colliding", {1, 0, 1, 0}, {1, 0, 1, 0}, false, true},
        {"same positive group collides whatever the masks",
         {1, 0, 0, 2},
         {1, 0, 0, 2},
         true,
         false},
        {"same positive group collides even without categories",
         {0, 0, 0, 3},
         {0, 0, 0, 3},
         true,
         false},
        {"positive group is still reported only by masks", {1, 0, 1, 4}, {1, 0, 1, 4}, true, true},
        {"different negative groups follow the masks", {1, 1, 1, -1}, {1, 1, 1, -2}, true, true},
        {"a zero group never matches", {1, 1, 0, 0}, {1, 1, 0, -1}, true, false},
        {"different positive groups follow the masks", {1, 2, 0, 5}, {1, 2, 0, 6}, false, false},
    };
    // One listener serves all the cases, as the loop removes nodes but not listeners.
    listen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        scene->removeAllChildren();
        EXPECT_EQ(headOn(c.a, c.b), c.collide);
        EXPECT_EQ(heard.size(), c.reported ? 1u : 0u);
    }
}

TEST_F(PhysicsRulesTest, ResolvedOnlyWhenEveryListenerAgrees) {
    struct Case {
        const char* what;
        std::vector<bool> answers;
        bool bounce;
    };
    const Case cases[] = {
        {"no listener", {}, true},
        {"one yes", {true}, true},
        {"one no", {false}, false},
        {"yes then no", {true, false}, false},
        {"no then yes", {false, true}, false},
        {"two yes", {true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A listener left from the last case would still answer and add its own entry to the heard
        // list.
        eng::Director::getInstance()->getEventDispatcher()->removeAllEventListeners();
        scene->removeAllChildren();
        heard.clear();
        for (bool answer : c.answers) listen([answer](eng::PhysicsContact&) { return answer; });
        EXPECT_EQ(headOn(SOLID, SOLID), c.bounce);
        // Every listener hears the contact once, even after another one said no.
        EXPECT_EQ(heard.size(), c.answers.size());
    }
}

TEST_F(PhysicsRulesTest, ListenersMayIgnoreMeetingsWithinANegativeGroup) {
    // Flying balls cross each other and hit a wall and a block with a positive-group ball; the
    // listeners differ in whether they ignore the flying balls' meetings.
    struct Case {
        const char* what;
        std::vector<bool> ignores;
        // True only where there is at least one listener and every one of them ignores such pairs;
        // a single listener that wants them keeps the world reporting.
        bool filtering;
    };
    const Case cases[] = {
        {"one listener that hears everything", {false}, false},
        {"one listener that ignores them", {true}, true},
        {"one of two ignores them", {true, false}, false},
        {"both ignore them", {true, true}, true},
        {"no listener", {}, false},
    };
    std::vector<Vec2> firstEnd;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The callbacks below hold references to counters that live for one case only, so they
        // must be gone before the next case steps.
        eng::Director::getInstance()->getEventDispatcher()->removeAllEventListeners();
        scene->removeAllChildren();
        ASSERT_TRUE(world->useSpatialHash(24, 200));
        // Tags 1 to 3 are the flying balls. Only 1 and 2 share a row, so they are the one flying
        // pair expected to meet.
        std::vector<eng::Node*> nodes = {
            addBall({100, 100}, {200, 0}, FLYING, 1),
            addBall({140, 100}, {-200, 0}, FLYING, 2),
            addBall({100, 200}, {200, 5}, FLYING, 3),
            addBall({140, 200}, {-200, 0}, {1, 1, 1, 4}, 4),
            addBall({100, 300}, {200, 0}, {1, 1, 1, 4}, 5),
            addBall({140, 300}, {-200, 0}, {1, 1, 1, 4}, 6),
            addBlock({200, 100}, {20, 200}, SOLID, 7),
        };
        std::vector<int> flyingMeetings(c.ignores.size(), 0);
        std::vector<int> others(c.ignores.size(), 0);
        for (size_t i = 0; i < c.ignores.size(); ++i) {
            // The index is copied because the loop variable has moved on by the time the callback
            // runs; the counters are meant to be shared.
            auto* l = listen([&, i](eng::PhysicsContact& contact) {
                const int a = physics_test::tagOf(contact.getShapeA());
                const int b = physics_test::tagOf(contact.getShapeB());
                ++(a <= 3 && b <= 3 ? flyingMeetings : others)[i];
                return true;
            });
            l->setIgnoresSameNegativeGroup(c.ignores[i]);
        }
        steps(120);
        EXPECT_EQ(world->isFilteringSameNegativeGroup(), c.filtering);
        for (size_t i = 0; i < c.ignores.size(); ++i) {
            EXPECT_EQ(flyingMeetings[i], c.ignores[i] ? 0 : 1) << "listener " << i;
            EXPECT_GT(others[i], 2) << "listener " << i;
        }
        // Who listens changes nothing in how the bodies move.
        std::vector<Vec2> end;
        for (eng::Node* n : nodes) end.push_back(n->getPosition());
        if (firstEnd.empty()) firstEnd = end;
        EXPECT_EQ(end, firstEnd);
    }
}

TEST_F(PhysicsRulesTest, RefusedPairPassesThroughUntilItSeparates) {
    eng::Node* ball = addBall({100, 100}, {300, 0}, FLYING, 1);
    eng::Node* block = addBlock({160, 100}, {40, 40}, SOLID, 2);
    listen([](eng::PhysicsContact&) { return false; });
    steps(120);  // 100 points: through the block and out again
    // The ball overlaps the block from x 130 to 190, about 72 steps, yet the listener is asked
    // once and its refusal holds for all of them.
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_GT(ball->getPositionX(), 195.0f);
    EXPECT_FLOAT_EQ(bodyOf(ball)->getVelocity().x, 300.0f);
    // Coming back, the pair is new again and heard again.
    bodyOf(ball)->setVelocity({-300, 0});
    steps(120);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(block->getPositionX(), 160.0f);
}

TEST_F(PhysicsRulesTest, ContactNamesBothShapesWithTheirBodiesAndNodes) {
    eng::Node* ball = addBall({100, 100}, {300, 0}, FLYING, 21);
    eng::Node* block = addBlock({160, 100}, {40, 40}, SOLID, 34);
    // The checks inside the callback prove nothing if it is not called; this flag shows that it
    // was.
    bool seen = false;
    listen([&](eng::PhysicsContact& contact) {
        eng::PhysicsShape* a = contact.getShapeA();
        eng::PhysicsShape* b = contact.getShapeB();
        EXPECT_NE(a, b);
        // Either shape may come first, so each is compared with both nodes.
        for (eng::PhysicsShape* s : {a, b}) {
            eng::Node* node = s->getBody()->getNode();
            EXPECT_TRUE(node == ball || node == block);
            EXPECT_EQ(s->getBody()->getFirstShape(), s);
        }
        seen = true;
        return true;
    });
    steps(60);
    EXPECT_TRUE(seen);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].involves(21, 34));
}

TEST_F(PhysicsRulesTest, ListenersOfTheRunningSceneDoNotHearAnotherWorld) {
    listen();
    eng::RefPtr<eng::Scene> other(eng::Scene::createWithPhysics());
    eng::PhysicsWorld* otherWorld = other->getPhysicsWorld();
    // A new scene starts with gravity, which would bend the balls' level paths.
    otherWorld->setGravity({0, 0});
    eng::Node* ballA = addBall({100, 100}, {200, 0}, SOLID, 1, 10.0f, other.get());
    addBall({140, 100}, {-200, 0}, SOLID, 2, 10.0f, other.get());
    steps(72, otherWorld);
    EXPECT_TRUE(heard.empty());
    EXPECT_LT(bodyOf(ballA)->getVelocity().x, 0.0f);  // still resolved by the rules
}

TEST_F(PhysicsRulesTest, BodyWithoutNodeIsReportedWithANullNode) {
    // No node owns this body, so the test holds a reference to it. It stays at the origin, 50
    // points from the ball, whose edge reaches it after 30 points or 36 steps.
    eng::RefPtr<eng::PhysicsBody> loose(eng::PhysicsBody::createCircle(10, {1, 1, 0}));
    loose->setGravityEnable(false);
    physics_test::applyMasks(loose.get(), SOLID);
    world->addBody(loose.get());
    addBall({-50, 0}, {300, 0}, FLYING, 1);
    int nullNodes = 0;
    listen([&](eng::PhysicsContact& c) {
        // Adds two true-or-false values, so a total of 1 means one contact in which exactly one
        // side had no node.
        nullNodes += (c.getShapeA()->getBody()->getNode() == nullptr) +
                     (c.getShapeB()->getBody()->getNode() == nullptr);
        return true;
    });
    steps(60);
    EXPECT_EQ(nullNodes, 1);
}

}  // namespace
