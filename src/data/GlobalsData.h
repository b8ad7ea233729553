// Run-time values shared across scenes and never saved: level, chosen ball and hero, video flags.
#pragma once

class GlobalsData {
public:
    GlobalsData() = delete;

    static int currentLevel;          // index of the level being played, from 0
    static int currentBallId;         // ball chosen for the next round
    static int currentHeroId;         // hero chosen for the next round
    static int rowHasPlusOne;         // 1 once the row being built has its plus-one-ball item
    static bool reviveEarned;         // a revive has been earned by a video
    static int storeVideosWatched;    // rewarded videos watched from the store panel
    static bool showDoubleSkillHint;  // the HUD shall show the double-skill hint once
    static int dailyRoundDay;         // YYYYMMDD while a daily round is being built, else 0

    /// Puts every value back to its start-of-process value (a game started afresh in the same
    /// process).
    static void resetAll();
};
