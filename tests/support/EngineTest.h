// Test fixture: a fresh director on the headless path, the real assets, frames stepped by hand.
#pragma once

#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace testing_support {

constexpr float FRAME = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
    }
    void TearDown() override { eng::Director::getInstance()->reset(); }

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
