// Test fixture: a fresh director on the headless path, the real assets, frames stepped by hand.
#pragma once

#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace testing_support {

constexpr float FRAME = 1.0f / 60.0f;
/// The design area engine tests lay themselves out in (the engine has none of its own): a
/// portrait area, letterboxed on the square frames some tests use.
constexpr float DESIGN_WIDTH = 540.0f;
constexpr float DESIGN_HEIGHT = 960.0f;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDirector();
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
    }
    void TearDown() override { eng::Director::getInstance()->reset(); }

    /// A fresh director with the tests' design area.
    static void resetDirector() {
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT,
                                          eng::ResolutionPolicy::SHOW_ALL);
    }

    /// Runs `n` frames of the director at the fixed frame time.
    void frames(int n, float dt = FRAME) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(dt);
    }

    /// Runs a new empty scene and returns it (owned by the director).
    eng::Scene* runEmptyScene() {
        eng::Scene* scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        return scene;
    }
};

}  // namespace testing_support
