// Test fixture for actions: a running scene on the real director, nodes added to it, frames by
// hand.
#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include "support/EngineTest.h"

#include <functional>

namespace testing_support {

class ActionFixture : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runEmptyScene();
    }

    /// A new node in the running scene (owned by it).
    eng::Node* addNode() {
        eng::Node* node = eng::Node::create();
        scene_->addChild(node);
        return node;
    }

    /// Runs frames until `done` holds (checked after each frame); the number of frames run, or
    /// `limit` + 1 when it never held.
    int framesUntil(const std::function<bool()>& done, int limit = 1000) {
        for (int frame = 1; frame <= limit; ++frame) {
            frames(1);
            if (done()) return frame;
        }
        return limit + 1;
    }

    eng::Scene* scene_ = nullptr;
};

/// A node that reports its destruction.
class ProbeNode : public eng::Node {
public:
    ~ProbeNode() override {
        if (destroyed) *destroyed = true;
    }
    bool* destroyed = nullptr;
};

}  // namespace testing_support
