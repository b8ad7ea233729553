// The two ways between the game's scenes. The panels that ask for them stand below the scenes
// they lead to, so the application says how each way is taken before it builds a scene.
#pragma once

class SceneFlow {
public:
    /// A scheduler callback that leaves the running scene for another.
    using Way = void (*)(float dt);

    /// Sets how the round is left for the menu and how a round is started.
    static void install(Way toMenu, Way toRound);

    /// Scheduler callback: leaves the round for the menu with the store panel open.
    static void gotoMainMenuScene(float dt);
    /// Scheduler callback: leaves the menu for a new round.
    static void playGame(float dt);
    /// Scheduler callback: leaves the menu for the daily round of GlobalsData::dailyRoundDay,
    /// which is then cleared, so that a round started later is a normal one.
    static void playDaily(float dt);
};
