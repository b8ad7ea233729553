// Tests of the run-time globals: the values every process starts with.
#include "data/GlobalsData.h"

#include <gtest/gtest.h>

namespace {

struct Snapshot {
    int curLevel, curBallId, currentHeroId, rowHasPlusOne, storeVideosWatched;
    bool isRevive, showDoubleSkillHint;
};

Snapshot take() {
    return {GlobalsData::currentLevel,       GlobalsData::currentBallId,
            GlobalsData::currentHeroId,      GlobalsData::rowHasPlusOne,
            GlobalsData::storeVideosWatched, GlobalsData::reviveEarned,
            GlobalsData::showDoubleSkillHint};
}

// Taken while the process starts, before any test or game code can change a value.
const Snapshot atProcessStart = take();

void expectStartValues(const Snapshot& s) {
    EXPECT_EQ(s.curLevel, 0);
    EXPECT_EQ(s.curBallId, 1);
    EXPECT_EQ(s.currentHeroId, 0);
    EXPECT_EQ(s.rowHasPlusOne, 0);
    EXPECT_EQ(s.storeVideosWatched, 0);
    EXPECT_FALSE(s.isRevive);
    EXPECT_FALSE(s.showDoubleSkillHint);
}

TEST(GlobalsDataTest, ProcessStartsWithBallOneHeroZeroAndNoFlags) {
    expectStartValues(atProcessStart);
}

TEST(GlobalsDataTest, ResetForTestsRestoresTheStartValues) {
    GlobalsData::currentLevel = 12;
    GlobalsData::currentBallId = 5;
    GlobalsData::currentHeroId = 3;
    GlobalsData::rowHasPlusOne = 1;
    GlobalsData::reviveEarned = true;
    GlobalsData::storeVideosWatched = 2;
    GlobalsData::showDoubleSkillHint = true;
    GlobalsData::resetAll();
    expectStartValues(take());
}

}  // namespace
