// System-font labels: sizes follow the text, layout options, missing fonts, and a drawn label.
#include "engine/base/Log.h"
#include "engine/scene/FontRegistry.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Scene.h"

#include "support/RenderFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace render_test;

// Runs each test against the machine's own default font, registered under a fixed name so that no
// test depends on which font that is. Tests install the renderer they need themselves, so one that
// installs none checks labels without it.
class LabelTTFTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        font = eng::FontRegistry::getInstance().getDefaultFont();
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_FALSE(font.empty()) << "no system font installed";
        eng::FontRegistry::getInstance().registerFont("Test Sans", font);
    }
    void TearDown() override {
        eng::FontRegistry::getInstance().unregisterFont("Test Sans");
        RenderTest::TearDown();
    }

    // The label comes back unowned: unless a scene or a reference takes it, it goes when the
    // autorelease pool is cleared. Empty dimensions leave the size to the text.
    static eng::LabelTTF* label(const std::string& text, float size = 24,
                                const eng::Size& dimensions = eng::Size()) {
        return eng::LabelTTF::create(text, "Test Sans", size, dimensions);
    }

    std::string font;
};

TEST_F(LabelTTFTest, WidthGrowsWithTheTextAndHeightWithTheLines) {
    installHeadless();
    eng::LabelTTF* one = label("8");
    eng::LabelTTF* four = label("8888");
    eng::LabelTTF* twoLines = label("8888\n8888");
    ASSERT_TRUE(one && four && twoLines);
    EXPECT_GT(one->getContentSize().width, 0);
    // A bound with slack for rounding: if one digit is 13 wide, four must pass 39 rather than hit
    // 52 exactly.
    EXPECT_GT(four->getContentSize().width, 3 * one->getContentSize().width);
    EXPECT_FLOAT_EQ(twoLines->getContentSize().width, four->getContentSize().width);
    EXPECT_GT(twoLines->getContentSize().height, 1.5f * four->getContentSize().height);
    EXPECT_GT(label("8", 48)->getContentSize().height, 1.5f * one->getContentSize().height);
}

TEST_F(LabelTTFTest, SetStringResizesAndSkipsUnchangedText) {
    eng::RendererHeadless* headless = installHeadless();
    eng::LabelTTF* text = label("12");
    ASSERT_NE(text, nullptr);
    float narrow = text->getContentSize().width;
    eng::Texture2D* first = text->getTexture();
    text->setString("12");
    // The same pointer shows that setting equal text built no new picture.
    EXPECT_EQ(text->getTexture(), first);
    text->setString("123456");
    EXPECT_GT(text->getContentSize().width, narrow);
    EXPECT_EQ(text->getString(), "123456");
    EXPECT_NE(text->getTexture()->getId(), 0u);
    // The label was never added to a parent, so the pool's reference is the last one. Clearing it
    // destroys the label with its texture, and neither `text` nor `first` may be used afterwards.
    eng::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(headless->liveTextureCount(), 0u) << "nobody holds the label: nothing is left";
}

TEST_F(LabelTTFTest, DimensionsFixTheSizeAndWrapLongText) {
    installHeadless();
    eng::LabelTTF* boxed = label("hi", 24, eng::Size(300, 100));
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->getContentSize(), eng::Size(300, 100));
    // Width 120 is fixed, while height 0 lets the box grow with the wrapped lines.
    eng::LabelTTF* wrapped = label("many words that cannot fit on one line", 24, eng::Size(120, 0));
    eng::LabelTTF* single = label("many words that cannot fit on one line", 24);
    ASSERT_TRUE(wrapped && single);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().width, 120);
    // Two lines would give about 2.0 times the single height, so passing 2.5 takes at least three.
    EXPECT_GT(wrapped->getContentSize().height, 2.5f * single->getContentSize().height);
    // A single word wider than the box is cut rather than overflowing it.
    eng::LabelTTF* longWord = label("WWWWWWWWWWWWWWWWWWWW", 24, eng::Size(60, 0));
    ASSERT_NE(longWord, nullptr);
    EXPECT_GT(longWord->getContentSize().height, 2.5f * single->getContentSize().height);
}

TEST_F(LabelTTFTest, EmptyTextHasNoPictureButALineHeight) {
    installHeadless();
    eng::LabelTTF* empty = label("");
    // Empty text still yields a label; null is kept for a font that fails to load.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_FLOAT_EQ(empty->getContentSize().width, 0);
    EXPECT_GT(empty->getContentSize().height, 0);
    empty->setString("7");
    EXPECT_NE(empty->getTexture(), nullptr);
}

TEST_F(LabelTTFTest, AMissingFontFileGivesOneLogLineAndNull) {
    installHeadless();
    eng::FontRegistry::getInstance().registerFont("Gone", "/nonexistent/gone.ttf");
    // Capturing starts after the registration, so the one line counted below comes from create.
    eng::LogCapture log;
    EXPECT_EQ(eng::LabelTTF::create("x", "Gone", 20), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Gone"));
    // TearDown takes out only "Test Sans", so this name must be removed here or it would stay in
    // the shared registry.
    eng::FontRegistry::getInstance().unregisterFont("Gone");
}

TEST_F(LabelTTFTest, UnregisteredNamesFallBackToTheDefaultFont) {
    installHeadless();
    EXPECT_EQ(eng::FontRegistry::getInstance().pathFor("No Such Family"), font);
    eng::LogCapture log;
    EXPECT_NE(eng::LabelTTF::create("x", "No Such Family", 20), nullptr);
    // Falling back is silent, unlike a registered font whose file is missing.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LabelTTFTest, WorksWithoutAnyRenderer) {
    eng::LabelTTF* text = label("headless");
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->getContentSize().width, 0);
}

TEST_F(LabelTTFTest, TextIsDrawnInTheNodeColour) {
    // The test reads pixels back, so it needs the renderer that really draws.
    ASSERT_NE(installSoftware(), nullptr);
    eng::Scene* scene = runEmptyScene();
    eng::LabelTTF* text = label("\xE2\x96\x88\xE2\x96\x88", 80);  // two full blocks
    ASSERT_NE(text, nullptr);
    text->setColor(eng::Color3B(255, 0, 0));
    text->setPosition(270, 480);
    scene->addChild(text);
    eng::Image frame = drawFrame();
    int red = 0, other = 0;
    // The window spans 70 pixels either side of x = 270 and 40 either side of y = 480, 11200
    // pixels in all.
    for (int y = 440; y < 520; ++y) {
        for (int x = 200; x < 340; ++x) {
            eng::Color4B p = frame.pixel(x, y);
            // Black background and dark red edges such as (120, 0, 0) count as neither; white text
            // would count as other, showing that the colour was not applied.
            if (p.r > 200 && p.g < 40 && p.b < 40) ++red;
            if (p.g > 40 || p.b > 40) ++other;
        }
    }
    EXPECT_GT(red, 500);
    EXPECT_EQ(other, 0);
}

}  // namespace
