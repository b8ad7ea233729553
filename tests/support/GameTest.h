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
#include "data/DailyBoard.h"
#include "data/GameData.h"
#include "data/GlobalsData.h"
#include "data/RoundRandom.h"
#include "data/Settings.h"
#include "data/Statistics.h"
#include "game/FastForward.h"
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
        resetDirector();
        eng::TextureCache::getInstance().removeAllTextures();
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
        eng::setClockSeed(1234);
        srand48(1234);
        store = eng::KeyValueStore::openInMemory();
        audio = std::make_unique<eng::AudioPlayerSilent>();
        renderer = std::make_unique<eng::RendererHeadless>(AppDelegate::DESIGN_WIDTH,
                                                           AppDelegate::DESIGN_HEIGHT);
        director->setKeyValueStore(store.get());
        director->setAudioPlayer(audio.get());
        director->setRenderer(renderer.get());
        director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
        GameData::unload();
        GlobalsData::resetAll();
        Audio::musicOn = true;
        Audio::effectsOn = true;
        ReviveOfferFrame::forgetOffer();
        Settings::getInstance().openInMemory();
        Statistics::getInstance().openInMemory();
        DailyBoard::getInstance().openInMemory();
        RoundRandom::useDay(0);
        FastForward::getInstance().reset();
        // The row patterns alternate for the whole process: each test starts from a fresh
        // process's, so a test plays the same field alone and in the one-program run.
        GameRun::columnToggle = 0;
        GameRun::mirrorToggle = 1;
    }

    void TearDown() override {
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        ReviveOfferFrame::forgetOffer();
        GameData::unload();
        Settings::getInstance().openInMemory();
        Statistics::getInstance().openInMemory();
        DailyBoard::getInstance().openInMemory();
        RoundRandom::useDay(0);
        FastForward::getInstance().reset();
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
        AppDelegate::prepareScenes();
        if (renderer) director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
    }

    /// Builds and runs a round scene; returns its game layer.
    GameRun* startRound() {
        game = GameScene::createScene();
        EXPECT_NE(game, nullptr);
        eng::Director::getInstance()->runWithScene(game);
        return game ? game->getGameLayer() : nullptr;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(FRAME);
    }

    void touch(eng::TouchPhase phase, float x, float y) {
        eng::Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, 0,
                                                                          eng::Vec2(x, y));
    }

    /// Press, move in `steps` frames to the end point, release (as the desktop delivers a drag).
    void drag(float x1, float y1, float x2, float y2, int steps = 4) {
        touch(eng::TouchPhase::Began, x1, y1);
        for (int i = 1; i <= steps; ++i) {
            frames(1);
            float t = static_cast<float>(i) / steps;
            touch(eng::TouchPhase::Moved, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
        }
        frames(1);
        touch(eng::TouchPhase::Ended, x2, y2);
    }

    std::unique_ptr<eng::KeyValueStore> store;
    std::unique_ptr<eng::AudioPlayerSilent> audio;
    std::unique_ptr<eng::RendererHeadless> renderer;
    GameScene* game = nullptr;
};

}  // namespace testing_support
