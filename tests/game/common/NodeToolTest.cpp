// Number labels in their fixed styles, clock strings, the bitmap-number refresh and pop effects.
#include "engine/scene/LabelAtlas.h"
#include "engine/ui/TextBMFont.h"

#include "common/NodeTool.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

namespace {

// Checks NodeTool's helpers against real nodes and textures. Labels and strings are compared as
// soon as they are made, while the effects need a running scene and are followed by stepping a set
// number of frames and looking at the node in between.
class NodeToolTest : public testing_support::GameTest {};

TEST_F(NodeToolTest, LabelStylesWriteTheValueWithTheirStripCellAndAnchor) {
    // Values lose their fraction toward zero: 3.9 is written as "3" and -7.6 as "-7", not "-8".
    // Style 13 keeps one rounded decimal, so 12.76 becomes "12.8". Style 5 is the one here
    // anchored at its centre instead of its top left corner.
    struct Case {
        float value;
        int style;
        const char* text;
        int cellW, cellH;
        char start;
        eng::Vec2 anchor;
    };
    const Case cases[] = {
        {12.0f, 0, "12", 56, 66, '0', {0, 1}},     {3.9f, 9, "3", 20, 27, '0', {0, 1}},
        {-7.6f, 9, "-7", 20, 27, '0', {0, 1}},     {250, 2, "250", 13, 19, '.', {0, 1}},
        {8, 5, "8", 20, 24, '0', {0.5f, 0.5f}},    {41, 12, "41", 20, 30, '0', {0, 1}},
        {12.76f, 13, "12.8", 13, 19, '.', {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " value " << c.value);
        eng::LabelAtlas* label = NodeTool::createLabelAtlas(c.value, {10, 20}, c.style);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_EQ(label->getItemWidth(), c.cellW);
        EXPECT_EQ(label->getItemHeight(), c.cellH);
        EXPECT_EQ(label->getStartChar(), c.start);
        EXPECT_EQ(label->getAnchorPoint(), c.anchor);
        EXPECT_EQ(label->getPosition(), eng::Vec2(10, 20));
        // Each character takes one cell, the sign and the point included: "250" in style 2 is 3 *
        // 13 = 39 wide and 19 high, and "-7" in style 9 is 2 * 20 = 40 wide.
        EXPECT_EQ(label->getContentSize(),
                  eng::Size(static_cast<float>(c.cellW * std::string(c.text).size()), c.cellH));
        // Every strip holds whole cells of the style's size.
        EXPECT_EQ(label->getTexture()->getPixelsWide() % c.cellW, 0);
        // The texture is exactly one cell high, so the characters lie in a single row.
        EXPECT_EQ(label->getTexture()->getPixelsHigh(), c.cellH);
    }
}

TEST_F(NodeToolTest, StylesOutsideTheTablesGiveNull) {
    // Both loops try the number just below the valid range and the one just past its end: 14
    // follows the last label style, 3 the last clock type.
    for (int style : {-1, 14, 100}) EXPECT_EQ(NodeTool::createLabelAtlas(1, {}, style), nullptr);
    for (int type : {-1, 3}) EXPECT_EQ(NodeTool::createLabelAtlasStr("1", {}, type), nullptr);
}

TEST_F(NodeToolTest, ClockStripsHoldTheColon) {
    // Bounded by the constant, so a clock style added later is checked without a change here.
    for (int type = 0; type < NodeTool::TEXT_STYLE_COUNT; ++type) {
        SCOPED_TRACE(type);
        eng::LabelAtlas* label = NodeTool::createLabelAtlasStr("30:00", {5, 6}, type);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "30:00");
        EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0, 1));
        // A strip starting at '0' needs ten cells for the digits, which makes ':' the eleventh.
        int cells = label->getTexture()->getPixelsWide() / label->getItemWidth();
        EXPECT_GE(cells, 11) << "':' is the cell after '9'";
    }
}

TEST_F(NodeToolTest, TimeStrings) {
    // Mode 1 gives minutes and seconds and drops whole hours: 3725 is 1 h 2 min 5 s and reads
    // "02:05", and 7200 reads "00:00". Mode 0 adds the hours and starts over after a day: 90000 -
    // 86400 = 3600, so "01:00:00". Negative time shows as zero, and mode 2 gives an empty string.
    struct Case {
        int seconds, mode;
        const char* text;
    };
    const Case cases[] = {
        {59, 1, "00:59"},   {3725, 1, "02:05"}, {3725, 0, "01:02:05"}, {90000, 0, "01:00:00"},
        {-5, 1, "00:00"},   {10, 2, ""},        {1800, 1, "30:00"},    {86399, 0, "23:59:59"},
        {7199, 1, "59:59"}, {7200, 1, "00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NodeTool::timeStr(c.seconds, c.mode), c.text) << c.seconds << " mode " << c.mode;
    }
}

TEST_F(NodeToolTest, MakeStrCutsLongOutput) {
    std::string longText(5000, 'x');
    // Output that is too long is cut, not refused: of 5000 characters the first 2047 remain.
    EXPECT_EQ(NodeTool::makeStr("%s", longText.c_str()).size(), 2047u);
    EXPECT_EQ(NodeTool::makeStr("%s%d", "ball/ball00", 7), "ball/ball007");
}

TEST_F(NodeToolTest, RefreshTextBMFontNumLooksAtDirectChildrenOnly) {
    eng::Node* root = eng::Node::create();
    eng::Node* nested = eng::Node::create();
    auto* direct = eng::ui::TextBMFont::create("0", "fonts/hud.fnt");
    auto* deep = eng::ui::TextBMFont::create("0", "fonts/hud.fnt");
    ASSERT_TRUE(direct && deep);
    root->addChild(direct, 0, 527);
    root->addChild(nested);
    nested->addChild(deep, 0, 528);
    NodeTool::refreshNumberText(root, 527, 42);
    // The label tagged 528 sits one level down, under nested, so a search through all descendants
    // would wrongly turn its "0" into "42".
    NodeTool::refreshNumberText(root, 528, 42);
    // A null root has to be accepted; the check is that the call returns.
    NodeTool::refreshNumberText(nullptr, 527, 1);
    EXPECT_EQ(direct->getString(), "42");
    EXPECT_EQ(deep->getString(), "0");
}

TEST_F(NodeToolTest, PopOutLeavesTheNodeHiddenAndPopInDoesNotShowIt) {
    eng::Scene* scene = eng::Scene::create();
    // The panel hangs in the running scene, so frames() moves its effects forward.
    eng::Director::getInstance()->runWithScene(scene);
    eng::Node* panel = eng::Node::create();
    scene->addChild(panel);
    NodeTool::popOutAndHide(panel);
    frames(20);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FLOAT_EQ(panel->getScale(), 0.5f);
    EXPECT_EQ(panel->getOpacity(), 0);
    NodeTool::scaleSize(panel);
    EXPECT_FLOAT_EQ(panel->getScale(), 0.5f);
    // The pop overshoots: from 0.5 it reaches 1.1 after twelve frames, and six more bring it back
    // to 1.0.
    frames(12);
    EXPECT_FLOAT_EQ(panel->getScale(), 1.1f);
    EXPECT_EQ(panel->getOpacity(), 255);
    frames(6);
    EXPECT_FLOAT_EQ(panel->getScale(), 1.0f);
    EXPECT_FALSE(panel->isVisible()) << "callers make it visible first";
}

TEST_F(NodeToolTest, TipFloatsUpFadesAndLeaves) {
    eng::Scene* scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    NodeTool::setTip(scene, "coins not enough");
    // Stops the test if there is no tip, since the next line takes the first child.
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    eng::Node* tip = scene->getChildren()[0];
    EXPECT_EQ(tip->getPosition(), eng::Vec2(270, 250));
    EXPECT_EQ(tip->getLocalZOrder(), 20);
    EXPECT_EQ(tip->getColor(), eng::Color3B::yellow());
    // Halfway through, the tip has risen from 250 to 350, with half a unit allowed for frame
    // timing. After 61 frames in all it must have removed itself from the scene.
    frames(30);
    EXPECT_NEAR(tip->getPositionY(), 350, 0.5f);
    frames(31);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
