// The round in progress, kept beside the progress so a closed window or a killed app loses no more
// than the shot that was flying.
#pragma once

#include "engine/base/Types.h"

#include <string>
#include <vector>

namespace eng {
class KeyValueStore;
}

/// One block of a kept field, as the round had it.
struct KeptBlock {
    int kind = 0;
    int hitNum = 0;
    int startHitNum = 0;
    int state = 0;  // idle or collected: the dying ones are gone for good
    bool isUsed = false;
    eng::Vec2 position;
};

/// What the next turn of a round needs, as it stood at rest (no shot flying, the row in).
struct KeptRound {
    int curLevel = 0;
    int reviveNum = 1;
    int extraBallNum = 0;
    int waitBallNum = 0;
    eng::Vec2 launchPos;
    eng::Vec2 hero;
    int heroPose = 0;
    float aimAngle = 0.0f;
    float launchAngle = 0.0f;
    float shotAngle = 0.0f;
    float timeCount = 0.0f;
    bool doubleSkill = false;
    int doubleSkillNum = 0;  // the charge, which every new round sets to 0
    // The HUD's clocks, in frames, and the double skill's uses.
    int gameTimeLeft = 0;
    int doubleSkillCD = 0;
    int doubleSkillUseNum = 0;
    // The row patterns' switches, so the rows go on alternating as they did.
    int columnToggle = 0;
    int mirrorToggle = 0;
    std::vector<eng::Vec2> balls;
    std::vector<KeptBlock> blocks;
};

/// The one round kept across runs, in its own record set of the progress store (null: none kept):
/// a header record and one record per block, written in one transaction at each rest, so a
/// kill at any moment leaves the rest before or the new one. Nothing is held in memory: the
/// store is the one copy, so a second store (a game started afresh) starts clean.
class SavedRound {
public:
    /// The version of the records' format; a set of a newer one is kept aside, never read.
    static constexpr int FORMAT_VERSION = 1;
    /// The record set's name in the store.
    static constexpr const char* RECORD_SET = "savedRound";
    /// Bounds of what a kept round may hold; anything beyond them is no round this game made.
    static constexpr int MAX_BLOCKS = 10000;
    static constexpr int MAX_BALLS = 10000;
    static constexpr int MAX_LEVEL = 1000000;
    static constexpr float MAX_COORDINATE = 100000.0f;

    SavedRound() = delete;

    /// Reads the kept round into `round`; false when there is none. A set that cannot be read
    /// (damaged, of a newer format) is kept aside under a new name with one log line, and then
    /// there is none.
    static bool load(eng::KeyValueStore* store, KeptRound& round);
    /// Whether there is a kept round to continue (as `load`, a bad one is kept aside).
    static bool exists(eng::KeyValueStore* store);
    /// Keeps `round` in place of the one kept before.
    static void save(eng::KeyValueStore* store, const KeptRound& round);
    /// There is no round to continue any more (the round ended).
    static void clear(eng::KeyValueStore* store);

    /// The records of `round`, in the format of FORMAT_VERSION.
    static std::vector<std::string> encode(const KeptRound& round);
    /// Reads records of format FORMAT_VERSION into `round`; false with `why` (the end of a
    /// sentence about the round) when they are not a round this game could have saved.
    static bool decode(const std::vector<std::string>& records, KeptRound& round, std::string& why);
};
