// Run-time values shared across scenes and never saved: level, chosen ball and hero, video flags,
// the row patterns.
#pragma once

struct RunState {
    int currentLevel = 0;              // index of the level being played, from 0
    int currentBallId = 1;             // ball chosen for the next round
    int currentHeroId = 0;             // hero chosen for the next round
    int rowHasPlusOne = 0;             // 1 once the row being built has its plus-one-ball item
    bool reviveEarned = false;         // a revive has been earned by a video
    int storeVideosWatched = 0;        // rewarded videos watched from the store panel
    bool showDoubleSkillHint = false;  // the HUD shall show the double-skill hint once
    int dailyRoundDay = 0;             // YYYYMMDD while a daily round is being built, else 0
    // The row-pattern switches: they outlive a round, so the patterns alternate across rounds.
    int columnToggle = 0;
    int mirrorToggle = 1;
};
