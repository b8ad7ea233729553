// The ways between the game's scenes. The panels that ask for them stand below the scenes
// they lead to, so the application says how each way is taken before it builds a scene.
#pragma once

#include <functional>
#include <utility>

struct RunState;

class SceneFlow {
public:
    /// A scheduler callback that leaves the running scene for another.
    using Way = std::function<void(float dt)>;

    /// The daily round's day is read from, and cleared in, `run`.
    explicit SceneFlow(RunState& run) : run_(run) {}

    /// Sets how the round is left for the menu and how a round is started.
    void install(Way toMenu, Way toRound);

    /// Scheduler callback: leaves the round for the menu with the store panel open.
    void gotoMainMenuScene(float dt);
    /// Scheduler callback: leaves the menu for a new round.
    void playGame(float dt);
    /// Scheduler callback: leaves the menu for the daily round of RunState::dailyRoundDay,
    /// which is then cleared, so that a round started later is a normal one.
    void playDaily(float dt);

private:
    RunState& run_;
    Way menuWay_;
    Way roundWay_;
};
