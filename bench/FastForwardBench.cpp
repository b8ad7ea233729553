// One shown frame of a round with 300 balls in flight, at 1x (the anchor) and at 2x and 4x
// fast-forward: the shown frame runs that many whole game frames (actions, updates, six physics
// sub-steps each) and draws once, through the real off-screen renderer. A shown frame must fit
// 16 ms on one core.
#include "engine/audio/AudioPlayerSilent.h"
#include "engine/backend/BackendHeadless.h"
#include "engine/backend/RendererSdl.h"
#include "engine/backend/RunLoop.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/storage/KeyValueStore.h"

#include "app/GameScene.h"
#include "data/GameData.h"
#include "data/Settings.h"
#include "game/FastForward.h"
#include "game/GameRun.h"
#include "objects/ObjBall.h"
#include "objects/ObjTags.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int BALLS = 300;

struct FastRound {
    explicit FastRound(int speed) {
        eng::setLogSink([](const std::string&) {});
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
        eng::setClockSeed(99);
        store = eng::KeyValueStore::openInMemory();
        director->setKeyValueStore(store.get());
        director->setAudioPlayer(&audio);
        std::unique_ptr<eng::Renderer> renderer = eng::RendererSdl::createOffscreen(540, 960);
        backend = std::make_unique<eng::BackendHeadless>(std::move(renderer));
        director->setRenderer(backend->getRenderer());
        GameData::resetInstanceForTests();
        Settings::Values values;
        values.defaultSpeed = speed;
        Settings::getInstance().openInMemory();
        Settings::getInstance().set(values);
        FastForward::getInstance().reset();
        scene = GameScene::createScene();
        director->runWithScene(scene);
        run = scene->getGameLayer();
        for (int i = 0; i < 60; ++i) director->mainLoop(1.0f / 60.0f);  // the first row arrives
        run->setStartGame(true);
        run->timeCount = 1e9f;
        for (int i = 0; i < BALLS; ++i) {
            ObjBall* ball = ObjBall::create();
            run->addChild(ball, 2, TAG_BALL);
            run->balls.emplace_back(ball);
        }
        // Landing must not end the turn mid-benchmark: one ball more than can land.
        run->balls.emplace_back(ObjBall::create());
        relaunch();
        eng::setFrameBatch(
            [](int framesRun) { return FastForward::getInstance().runAnother(framesRun); });
    }

    /// Puts every ball back in flight over the lower field.
    void relaunch() {
        srand48(7);
        for (auto& ball : run->balls) {
            if (!ball->getParent()) continue;
            ball->stopAllActions();
            ball->setVisible(true);
            ball->setPosition(30 + static_cast<float>(lrand48() % 480),
                              150 + static_cast<float>(lrand48() % 300));
            ball->getBallBody()->setEnabled(true);
            ball->isStartGame(true, 20 + static_cast<float>(lrand48() % 140));
        }
        run->returnedNum = 0;
        run->firstReturn = true;
    }

    ~FastRound() {
        eng::setFrameBatch(nullptr);
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setKeyValueStore(nullptr);
        director->setAudioPlayer(nullptr);
        director->setRenderer(nullptr);
        GameData::resetInstanceForTests();
        Settings::getInstance().openInMemory();
        FastForward::getInstance().reset();
        eng::setLogSink(nullptr);
    }

    std::unique_ptr<eng::KeyValueStore> store;
    eng::AudioPlayerSilent audio;
    std::unique_ptr<eng::BackendHeadless> backend;
    GameScene* scene = nullptr;
    GameRun* run = nullptr;
};

// One shown frame at the given speed: `speed` game frames, one draw.
void BM_FastForwardShownFrame(benchmark::State& state) {
    int speed = static_cast<int>(state.range(0));
    FastRound round(speed);
    eng::Director* director = eng::Director::getInstance();
    unsigned gameFrames = 0;
    int shown = 0;
    for (auto _ : state) {
        if (++shown % 8 == 0) {
            state.PauseTiming();
            round.relaunch();
            state.ResumeTiming();
        }
        unsigned before = director->getTotalFrames();
        eng::runOneFrame(*round.backend);
        gameFrames += director->getTotalFrames() - before;
    }
    state.counters["balls"] = BALLS;
    state.counters["gameFramesPerShown"] =
        shown > 0 ? static_cast<double>(gameFrames) / static_cast<double>(shown) : 0.0;
}
BENCHMARK(BM_FastForwardShownFrame)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
