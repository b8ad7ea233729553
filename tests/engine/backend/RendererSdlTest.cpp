// The SDL renderer drawing off-screen: colours, blending, the design-to-pixel mapping and
// letterbox.
#include "engine/backend/RendererSdl.h"
#include "engine/base/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include "support/RenderFixture.h"

#include <SDL2/SDL.h>  // tests get no SDL include path
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace render_test;

class RendererSdlTest : public RenderTest {
protected:
    // A scene of a blue backdrop with a 100-point red square at the design centre.
    eng::Scene* runRedOnBlue() {
        eng::Scene* scene = runEmptyScene();
        scene->addChild(eng::LayerColor::create(BLUE));
        eng::Sprite* red = solidSprite(10, 10, RED);
        red->setScale(10.0f);
        red->setPosition(270, 480);
        scene->addChild(red);
        return scene;
    }
};

TEST_F(RendererSdlTest, RedSpriteOnColourLayerAtDesignSize) {
    eng::RendererSdl* sdl = installSdl();
    ASSERT_NE(sdl, nullptr);
    runRedOnBlue();
    eng::Image frame = drawFrame();
    ASSERT_EQ(frame.width, 540);
    ASSERT_EQ(frame.height, 960);
    EXPECT_TRUE(pixelIs(frame, 270, 480, RED));
    EXPECT_TRUE(pixelIs(frame, 230, 440, RED));   // inside the square, 40 points from its centre
    EXPECT_TRUE(pixelIs(frame, 270, 560, BLUE));  // below it
    EXPECT_TRUE(pixelIs(frame, 5, 5, BLUE));
    EXPECT_TRUE(pixelIs(frame, 535, 955, BLUE));
}

TEST_F(RendererSdlTest, LetterboxBarsAreBlackOnASquareFrame) {
    eng::RendererSdl* sdl = installSdl(1080, 1080);
    ASSERT_NE(sdl, nullptr);
    runRedOnBlue();
    // A sprite hanging off the design area's left edge must not spill into the bar.
    eng::Sprite* spill = solidSprite(100, 100, GREEN);
    spill->setPosition(0, 480);
    eng::Director::getInstance()->getRunningScene()->addChild(spill);
    eng::Image frame = drawFrame();
    ASSERT_EQ(frame.width, 1080);
    // The design area is 540 x 960 scaled by 1080 / 960 = 1.125: 607.5 pixels wide, centred.
    EXPECT_TRUE(pixelIs(frame, 540, 540, RED));
    EXPECT_TRUE(pixelIs(frame, 10, 540, BLACK));
    EXPECT_TRUE(pixelIs(frame, 1070, 540, BLACK));
    EXPECT_TRUE(pixelIs(frame, 230, 540, BLACK));  // just left of the area (it starts at 236)
    EXPECT_TRUE(pixelIs(frame, 250, 540, GREEN));  // the spilling sprite, inside the area
    EXPECT_TRUE(pixelIs(frame, 245, 100, BLUE));
    EXPECT_TRUE(pixelIs(frame, 835, 1000, BLUE));
}

TEST_F(RendererSdlTest, DesignYUpLandsOnTopRows) {
    ASSERT_NE(installSdl(), nullptr);
    eng::Scene* scene = runEmptyScene();
    eng::Sprite* top = solidSprite(540, 60, GREEN);
    top->setAnchorPoint(eng::Vec2(0, 0));
    top->setPosition(0, 900);
    scene->addChild(top);
    eng::Image frame = drawFrame();
    EXPECT_TRUE(pixelIs(frame, 270, 30, GREEN));   // design y 930 is frame row 30
    EXPECT_TRUE(pixelIs(frame, 270, 930, BLACK));  // design y 30 stays the clear colour
}

struct TintCase {
    const char* name;
    eng::Color4B picture;
    eng::Color3B tint;
    uint8_t opacity;
    eng::Color4B expected;  // over the black clear colour
};

void PrintTo(const TintCase& c, std::ostream* os) { *os << c.name; }

class RendererSdlTintTest : public RendererSdlTest,
                            public ::testing::WithParamInterface<TintCase> {};

TEST_P(RendererSdlTintTest, VertexColourModulatesTheTextureAndBlends) {
    const TintCase& c = GetParam();
    ASSERT_NE(installSdl(), nullptr);
    eng::Scene* scene = runEmptyScene();
    eng::Sprite* sprite = solidSprite(100, 100, c.picture);
    sprite->setPosition(270, 480);
    sprite->setColor(c.tint);
    sprite->setOpacity(c.opacity);
    scene->addChild(sprite);
    eng::Image frame = drawFrame();
    EXPECT_TRUE(pixelIs(frame, 270, 480, c.expected, 10)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RendererSdlTintTest,
    ::testing::Values(
        TintCase{"white tinted green", WHITE, {0, 255, 0}, 255, GREEN},
        TintCase{"red untinted", RED, {255, 255, 255}, 255, RED},
        TintCase{"red tinted blue is black", RED, {0, 0, 255}, 255, BLACK},
        TintCase{"white at half opacity", WHITE, {255, 255, 255}, 128, {128, 128, 128, 255}},
        TintCase{"half-transparent picture",
                 {255, 255, 255, 128},
                 {255, 255, 255},
                 255,
                 {128, 128, 128, 255}},
        TintCase{"invisible", WHITE, {255, 255, 255}, 0, BLACK}),
    [](const ::testing::TestParamInfo<TintCase>& param) {
        std::string name = param.param.name;
        for (char& ch : name) {
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(RendererSdlTest, ClearColourFillsOnlyTheDesignArea) {
    ASSERT_NE(installSdl(1080, 1080), nullptr);
    runEmptyScene();
    eng::Director::getInstance()->setClearColor(eng::Color4B(40, 80, 120, 255));
    eng::Image frame = drawFrame();
    eng::Director::getInstance()->setClearColor(eng::Color4B(0, 0, 0, 255));
    EXPECT_TRUE(pixelIs(frame, 540, 540, {40, 80, 120, 255}, 2));
    EXPECT_TRUE(pixelIs(frame, 100, 540, BLACK, 0));
}

TEST_F(RendererSdlTest, CountsDrawCallsAndVerticesOfTheFrame) {
    eng::RendererSdl* sdl = installSdl();
    ASSERT_NE(sdl, nullptr);
    runRedOnBlue();
    eng::Director::getInstance()->drawScene();  // draws and presents: counters restart
    EXPECT_EQ(sdl->drawCallsThisFrame(), 0);
    eng::Director* director = eng::Director::getInstance();
    sdl->setRenderTarget(0, director->getViewport());
    director->getRunningScene()->visit(*sdl, eng::DrawState{});
    EXPECT_EQ(sdl->drawCallsThisFrame(), 2);
    EXPECT_EQ(sdl->verticesThisFrame(), 12);
}

TEST_F(RendererSdlTest, DrawsOfOneTextureInARowGoOutAsOneCallAndDrawTheSame) {
    eng::RendererSdl* sdl = installSdl();
    ASSERT_NE(sdl, nullptr);
    // Red, red, blue, red: three runs of one texture, the last red drawn over the blue.
    eng::Texture2D* red = eng::Texture2D::create(solidImage(40, 40, RED));
    eng::Texture2D* blue = eng::Texture2D::create(solidImage(40, 40, BLUE));
    eng::Scene* scene = eng::Scene::create();
    struct Place {
        eng::Texture2D* texture;
        float x, y;
    };
    const Place places[] = {{red, 50, 50}, {red, 150, 50}, {blue, 100, 100}, {red, 110, 110}};
    for (const Place& p : places) {
        eng::Sprite* sprite = eng::Sprite::createWithTexture(p.texture);
        sprite->setPosition(p.x, p.y);
        scene->addChild(sprite);
    }
    eng::Director::getInstance()->runWithScene(scene);
    eng::Image gathered = drawFrame();
    EXPECT_EQ(sdl->lastFrameDrawCalls(), 3);
    sdl->setBatching(false);
    eng::Image single = drawFrame();
    EXPECT_EQ(sdl->lastFrameDrawCalls(), 4);
    ASSERT_EQ(gathered.rgba.size(), single.rgba.size());
    EXPECT_TRUE(gathered.rgba == single.rgba);
    // Design y up: (110, 110) is row 960 - 110 of the frame; the red on top wins there.
    EXPECT_TRUE(pixelIs(gathered, 115, 960 - 115, RED));
    EXPECT_TRUE(pixelIs(gathered, 85, 960 - 100, BLUE));
}

// Where SDL has only its software driver, the frame is drawn by our own filler. Pictures at
// their own size on whole pixels are where SDL's own filler is exact too, so there the two
// must agree: the same pixels covered, the same colours to rounding.
TEST_F(RendererSdlTest, OwnPixelsDrawWhatSdlsSoftwareFillerDrawsAtTheDesignSize) {
    auto drawScene = [this](std::unique_ptr<eng::RendererSdl> sdl) {
        install(std::move(sdl));
        eng::Scene* scene = runEmptyScene();
        scene->addChild(eng::LayerColor::create(BLUE));
        const eng::Color3B tints[] = {{255, 255, 255}, {200, 120, 40}, {0, 255, 0}};
        const uint8_t opacities[] = {255, 128, 200};
        for (int i = 0; i < 3; ++i) {
            eng::Sprite* sprite =
                solidSprite(60, 40, {255, 255, 255, static_cast<uint8_t>(i ? 160 : 255)});
            sprite->setPosition(100.0f + 150 * i, 300.0f);
            sprite->setColor(tints[i]);
            sprite->setOpacity(opacities[i]);
            scene->addChild(sprite);
        }
        eng::Sprite* red = solidSprite(10, 10, RED);
        red->setScale(10.0f);
        red->setPosition(270, 600);
        scene->addChild(red);
        return drawFrame();
    };
    std::unique_ptr<eng::RendererSdl> own = eng::RendererSdl::createOffscreen(540, 960);
    ASSERT_NE(own, nullptr);
    if (own->driverName() != "software") GTEST_SKIP() << "SDL picked " << own->driverName();
    EXPECT_TRUE(own->isDrawingOwnPixels());
    eng::Image ours = drawScene(std::move(own));
    std::unique_ptr<eng::RendererSdl> sdls = eng::RendererSdl::createOffscreen(540, 960, false);
    ASSERT_NE(sdls, nullptr);
    EXPECT_FALSE(sdls->isDrawingOwnPixels());
    eng::Image theirs = drawScene(std::move(sdls));
    ASSERT_EQ(ours.rgba.size(), theirs.rgba.size());
    int differing = 0;
    for (size_t i = 0; i < ours.rgba.size(); ++i) {
        if (std::abs(ours.rgba[i] - theirs.rgba[i]) > 2) ++differing;
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(RendererSdlTest, RefusesBadInputWithOneLogLine) {
    eng::RendererSdl* sdl = installSdl();
    ASSERT_NE(sdl, nullptr);
    eng::LogCapture log;
    EXPECT_EQ(sdl->createTexture(eng::Image()), 0u);
    EXPECT_EQ(log.lines().size(), 1u);
    eng::Image shortImage = solidImage(4, 4, RED);
    shortImage.rgba.resize(10);
    EXPECT_EQ(sdl->createTexture(shortImage), 0u);
    EXPECT_EQ(sdl->createRenderTarget(0, 10), 0u);
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(RendererSdlTest, DestroyedTextureDrawsNothing) {
    eng::RendererSdl* sdl = installSdl();
    ASSERT_NE(sdl, nullptr);
    eng::TextureId id = sdl->createTexture(solidImage(4, 4, RED));
    ASSERT_NE(id, 0u);
    sdl->destroyTexture(id);
    eng::Vertex v[3] = {{0, 0, 0, 0, WHITE}, {540, 0, 1, 0, WHITE}, {0, 960, 0, 1, WHITE}};
    sdl->setRenderTarget(0, eng::Director::getInstance()->getViewport());
    sdl->clear(BLACK);
    sdl->drawTriangles(id, v, 3);
    sdl->present();
    eng::Image frame;
    ASSERT_TRUE(sdl->readFrame(frame));
    EXPECT_TRUE(pixelIs(frame, 20, 900, BLACK, 0));
}

// A batch whose picture lies texel on pixel is drawn without filtering (and, when nothing in
// it is see-through, without blending), which is only the same picture where that holds.
TEST(RendererSdlSampling, OnlyUprightUnscaledPicturesOnWholePixelsSkipFiltering) {
    struct Case {
        const char* name;
        float scaleX, scaleY, x, y;
        bool turned;  // the picture's columns run down the frame
        bool expected;
    };
    const Case cases[] = {
        {"at whole pixels", 1, 1, 10, 20, false, true},
        {"at the frame's corner", 1, 1, 0, 0, false, true},
        {"with a transform's rounding", 1, 1, 10.0001f, 19.9999f, false, true},
        {"half a pixel across", 1, 1, 10.5f, 20, false, false},
        {"a quarter pixel down", 1, 1, 10, 20.25f, false, false},
        {"twice the size", 2, 2, 10, 20, false, false},
        {"stretched one way", 1, 3, 10, 20, false, false},
        {"mirrored", -1, 1, 14, 20, false, false},
        {"turned a quarter", 1, 1, 10, 20, true, false},
    };
    // A 4 x 2 picture as two triangles.
    auto quad = [](const Case& c) {
        std::vector<SDL_Vertex> out;
        const float corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& uv : corners) {
            SDL_Vertex v{};
            float across = uv[0] * 4 * c.scaleX;
            float down = uv[1] * 2 * c.scaleY;
            if (c.turned) std::swap(across, down);
            v.position = {c.x + across, c.y + down};
            v.tex_coord = {uv[0], uv[1]};
            v.color = {255, 255, 255, 255};
            out.push_back(v);
        }
        return out;
    };
    for (const Case& c : cases) {
        std::vector<SDL_Vertex> one = quad(c);
        EXPECT_EQ(eng::RendererSdl::texelsOnPixels(one.data(), one.size(), 4, 2), c.expected)
            << c.name;
        // In a batch behind a picture that does lie texel on pixel, the batch follows it.
        std::vector<SDL_Vertex> batch = quad(cases[0]);
        batch.insert(batch.end(), one.begin(), one.end());
        EXPECT_EQ(eng::RendererSdl::texelsOnPixels(batch.data(), batch.size(), 4, 2), c.expected)
            << c.name << ", second in a batch";
    }
}

// SDL's own filler takes the same drawing path as a GL driver: a picture laid texel on pixel
// still lets what is under it show through its see-through texels and a faded draw, and the
// same picture drawn larger afterwards is still drawn.
TEST(RendererSdlStandalone, PicturesLaidTexelOnPixelCoverOnlyWhereTheyAreSolid) {
    std::unique_ptr<eng::RendererSdl> sdl = eng::RendererSdl::createOffscreen(8, 8, false);
    ASSERT_NE(sdl, nullptr);
    if (sdl->isDrawingOwnPixels()) GTEST_SKIP() << "no SDL filler to draw with";
    // Four texels in a row: green on the left half, see-through on the right.
    eng::Image halfSeeThrough = solidImage(4, 1, GREEN);
    halfSeeThrough.rgba[11] = 0;
    halfSeeThrough.rgba[15] = 0;
    eng::TextureId picture = sdl->createTexture(halfSeeThrough);
    eng::TextureId solid = sdl->createTexture(solidImage(4, 1, GREEN));
    ASSERT_NE(picture, 0u);
    ASSERT_NE(solid, 0u);
    eng::Viewport viewport;
    viewport.designHeight = 8;
    sdl->setRenderTarget(0, viewport);
    sdl->clear(RED);
    // The picture `row` rows from the top, at `scale` times its size, `fade` its opacity.
    auto strip = [&sdl](eng::TextureId texture, int row, uint8_t fade, float scale = 1) {
        const eng::Color4B tint{255, 255, 255, fade};
        const float top = 8.0f - static_cast<float>(row);
        const float bottom = top - scale;
        const float right = 4 * scale;
        eng::Vertex v[6] = {{0, top, 0, 0, tint},        {right, top, 1, 0, tint},
                            {0, bottom, 0, 1, tint},     {right, top, 1, 0, tint},
                            {right, bottom, 1, 1, tint}, {0, bottom, 0, 1, tint}};
        sdl->drawTriangles(texture, v, 6);
    };
    strip(picture, 0, 255);
    strip(solid, 2, 255);
    strip(solid, 4, 128);
    strip(solid, 6, 255, 2);  // twice the size: filtered again
    sdl->present();
    eng::Image frame;
    ASSERT_TRUE(sdl->readFrame(frame));
    EXPECT_TRUE(pixelIs(frame, 0, 0, GREEN, 0));
    EXPECT_TRUE(pixelIs(frame, 3, 0, RED, 0)) << "the see-through texels hid the red";
    EXPECT_TRUE(pixelIs(frame, 4, 0, RED, 0));
    EXPECT_TRUE(pixelIs(frame, 0, 2, GREEN, 0));
    EXPECT_TRUE(pixelIs(frame, 3, 2, GREEN, 0));
    EXPECT_TRUE(pixelIs(frame, 1, 4, eng::Color4B{127, 128, 0, 255}, 2)) << "the fade was lost";
    EXPECT_TRUE(pixelIs(frame, 7, 7, GREEN, 0));
    EXPECT_TRUE(pixelIs(frame, 7, 5, RED, 0));
}

TEST(RendererSdlStandalone, NoFrameBeforeTheFirstPresent) {
    std::unique_ptr<eng::RendererSdl> sdl = eng::RendererSdl::createOffscreen(64, 64);
    ASSERT_NE(sdl, nullptr);
    eng::Image frame;
    EXPECT_FALSE(sdl->readFrame(frame));
    EXPECT_TRUE(sdl->isOffscreen());
    EXPECT_FALSE(sdl->driverName().empty());
}

}  // namespace
