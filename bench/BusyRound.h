// A busy round, shared by the benches: many balls over the field, built from a fresh engine and
// torn down as the program ends a run.
#pragma once

#include "engine/audio/AudioPlayerSilent.h"
#include "engine/backend/BackendHeadless.h"
#include "engine/backend/RendererHeadless.h"
#include "engine/backend/RunLoop.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/storage/KeyValueStore.h"

#include "app/AppDelegate.h"
#include "app/GameScene.h"
#include "common/GameContext.h"
#include "data/GameData.h"
#include "game/GameRun.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"
#include "ui/LayerData.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct BusyRound {
    /// What the field holds.
    enum class Field {
        /// The round's first row, the balls in flight over the lower field (frames that run
        /// the game).
        BALLS_IN_FLIGHT,
        /// Nine rows of seven bricks more and the balls lying still all over the field, the aim
        /// hint showing: the busiest picture a round draws (frames that only draw).
        FULL_AT_REST,
    };

    /// Where relaunch() puts the balls.
    enum class Spread {
        LOWER_FIELD,  ///< over the lower field, below the bricks (the busy round's own)
        WHOLE_FIELD,  ///< anywhere in the field clear of the bricks
    };

    /// A round drawn with `renderer` (null: the headless renderer, which draws nothing), after
    /// `beforeRound` has run (options a bench chooses), its first row arrived and `ballCount`
    /// balls put on the field as `field` says.
    explicit BusyRound(int ballCount, std::unique_ptr<eng::Renderer> renderer = nullptr,
                       const std::function<void()>& beforeRound = {},
                       Field field = Field::BALLS_IN_FLIGHT)
        : ballCount_(ballCount) {
        eng::Director* director = eng::Director::getInstance();
        // Whatever ran before may have left pictures, frames and animations behind whose
        // texture ids this fixture's renderer would hand out again for other pictures: they go
        // first, with no renderer to give them back to (theirs is gone).
        director->setRenderer(nullptr);
        director->setAudioPlayer(nullptr);
        director->setKeyValueStore(nullptr);
        eng::shutDownEngine();
        eng::setLogSink([](const std::string&) {});
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
        eng::setClockSeed(99);
        // The first row draws on the generator before it seeds it: as a fresh process has it,
        // so every fixture starts the same round (its game, and so its row patterns, is new).
        srand48(0x1234ABCD);  // the generator's state before anything seeds it
        store = eng::KeyValueStore::openInMemory();
        app = std::make_unique<AppDelegate>(store.get());
        context = &app->context();
        director->setKeyValueStore(store.get());
        director->setAudioPlayer(&audio);
        if (!renderer) {
            renderer = std::make_unique<eng::RendererHeadless>(AppDelegate::DESIGN_WIDTH,
                                                               AppDelegate::DESIGN_HEIGHT);
        }
        backend = std::make_unique<eng::BackendHeadless>(std::move(renderer));
        director->setRenderer(backend->getRenderer());
        director->setFrameSize(backend->getRenderer()->frameWidth(),
                               backend->getRenderer()->frameHeight());
        app->prepareScenes();
        if (beforeRound) beforeRound();
        scene = GameScene::createScene(*context);
        director->runWithScene(scene);
        run = scene->getGameLayer();
        for (int i = 0; i < 60; ++i) director->mainLoop(1.0f / 60.0f);  // the first row arrives
        if (field == Field::FULL_AT_REST) {
            fillField(ballCount);
            return;
        }
        run->setStartGame(true);
        // The bricks last, so every stretch of a bench plays on the same field (a row broken
        // would bring the next level, and its new row, in the middle of a measurement).
        for (auto& block : run->blocks) {
            if (block->isBrick()) block->hitNum = DURABLE_HITS;
        }
        for (int i = 0; i < ballCount; ++i) {
            ObjBall* ball = ObjBall::create(*context);
            run->addChild(ball, 2, TAG_BALL);
            run->balls.emplace_back(ball);
        }
        // Landing must not end the turn mid-benchmark: one ball more than can land.
        run->balls.emplace_back(ObjBall::create(*context));
        relaunch();
        startPrint_ = fingerprint();
    }

    /// Whether this round starts exactly as every round made before it in this process for as
    /// many balls did (every body's place, speed and rules, every block): false, with `why`,
    /// when a bench that ran before left something behind that changes the round.
    bool startsAsBefore(std::string& why) const {
        static std::map<int, uint64_t> firstStarts;
        auto [it, first] = firstStarts.emplace(ballCount_, startPrint_);
        if (first || it->second == startPrint_) return true;
        why = "a busy round of " + std::to_string(ballCount_) +
              " balls starts unlike the first one made in this run: a bench before it left "
              "something behind";
        return false;
    }

    /// Puts every ball back in flight (landed balls stop costing anything), the same places
    /// and directions every time, and winds the round's clocks back so it never ends.
    void relaunch(Spread spread = Spread::LOWER_FIELD) {
        srand48(7);
        for (auto& ball : run->balls) {
            if (!ball->getParent()) continue;
            ball->stopAllActions();
            ball->setVisible(true);
            float x = 30 + static_cast<float>(lrand48() % 480);
            float y = 150 + static_cast<float>(lrand48() % 300);
            if (spread == Spread::WHOLE_FIELD) {
                do {
                    x = 30 + static_cast<float>(lrand48() % 480);
                    y = 100 + static_cast<float>(lrand48() % 680);
                } while (!clearOfBricks(x, y));
            }
            ball->setPosition(x, y);
            ball->getBallBody()->setEnabled(true);
            ball->isStartGame(true, 20 + static_cast<float>(lrand48() % 140));
        }
        run->returnedNum = 0;
        run->firstReturn = true;
        run->timeCount = 1e9f;
        if (scene->getDataLayer()) scene->getDataLayer()->setGameTimeLeft(HUD_FRAMES);
    }

    ~BusyRound() {
        eng::shutDownEngine();
        app.reset();
        eng::setLogSink(nullptr);
    }

    std::unique_ptr<eng::KeyValueStore> store;
    std::unique_ptr<AppDelegate> app;
    GameContext* context = nullptr;
    eng::AudioPlayerSilent audio;
    std::unique_ptr<eng::BackendHeadless> backend;
    GameScene* scene = nullptr;
    GameRun* run = nullptr;

private:
    static constexpr int DURABLE_HITS = 1 << 20;

    /// A digest of the round's start: each body's place, speed and rules, each block.
    uint64_t fingerprint() const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const void* data, size_t size) {
            const auto* bytes = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
        };
        for (const auto& body : scene->getPhysicsWorld()->getAllBodies()) {
            const eng::Node* node = body->getNode();
            const float numbers[] = {node ? node->getPositionX() : 0.0f,
                                     node ? node->getPositionY() : 0.0f, body->getVelocity().x,
                                     body->getVelocity().y};
            const int rules[] = {body->isEnabled(),
                                 body->isDynamic(),
                                 body->getCategoryBitmask(),
                                 body->getCollisionBitmask(),
                                 body->getContactTestBitmask(),
                                 body->getGroup()};
            mix(numbers, sizeof numbers);
            mix(rules, sizeof rules);
        }
        for (const auto& block : run->blocks) {
            const int kind[] = {block->getClassId(), block->hitNum, block->getState()};
            const float at[] = {block->getPositionX(), block->getPositionY()};
            mix(kind, sizeof kind);
            mix(at, sizeof at);
        }
        return h;
    }

    int ballCount_;
    uint64_t startPrint_ = 0;
    static constexpr int HUD_FRAMES = 108000;

    /// Whether a ball at (x, y) touches no block.
    bool clearOfBricks(float x, float y) const {
        const float reach = 0.5f * static_cast<float>(ObjBlock::getContentWidth()) + 12.0f;
        for (const auto& block : run->blocks) {
            if (!block->getParent()) continue;
            if (std::fabs(block->getPositionX() - x) < reach &&
                std::fabs(block->getPositionY() - y) < reach)
                return false;
        }
        return true;
    }

    void fillField(int ballCount) {
        srand48(7);
        for (int row = 1; row < 10; ++row) {
            for (int column = 0; column < 7; ++column) {
                ObjBlock* block = ObjBlock::create(*context, (row + column) % 5);
                block->setPosition(run->getCellPosition(row, column));
                run->addChild(block, 1, TAG_BLOCK);
            }
        }
        srand48(7);
        for (int i = 0; i < ballCount; ++i) {
            ObjBall* ball = ObjBall::create(*context);
            ball->setPosition(30 + static_cast<float>(lrand48() % 480),
                              150 + static_cast<float>(lrand48() % 600));
            run->addChild(ball, 2, TAG_BALL);
        }
    }
};
