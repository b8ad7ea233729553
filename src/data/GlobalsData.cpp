// Run-time values shared across scenes, at their start-of-process values.
#include "data/GlobalsData.h"

namespace {

constexpr int START_LEVEL = 0;
constexpr int START_BALL_ID = 1;
constexpr int START_HERO_ID = 0;

}  // namespace

// Constant-initialised, so they hold these values before any other code runs.
int GlobalsData::currentLevel = START_LEVEL;
int GlobalsData::currentBallId = START_BALL_ID;
int GlobalsData::currentHeroId = START_HERO_ID;
int GlobalsData::rowHasPlusOne = 0;
bool GlobalsData::reviveEarned = false;
int GlobalsData::storeVideosWatched = 0;
bool GlobalsData::showDoubleSkillHint = false;
int GlobalsData::dailyRoundDay = 0;

void GlobalsData::resetAll() {
    currentLevel = START_LEVEL;
    currentBallId = START_BALL_ID;
    currentHeroId = START_HERO_ID;
    rowHasPlusOne = 0;
    reviveEarned = false;
    storeVideosWatched = 0;
    showDoubleSkillHint = false;
    dailyRoundDay = 0;
}
