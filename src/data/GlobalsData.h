// Run-time values shared across scenes and never saved: level, chosen ball and hero, video flags.
#pragma once

class GlobalsData {
public:
    GlobalsData() = delete;

    static int _curLevel;         // index of the level being played, from 0
    static int _curBallId;        // ball chosen for the next round
    static int curHeroId;         // hero chosen for the next round
    static int isCreateAdd;       // 1 once the row being built has its plus-one-ball item
    static bool _isRevive;        // a revive has been earned by a video
    static int curWatchVideoSum;  // rewarded videos watched from the store panel
    static bool isShowUsedTips;   // the HUD shall show the double-skill hint once
    static int dailyRoundDay;     // YYYYMMDD while a daily round is being built, else 0

    /// Puts every value back to its start-of-process value (a game started afresh in the same
    /// process).
    static void resetAll();
};
