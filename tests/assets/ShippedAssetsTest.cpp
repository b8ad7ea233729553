// The shipped assets as the engine loads them: sizes the game's geometry depends on, digit strips
// with one readable glyph per cell, the round's backdrop scene, the HUD font and the sounds.
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"
#include "engine/ui/SceneReader.h"

#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Loads shipped files through the engine's own loaders and checks the facts that game code takes
// for granted. Pictures are decoded by load and then judged by size, by single pixels or by inkIn,
// which counts pixels whose alpha reaches this threshold. Where a loader could complain without
// failing, as with the backdrop scene and the font, a log capture is opened before the load and
// must stay empty. The fixture empties the texture cache on both sides of a test, so neither this
// suite nor its neighbours see the other's pictures.
constexpr int OPAQUE = 128;

class ShippedAssetsTest : public testing_support::EngineTest {
protected:
    // Other fixtures cache fake pictures under the same names; start from the real files.
    void SetUp() override {
        EngineTest::SetUp();
        eng::TextureCache::getInstance().removeAllTextures();
    }
    void TearDown() override {
        eng::TextureCache::getInstance().removeAllTextures();
        EngineTest::TearDown();
    }

    static eng::Image load(const std::string& name) {
        eng::Image image;
        // A failed load is only reported here; the size checks that follow in the tests are what
        // stop work on an unusable picture.
        EXPECT_TRUE(eng::TextureCache::loadImage(name, image)) << name;
        return image;
    }
};

// Counts pixels, top row first, in a rectangle that must lie inside the picture, as nothing is
// clamped here.
int inkIn(const eng::Image& image, int x0, int y0, int width, int height) {
    int ink = 0;
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) ink += image.pixel(x, y).a >= OPAQUE ? 1 : 0;
    }
    return ink;
}

TEST_F(ShippedAssetsTest, DigitStripsHoldOneGlyphPerCellOfTheirLabelStyle) {
    struct Case {
        const char* image;
        int cellWidth;
        int cellHeight;
        // Cells follow character codes from here: 12 cells from '.' cover the point, the slash and
        // 0 to 9, while 11 cells from '0' end with the colon.
        char start;
        int cells;
    };
    const Case cases[] = {
        {"effe/combonum.png", 56, 66, '0', 11},  {"effe/levelnum.png", 44, 60, '0', 10},
        {"number/num0.png", 13, 19, '.', 12},    {"number/number0.png", 29, 39, '0', 10},
        {"num/number4.png", 45, 62, '0', 10},    {"qd/SZ_1.png", 20, 24, '0', 10},
        {"qd/SZ_2.png", 20, 24, '0', 10},        {"number/f007.png", 31, 36, '0', 10},
        {"number/num1.png", 40, 53, '0', 10},    {"number/num2.png", 20, 27, '0', 10},
        {"number/num3.png", 20, 27, '0', 10},    {"number/xxxx.png", 15, 20, '.', 12},
        {"number/num_100.png", 20, 30, '0', 10}, {"number/shuzi.png", 8, 13, '0', 11},
        {"number/num0112.png", 12, 21, '0', 11}, {"number/num100.png", 44, 54, '0', 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        eng::Image strip = load(c.image);
        // Fixes the cell count through the width: number/num0.png must be 12 times 13, so 156
        // wide. A wrong width would shift every later cell, so the test stops.
        ASSERT_EQ(strip.width, c.cells * c.cellWidth);
        ASSERT_EQ(strip.height, c.cellHeight);
        for (int i = 0; i < c.cells; ++i) {
            const int x0 = i * c.cellWidth;
            EXPECT_GT(inkIn(strip, x0, 0, c.cellWidth, c.cellHeight), 0) << "cell " << i;
            // A glyph touching its cell's side would run into its neighbour in a label.
            EXPECT_EQ(inkIn(strip, x0, 0, 1, c.cellHeight), 0) << "cell " << i << " left edge";
            EXPECT_EQ(inkIn(strip, x0 + c.cellWidth - 1, 0, 1, c.cellHeight), 0)
                << "cell " << i << " right edge";
        }
        // The last cell's character is the one a label shows for start + cells - 1.
        std::string all;
        // Spells out one character per cell, so the label shows the whole strip once and its width
        // must equal the strip's: ten cells of 44 make 440 for effe/levelnum.png.
        for (int i = 0; i < c.cells; ++i) all += static_cast<char>(c.start + i);
        eng::LabelAtlas* label =
            eng::LabelAtlas::create(all, c.image, c.cellWidth, c.cellHeight, c.start);
        ASSERT_NE(label, nullptr);
        EXPECT_FLOAT_EQ(label->getContentSize().width, strip.width);
    }
}

TEST_F(ShippedAssetsTest, BallsAreRound200PixelPictures) {
    for (int id = 0; id <= 10; ++id) {
        char name[32];
        std::snprintf(name, sizeof name, "ball/ball%03d.png", id);
        SCOPED_TRACE(name);
        eng::Image ball = load(name);
        // The round derives the ball's body radius from this height.
        ASSERT_EQ(ball.width, 200);
        ASSERT_EQ(ball.height, 200);
        // Clear corners together with the opaque points near the middle of each side tell a full
        // disc from a square or from a ball drawn too small.
        EXPECT_EQ(ball.pixel(0, 0).a, 0) << "corners stay clear";
        EXPECT_EQ(ball.pixel(199, 199).a, 0);
        // Filling the picture: opaque 5 px inside the top, bottom, left and right edges.
        const std::pair<int, int> inside[] = {{100, 5}, {100, 194}, {5, 100}, {194, 100}};
        for (const auto& [x, y] : inside) EXPECT_GE(ball.pixel(x, y).a, 250) << x << "," << y;
    }
}

TEST_F(ShippedAssetsTest, PicturesHaveTheSizesTheGameDrawsThemAt) {
    struct Case {
        const char* image;
        int width;
        int height;
    };
    const Case cases[] = {
        {"ball/arrow.png", 300, 48},     {"ball/arrow1.png", 420, 24},
        {"ball/x.png", 40, 40},          {"ball/2222.png", 50, 36},
        {"ball/landscape.png", 540, 60}, {"ball/portrait.png", 60, 720},
        {"bg/gameBg.png", 540, 960},
    };
    for (const Case& c : cases) {
        eng::Image image = load(c.image);
        EXPECT_EQ(image.width, c.width) << c.image;
        EXPECT_EQ(image.height, c.height) << c.image;
    }
}

TEST_F(ShippedAssetsTest, AimingArrowsPointLeftAwayFromTheirAnchorAtTheRightEnd) {
    // Both are drawn with anchor (1, 0.5) at the launch point: the head is the far, left end.
    eng::Image arrow = load("ball/arrow.png");
    ASSERT_EQ(arrow.width, 300);
    // Measures thickness as ink in a single column, 50 from the left for the head and 250 for the
    // shaft. A shaft of 20 pixels calls for a head of more than 30.
    const int headColumn = inkIn(arrow, 50, 0, 1, arrow.height);
    const int shaftColumn = inkIn(arrow, 250, 0, 1, arrow.height);
    EXPECT_GT(headColumn, shaftColumn * 3 / 2);
    // The last 8 columns hold ink, so no gap opens between the anchor and the arrow.
    EXPECT_GT(inkIn(arrow, arrow.width - 8, 0, 8, arrow.height), 0) << "reaches the launch point";

    eng::Image guide = load("ball/arrow1.png");
    ASSERT_EQ(guide.width, 420);
    // Compares the outer 30 columns at either end, since one column says little about a picture
    // that may be dotted.
    EXPECT_GT(inkIn(guide, 0, 0, 30, guide.height), inkIn(guide, 390, 0, 30, guide.height));
    EXPECT_GT(inkIn(guide, guide.width - 16, 0, 16, guide.height), 0);
}

TEST_F(ShippedAssetsTest, BackdropSceneCoversTheDesignAreaWithoutMissingPictures) {
    eng::LogCapture log;
    eng::Node* root =
        eng::ui::SceneReader::getInstance()->createNodeWithSceneFile("publish/01gameScene.json");
    ASSERT_NE(root, nullptr);
    // The message is evaluated only when the check fails, so front is never called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    ASSERT_GE(root->getChildrenCount(), 1u);
    const eng::Node* backdrop = root->getChildren().front();
    EXPECT_FLOAT_EQ(backdrop->getContentSize().width, 540.0f);
    EXPECT_FLOAT_EQ(backdrop->getContentSize().height, 960.0f);
    // 270 and 480 are half of the 540 by 960 design area.
    EXPECT_FLOAT_EQ(backdrop->getPosition().x, 270.0f);
    EXPECT_FLOAT_EQ(backdrop->getPosition().y, 480.0f);

    // Opaque everywhere, and the score band, the field and the ground strip read apart.
    eng::Image bg = load("bg/gameBg.png");
    ASSERT_EQ(bg.height, 960);
    EXPECT_EQ(inkIn(bg, 0, 0, bg.width, bg.height), bg.width * bg.height);
    // Design y counts from the bottom, so 900 reads row 60 and 40 reads row 920. It must be at
    // least 1, because 0 would ask for row 960, one past the last.
    auto at = [&](int x, int designY) { return bg.pixel(x, 960 - designY); };
    const eng::Color4B band = at(270, 900), field = at(40, 400), ground = at(270, 40);
    // A difference in one colour channel is enough.
    EXPECT_FALSE(band.r == field.r && band.g == field.g && band.b == field.b);
    EXPECT_FALSE(ground.r == field.r && ground.g == field.g && ground.b == field.b);
}

TEST_F(ShippedAssetsTest, HudFontHasEveryLetterDigitAndCommonSign) {
    eng::LogCapture log;
    const std::string text =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,:;!?'\"-+=*/()[]<>%#$_";
    eng::LabelBMFont* label = eng::LabelBMFont::create(text, "fonts/hud.fnt");
    ASSERT_NE(label, nullptr);
    // The text holds every sign the HUD font must have, so a glyph the loader reports as missing
    // leaves a line in the log and shows up here.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_FLOAT_EQ(label->getLineHeight(), 28.0f);
    // A rough lower bound that catches glyphs loaded without a proper advance, which would pile up
    // into a narrow label.
    EXPECT_GT(label->getContentSize().width, 500.0f);
}

TEST_F(ShippedAssetsTest, EverySoundTheGameNamesIsAnMp3) {
    const char* sounds[] = {"music/01intro.mp3", "music/02pop3.mp3",   "music/04pop.mp3",
                            "music/06pop3.mp3",  "music/07lazer.mp3",  "music/08coin.mp3",
                            "music/11kick.mp3",  "music/12system.mp3", "music/13wow.mp3"};
    for (const char* name : sounds) {
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(eng::FileUtils::getInstance().readBytes(name, bytes)) << name;
        // Besides ruling out an empty placeholder, this makes the reads of the first three bytes
        // valid.
        ASSERT_GT(bytes.size(), 256u) << name;
        const bool id3 = bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3';
        // Without an ID3 tag, an MP3 starts with a frame header whose first eleven bits are set: a
        // whole 0xFF, then the top three bits of the next byte. 0xFB passes, as masking it with
        // 0xE0 leaves 0xE0.
        const bool frameSync = bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
        EXPECT_TRUE(id3 || frameSync) << name;
    }
}

}  // namespace
