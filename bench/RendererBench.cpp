// Cost of drawing a frame of sprites: the headless path tests and the simulator run on, and the
// off-screen SDL path screenshots take. The benchmark main lives in PhysicsBench.cpp.
#include "engine/backend/RendererHeadless.h"
#include "engine/backend/RendererSdl.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A running scene of `count` small sprites spread over the design area, drawn by `renderer`.
class SpriteFrame {
public:
    SpriteFrame(std::unique_ptr<eng::Renderer> renderer, int count)
        : renderer_(std::move(renderer)) {
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setRenderer(renderer_.get());
        director->setFrameSize(renderer_->frameWidth(), renderer_->frameHeight());
        eng::Image image;
        image.width = image.height = 24;
        image.rgba.assign(24 * 24 * 4, 200);
        eng::Texture2D* texture = eng::Texture2D::create(image);
        eng::Scene* scene = eng::Scene::create();
        for (int i = 0; i < count; ++i) {
            eng::Sprite* sprite = eng::Sprite::createWithTexture(texture);
            sprite->setPosition(static_cast<float>((i * 37) % 540),
                                static_cast<float>((i * 53) % 960));
            scene->addChild(sprite);
        }
        director->runWithScene(scene);
    }
    ~SpriteFrame() {
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        eng::AutoreleasePool::getInstance().clear();
        director->setRenderer(nullptr);
    }
    void frame() { eng::Director::getInstance()->mainLoop(1.0f / 60.0f); }
    bool ok() const { return renderer_ != nullptr; }

private:
    std::unique_ptr<eng::Renderer> renderer_;
};

void BM_FrameHeadless(benchmark::State& state) {
    SpriteFrame scene(std::make_unique<eng::RendererHeadless>(), static_cast<int>(state.range(0)));
    for (auto _ : state) scene.frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameHeadless)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameSdlOffscreen(benchmark::State& state) {
    std::unique_ptr<eng::RendererSdl> sdl = eng::RendererSdl::createOffscreen(540, 960);
    if (!sdl) {
        state.SkipWithError("no off-screen SDL renderer");
        return;
    }
    SpriteFrame scene(std::move(sdl), static_cast<int>(state.range(0)));
    for (auto _ : state) scene.frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameSdlOffscreen)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
