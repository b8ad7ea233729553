// The headless renderer: texture ids, target bookkeeping and per-frame counts.
#include "engine/backend/RendererHeadless.h"
#include "engine/base/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include "support/RenderFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace render_test;

class RendererHeadlessTest : public RenderTest {};

TEST_F(RendererHeadlessTest, CountsWhatTheLastFrameDrew) {
    eng::RendererHeadless* headless = installHeadless();
    eng::Scene* scene = runEmptyScene();
    scene->addChild(eng::LayerColor::create(BLUE));
    scene->addChild(solidSprite(8, 8, RED));
    // The hidden sprite is there to show that invisible nodes cost no draw call.
    eng::Sprite* hidden = solidSprite(8, 8, RED);
    hidden->setVisible(false);
    scene->addChild(hidden);
    frames(1);
    EXPECT_EQ(headless->lastFrameDrawCalls(), 2);
    // The colour layer and the visible sprite are one quad each: two triangles, six vertices, so
    // 12 in all.
    EXPECT_EQ(headless->lastFrameVertices(), 12);
    EXPECT_EQ(headless->drawCallsThisFrame(), 0);  // the frame was presented
    EXPECT_EQ(headless->presentedFrames(), 1);

    // An empty scene draws nothing, yet its frame is still presented and counted.
    scene->removeAllChildren();
    frames(1);
    EXPECT_EQ(headless->lastFrameDrawCalls(), 0);
    EXPECT_EQ(headless->presentedFrames(), 2);
}

TEST_F(RendererHeadlessTest, TexturesGetDistinctIdsAndAreForgottenWhenDestroyed) {
    eng::RendererHeadless renderer(100, 50);
    EXPECT_EQ(renderer.frameWidth(), 100);
    EXPECT_EQ(renderer.frameHeight(), 50);
    // A set drops duplicates, so six entries after six creations prove that the ids are distinct,
    // across textures and render targets alike.
    std::set<eng::TextureId> ids;
    for (int i = 0; i < 5; ++i) ids.insert(renderer.createTexture(solidImage(3, 2, RED)));
    ids.insert(renderer.createRenderTarget(30, 20));
    EXPECT_EQ(ids.size(), 6u);
    // Zero is reserved: creation returns it on refusal, and as a target it means the frame itself.
    EXPECT_EQ(ids.count(0), 0u);
    EXPECT_EQ(renderer.liveTextureCount(), 6u);
    int w = 0, h = 0;
    // The render target was created last, so the largest id is taken to be its own. This relies on
    // ids growing with each creation.
    eng::TextureId target = *ids.rbegin();
    ASSERT_TRUE(renderer.textureSize(target, w, h));
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    for (eng::TextureId id : ids) renderer.destroyTexture(id);
    EXPECT_EQ(renderer.liveTextureCount(), 0u);
    EXPECT_FALSE(renderer.textureSize(target, w, h));
}

TEST_F(RendererHeadlessTest, TexturesOfSpritesAreReleasedWithTheirNodes) {
    eng::RendererHeadless* headless = installHeadless();
    eng::Scene* scene = runEmptyScene();
    scene->addChild(solidSprite(4, 4, RED));
    frames(1);
    EXPECT_EQ(headless->liveTextureCount(), 1u);
    // Removing the node drops the last use of its texture. The count is read after one more frame,
    // so the test doesn't demand that the release happens at once.
    scene->removeAllChildren();
    frames(1);
    EXPECT_EQ(headless->liveTextureCount(), 0u);
}

TEST_F(RendererHeadlessTest, RefusalsAndTargetsAreChecked) {
    eng::RendererHeadless renderer;
    eng::LogCapture log;
    EXPECT_EQ(renderer.createTexture(eng::Image()), 0u);
    EXPECT_EQ(renderer.createRenderTarget(-1, 4), 0u);
    // One line for each refusal: the empty image and the negative width.
    EXPECT_EQ(log.lines().size(), 2u);

    eng::TextureId picture = renderer.createTexture(solidImage(2, 2, RED));
    renderer.setRenderTarget(picture, eng::Viewport{});
    // The refused call leaves the frame as target instead of half switching.
    EXPECT_EQ(renderer.currentTarget(), 0u) << "a plain texture is not a target";
    EXPECT_EQ(log.lines().size(), 3u);

    eng::TextureId target = renderer.createRenderTarget(8, 8);
    renderer.setRenderTarget(target, eng::Viewport{});
    EXPECT_EQ(renderer.currentTarget(), target);
    // Destroying the current target must also unset it, or later draws would go to an id that no
    // longer exists.
    renderer.destroyTexture(target);
    EXPECT_EQ(renderer.currentTarget(), 0u);

    eng::Image frame;
    // This renderer only counts draws and keeps no pixels, so there is no frame to hand out.
    EXPECT_FALSE(renderer.readFrame(frame));
}

}  // namespace
