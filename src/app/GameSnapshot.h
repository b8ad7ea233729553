// The game's state, typed or as one JSON object: what tools and hosts may know of the running game.
#pragma once

#include "engine/base/Types.h"

#include <optional>
#include <string>
#include <vector>

class GameContext;

class GameSnapshot {
public:
    /// A ball of the round as the dump lists it.
    struct Ball {
        float x = 0.0f;
        float y = 0.0f;
        float vx = 0.0f;
        float vy = 0.0f;
        int state = 0;
        bool visible = false;
    };
    /// A block of the round (a brick or an item) as the dump lists it.
    struct Block {
        int kind = 0;
        int hitNum = 0;
        int state = 0;
        bool isUsed = false;
        float x = 0.0f;
        float y = 0.0f;

        /// A brick stops a ball; an item lets it through.
        bool isBrick() const;
        /// The item that adds a ball for the next shot.
        bool isPlusOne() const;
        /// Standing on the field: not breaking, collected or gone.
        bool isStanding() const;
        /// What meeting it is worth to a player choosing a shot, from the kinds' table (a brick
        /// one, an item part of one, a plus-one ball the most); 0 for a kind not in it.
        float worth() const;
    };
    /// The round on screen.
    struct Round {
        bool isStartGame = false;  ///< balls are in flight
        bool isGameOver = false;
        float launchLock = 0.0f;  ///< 0 once a shot may be aimed
        float timeCount = 0.0f;
        int extraBallNum = 0;
        int waitBallNum = 0;
        int returnedNum = 0;
        int reviveNum = 0;
        eng::Vec2 launchPos;
        std::optional<eng::Vec2> hero;
        std::string daily;  ///< the day of a daily round (YYYY-MM-DD); "" for any other round
        float aimAngle = 0.0f;
        float launchAngle = 0.0f;
        std::vector<Ball> balls;
        std::vector<Block> blocks;
    };
    /// The round's HUD, also while a dialog is pushed over the round.
    struct Hud {
        int gameTimeLeft = 0;
        int doubleSkillCD = 0;
        bool isDoubleSkill = false;
        int doubleSkillNum = 0;
    };
    /// Everything one dump holds.
    struct State {
        unsigned frame = 0;
        std::string scene;  ///< "game", "menu", "transition" or "other"
        int curLevel = 0;
        int maxLevel = 0;
        int preLevel = 0;
        int coins = 0;
        int doubleSkillNum = 0;
        size_t sceneDepth = 0;
        std::vector<std::string> panels;  ///< open panels, bottom of the stack first
        std::optional<Round> round;       ///< while the running scene is a round
        std::optional<Hud> hud;
        /// The level PLAY would continue, while no round is on the stack and one is kept.
        std::optional<int> savedRound;
        bool bridgeBusy = false;
        int bridgeRequestId = 0;
    };

    /// The state now, typed: a program that reads it often (a bot) need not parse JSON.
    static State take(GameContext& context);
    /// `state` as one JSON object on one line.
    static std::string toJson(const State& state);
    /// One JSON object on one line: the frame, the scene, saved progress and, in a round, the
    /// round's state with every ball and block. Hosts read the game through this alone.
    static std::string dump(GameContext& context) { return toJson(take(context)); }
};
