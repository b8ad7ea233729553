// A game scene that only counts the refreshes it is asked for (after a reward, say).
#pragma once

#include "common/SceneBase.h"

namespace testing_support {

class CountingScene : public SceneBase {
public:
    using SceneBase::SceneBase;
    static CountingScene* make(GameContext& context) {
        return createWithWorld<CountingScene>(context, eng::Vec2(0, 0));
    }
    void refreshData() override { ++refreshes; }
    int refreshes = 0;
};

}  // namespace testing_support
