// Render textures: a scene drawn off-screen and shown again, upright, on the SDL and headless
// paths.
#include "engine/base/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"

#include "support/RenderFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace render_test;

class RenderTextureTest : public RenderTest {
protected:
    // A scene whose top half is blue and bottom half red, with a green mark at the top left.
    static eng::Scene* twoToneScene() {
        eng::Scene* scene = eng::Scene::create();
        // Scene coordinates run upwards: red covers y 0 to 480, blue 480 to 960, and the mark x 0
        // to 100 and y 860 to 960. The mark is added last so that it is drawn over the blue.
        scene->addChild(eng::LayerColor::create(RED, 540, 480));
        eng::LayerColor* top = eng::LayerColor::create(BLUE, 540, 480);
        top->setPosition(0, 480);
        scene->addChild(top);
        eng::LayerColor* mark = eng::LayerColor::create(GREEN, 100, 100);
        mark->setPosition(0, 860);
        scene->addChild(mark);
        return scene;
    }
};

TEST_F(RenderTextureTest, TheSpriteShowsTheSceneUpright) {
    ASSERT_NE(installSoftware(), nullptr);
    eng::RenderTexture* picture = eng::RenderTexture::renderScene(twoToneScene(), 540, 960);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getPixelsWide(), 540);
    EXPECT_EQ(picture->getPixelsHigh(), 960);

    eng::Scene* shown = runEmptyScene();
    // The middle of the 540 x 960 design, so a picture of that size covers it exactly and frame
    // pixels match scene points.
    picture->setPosition(270, 480);
    shown->addChild(picture);
    eng::Image frame = drawFrame();
    // Frame rows count downwards from the top: row 200 is scene y 760, in the blue half, and row
    // 760 is y 200, in the red one. The green corner also tells a left-right mirrored picture,
    // which the two bands alone could not.
    EXPECT_TRUE(pixelIs(frame, 270, 200, BLUE));
    EXPECT_TRUE(pixelIs(frame, 270, 760, RED));
    EXPECT_TRUE(pixelIs(frame, 40, 40, GREEN));
}

TEST_F(RenderTextureTest, ASpriteOfTheTextureFlippedVerticallyIsUpright) {
    ASSERT_NE(installSoftware(), nullptr);
    eng::RenderTexture* picture = eng::RenderTexture::renderScene(twoToneScene(), 540, 960);
    ASSERT_NE(picture, nullptr);
    eng::Scene* shown = runEmptyScene();
    // A plain sprite of the same texture, without the render texture's own sprite, so the flip has
    // to be set by hand.
    eng::Sprite* flipped = eng::Sprite::createWithTexture(picture->getSprite()->getTexture());
    flipped->setFlippedY(true);
    flipped->setPosition(270, 480);
    shown->addChild(flipped);
    eng::Image frame = drawFrame();
    EXPECT_TRUE(pixelIs(frame, 270, 200, BLUE));
    EXPECT_TRUE(pixelIs(frame, 40, 40, GREEN));

    flipped->setFlippedY(false);
    frame = drawFrame();
    EXPECT_TRUE(pixelIs(frame, 270, 200, RED)) << "unflipped, the picture stands on its head";
    // Upside down, the mark moves from row 40 to row 960 - 40 = 920.
    EXPECT_TRUE(pixelIs(frame, 40, 920, GREEN));
}

TEST_F(RenderTextureTest, BeginClearsToTransparentAndEndReturnsToTheFrame) {
    ASSERT_NE(installSoftware(1080, 1080), nullptr);
    eng::RenderTexture* picture = eng::RenderTexture::create(100, 100);
    ASSERT_NE(picture, nullptr);
    eng::Sprite* square = solidSprite(20, 20, RED);
    // Positions inside the texture are in its own 100 x 100 space, so this is its middle.
    square->setPosition(50, 50);
    picture->begin();
    picture->visitNode(square);
    picture->end();
    EXPECT_FALSE(picture->isDrawing());

    // Over a blue layer the transparent part of the texture lets the blue through, and the
    // frame is letterboxed again after end().
    eng::Scene* shown = runEmptyScene();
    shown->addChild(eng::LayerColor::create(BLUE));
    picture->setPosition(270, 480);
    shown->addChild(picture);
    eng::Image frame = drawFrame();
    // The 540 x 960 design fits the 1080 x 1080 frame at scale 1080 / 960 = 1.125, with bars of
    // about 236 pixels on either side, so x = 10 is black. The red square reaches some 11 pixels
    // from the centre and the texture 56, so 40 pixels to the right lies in its transparent part.
    EXPECT_TRUE(pixelIs(frame, 540, 540, RED));
    EXPECT_TRUE(pixelIs(frame, 540 + 40, 540, BLUE));
    EXPECT_TRUE(pixelIs(frame, 10, 540, BLACK));
}

TEST_F(RenderTextureTest, HeadlessTextureHasTheSizeAndRedirectsDrawing) {
    eng::RendererHeadless* headless = installHeadless();
    // Counted before and after, so textures the renderer may already hold do not matter.
    size_t before = headless->liveTextureCount();
    eng::RenderTexture* picture = eng::RenderTexture::create(200, 120);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(headless->liveTextureCount(), before + 1);
    EXPECT_EQ(picture->getSprite()->getContentSize(), eng::Size(200, 120));
    int w = 0, h = 0;
    ASSERT_TRUE(headless->textureSize(picture->getTexture()->getId(), w, h));
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 120);

    picture->begin();
    EXPECT_EQ(headless->currentTarget(), picture->getTexture()->getId());
    // While drawing goes to the texture, one unit is one pixel and the height is the texture's
    // 120, not that of the design.
    EXPECT_FLOAT_EQ(headless->currentViewport().scale, 1.0f);
    EXPECT_FLOAT_EQ(headless->currentViewport().designHeight, 120.0f);
    picture->visitNode(solidSprite(4, 4, RED));
    EXPECT_EQ(headless->drawCallsThisFrame(), 1);
    picture->end();
    // Target 0 stands for the frame itself, so end() has to restore it or later drawing would
    // still go into the texture.
    EXPECT_EQ(headless->currentTarget(), 0u);
}

TEST_F(RenderTextureTest, WithoutARendererItStillHasItsSize) {
    // No renderer is installed here on purpose; the call must still return an object that can be
    // laid out by its size.
    eng::RenderTexture* picture = eng::RenderTexture::renderScene(twoToneScene(), 540, 960);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getTexture()->getContentSize(), eng::Size(540, 960));
}

TEST_F(RenderTextureTest, RefusesAnEmptySize) {
    installHeadless();
    // In place before the call, so that it catches the one line the refusal logs. A single zero
    // side is enough to be refused.
    eng::LogCapture log;
    EXPECT_EQ(eng::RenderTexture::create(0, 100), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
