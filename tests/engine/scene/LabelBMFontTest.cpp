// Bitmap-font text: sizes from the glyphs, where each glyph is drawn, and fonts that fail to load.
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextBMFont.h"

#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui_test::UiTest;

// Keeps every triangle it is asked to draw.
class RecordingRenderer : public eng::Renderer {
public:
    eng::TextureId createTexture(const eng::Image&) override { return nextId_++; }
    void destroyTexture(eng::TextureId) override {}
    eng::TextureId createRenderTarget(int, int) override { return nextId_++; }
    void setRenderTarget(eng::TextureId, const eng::Viewport&) override {}
    void clear(const eng::Color4B&) override { vertices.clear(); }
    void drawTriangles(eng::TextureId, const eng::Vertex* v, int count) override {
        vertices.insert(vertices.end(), v, v + count);
    }
    void present() override {}
    bool readFrame(eng::Image&) override { return false; }
    int frameWidth() const override { return 540; }
    int frameHeight() const override { return 960; }

    std::vector<eng::Vertex> vertices;

private:
    eng::TextureId nextId_ = 1;
};

class LabelBMFontTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        writeTestFont();
    }
};

TEST_F(LabelBMFontTest, ContentSizeComesFromTheGlyphs) {
    struct Case {
        const char* text;
        float width;
        float height;
    };
    const Case cases[] = {
        {"0", 12, 20},        // one advance
        {"01", 21, 20},       // advances add up
        {"0 1", 27, 20},      // a space advances without a picture
        {"W", 16, 20},        // a glyph reaching past its advance widens the line
        {"0W", 28, 20},       // ... also after other glyphs
        {"01\n0", 21, 40},    // the widest line, two line heights
        {"0\n", 12, 40},      // a trailing newline opens an empty line
        {"\xC3\xA9", 8, 20},  // UTF-8 characters beyond ASCII
        {"", 0, 0},           // nothing to show
    };
    eng::LabelBMFont* label = eng::LabelBMFont::create("", "fonts/t.fnt");
    ASSERT_NE(label, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        label->setString(c.text);
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_FLOAT_EQ(label->getContentSize().width, c.width);
        EXPECT_FLOAT_EQ(label->getContentSize().height, c.height);
    }
    EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(label->getLineHeight(), 20.0f);
}

TEST_F(LabelBMFontTest, CharactersTheFontLacksAreSkippedAndLogged) {
    eng::LogCapture log;
    eng::LabelBMFont* label = eng::LabelBMFont::create("0?1", "fonts/t.fnt");
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 21.0f);
    EXPECT_TRUE(log.contains("fonts/t.fnt"));
    // Rewriting the same text every frame does not fill the log.
    log.clear();
    label->setString("0?1");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LabelBMFontTest, GlyphsAreDrawnWhereTheLayoutPutsThem) {
    RecordingRenderer renderer;
    eng::Director* director = eng::Director::getInstance();
    eng::Renderer* previous = director->getRenderer();
    director->setRenderer(&renderer);
    eng::TextureCache::getInstance().removeAllTextures();
    {
        eng::Scene* scene = runEmptyScene();
        eng::LabelBMFont* label = eng::LabelBMFont::create("0 1", "fonts/t.fnt");
        ASSERT_NE(label, nullptr);
        label->setAnchorPoint(eng::Vec2(0, 0));
        label->setPosition(100, 200);
        label->setColor(eng::Color3B(10, 20, 30));
        label->setOpacity(128);
        scene->addChild(label);
        director->drawScene();

        // Two quads: the space has no picture.
        ASSERT_EQ(renderer.vertices.size(), 12u);
        // '0': 10 x 14 at x offset 1, its top 3 below the line's top (y = 20).
        const eng::Vertex& bl0 = renderer.vertices[0];
        const eng::Vertex& tr0 = renderer.vertices[2];
        EXPECT_FLOAT_EQ(bl0.x, 101.0f);
        EXPECT_FLOAT_EQ(bl0.y, 203.0f);
        EXPECT_FLOAT_EQ(tr0.x, 111.0f);
        EXPECT_FLOAT_EQ(tr0.y, 217.0f);
        // Its picture: the page's top-left 10 x 14 pixels.
        EXPECT_FLOAT_EQ(bl0.u, 0.0f);
        EXPECT_FLOAT_EQ(bl0.v, 14.0f / 64.0f);
        EXPECT_FLOAT_EQ(tr0.u, 10.0f / 64.0f);
        EXPECT_FLOAT_EQ(tr0.v, 0.0f);
        EXPECT_EQ(bl0.color, eng::Color4B(10, 20, 30, 128));
        // '1' starts after the advances of '0' and the space.
        EXPECT_FLOAT_EQ(renderer.vertices[6].x, 118.0f);
        EXPECT_FLOAT_EQ(renderer.vertices[6].u, 10.0f / 64.0f);
    }
    director->reset();
    eng::TextureCache::getInstance().removeAllTextures();
    director->setRenderer(previous);
}

TEST_F(LabelBMFontTest, FontsThatCannotBeLoadedGiveNullAndOneLine) {
    struct Case {
        const char* name;
        const char* fnt;  // null: the file is not written
        bool writePage;
    };
    const Case cases[] = {
        {"fonts/none.fnt", nullptr, false},
        {"fonts/nopage.fnt", "common lineHeight=20 pages=1\npage id=0 file=\"gone.png\"\n", false},
        {"fonts/nocommon.fnt", "page id=0 file=\"t.png\"\nchar id=48 x=0 y=0\n", true},
        {"fonts/badchar.fnt",
         "common lineHeight=20 pages=1\npage id=0 file=\"t.png\"\nchar id=48 x=zero\n", true},
        {"fonts/twopages.fnt", "common lineHeight=20 pages=2\npage id=0 file=\"t.png\"\n", true},
        {"fonts/escape.fnt", "common lineHeight=20 pages=1\npage id=0 file=\"../../t.png\"\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fnt) writeFile(c.name, c.fnt);
        eng::LogCapture log;
        EXPECT_EQ(eng::LabelBMFont::create("0", c.name), nullptr);
        EXPECT_TRUE(log.contains(c.name));
        EXPECT_GE(log.lines().size(), 1u);
    }
    // The usual case, a font that is not there, is exactly one line.
    eng::LogCapture log;
    EXPECT_EQ(eng::LabelBMFont::create("0", "fonts/none.fnt"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(LabelBMFontTest, AFailedFontSwitchKeepsTheOldFont) {
    eng::LabelBMFont* label = eng::LabelBMFont::create("01", "fonts/t.fnt");
    ASSERT_NE(label, nullptr);
    eng::LogCapture log;
    EXPECT_FALSE(label->setFntFile("fonts/none.fnt"));
    EXPECT_EQ(label->getFntFile(), "fonts/t.fnt");
    EXPECT_FLOAT_EQ(label->getContentSize().width, 21.0f);
}

TEST_F(LabelBMFontTest, TextWidgetTakesTheSizeOfItsText) {
    eng::ui::TextBMFont* text = eng::ui::TextBMFont::create("0", "fonts/t.fnt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getContentSize(), eng::Size(12, 20));
    text->setString("01\n0");
    EXPECT_EQ(text->getString(), "01\n0");
    EXPECT_EQ(text->getContentSize(), eng::Size(21, 40));
    EXPECT_FALSE(text->isTouchEnabled());

    // Without a font it keeps the text and shows it once a font arrives.
    eng::ui::TextBMFont* later = eng::ui::TextBMFont::create();
    later->setString("01");
    EXPECT_EQ(later->getContentSize(), eng::Size());
    ASSERT_TRUE(later->setFntFile("fonts/t.fnt"));
    EXPECT_EQ(later->getContentSize(), eng::Size(21, 20));
}

}  // namespace
