// Whole round frames: the game layer's update, the HUD's, and the six physics sub-steps, with
// many balls in flight (and, separately, the round scene's world stepped alone).
#include "engine/audio/AudioPlayerSilent.h"
#include "engine/backend/RendererHeadless.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/storage/KeyValueStore.h"

#include "app/AppDelegate.h"
#include "app/GameScene.h"
#include "data/GameData.h"
#include "data/GlobalsData.h"
#include "game/GameRun.h"
#include "objects/ObjBall.h"
#include "objects/ObjTags.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

struct RoundFixture {
    RoundFixture(int ballCount) {
        eng::setLogSink([](const std::string&) {});
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
        eng::setClockSeed(99);
        store = eng::KeyValueStore::openInMemory();
        director->setKeyValueStore(store.get());
        director->setAudioPlayer(&audio);
        director->setRenderer(&renderer);
        GameData::resetInstanceForTests();
        AppDelegate::prepareScenes();
        scene = GameScene::createScene();
        director->runWithScene(scene);
        run = scene->getGameLayer();
        for (int i = 0; i < 60; ++i) director->mainLoop(1.0f / 60.0f);  // the first row arrives
        // A shot of many balls already in flight, spread over the lower field.
        run->setStartGame(true);
        run->timeCount = 1e9f;
        for (int i = 0; i < ballCount; ++i) {
            ObjBall* ball = ObjBall::create();
            run->addChild(ball, 2, TAG_BALL);
            run->balls.emplace_back(ball);
        }
        // Landing must not end the turn mid-benchmark: one ball more than can land.
        run->balls.emplace_back(ObjBall::create());
        relaunch();
    }

    /// Puts every ball back in flight over the lower field (landed balls stop costing anything).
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
    ~RoundFixture() {
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setKeyValueStore(nullptr);
        director->setAudioPlayer(nullptr);
        director->setRenderer(nullptr);
        GameData::resetInstanceForTests();
        eng::setLogSink(nullptr);
    }

    std::unique_ptr<eng::KeyValueStore> store;
    eng::AudioPlayerSilent audio;
    eng::RendererHeadless renderer;
    GameScene* scene = nullptr;
    GameRun* run = nullptr;
};

// A whole frame of a round as the director runs it (actions, updates, physics, drawing calls).
void BM_RoundFrame(benchmark::State& state) {
    RoundFixture fixture(static_cast<int>(state.range(0)));
    eng::Director* director = eng::Director::getInstance();
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0) {
            state.PauseTiming();
            fixture.relaunch();
            state.ResumeTiming();
        }
        director->mainLoop(1.0f / 60.0f);
    }
    state.counters["balls"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RoundFrame)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// The round scene's world alone: six sub-steps of 1/360 s, the part that grows with the balls.
void BM_RoundWorldStep(benchmark::State& state) {
    RoundFixture fixture(static_cast<int>(state.range(0)));
    eng::PhysicsWorld* world = fixture.scene->getPhysicsWorld();
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0) {
            state.PauseTiming();
            fixture.relaunch();
            state.ResumeTiming();
        }
        for (int i = 0; i < GameScene::PHYSICS_SUB_STEPS; ++i) world->step(GameScene::PHYSICS_STEP);
    }
    state.counters["balls"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RoundWorldStep)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
