// Cost of drawing a frame of sprites: the headless path tests and the simulator run on, and the
// off-screen SDL path screenshots take. The benchmark main lives in BenchMain.cpp.
#include "engine/audio/AudioPlayerSilent.h"
#include "engine/backend/RendererHeadless.h"
#include "engine/backend/RendererSdl.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"
#include "engine/storage/KeyValueStore.h"

#include "ReferenceFrames.h"
#include "app/GameScene.h"
#include "data/GameData.h"
#include "game/GameRun.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"

#include <SDL2/SDL.h>  // the bench gets no SDL include path
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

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

namespace {

// A busy round as the player sees it: the HUD, a field full of bricks (nine rows of seven) and
// `balls` balls spread over it, drawn by an off-screen SDL renderer of the named driver.
class BusyRound {
public:
    BusyRound(std::unique_ptr<eng::RendererSdl> renderer, int balls)
        : renderer_(std::move(renderer)) {
        eng::setLogSink([](const std::string&) {});
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
        eng::setClockSeed(99);
        store_ = eng::KeyValueStore::openInMemory();
        director->setKeyValueStore(store_.get());
        director->setAudioPlayer(&audio_);
        director->setRenderer(renderer_.get());
        director->setFrameSize(renderer_->frameWidth(), renderer_->frameHeight());
        GameData::unload();
        GameScene* scene = GameScene::createScene();
        director->runWithScene(scene);
        for (int i = 0; i < 60; ++i) director->mainLoop(1.0f / 60.0f);  // the first row arrives
        GameRun* run = scene->getGameLayer();
        for (int row = 1; row < 10; ++row) {
            for (int column = 0; column < 7; ++column) {
                ObjBlock* block = ObjBlock::create((row + column) % 5);
                block->setPosition(run->getObjBlockPos(row, column));
                run->addChild(block, 1, TAG_BLOCK);
            }
        }
        srand48(7);
        for (int i = 0; i < balls; ++i) {
            ObjBall* ball = ObjBall::create();
            ball->setPosition(30 + static_cast<float>(lrand48() % 480),
                              150 + static_cast<float>(lrand48() % 600));
            run->addChild(ball, 2, TAG_BALL);
        }
        // Frames are timed as a window shows them: nothing is read back but the last pixel.
        renderer_->setKeepFrames(false);
        draw();
    }
    ~BusyRound() {
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        eng::TextureCache::getInstance().removeAllTextures();
        eng::AutoreleasePool::getInstance().clear();
        director->setKeyValueStore(nullptr);
        director->setAudioPlayer(nullptr);
        director->setRenderer(nullptr);
        GameData::unload();
        eng::setLogSink(nullptr);
    }
    void draw() {
        eng::Director::getInstance()->drawScene();
        renderer_->finish();
    }
    eng::RendererSdl& renderer() { return *renderer_; }

private:
    std::unique_ptr<eng::RendererSdl> renderer_;
    std::unique_ptr<eng::KeyValueStore> store_;
    eng::AudioPlayerSilent audio_;
};

// An off-screen renderer of the SDL render driver `driver`: "software" on the dummy video
// driver, "opengl" on the off-screen one (EGL). Null when this machine has no such driver.
std::unique_ptr<eng::RendererSdl> offscreenWithDriver(const std::string& driver,
                                                      bool ownPixels = true) {
    const char* video = driver == "software" ? "dummy" : "offscreen";
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    std::string saved = previous ? previous : "";
    ::setenv("SDL_VIDEODRIVER", video, 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
    std::unique_ptr<eng::RendererSdl> renderer =
        eng::RendererSdl::createOffscreen(540, 960, ownPixels);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    if (previous) {
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
        ::unsetenv("SDL_VIDEODRIVER");
    }
    if (renderer && renderer->driverName() != driver) renderer.reset();
    return renderer;
}

// Drawing one busy round frame (300 balls by default). Args: the driver (0 software,
// 1 opengl), then 1 for gathered draws or 0 for a call per sprite (the anchor), the balls, and
// for the software driver 1 to draw the pixels ourselves or 0 to leave them to SDL's own
// triangle filler (its anchor).
void BM_BusyRoundDraw(benchmark::State& state) {
    const char* driver = state.range(0) == 0 ? "software" : "opengl";
    bool ownPixels = state.range(3) != 0;
    std::unique_ptr<eng::RendererSdl> sdl = offscreenWithDriver(driver, ownPixels);
    if (!sdl) {
        state.SkipWithError((std::string("no off-screen ") + driver + " renderer").c_str());
        return;
    }
    const int balls = static_cast<int>(state.range(2));
    const std::string scene = "a busy round of " + std::to_string(balls) + " balls";
    const eng::Image& reference = ReferenceFrames::of(scene, [balls] {
        BusyRound drawn(offscreenWithDriver("software"), balls);
        drawn.renderer().setKeepFrames(true);
        drawn.draw();
        eng::Image frame;
        drawn.renderer().readFrame(frame);
        return frame;
    });
    BusyRound round(std::move(sdl), balls);
    round.renderer().setBatching(state.range(1) != 0);
    round.renderer().setKeepFrames(true);
    round.draw();
    eng::Image first;
    round.renderer().readFrame(first);
    round.renderer().setKeepFrames(false);
    if (!ReferenceFrames::check(state, scene, driver, reference, first)) return;
    for (auto _ : state) round.draw();
    state.counters["draw_calls"] = round.renderer().lastFrameDrawCalls();
    state.counters["balls"] = static_cast<double>(state.range(2));
    std::string fill;
    if (state.range(0) == 0) fill = ownPixels ? ", own pixels" : ", SDL's filler";
    state.SetLabel(std::string(driver) + (state.range(1) ? " gathered" : " call per sprite") +
                   fill);
}
BENCHMARK(BM_BusyRoundDraw)
    ->ArgNames({"opengl", "gathered", "balls", "own"})
    ->Args({0, 1, 300, 0})
    ->Args({0, 1, 300, 1})
    ->Args({1, 0, 300, 1})
    ->Args({1, 1, 300, 1})
    ->Args({0, 1, 0, 0})
    ->Args({0, 1, 0, 1})
    ->Args({0, 1, 1000, 0})
    ->Args({0, 1, 1000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
