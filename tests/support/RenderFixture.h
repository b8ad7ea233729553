// Test fixture: the director drawing through a renderer the test chooses, with pictures made in
// code.
#pragma once

#include "engine/backend/RendererGles2.h"
#include "engine/backend/RendererHeadless.h"
#include "engine/backend/RendererSoftware.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"

#include "support/EngineTest.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <memory>

namespace render_test {

using test_pictures::solidImage;

/// A sprite of one colour, `width` x `height` points.
inline eng::Sprite* solidSprite(int width, int height, const eng::Color4B& color) {
    return eng::Sprite::createWithTexture(eng::Texture2D::create(solidImage(width, height, color)));
}

/// True when every channel is within `tolerance` (renderers differ at edges and in rounding).
inline bool near(const eng::Color4B& a, const eng::Color4B& b, int tolerance = 8) {
    auto close = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

inline ::testing::AssertionResult pixelIs(const eng::Image& frame, int x, int y,
                                          const eng::Color4B& want, int tolerance = 8) {
    eng::Color4B got = frame.pixel(x, y);
    if (near(got, want, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is (" << int(got.r) << ", " << int(got.g) << ", "
           << int(got.b) << ", " << int(got.a) << "), want (" << int(want.r) << ", " << int(want.g)
           << ", " << int(want.b) << ", " << int(want.a) << ")";
}

constexpr eng::Color4B RED{255, 0, 0, 255};
constexpr eng::Color4B GREEN{0, 255, 0, 255};
constexpr eng::Color4B BLUE{0, 0, 255, 255};
constexpr eng::Color4B BLACK{0, 0, 0, 255};
constexpr eng::Color4B WHITE{255, 255, 255, 255};

/// The director with a renderer installed for the test; everything holding its textures is
/// dropped before the renderer goes.
class RenderTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        dropRenderer();
        EngineTest::TearDown();
    }

    void install(std::unique_ptr<eng::Renderer> renderer) {
        dropRenderer();
        renderer_ = std::move(renderer);
        eng::Director* director = eng::Director::getInstance();
        director->setRenderer(renderer_.get());
        if (renderer_) director->setFrameSize(renderer_->frameWidth(), renderer_->frameHeight());
    }

    /// The processor's renderer with a frame of `width` x `height`, the reference picture.
    eng::RendererSoftware* installSoftware(int width = 540, int height = 960) {
        auto software = std::make_unique<eng::RendererSoftware>(width, height);
        eng::RendererSoftware* raw = software.get();
        install(std::move(software));
        return raw;
    }

    /// The OpenGL ES 2 renderer off-screen through EGL; fails the test when there is none.
    eng::RendererGles2* installGles(int width = 540, int height = 960) {
        std::unique_ptr<eng::RendererGles2> gles =
            eng::RendererGles2::createOffscreen(width, height);
        eng::RendererGles2* raw = gles.get();
        install(std::move(gles));
        EXPECT_NE(raw, nullptr) << "no OpenGL ES 2 through EGL";
        return raw;
    }

    eng::RendererHeadless* installHeadless(int width = 540, int height = 960) {
        auto headless = std::make_unique<eng::RendererHeadless>(width, height);
        eng::RendererHeadless* raw = headless.get();
        install(std::move(headless));
        return raw;
    }

    void dropRenderer() {
        eng::Director* director = eng::Director::getInstance();
        resetDirector();
        eng::TextureCache::getInstance().removeAllTextures();
        eng::AutoreleasePool::getInstance().clear();
        director->setRenderer(nullptr);
        renderer_.reset();
    }

    /// One frame through the director, then the frame's pixels.
    eng::Image drawFrame() {
        frames(1);
        eng::Image frame;
        EXPECT_TRUE(renderer_ && renderer_->readFrame(frame)) << "no frame to read";
        return frame;
    }

    std::unique_ptr<eng::Renderer> renderer_;
};

}  // namespace render_test
