// A round with many balls already in flight over the lower field, shared by the benches.
#pragma once

#include "engine/audio/AudioPlayerSilent.h"
#include "engine/backend/BackendHeadless.h"
#include "engine/backend/Renderer.h"
#include "engine/backend/RendererHeadless.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/storage/KeyValueStore.h"

#include "app/AppDelegate.h"
#include "app/GameScene.h"
#include "data/GameData.h"
#include "game/GameRun.h"
#include "objects/ObjBall.h"
#include "objects/ObjTags.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

struct BusyRound {
    /// A round drawn with `renderer` (null: the headless renderer, which draws nothing), after
    /// `beforeRound` has run (options a bench chooses), its first row arrived and `ballCount`
    /// balls put in flight.
    explicit BusyRound(int ballCount, std::unique_ptr<eng::Renderer> renderer = nullptr,
                       const std::function<void()>& beforeRound = {}) {
        eng::setLogSink([](const std::string&) {});
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
        eng::setClockSeed(99);
        store = eng::KeyValueStore::openInMemory();
        director->setKeyValueStore(store.get());
        director->setAudioPlayer(&audio);
        if (!renderer) {
            renderer = std::make_unique<eng::RendererHeadless>(AppDelegate::DESIGN_WIDTH,
                                                               AppDelegate::DESIGN_HEIGHT);
        }
        backend = std::make_unique<eng::BackendHeadless>(std::move(renderer));
        director->setRenderer(backend->getRenderer());
        GameData::unload();
        AppDelegate::prepareScenes();
        if (beforeRound) beforeRound();
        scene = GameScene::createScene();
        director->runWithScene(scene);
        run = scene->getGameLayer();
        for (int i = 0; i < 60; ++i) director->mainLoop(1.0f / 60.0f);  // the first row arrives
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

    ~BusyRound() {
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setKeyValueStore(nullptr);
        director->setAudioPlayer(nullptr);
        director->setRenderer(nullptr);
        GameData::unload();
        eng::setLogSink(nullptr);
    }

    std::unique_ptr<eng::KeyValueStore> store;
    eng::AudioPlayerSilent audio;
    std::unique_ptr<eng::BackendHeadless> backend;
    GameScene* scene = nullptr;
    GameRun* run = nullptr;
};
