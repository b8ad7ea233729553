// Test fixture for the game drawn by the OpenGL ES 2 renderer and by the processor's, in turn.
#pragma once

#include "engine/backend/RendererGles2.h"
#include "engine/backend/RendererSoftware.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/storage/KeyValueStore.h"

#include "common/FastForward.h"
#include "support/FrameDifference.h"
#include "support/GameTest.h"
#include "support/RealRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace testing_support {

/// Passes every call to the renderer behind it, counting what the scene sends in a frame: the
/// drawTriangles calls and the runs of one texture among them.
class CountingRenderer : public eng::Renderer {
public:
    explicit CountingRenderer(eng::Renderer& inner) : inner_(inner) {}

    eng::TextureId createTexture(const eng::Image& image) override {
        return inner_.createTexture(image);
    }
    bool needsPixels() const override { return inner_.needsPixels(); }
    void destroyTexture(eng::TextureId texture) override { inner_.destroyTexture(texture); }
    eng::TextureId createRenderTarget(int width, int height) override {
        return inner_.createRenderTarget(width, height);
    }
    void setRenderTarget(eng::TextureId target, const eng::Viewport& viewport) override {
        inner_.setRenderTarget(target, viewport);
    }
    void clear(const eng::Color4B& color) override { inner_.clear(color); }
    void drawTriangles(eng::TextureId texture, const eng::Vertex* vertices, int count) override {
        ++calls_;
        if (calls_ == 1 || texture != lastTexture_) ++runs_;
        lastTexture_ = texture;
        inner_.drawTriangles(texture, vertices, count);
    }
    void present() override {
        lastCalls_ = calls_;
        lastRuns_ = runs_;
        calls_ = runs_ = 0;
        inner_.present();
    }
    bool readFrame(eng::Image& out) override { return inner_.readFrame(out); }
    int frameWidth() const override { return inner_.frameWidth(); }
    int frameHeight() const override { return inner_.frameHeight(); }

    /// drawTriangles calls of the last presented frame, and the runs of one texture in them.
    int lastFrameSends() const { return lastCalls_; }
    int lastFrameTextureRuns() const { return lastRuns_; }

private:
    eng::Renderer& inner_;
    int calls_ = 0, runs_ = 0, lastCalls_ = 0, lastRuns_ = 0;
    eng::TextureId lastTexture_ = 0;
};

class GpuGameTest : public GameTest {
protected:
    void TearDown() override {
        // Textures belong to the renderer that made them: all of them go before it does.
        startAfresh(renderer.get());
        gl.reset();
        software.reset();
        GameTest::TearDown();
    }

    /// An off-screen OpenGL ES 2 renderer of the game's size; fails the test when there is none
    /// (CTest runs these on Mesa's llvmpipe, which needs no display).
    eng::RendererGles2* makeGl() {
        // A renderer made before goes with everything holding its textures, and before the
        // new one is made: going, it leaves no context current.
        if (gl) startAfresh(renderer.get());
        gl.reset();
        gl = eng::RendererGles2::createOffscreen(AppDelegate::DESIGN_WIDTH,
                                                 AppDelegate::DESIGN_HEIGHT);
        EXPECT_NE(gl, nullptr) << "no OpenGL ES 2 context through EGL";
        return gl.get();
    }

    eng::RendererSoftware* makeSoftware() {
        if (software) startAfresh(renderer.get());
        software = std::make_unique<eng::RendererSoftware>(AppDelegate::DESIGN_WIDTH,
                                                           AppDelegate::DESIGN_HEIGHT);
        return software.get();
    }

    /// Drops everything holding textures of the renderer drawing now, then starts the game as
    /// a fresh process would (an empty store, the clock seeded as in SetUp) drawing with
    /// `with`: the same steps after this draw the same game whatever the renderer.
    void startAfresh(eng::Renderer* with) {
        RealRenderer::dropRendererResources();
        eng::Director* director = eng::Director::getInstance();
        director->setRenderer(with);
        if (with) director->setFrameSize(with->frameWidth(), with->frameHeight());
        director->setKeyValueStore(nullptr);
        // The scenes went with the reset: a new game of its own, as a fresh process has it.
        context = nullptr;
        app.reset();
        store = eng::KeyValueStore::openInMemory();
        director->setKeyValueStore(store.get());
        app = std::make_unique<AppDelegate>(store.get());
        context = &app->context();
        app->prepareScenes();
        eng::setClockSeed(1234);
        srand48(1234);
        game = nullptr;
    }

    std::unique_ptr<eng::RendererGles2> gl;
    std::unique_ptr<eng::RendererSoftware> software;
};

}  // namespace testing_support
