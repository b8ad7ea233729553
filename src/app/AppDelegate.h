// The application's launch and background hooks.
#pragma once

class AppDelegate {
public:
    enum class StartScene { Menu, Round };

    /// Which scene the application opens on (a round straight away is a desktop convenience).
    void setStartScene(StartScene start) { startScene = start; }

    /// Sets up the design area and the frame interval and runs the first scene.
    bool applicationDidFinishLaunching();
    /// The frame loop stops in the background and starts again in front; nothing else.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

private:
    StartScene startScene = StartScene::Menu;
};
