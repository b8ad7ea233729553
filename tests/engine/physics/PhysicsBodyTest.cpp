// Making bodies: shapes and their sizes, materials, defaults, and what is refused.
#include "engine/base/Log.h"
#include "engine/base/Ref.h"

#include "support/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using eng::PhysicsBody;
using eng::PhysicsShape;
using eng::Vec2;
using physics_test::FLYING;
using physics_test::PhysicsFixture;
using physics_test::SOLID;

namespace {

// Builds bodies with the static create functions of PhysicsBody and reads back what they hold, or
// puts them on nodes and steps the world to see how they behave. The tests share the fixture's
// scene, world and list of heard contacts, so a test that plays several cases in one scene clears
// what the last case left. Distances follow from steps of 1/360 s: a body at 360 points/s moves
// one point a step.
class PhysicsBodyTest : public PhysicsFixture {};

TEST_F(PhysicsBodyTest, RefusesShapesWithoutSizeWithOneLogLine) {
    const Vec2 line[] = {{0, 0}, {10, 10}, {20, 20}};
    const Vec2 triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    // NaN compares false with every number, so a plain size check can let it through; the two
    // other points are good ones.
    const Vec2 notANumber[] = {{0, 0}, {10, 0}, {std::nanf(""), 10}};
    struct Case {
        const char* what;
        // Making the body is put off until the loop calls this, so its log line falls inside that
        // case's capture.
        std::function<PhysicsBody*()> make;
    };
    const Case cases[] = {
        {"circle of radius 0", [] { return PhysicsBody::createCircle(0); }},
        {"circle of negative radius", [] { return PhysicsBody::createCircle(-3); }},
        {"flat box",
         [] {
             return PhysicsBody::createBox({10, 0});
         }},
        {"polygon of two points", [&] { return PhysicsBody::createPolygon(triangle, 2); }},
        {"polygon without points", [] { return PhysicsBody::createPolygon(nullptr, 3); }},
        {"polygon on a line", [&] { return PhysicsBody::createPolygon(line, 3); }},
        {"polygon with a point that is not a number",
         [&] { return PhysicsBody::createPolygon(notANumber, 3); }},
        {"edge box without width",
         [] {
             return PhysicsBody::createEdgeBox({0, 10});
         }},
        {"edge box with a negative border",
         [] {
             return PhysicsBody::createEdgeBox({10, 10}, {}, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::LogCapture log;
        EXPECT_EQ(c.make(), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        // With start position 0, rfind can match only at the front, so this asks whether the line
        // begins with the prefix.
        EXPECT_EQ(log.lines()[0].rfind("physics: ", 0), 0u) << log.lines()[0];
    }
}

TEST_F(PhysicsBodyTest, ShapesTakeTheirMaterialAndSizeInWorldPoints) {
    PhysicsBody* circle = PhysicsBody::createCircle(11.2f, {1, 1, 0}, {3, 4});
    ASSERT_EQ(circle->getShapes().size(), 1u);
    PhysicsShape* shape = circle->getFirstShape();
    EXPECT_EQ(shape->getType(), PhysicsShape::Type::CIRCLE);
    EXPECT_EQ(shape->getBody(), circle);
    EXPECT_FLOAT_EQ(shape->getRadius(), 11.2f);
    EXPECT_EQ(shape->getOffset(), Vec2(3, 4));
    EXPECT_EQ(shape->getDensity(), 1.0f);
    EXPECT_EQ(shape->getRestitution(), 1.0f);
    EXPECT_EQ(shape->getFriction(), 0.0f);
    EXPECT_TRUE(circle->isDynamic());

    PhysicsBody* walls = PhysicsBody::createEdgeBox({550, 720}, {1, 1, 0}, 10);
    ASSERT_EQ(walls->getShapes().size(), 4u);
    for (PhysicsShape* side : walls->getShapes()) {
        EXPECT_EQ(side->getType(), PhysicsShape::Type::EDGE_SEGMENT);
        EXPECT_FLOAT_EQ(side->getRadius(), 5.0f);  // 10 thick, centred on the outline
    }
    EXPECT_FALSE(walls->isDynamic());

    // A scaled node does not scale its shape: the ball meets the wall at its own radius.
    eng::Node* ball = addBall({100, 100}, {300, 0}, FLYING, 1, 10.0f);
    // Were the scale applied to the shape, the radius would be 1.2 and contact would come near x
    // 138.8 instead of 130.
    ball->setScale(0.12f);
    addBlock({160, 100}, {40, 40}, SOLID, 2);
    float xAtContact = 0.0f;
    listen([&](eng::PhysicsContact&) {
        xAtContact = bodyOf(ball)->getPosition().x;
        return true;
    });
    steps(60);
    // The block's near side is at 160 - 20 = 140, and less the radius 10 that gives 130. A step
    // covers 300 / 360 = 0.83 points, so the contact can be found that much late, within the
    // tolerance of 1.
    EXPECT_NEAR(xAtContact, 130.0f, 1.0f);
}

TEST_F(PhysicsBodyTest, ShapesTellTheirCornersOrEnds) {
    const Vec2 triangle[] = {{0, 0}, {30, 0}, {0, 20}};
    eng::RefPtr<PhysicsBody> box(PhysicsBody::createBox({40, 20}));
    eng::RefPtr<PhysicsBody> polygon(PhysicsBody::createPolygon(triangle, 3));
    eng::RefPtr<PhysicsBody> edges(PhysicsBody::createEdgeBox({100, 60}, {}, 4));
    eng::RefPtr<PhysicsBody> circle(PhysicsBody::createCircle(5));
    // Works on a copy and orders by x, then y, so the checks do not depend on which corner a shape
    // lists first.
    auto sorted = [](std::vector<Vec2> points) {
        std::sort(points.begin(), points.end(),
                  [](const Vec2& a, const Vec2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        return points;
    };
    EXPECT_EQ(sorted(box->getFirstShape()->getPoints()),
              (std::vector<Vec2>{{-20, -10}, {-20, 10}, {20, -10}, {20, 10}}));
    EXPECT_EQ(sorted(polygon->getFirstShape()->getPoints()),
              (std::vector<Vec2>{{0, 0}, {0, 20}, {30, 0}}));
    ASSERT_EQ(edges->getShapes().size(), 4u);
    // Not sorted: the first side is the bottom one, told from left to right. Its ends lie on the
    // outline, at half of 100 x 60, and the border of 4 does not shift them.
    EXPECT_EQ(edges->getShapes()[0]->getPoints(), (std::vector<Vec2>{{-50, -30}, {50, -30}}));
    EXPECT_TRUE(circle->getFirstShape()->getPoints().empty());
}

TEST_F(PhysicsBodyTest, NewBodyHasTheEngineDefaults) {
    PhysicsBody* body = PhysicsBody::createBox({10, 10});
    EXPECT_EQ(static_cast<unsigned>(body->getCategoryBitmask()), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<unsigned>(body->getCollisionBitmask()), 0xFFFFFFFFu);
    EXPECT_EQ(body->getContactTestBitmask(), 0);
    EXPECT_EQ(body->getGroup(), 0);
    EXPECT_TRUE(body->isEnabled());
    EXPECT_TRUE(body->isGravityEnabled());
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_EQ(body->getNode(), nullptr);
    // A scene made just for this, as the fixture's world may carry settings of its own.
    eng::PhysicsWorld* fresh = eng::Scene::createWithPhysics()->getPhysicsWorld();
    EXPECT_TRUE(fresh->isAutoStep());
    EXPECT_EQ(fresh->getGravity(), Vec2(0, -98));
}

TEST_F(PhysicsBodyTest, PolygonWorksInEitherWinding) {
    const Vec2 ccw[] = {{-40, -20}, {40, -20}, {0, 20}};
    const Vec2 cw[] = {{0, 20}, {40, -20}, {-40, -20}};
    for (const Vec2* points : {ccw, cw}) {
        SCOPED_TRACE(points == ccw ? "counter-clockwise" : "clockwise");
        // Without this clearing the second round's ball would meet the first triangle, and the
        // first listener would still record contacts.
        scene->removeAllChildren();
        eng::Director::getInstance()->getEventDispatcher()->removeAllEventListeners();
        heard.clear();
        eng::Node* triangle = eng::Node::create();
        triangle->setPosition(300, 300);
        PhysicsBody* body = PhysicsBody::createPolygon(points, 3, {0, 1, 0});
        ASSERT_NE(body, nullptr);
        body->setDynamic(false);
        physics_test::applyMasks(body, SOLID);
        triangle->setPhysicsBody(body);
        scene->addChild(triangle, 0, 2);
        // The apex is at y 320, so the ball's centre turns at 330, after 70 points or 84 steps.
        // The other 36 steps carry it back up, to about 360 on a full bounce.
        eng::Node* ball = addBall({300, 400}, {0, -300}, FLYING, 1);
        listen();
        steps(120);
        EXPECT_EQ(heard.size(), 1u);
        EXPECT_GT(bodyOf(ball)->getVelocity().y, 0.0f);
        EXPECT_GT(ball->getPositionY(), 320.0f);
    }
}

TEST_F(PhysicsBodyTest, DynamicBodyWithoutMassStillSteps) {
    // Chipmunk aborts the process on a dynamic body of zero mass; such a body gets unit mass.
    eng::Node* ghost = addBall({100, 100}, {360, 0});
    bodyOf(ghost)->getFirstShape()->setDensity(0);
    eng::Node* edge = eng::Node::create();
    edge->setPosition(300, 300);
    // Density 0 in the material, and made dynamic below: the second way to a dynamic body without
    // mass.
    PhysicsBody* walls = PhysicsBody::createEdgeBox({100, 100}, {0, 1, 0}, 2);
    walls->setDynamic(true);
    walls->setGravityEnable(false);
    edge->setPhysicsBody(walls);
    scene->addChild(edge);
    steps(10);
    // Ten steps of one point each; the unit mass put in for zero must not change the velocity.
    EXPECT_NEAR(ghost->getPositionX(), 110.0f, 1e-3f);
    // Switching off and on again must not bring the zero mass back into the solver.
    bodyOf(ghost)->setEnabled(false);
    bodyOf(ghost)->setEnabled(true);
    steps(10);
    EXPECT_NEAR(ghost->getPositionX(), 120.0f, 1e-3f);
}

TEST_F(PhysicsBodyTest, KeptSpeedHoldsTheSpeedAndLeavesTheDirectionToTheSteps) {
    // Gravity bends the path: with a kept speed only the direction changes.
    world->setGravity({0, -3000});
    struct Case {
        const char* what;
        float kept;
        bool speedHeld;
    };
    // A kept speed of 0 means none is held, so the second case shows what gravity does by itself.
    for (const Case& c : {Case{"kept", 500, true}, Case{"not kept", 0, false}}) {
        SCOPED_TRACE(c.what);
        eng::Node* ball = addBall({100, 300}, {500, 0});
        bodyOf(ball)->setGravityEnable(true);
        bodyOf(ball)->setKeptSpeed(c.kept);
        // Thirty steps are 1/12 s, so gravity adds 3000 / 12 = 250 points/s downwards. Without a
        // kept speed that makes about 559 in all, well over the 510 asked below. The held speed is
        // checked after each step, not just at the end.
        for (int i = 0; i < 30; ++i) {
            steps(1);
            float speed = bodyOf(ball)->getVelocity().length();
            if (c.speedHeld) {
                ASSERT_NEAR(speed, 500, 0.01f) << "step " << i;
            }
        }
        eng::Vec2 v = bodyOf(ball)->getVelocity();
        EXPECT_LT(v.y, -50) << "the steps still turned it";
        if (!c.speedHeld) {
            EXPECT_GT(v.length(), 510);
        }
        ball->removeFromParent();
    }
    PhysicsBody* body = PhysicsBody::createCircle(5);
    body->setKeptSpeed(-1);
    body->setKeptSpeed(std::nanf(""));
    EXPECT_EQ(body->getKeptSpeed(), 0.0f) << "bad values are refused";
}

TEST_F(PhysicsBodyTest, RefusesNegativeMaterialValues) {
    PhysicsBody* body = PhysicsBody::createCircle(5, {1, 1, 0});
    PhysicsShape* shape = body->getFirstShape();
    // Opened after the body is made, so the three lines come from the three setters.
    eng::LogCapture log;
    shape->setDensity(-1);
    shape->setRestitution(-0.5f);
    shape->setFriction(std::nanf(""));
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(shape->getDensity(), 1.0f);
    EXPECT_EQ(shape->getRestitution(), 1.0f);
    EXPECT_EQ(shape->getFriction(), 0.0f);
}

TEST_F(PhysicsBodyTest, StaticBodyIgnoresVelocityAndTurningDynamicLetsItMove) {
    eng::Node* block = addBlock({100, 100}, {20, 20}, SOLID, 2);
    bodyOf(block)->setVelocity({360, 0});
    steps(10);
    EXPECT_EQ(block->getPosition(), Vec2(100, 100));
    bodyOf(block)->setDynamic(true);
    bodyOf(block)->setGravityEnable(false);
    // Set again after the switch, since this test expects nothing of a velocity given while
    // static.
    bodyOf(block)->setVelocity({360, 0});
    steps(10);
    EXPECT_NEAR(block->getPositionX(), 110.0f, 1e-3f);
}

}  // namespace
