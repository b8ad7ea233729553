// Scene graph: transforms through parents, anchors, z-order, look, lifecycle and ownership.
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using eng::Node;
using eng::Vec2;
using testing_support::EngineTest;

namespace {

// Each coordinate is compared within 1e-3, since float sines and cosines leave small residues:
// after a 90 degree turn a coordinate that should be 0 may be a tiny number. The checks are
// non-fatal, so both coordinates get reported and the caller goes on to its next case.
void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

class NodeTest : public EngineTest {};

TEST_F(NodeTest, WorldTransformComposesParentPositionScaleRotationAndAnchor) {
    struct Case {
        const char* what;
        Vec2 parentPos;
        float parentScale;
        float parentRotation;
        Vec2 childPos;
        Vec2 childAnchor;
        eng::Size childSize;
        Vec2 local;     // point in the child's space
        Vec2 expected;  // in world space
    };
    // The scale row by hand: local (1, 1) plus the child's position gives (11, 21), the parent
    // doubles it to (22, 42), and its own position makes (122, 92). In the first anchor row the
    // content starts half its size before the position: 50 - 0.5 * 20 = 40 and 50 - 0.5 * 10 = 45.
    // In the last row the local point is the anchor itself, so it lands on the position.
    const Case cases[] = {
        {"translation adds up", {100, 50}, 1, 0, {10, 20}, {0, 0}, {0, 0}, {0, 0}, {110, 70}},
        {"parent scale scales the child's offset",
         {100, 50},
         2,
         0,
         {10, 20},
         {0, 0},
         {0, 0},
         {1, 1},
         {122, 92}},
        {"rotation is clockwise", {0, 0}, 1, 90, {10, 0}, {0, 0}, {0, 0}, {0, 0}, {0, -10}},
        {"anchor moves the content under the position",
         {0, 0},
         1,
         0,
         {50, 50},
         {0.5f, 0.5f},
         {20, 10},
         {0, 0},
         {40, 45}},
        {"anchor is the pivot of rotation",
         {0, 0},
         1,
         0,
         {0, 0},
         {1, 0.5f},
         {100, 10},
         {100, 5},
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* parent = Node::create();
        Node* child = Node::create();
        parent->setPosition(c.parentPos);
        parent->setScale(c.parentScale);
        parent->setRotation(c.parentRotation);
        child->setPosition(c.childPos);
        child->setAnchorPoint(c.childAnchor);
        child->setContentSize(c.childSize);
        parent->addChild(child);
        expectNear(child->convertToWorldSpace(c.local), c.expected);
        // The same pair of points is used backwards, so the inverse must undo the parent's part as
        // well as the child's.
        expectNear(child->convertToNodeSpace(c.expected), c.local);
    }
}

TEST_F(NodeTest, TransformFollowsEveryChangeMadeAfterItWasRead) {
    // The transform is kept between changes: each change, made after a read, must show in the
    // next read exactly as on a node that never had one.
    struct Case {
        const char* what;
        std::function<void(Node*)> change;
    };
    const Case cases[] = {
        {"position", [](Node* n) { n->setPosition(30, -7); }},
        {"anchor", [](Node* n) { n->setAnchorPoint(Vec2(0.25f, 1)); }},
        {"content size", [](Node* n) { n->setContentSize(eng::Size(8, 90)); }},
        {"scale x", [](Node* n) { n->setScaleX(3); }},
        {"scale y", [](Node* n) { n->setScaleY(0.5f); }},
        {"rotation", [](Node* n) { n->setRotation(33); }},
        {"ignoring the anchor", [](Node* n) { n->setIgnoreAnchorPointForPosition(true); }},
    };
    // No starting value is neutral where it matters: with a 40 x 20 size and a centred anchor the
    // content is shifted by (20, 10), so a new anchor, a new size or ignoring the anchor each has
    // something to alter.
    auto start = [](Node* n) {
        n->setPosition(5, 6);
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        n->setContentSize(eng::Size(40, 20));
        n->setRotation(10);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* read = Node::create();
        start(read);
        // This read is what gives the node a transform to keep. Without it a setter that failed to
        // mark the transform as out of date would go unnoticed.
        const eng::AffineTransform before = read->getNodeToParentTransform();
        c.change(read);
        // The twin gets the same start and the same change but is not read in between, so its
        // first transform is worked out from the final values.
        Node* fresh = Node::create();
        start(fresh);
        c.change(fresh);
        const eng::AffineTransform after = read->getNodeToParentTransform();
        const eng::AffineTransform expected = fresh->getNodeToParentTransform();
        // Guards the comparison below: if a change had no effect at all, both nodes would agree
        // and the case would prove nothing.
        EXPECT_FALSE(after.a == before.a && after.b == before.b && after.c == before.c &&
                     after.d == before.d && after.tx == before.tx && after.ty == before.ty);
        // Exact equality is meant here, without a tolerance: both nodes hold the same inputs, so
        // the same arithmetic must give the same floats.
        EXPECT_EQ(after.a, expected.a);
        EXPECT_EQ(after.b, expected.b);
        EXPECT_EQ(after.c, expected.c);
        EXPECT_EQ(after.d, expected.d);
        EXPECT_EQ(after.tx, expected.tx);
        EXPECT_EQ(after.ty, expected.ty);
    }
}

// 0.0f == -0.0f is true, so a setter that skips "equal" values by plain comparison would keep the
// old transform. For the same reason the test compares sign bits and not the values of b.
TEST_F(NodeTest, AZeroOfTheOtherSignIsAChangeOfTransform) {
    // Unturned, the sine term is the (negated) rotation's own zero, sign included.
    Node* node = Node::create();
    node->setRotation(0.0f);
    const bool before = std::signbit(node->getNodeToParentTransform().b);
    node->setRotation(-0.0f);
    EXPECT_NE(std::signbit(node->getNodeToParentTransform().b), before);
}

TEST_F(NodeTest, RotatedArrowPointsAlongItsDirection) {
    // A picture that lies left of its right-hand anchor, turned by 135 degrees clockwise,
    // points up and to the right.
    Node* arrow = Node::create();
    arrow->setContentSize(eng::Size(100, 10));
    arrow->setAnchorPoint(Vec2(1, 0.5f));
    arrow->setPosition(Vec2(200, 100));
    arrow->setRotation(135);
    // The local point (0, 5) lies 100 to the left of the anchor at (100, 5). Turning (-100, 0)
    // clockwise by 135 degrees gives (70.7107, 70.7107), as 100 * sin 45 is 70.7107, and the
    // position is added to that.
    Vec2 tip = arrow->convertToWorldSpace(Vec2(0, 5));
    expectNear(tip, Vec2(200 + 70.7107f, 100 + 70.7107f));
}

TEST_F(NodeTest, LayersPlaceTheirCornerAtTheirPositionButScaleAboutTheCentre) {
    eng::Layer* layer = eng::Layer::create();
    layer->setPosition(10, 20);
    expectNear(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 20));
    // Back to the origin, so that only the scale acts. The centre (270, 480) must stay where it
    // is; scaled about the corner it would land at (135, 240).
    layer->setPosition(0, 0);
    layer->setScale(0.5f);
    expectNear(layer->convertToWorldSpace(Vec2(270, 480)), Vec2(270, 480));
}

TEST_F(NodeTest, ChildrenSortByZOrderThenInsertionOrder) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, -1);
    parent->addChild(c, 1);
    parent->addChild(d, 0);
    parent->sortAllChildren();
    // a and c share z-order 1, and a comes first because it was added first. Raising a to 5 then
    // breaks the tie and moves it behind c in the list.
    std::vector<Node*> expected = {b, d, a, c};
    EXPECT_EQ(parent->getChildren(), expected);
    a->setLocalZOrder(5);
    parent->sortAllChildren();
    expected = {b, d, c, a};
    EXPECT_EQ(parent->getChildren(), expected);
}

TEST_F(NodeTest, TagsAreFoundAmongDirectChildrenOnly) {
    Node* root = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    // The second argument is the z-order, the third the tag.
    root->addChild(child, 0, 10);
    child->addChild(grandchild, 0, 20);
    EXPECT_EQ(root->getChildByTag(10), child);
    EXPECT_EQ(root->getChildByTag(20), nullptr);
    // Removing the child takes its whole subtree out of the root, which is left with no children.
    root->removeChildByTag(10);
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenTheParentSaysSo) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor(eng::Color3B(100, 100, 100));
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), eng::Color3B::white());
    // Switching the cascade on must pass down the opacity and colour set earlier, without another
    // call to their setters. The child is itself opaque and white, so it shows the parent's values
    // unchanged.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), eng::Color3B(100, 100, 100));
}

TEST_F(NodeTest, CreateGivesAnObjectThatLivesOnlyOnceRetained) {
    Node* kept = Node::create();
    kept->retain();
    Node* parent = Node::create();
    // The parent needs a reference of its own too: otherwise clearing the pool would destroy it,
    // and the child with it, before the checks below read them.
    parent->retain();
    Node* child = Node::create();
    parent->addChild(child);
    // Clearing the pool drops the reference that create() left with it. For the kept node that is
    // one from create(), one from retain(), less one here, which leaves 1.
    eng::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(child->getReferenceCount(), 1u);  // held by its parent only
    EXPECT_EQ(child->getParent(), parent);
    kept->release();
    // This gives up the last reference to the parent, and with it the child's only holder, so
    // neither may be used afterwards.
    parent->release();
}

TEST_F(NodeTest, NodesRunOnlyWhileInTheRunningScene) {
    eng::Scene* scene = runEmptyScene();
    Node* node = Node::create();
    EXPECT_FALSE(node->isRunning());
    scene->addChild(node);
    EXPECT_TRUE(node->isRunning());
    // Removal ends the scene's hold on the node; this reference keeps it valid for the check that
    // follows and is given back at the end.
    node->retain();
    node->removeFromParent();
    EXPECT_FALSE(node->isRunning());
    node->release();
}

TEST_F(NodeTest, SpriteTakesThePictureSizeAndAMissingPictureGivesNull) {
    // The engine's own small picture, wider than high, so a swapped size shows.
    eng::FileUtils::getInstance().setAssetsRoot(QUOBO_SOURCE_DIR "/tests/engine/fixtures");
    eng::Sprite* oval = eng::Sprite::create("pictures/oval.png");
    // Fatal, because the next lines go through the pointer.
    ASSERT_NE(oval, nullptr);
    EXPECT_EQ(oval->getContentSize(), eng::Size(24, 16));
    EXPECT_EQ(oval->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // A failed load shows only as a null result, so callers have to test it before use.
    EXPECT_EQ(eng::Sprite::create("pictures/no-such-picture.png"), nullptr);
    EXPECT_EQ(eng::Sprite::create("../outside.png"), nullptr);
}

}  // namespace
