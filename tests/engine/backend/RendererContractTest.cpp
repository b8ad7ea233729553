// What every renderer that draws pixels must do alike (the processor's and OpenGL ES 2 through
// EGL): colours, blending, the design-to-pixel mapping, the letterbox, batching and bad input.
#include "engine/base/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include "support/RenderFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace render_test;

enum class Kind { SOFTWARE, GLES };

std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
    return info.param == Kind::SOFTWARE ? "Software" : "Gles";
}

class RendererContractTest : public RenderTest, public ::testing::WithParamInterface<Kind> {
protected:
    eng::Renderer* installRenderer(int width = 540, int height = 960) {
        if (GetParam() == Kind::GLES) return installGles(width, height);
        return installSoftware(width, height);
    }
    // The gathered draws of the last frame, whichever renderer drew it.
    int lastDrawCalls(eng::Renderer* renderer) {
        if (auto* gles = dynamic_cast<eng::RendererGles2*>(renderer))
            return gles->lastFrameDrawCalls();
        return static_cast<eng::RendererSoftware*>(renderer)->lastFrameDrawCalls();
    }
    void setBatching(eng::Renderer* renderer, bool batching) {
        if (auto* gles = dynamic_cast<eng::RendererGles2*>(renderer)) {
            gles->setBatching(batching);
        } else {
            static_cast<eng::RendererSoftware*>(renderer)->setBatching(batching);
        }
    }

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

TEST_P(RendererContractTest, RedSpriteOnColourLayerAtDesignSize) {
    eng::Renderer* drawer = installRenderer();
    ASSERT_NE(drawer, nullptr);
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

TEST_P(RendererContractTest, LetterboxBarsAreBlackOnASquareFrame) {
    eng::Renderer* drawer = installRenderer(1080, 1080);
    ASSERT_NE(drawer, nullptr);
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

TEST_P(RendererContractTest, DesignYUpLandsOnTopRows) {
    ASSERT_NE(installRenderer(), nullptr);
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

class RendererTintTest : public RenderTest, public ::testing::WithParamInterface<TintCase> {};

TEST_P(RendererTintTest, VertexColourModulatesTheTextureAndBlends) {
    const TintCase& c = GetParam();
    for (bool gles : {false, true}) {
        if (gles) {
            ASSERT_NE(installGles(), nullptr);
        } else {
            installSoftware();
        }
        eng::Scene* scene = runEmptyScene();
        eng::Sprite* sprite = solidSprite(100, 100, c.picture);
        sprite->setPosition(270, 480);
        sprite->setColor(c.tint);
        sprite->setOpacity(c.opacity);
        scene->addChild(sprite);
        eng::Image frame = drawFrame();
        EXPECT_TRUE(pixelIs(frame, 270, 480, c.expected, 10))
            << c.name << (gles ? " (gles)" : " (software)");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RendererTintTest,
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

TEST_P(RendererContractTest, ClearColourFillsOnlyTheDesignArea) {
    ASSERT_NE(installRenderer(1080, 1080), nullptr);
    runEmptyScene();
    eng::Director::getInstance()->setClearColor(eng::Color4B(40, 80, 120, 255));
    eng::Image frame = drawFrame();
    eng::Director::getInstance()->setClearColor(eng::Color4B(0, 0, 0, 255));
    EXPECT_TRUE(pixelIs(frame, 540, 540, {40, 80, 120, 255}, 2));
    EXPECT_TRUE(pixelIs(frame, 100, 540, BLACK, 0));
}

TEST_P(RendererContractTest, CountsDrawCallsAndVerticesOfTheFrame) {
    eng::Renderer* drawer = installRenderer();
    ASSERT_NE(drawer, nullptr);
    runRedOnBlue();
    eng::Director::getInstance()->drawScene();  // draws and presents: counters restart
    EXPECT_EQ(drawer->drawCallsThisFrame(), 0);
    eng::Director* director = eng::Director::getInstance();
    drawer->setRenderTarget(0, director->getViewport());
    director->getRunningScene()->visit(*drawer, eng::DrawState{});
    // The layer and the square: two textures, or two places on one atlas page.
    EXPECT_EQ(drawer->drawCallsThisFrame(), GetParam() == Kind::GLES ? 1 : 2);
    EXPECT_EQ(drawer->verticesThisFrame(), 12);
}

TEST_P(RendererContractTest, DrawsOfOneTextureInARowGoOutAsOneCallAndDrawTheSame) {
    eng::Renderer* drawer = installRenderer();
    ASSERT_NE(drawer, nullptr);
    // Red, red, blue, red: three runs of one texture, the last red drawn over the blue; on the
    // GPU both pictures share a page, so all four go out at once.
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
    EXPECT_EQ(lastDrawCalls(drawer), GetParam() == Kind::GLES ? 1 : 3);
    setBatching(drawer, false);
    eng::Image single = drawFrame();
    EXPECT_EQ(lastDrawCalls(drawer), 4);
    ASSERT_EQ(gathered.rgba.size(), single.rgba.size());
    EXPECT_TRUE(gathered.rgba == single.rgba);
    // Design y up: (110, 110) is row 960 - 110 of the frame; the red on top wins there.
    EXPECT_TRUE(pixelIs(gathered, 115, 960 - 115, RED));
    EXPECT_TRUE(pixelIs(gathered, 85, 960 - 100, BLUE));
}

TEST_P(RendererContractTest, RefusesBadInputWithOneLogLine) {
    eng::Renderer* drawer = installRenderer();
    ASSERT_NE(drawer, nullptr);
    eng::LogCapture log;
    EXPECT_EQ(drawer->createTexture(eng::Image()), 0u);
    EXPECT_EQ(log.lines().size(), 1u);
    eng::Image shortImage = solidImage(4, 4, RED);
    shortImage.rgba.resize(10);
    EXPECT_EQ(drawer->createTexture(shortImage), 0u);
    EXPECT_EQ(drawer->createRenderTarget(0, 10), 0u);
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_P(RendererContractTest, DestroyedTextureDrawsNothing) {
    eng::Renderer* drawer = installRenderer();
    ASSERT_NE(drawer, nullptr);
    eng::TextureId id = drawer->createTexture(solidImage(4, 4, RED));
    ASSERT_NE(id, 0u);
    drawer->destroyTexture(id);
    eng::Vertex v[3] = {{0, 0, 0, 0, WHITE}, {540, 0, 1, 0, WHITE}, {0, 960, 0, 1, WHITE}};
    drawer->setRenderTarget(0, eng::Director::getInstance()->getViewport());
    drawer->clear(BLACK);
    drawer->drawTriangles(id, v, 3);
    drawer->present();
    eng::Image frame;
    ASSERT_TRUE(drawer->readFrame(frame));
    EXPECT_TRUE(pixelIs(frame, 20, 900, BLACK, 0));
}

// A picture laid texel on pixel still lets what is under it show through its see-through
// texels and a faded draw, and the same picture drawn larger afterwards is still drawn.
TEST_P(RendererContractTest, PicturesLaidTexelOnPixelCoverOnlyWhereTheyAreSolid) {
    eng::Renderer* drawer = installRenderer(8, 8);
    ASSERT_NE(drawer, nullptr);
    // Four texels in a row: green on the left half, see-through on the right.
    eng::Image halfSeeThrough = solidImage(4, 1, GREEN);
    halfSeeThrough.rgba[11] = 0;
    halfSeeThrough.rgba[15] = 0;
    eng::TextureId picture = drawer->createTexture(halfSeeThrough);
    eng::TextureId solid = drawer->createTexture(solidImage(4, 1, GREEN));
    ASSERT_NE(picture, 0u);
    ASSERT_NE(solid, 0u);
    eng::Viewport viewport;
    viewport.designHeight = 8;
    drawer->setRenderTarget(0, viewport);
    drawer->clear(RED);
    // The picture `row` rows from the top, at `scale` times its size, `fade` its opacity.
    auto strip = [drawer](eng::TextureId texture, int row, uint8_t fade, float scale = 1) {
        const eng::Color4B tint{255, 255, 255, fade};
        const float top = 8.0f - static_cast<float>(row);
        const float bottom = top - scale;
        const float right = 4 * scale;
        eng::Vertex v[6] = {{0, top, 0, 0, tint},        {right, top, 1, 0, tint},
                            {0, bottom, 0, 1, tint},     {right, top, 1, 0, tint},
                            {right, bottom, 1, 1, tint}, {0, bottom, 0, 1, tint}};
        drawer->drawTriangles(texture, v, 6);
    };
    strip(picture, 0, 255);
    strip(solid, 2, 255);
    strip(solid, 4, 128);
    strip(solid, 6, 255, 2);  // twice the size: filtered again
    drawer->present();
    eng::Image frame;
    ASSERT_TRUE(drawer->readFrame(frame));
    EXPECT_TRUE(pixelIs(frame, 0, 0, GREEN, 0));
    EXPECT_TRUE(pixelIs(frame, 3, 0, RED, 0)) << "the see-through texels hid the red";
    EXPECT_TRUE(pixelIs(frame, 4, 0, RED, 0));
    EXPECT_TRUE(pixelIs(frame, 0, 2, GREEN, 0));
    EXPECT_TRUE(pixelIs(frame, 3, 2, GREEN, 0));
    EXPECT_TRUE(pixelIs(frame, 1, 4, eng::Color4B{127, 128, 0, 255}, 2)) << "the fade was lost";
    EXPECT_TRUE(pixelIs(frame, 7, 7, GREEN, 0));
    EXPECT_TRUE(pixelIs(frame, 7, 5, RED, 0));
}

TEST_P(RendererContractTest, NoFrameBeforeTheFirstPresent) {
    eng::Renderer* drawer = installRenderer(64, 64);
    ASSERT_NE(drawer, nullptr);
    eng::Image frame;
    EXPECT_FALSE(drawer->readFrame(frame));
}

INSTANTIATE_TEST_SUITE_P(Renderers, RendererContractTest,
                         ::testing::Values(Kind::SOFTWARE, Kind::GLES), kindName);

}  // namespace

namespace {

// Two off-screen GPU renderers alive at once (a test's reference and a host's, say): each draws
// into its own context, whichever was made last.
TEST(RendererGles2Contexts, TwoOffscreenRenderersEachDrawTheirOwnFrame) {
    std::unique_ptr<eng::RendererGles2> first = eng::RendererGles2::createOffscreen(8, 8);
    std::unique_ptr<eng::RendererGles2> second = eng::RendererGles2::createOffscreen(8, 8);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    eng::TextureId red = first->createTexture(solidImage(2, 2, RED));
    eng::TextureId green =
        first->createTexture(solidImage(1100, 2, GREEN));  // a texture of its own
    // The second's GL names differ from the first's, so drawing in the wrong context shows.
    second->createTexture(solidImage(1100, 2, WHITE));
    second->createTexture(solidImage(1200, 2, WHITE));
    eng::TextureId blue = second->createTexture(solidImage(2, 2, BLUE));
    eng::Viewport viewport;
    viewport.designHeight = 8;
    auto fill = [&viewport](eng::RendererGles2& renderer, eng::TextureId texture) {
        renderer.setRenderTarget(0, viewport);
        renderer.clear(BLACK);
        eng::Vertex v[6] = {{0, 0, 0, 1, WHITE}, {8, 0, 1, 1, WHITE}, {8, 8, 1, 0, WHITE},
                            {0, 0, 0, 1, WHITE}, {8, 8, 1, 0, WHITE}, {0, 8, 0, 0, WHITE}};
        renderer.drawTriangles(texture, v, 6);
        renderer.present();
        eng::Image frame;
        EXPECT_TRUE(renderer.readFrame(frame));
        return frame;
    };
    EXPECT_TRUE(pixelIs(fill(*first, red), 4, 4, RED, 0));
    EXPECT_TRUE(pixelIs(fill(*second, blue), 4, 4, BLUE, 0));
    EXPECT_TRUE(pixelIs(fill(*first, green), 4, 4, GREEN, 0)) << "back to the first";
    second.reset();
    EXPECT_TRUE(pixelIs(fill(*first, red), 4, 4, RED, 0)) << "after the other went";
}

}  // namespace
