// Test fixture for the game: the real engine headless, real assets, a fresh store, silent audio.
#pragma once

#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureAnimation.h"
#include "engine/audio/AudioPlayerSilent.h"
#include "engine/backend/RendererHeadless.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Texture2D.h"
#include "engine/storage/KeyValueStore.h"

#include "app/AppDelegate.h"
#include "app/GameScene.h"
#include "common/GameContext.h"
#include "data/DailyBoard.h"
#include "data/GameData.h"
#include "data/RoundRandom.h"
#include "data/RunState.h"
#include "data/Settings.h"
#include "data/Statistics.h"
#include "game/GameRun.h"
#include "platform/Audio.h"
#include "platform/PlatformBridge.h"
#include "ui/LayerData.h"
#include "ui/ReviveOfferFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace testing_support {

class GameTest : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    void SetUp() override {
        eng::Director* director = eng::Director::getInstance();
        // Every test plays a game of its own, fresh as a new process's.
        store = eng::KeyValueStore::openInMemory();
        startGame();
        eng::TextureCache::getInstance().removeAllTextures();
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
        eng::setClockSeed(1234);
        srand48(1234);
        audio = std::make_unique<eng::AudioPlayerSilent>();
        renderer = std::make_unique<eng::RendererHeadless>(AppDelegate::DESIGN_WIDTH,
                                                           AppDelegate::DESIGN_HEIGHT);
        director->setKeyValueStore(store.get());
        director->setAudioPlayer(audio.get());
        director->setRenderer(renderer.get());
        director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
    }

    void TearDown() override {
        eng::Director* director = eng::Director::getInstance();
        // The scenes are made of the game's context: they go first.
        director->reset();
        context = nullptr;
        app.reset();
        director->setKeyValueStore(nullptr);
        director->setAudioPlayer(nullptr);
        director->setRenderer(nullptr);
        eng::clearClockSeed();
    }

    /// Drops every scene and schedule, as a host starting the game afresh would; the frame and
    /// the game's design area stay as the game sets them.
    void resetDirector() {
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        if (app) app->prepareScenes();
        if (renderer) director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
    }

    /// Ends the game and its scenes, as the program's end does; the store stays.
    void endGame() {
        eng::Director::getInstance()->reset();
        context = nullptr;
        app.reset();
    }
    /// A new game over `store`, as the program's next start makes.
    void startGame() {
        app = std::make_unique<AppDelegate>(store.get());
        context = &app->context();
        resetDirector();
    }
    /// The program's next start over the same store: the scenes and the game made of it go, a
    /// new game is made over it.
    void restartGame() {
        endGame();
        startGame();
    }

    /// Builds and runs a round scene; returns its game layer.
    GameRun* startRound() {
        game = GameScene::createScene(*context);
        EXPECT_NE(game, nullptr);
        eng::Director::getInstance()->runWithScene(game);
        return game ? game->getGameLayer() : nullptr;
    }

    void frames(int n) {
        // The step is fixed whatever the real time taken: 60 frames are one second of game time.
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(FRAME);
    }

    void touch(eng::TouchPhase phase, float x, float y) {
        // Every touch has id 0, so only one finger can be simulated. No frame runs here.
        eng::Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, 0,
                                                                          eng::Vec2(x, y));
    }

    /// Press, move in `steps` frames to the end point, release (as the desktop delivers a drag).
    void drag(float x1, float y1, float x2, float y2, int steps = 4) {
        touch(eng::TouchPhase::Began, x1, y1);
        for (int i = 1; i <= steps; ++i) {
            frames(1);
            // The cast avoids integer division. From x 100 to 300 in 4 steps, the moves land on
            // 150, 200, 250 and 300.
            float t = static_cast<float>(i) / steps;
            touch(eng::TouchPhase::Moved, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
        }
        // Lets a frame see the last move before the release, so a default drag takes 5 frames.
        frames(1);
        touch(eng::TouchPhase::Ended, x2, y2);
    }

    /// The game's state, as the scenes see it.
    GameData& progress() { return context->progress(); }
    RunState& run() { return context->run(); }
    Settings& settings() { return context->settings(); }
    Statistics& statistics() { return context->statistics(); }
    DailyBoard& daily() { return context->daily(); }
    PlatformBridge& bridge() { return context->bridge(); }
    FastForward& fastForward() { return context->fastForward(); }

    std::unique_ptr<eng::KeyValueStore> store;
    std::unique_ptr<AppDelegate> app;
    GameContext* context = nullptr;
    std::unique_ptr<eng::AudioPlayerSilent> audio;
    std::unique_ptr<eng::RendererHeadless> renderer;
    // Not owned here; null until startRound.
    GameScene* game = nullptr;
};

}  // namespace testing_support
