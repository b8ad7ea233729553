// The application's launch and background hooks.
#pragma once

#include <functional>
#include <string>

class AppDelegate {
public:
    enum class StartScene { Menu, Round };

    /// The game's design area in points: a portrait 9:16 field every layout is written for.
    static constexpr int DESIGN_WIDTH = 540;
    static constexpr int DESIGN_HEIGHT = 960;
    /// Gives the director the game's design area and the scenes their ways to each other
    /// (launching does; so does anything that builds the game's scenes without launching, such
    /// as tests and benchmarks).
    static void prepareScenes();

    /// The first file the menu is built from that `assetsRoot` lacks, or "" when it has them
    /// all. A folder without them is not the game's (a mistyped assets option), and a host
    /// refuses it rather than start a game of empty screens.
    static std::string missingGameFile(const std::string& assetsRoot);

    /// Which scene the application opens on (a round straight away is a desktop convenience).
    void setStartScene(StartScene start) { startScene_ = start; }

    /// Told the level last played, as just saved, each time a round ends, at the tick the round
    /// leaves for the menu (a host's own leaderboard records it there). Replaces the listener
    /// before; an empty one tells nobody.
    static void setRoundEndListener(std::function<void(int levelLastPlayed)> listener);

    /// Puts the game's process-wide state back as at the start of the process: saved progress
    /// is read from the store again, the run-time globals, the revive offer and the SDK bridge
    /// start over. A host that stops the game and starts it again in one process calls it
    /// before launching.
    static void resetGameState();

    /// The pause key: pauses the running round as its pause button would, resumes it from the
    /// pause dialog as its resume button would, and does nothing when no round runs or the
    /// button cannot be pressed.
    static void pauseRound();

    /// Fast-forward for a host that owns the frame loop: its hold key is down (true) or up; after
    /// each game frame of a shown frame, whether one more runs; no choice and no hold left.
    static void holdFastForward(bool held);
    static bool runAnotherFrame(int framesRun);
    static void resetFastForward();

    /// Sets up the design area and the frame interval and runs the first scene.
    bool applicationDidFinishLaunching();
    /// In the background the round at rest is kept (the app may be killed there) and the frame
    /// loop stops; in front it starts again.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    /// The application ends (its window closed, its host stopping it): the round at rest is kept
    /// for the next start.
    void applicationWillTerminate();

private:
    StartScene startScene_ = StartScene::Menu;
};
