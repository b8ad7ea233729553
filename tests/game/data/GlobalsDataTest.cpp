// Tests of the run-time globals: the values every process starts with.
#include "data/GlobalsData.h"

#include <gtest/gtest.h>

namespace {

struct Snapshot {
    int curLevel, curBallId, curHeroId, isCreateAdd, curWatchVideoSum;
    bool isRevive, isShowUsedTips;
};

Snapshot take() {
    return {GlobalsData::_curLevel,     GlobalsData::_curBallId,       GlobalsData::curHeroId,
            GlobalsData::isCreateAdd,   GlobalsData::curWatchVideoSum, GlobalsData::_isRevive,
            GlobalsData::isShowUsedTips};
}

// Taken while the process starts, before any test or game code can change a value.
const Snapshot atProcessStart = take();

void expectStartValues(const Snapshot& s) {
    EXPECT_EQ(s.curLevel, 0);
    EXPECT_EQ(s.curBallId, 1);
    EXPECT_EQ(s.curHeroId, 0);
    EXPECT_EQ(s.isCreateAdd, 0);
    EXPECT_EQ(s.curWatchVideoSum, 0);
    EXPECT_FALSE(s.isRevive);
    EXPECT_FALSE(s.isShowUsedTips);
}

TEST(GlobalsDataTest, ProcessStartsWithBallOneHeroZeroAndNoFlags) {
    expectStartValues(atProcessStart);
}

TEST(GlobalsDataTest, ResetForTestsRestoresTheStartValues) {
    GlobalsData::_curLevel = 12;
    GlobalsData::_curBallId = 5;
    GlobalsData::curHeroId = 3;
    GlobalsData::isCreateAdd = 1;
    GlobalsData::_isRevive = true;
    GlobalsData::curWatchVideoSum = 2;
    GlobalsData::isShowUsedTips = true;
    GlobalsData::resetAll();
    expectStartValues(take());
}

}  // namespace
