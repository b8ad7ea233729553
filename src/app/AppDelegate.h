// The application's launch and background hooks.
#pragma once

class AppDelegate {
public:
    enum class StartScene { Menu, Round };

    /// Which scene the application opens on (a round straight away is a desktop convenience).
    void setStartScene(StartScene start) { startScene = start; }

    /// Puts the game's process-wide state back as at the start of the process: saved progress
    /// is read from the store again, the run-time globals, the revive offer and the SDK bridge
    /// start over. A host that stops the game and starts it again in one process calls it
    /// before launching.
    static void resetGameState();

    /// Sets up the design area and the frame interval and runs the first scene.
    bool applicationDidFinishLaunching();
    /// The frame loop stops in the background and starts again in front; nothing else.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

private:
    StartScene startScene = StartScene::Menu;
};
