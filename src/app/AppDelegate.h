// The application's launch and background hooks.
#pragma once

#include <functional>
#include <memory>
#include <string>

class GameContext;
class SaveFolder;

namespace eng {
class KeyValueStore;
}

/// One game: it owns the game's context, which its scenes are made of. A host drops the
/// director's scenes (Director::reset or its end) before it destroys the game.
class AppDelegate {
public:
    enum class StartScene { Menu, Round };

    /// A game whose progress is in `progressStore` (null: in memory only), its options, totals
    /// and daily bests in memory (tests, tools).
    explicit AppDelegate(eng::KeyValueStore* progressStore);
    /// A game on a host's save folder, opened by the host.
    explicit AppDelegate(const SaveFolder& saves);
    /// A game on the save folder at `folder`, which it opens and holds (its lock) while it
    /// lives: a second copy on the folder plays on but saves nothing.
    static std::unique_ptr<AppDelegate> onFolder(const std::string& folder);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    GameContext& context() const { return *context_; }

    /// The game's design area in points: a portrait 9:16 field every layout is written for.
    static constexpr int DESIGN_WIDTH = 540;
    static constexpr int DESIGN_HEIGHT = 960;
    /// Gives the director the game's design area and the scenes their ways to each other
    /// (launching does; so does anything that builds the game's scenes without launching, such
    /// as tests and benchmarks).
    void prepareScenes();
    /// Gives the director the game's design area alone (after a reset, which forgets it).
    static void setDesignArea();

    /// The first file the menu is built from that `assetsRoot` lacks, or "" when it has them
    /// all. A folder without them is not the game's (a mistyped assets option), and a host
    /// refuses it rather than start a game of empty screens.
    static std::string missingGameFile(const std::string& assetsRoot);

    /// Which scene the application opens on (a round straight away is a desktop convenience).
    void setStartScene(StartScene start) { startScene_ = start; }

    /// Told the level last played, as just saved, each time a round ends, at the tick the round
    /// leaves for the menu (a host's own leaderboard records it there). Replaces the listener
    /// before; an empty one tells nobody.
    void setRoundEndListener(std::function<void(int levelLastPlayed)> listener);

    /// The pause key: pauses the running round as its pause button would, resumes it from the
    /// pause dialog as its resume button would, and does nothing when no round runs or the
    /// button cannot be pressed.
    static void pauseRound();

    /// Fast-forward for a host that owns the frame loop: its hold key is down (true) or up; after
    /// each game frame of a shown frame, whether one more runs; no choice and no hold left.
    void holdFastForward(bool held);
    bool runAnotherFrame(int framesRun);
    void resetFastForward();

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
    // Held only when the game opened it: let go of after the context, whose stores it holds.
    std::unique_ptr<SaveFolder> ownFolder_;
    std::unique_ptr<GameContext> context_;
    std::function<void(int levelLastPlayed)> roundEndListener_;
    StartScene startScene_ = StartScene::Menu;
};
