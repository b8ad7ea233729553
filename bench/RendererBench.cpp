// Cost of drawing a frame: sprites on the headless path tests and the simulator run on and on the
// off-screen SDL path, and a busy round with each renderer, its draw calls, texture binds and
// processor time. Every drawn bench's first frame is held to the software renderer's.
#include "engine/backend/RendererGles2.h"
#include "engine/backend/RendererHeadless.h"
#include "engine/backend/RendererSoftware.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"

#include "BenchFailures.h"
#include "BusyRound.h"
#include "ReferenceFrames.h"
#include "SdlGeometryDrawer.h"
#include "TextureBindCounter.h"
#include "app/AppDelegate.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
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

// The first frame a sprite scene draws, read back.
eng::Image firstFrame(SpriteFrame& scene, eng::Renderer& renderer) {
    scene.frame();
    eng::Image frame;
    renderer.readFrame(frame);
    return frame;
}

void BM_FrameGlesOffscreen(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string name = std::to_string(count) + " sprites";
    const eng::Image& reference = ReferenceFrames::of(name, [count] {
        auto software = std::make_unique<eng::RendererSoftware>(540, 960);
        eng::RendererSoftware& drawn = *software;
        SpriteFrame scene(std::move(software), count);
        return firstFrame(scene, drawn);
    });
    std::unique_ptr<eng::RendererGles2> gles = eng::RendererGles2::createOffscreen(540, 960);
    if (!gles) {
        state.SkipWithError("no OpenGL ES 2 through EGL");
        return;
    }
    eng::RendererGles2& drawn = *gles;
    SpriteFrame scene(std::move(gles), count);
    if (!ReferenceFrames::check(state, name, "the OpenGL ES 2 renderer", reference,
                                firstFrame(scene, drawn))) {
        return;
    }
    drawn.setKeepFrames(false);
    for (auto _ : state) {
        scene.frame();
        drawn.finish();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameGlesOffscreen)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

constexpr int WIDTH = AppDelegate::DESIGN_WIDTH;
constexpr int HEIGHT = AppDelegate::DESIGN_HEIGHT;
// Pictures share atlas pages, so a busy round's frame takes a handful of draws on the GPU.
constexpr int MOST_GATHERED_DRAW_CALLS = 12;

// The renderers a busy frame is drawn with.
enum DrawerKind : int {
    SOFTWARE,           // our own filler, the reference
    GLES_GATHERED,      // OpenGL ES 2, atlas pages, a draw per run of one page
    GLES_PER_SPRITE,    // OpenGL ES 2, a draw per drawTriangles
    SDL_GL_GATHERED,    // SDL's renderer on OpenGL: the GPU anchor
    SDL_GL_PER_SPRITE,  // SDL's renderer on OpenGL, a geometry call per drawTriangles
};

// A renderer under measure, with what the bench asks of it beyond Renderer.
struct Drawer {
    std::string name;
    std::unique_ptr<eng::Renderer> renderer;  // handed to the fixture, which owns it then
    std::function<void(bool)> keepFrames;
    std::function<void()> finish;    // every pixel drawn when it returns
    std::function<int()> drawCalls;  // of the frame last presented
    std::function<int()> textureBinds;
};

template <typename GpuRenderer>
void describeGpu(Drawer& drawer, std::unique_ptr<GpuRenderer> renderer, bool batching) {
    if (!renderer) return;
    GpuRenderer* gpu = renderer.get();
    gpu->setBatching(batching);
    drawer.keepFrames = [gpu](bool keep) { gpu->setKeepFrames(keep); };
    drawer.finish = [gpu] { gpu->finish(); };
    drawer.drawCalls = [gpu] { return gpu->lastFrameDrawCalls(); };
    drawer.textureBinds = [gpu] { return gpu->lastFrameTextureBinds(); };
    drawer.renderer = std::move(renderer);
}

// The drawer of `kind`; its renderer is null when this machine has none such.
Drawer makeDrawer(int kind) {
    Drawer drawer;
    switch (kind) {
        case SOFTWARE: {
            drawer.name = "software, own filler";
            auto software = std::make_unique<eng::RendererSoftware>(WIDTH, HEIGHT);
            eng::RendererSoftware* filler = software.get();
            auto counter = std::make_unique<TextureBindCounter>(std::move(software));
            TextureBindCounter* binds = counter.get();
            drawer.keepFrames = [filler](bool keep) { filler->setKeepFrames(keep); };
            drawer.finish = [] {};  // drawn as it is sent
            drawer.drawCalls = [filler] { return filler->lastFrameDrawCalls(); };
            drawer.textureBinds = [binds] { return binds->lastFrameTextureBinds(); };
            drawer.renderer = std::move(counter);
            break;
        }
        case GLES_GATHERED:
        case GLES_PER_SPRITE:
            drawer.name = kind == GLES_GATHERED ? "GLES2 gathered" : "GLES2 call per sprite";
            describeGpu(drawer, eng::RendererGles2::createOffscreen(WIDTH, HEIGHT),
                        kind == GLES_GATHERED);
            break;
        case SDL_GL_GATHERED:
        case SDL_GL_PER_SPRITE:
            drawer.name = kind == SDL_GL_GATHERED ? "SDL renderer on GL, gathered"
                                                  : "SDL renderer on GL, call per sprite";
            describeGpu(drawer, SdlGeometryDrawer::create(WIDTH, HEIGHT), kind == SDL_GL_GATHERED);
            break;
        default:
            drawer.name = "renderer " + std::to_string(kind);
    }
    return drawer;
}

std::unique_ptr<BusyRound> busyRound(Drawer& drawer, int balls) {
    return std::make_unique<BusyRound>(balls, std::move(drawer.renderer), std::function<void()>{},
                                       BusyRound::Field::FULL_AT_REST);
}

// Draws the round's frame once, read back.
eng::Image firstFrame(BusyRound& round, Drawer& drawer) {
    drawer.keepFrames(true);
    eng::Director::getInstance()->drawScene();
    drawer.finish();
    eng::Image frame;
    round.backend->getRenderer()->readFrame(frame);
    drawer.keepFrames(false);
    return frame;
}

double secondsOn(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Drawing one busy round frame: the HUD, a field full of bricks (nine rows of seven) and the
// balls lying over it. Args: the renderer (DrawerKind), then the balls. Frames are timed as a
// window shows them: nothing is read back but the first, which must be the software renderer's
// (and gathered on GLES, take at most MOST_GATHERED_DRAW_CALLS draws).
// Beside the wall time, the CPU time of this thread (the game's own, main_cpu_ms) and of the
// whole process (all_cpu_ms: llvmpipe rasterises on threads of its own; LP_NUM_THREADS sets how
// many).
void BM_BusyRoundDraw(benchmark::State& state) {
    const int balls = static_cast<int>(state.range(1));
    const std::string scene = "a busy round with " + std::to_string(balls) + " balls";
    const eng::Image& reference = ReferenceFrames::of(scene, [balls] {
        Drawer software = makeDrawer(SOFTWARE);
        std::unique_ptr<BusyRound> round = busyRound(software, balls);
        return firstFrame(*round, software);
    });
    Drawer drawer = makeDrawer(static_cast<int>(state.range(0)));
    state.SetLabel(drawer.name);
    if (!drawer.renderer) {
        state.SkipWithError(("no " + drawer.name + " on this machine").c_str());
        return;
    }
    std::unique_ptr<BusyRound> round = busyRound(drawer, balls);
    if (!ReferenceFrames::check(state, scene, drawer.name, reference, firstFrame(*round, drawer))) {
        return;
    }
    if (state.range(0) == GLES_GATHERED && drawer.drawCalls() > MOST_GATHERED_DRAW_CALLS) {
        BenchFailures::fail(state, drawer.name + " drew " + scene + " in " +
                                       std::to_string(drawer.drawCalls()) + " draw calls, not " +
                                       std::to_string(MOST_GATHERED_DRAW_CALLS) + " at most");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    const double wall = secondsOn(CLOCK_MONOTONIC);
    const double mainCpu = secondsOn(CLOCK_THREAD_CPUTIME_ID);
    const double allCpu = secondsOn(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        director->drawScene();
        drawer.finish();
    }
    auto perFrameMs = [](double seconds) {
        return benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
    };
    state.counters["wall_ms"] = perFrameMs(secondsOn(CLOCK_MONOTONIC) - wall);
    state.counters["main_cpu_ms"] = perFrameMs(secondsOn(CLOCK_THREAD_CPUTIME_ID) - mainCpu);
    state.counters["all_cpu_ms"] = perFrameMs(secondsOn(CLOCK_PROCESS_CPUTIME_ID) - allCpu);
    state.counters["draw_calls"] = drawer.drawCalls();
    state.counters["texture_binds"] = drawer.textureBinds();
    state.counters["balls"] = balls;
}
// SDL's renderer samples a picture shrunk to an eighth from the whole picture, so the balls of a
// frame with balls shimmer past the reference's tolerance in a channel (green 2.06 % at 300): its
// figure there would time another picture, and it is timed on the field without balls only.
BENCHMARK(BM_BusyRoundDraw)
    ->ArgNames({"renderer", "balls"})
    ->ArgsProduct({{SOFTWARE, GLES_GATHERED, GLES_PER_SPRITE}, {0, 300, 1000}})
    ->ArgsProduct({{SDL_GL_GATHERED, SDL_GL_PER_SPRITE}, {0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
