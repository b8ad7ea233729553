// Run-time values shared across scenes, at their start-of-process values.
#include "data/GlobalsData.h"

namespace {

constexpr int START_LEVEL = 0;
constexpr int START_BALL_ID = 1;
constexpr int START_HERO_ID = 0;

}  // namespace

// Constant-initialised, so they hold these values before any other code runs.
int GlobalsData::_curLevel = START_LEVEL;
int GlobalsData::_curBallId = START_BALL_ID;
int GlobalsData::curHeroId = START_HERO_ID;
int GlobalsData::isCreateAdd = 0;
bool GlobalsData::_isRevive = false;
int GlobalsData::curWatchVideoSum = 0;
bool GlobalsData::isShowUsedTips = false;
int GlobalsData::dailyRoundDay = 0;

void GlobalsData::resetAll() {
    _curLevel = START_LEVEL;
    _curBallId = START_BALL_ID;
    curHeroId = START_HERO_ID;
    isCreateAdd = 0;
    _isRevive = false;
    curWatchVideoSum = 0;
    isShowUsedTips = false;
    dailyRoundDay = 0;
}
