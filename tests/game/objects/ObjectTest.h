// Test fixture for the game objects: a real round scene to hold them, so bodies meet the real
// physics world and animations and actions run with the frames.
#pragma once

#include "support/GameTest.h"

#include <gtest/gtest.h>

namespace testing_support {

class ObjectTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        layer = startRound();
        ASSERT_NE(layer, nullptr);
        frames(1);
    }

    /// Adds `node` to the round's layer with `tag`, as the round adds its objects; returns it.
    template <typename T>
    T* add(T* node, int tag) {
        EXPECT_NE(node, nullptr);
        if (node) layer->addChild(node, 1, tag);
        return node;
    }

    GameRun* layer = nullptr;
};

}  // namespace testing_support
