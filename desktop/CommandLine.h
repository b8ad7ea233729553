// The quobo command line: options, where their defaults come from, and the parser.
#pragma once

#include <string>
#include <vector>

/// Which scene the game opens on.
enum class StartScreen { MENU, ROUND };

/// What draws the frames: the game's own processor filler, OpenGL ES 2, or the default (in a
/// window the GPU where the display reaches a graphics card, else the filler; headless the
/// filler for screenshots).
enum class RendererChoice { DEFAULT, SOFTWARE, GLES };

/// Everything the command line decides, with every default already resolved.
struct DesktopOptions {
    bool headless = false;
    long frames = -1;  ///< frames to run; -1 until the window closes or the game ends
    bool hasSeed = false;
    long seed = 0;
    std::string dataDir;  ///< "" with scratchData, until the folder is made
    /// The bot plays on progress of its own, in a folder made at the start and removed at exit:
    /// no --data-dir was given, and the player's own progress is no bot's to play on.
    bool scratchData = false;
    std::string assetsDir;
    std::string configDir;       ///< where the window's place is remembered; "" = nowhere
    std::string screenshotPath;  ///< "" = none
    std::string scriptPath;      ///< "" = none; handed on to the script runner
    StartScreen start = StartScreen::MENU;
    RendererChoice renderer = RendererChoice::DEFAULT;
    std::string botMode;     ///< "" = a person plays; "random" or "greedy": the bot does
    long dumpEvery = 0;      ///< with a bot: a dump line after every N-th frame; 0 = none
    std::string recordPath;  ///< "" = none; where the played touches and keys are written
    bool showHelp = false;
    bool showVersion = false;
    bool verbose = false;  ///< every log line, the libraries' own chatter included
    /// A window run opens the sound device after its first frame; off, before it, as a start
    /// with no such care would (not on the command line: the start-up bench's anchor).
    bool audioAfterFirstFrame = true;
};

/// What the defaults are resolved from: the environment and the build, passed in so parsing
/// reads no process state.
struct DesktopEnvironment {
    std::string quoboDataDir;    ///< $QUOBO_DATA_DIR
    std::string xdgDataHome;     ///< $XDG_DATA_HOME
    std::string home;            ///< $HOME (or the user's home folder)
    std::string quoboAssets;     ///< $QUOBO_ASSETS
    std::string builtInAssets;   ///< the assets folder the build was made with
    std::string binaryDir;       ///< the folder holding the executable
    std::string xdgConfigHome;   ///< $XDG_CONFIG_HOME
    std::string display;         ///< $DISPLAY
    std::string waylandDisplay;  ///< $WAYLAND_DISPLAY
    std::string videoDriver;     ///< $SDL_VIDEODRIVER: a driver the player picked by hand

    /// Reads the variables of this process; `argv0` locates the executable.
    static DesktopEnvironment fromProcess(const char* argv0);
};

class CommandLine {
public:
    /// Parses `args` (without the program name). On success fills `out` and returns true; on an
    /// unknown option, a missing or bad value, or no way to find the data folder, sets `error`
    /// to one line and returns false (the caller exits with code 2). A bot without --data-dir
    /// gets `scratchData`, never the player's folder, even one $QUOBO_DATA_DIR names.
    static bool parse(const std::vector<std::string>& args, const DesktopEnvironment& env,
                      DesktopOptions& out, std::string& error);
    /// The --help text.
    static std::string usage();
    /// The default assets folder: "../share/quobo" from the executable's folder when it exists
    /// (an installed copy), else $QUOBO_ASSETS, else the build's folder when it exists, else
    /// "assets" next to the executable.
    static std::string defaultAssetsDir(const DesktopEnvironment& env);
    /// The default data folder: $QUOBO_DATA_DIR, else $XDG_DATA_HOME/quobo, else
    /// ~/.local/share/quobo; "" when none can be found.
    static std::string defaultDataDir(const DesktopEnvironment& env);
    /// The folder the window's last size and position are kept in: $XDG_CONFIG_HOME/quobo,
    /// else ~/.config/quobo; "" when neither can be found.
    static std::string defaultConfigDir(const DesktopEnvironment& env);
    /// Why a window cannot be opened here, in one line ("" when it can): no display in the
    /// environment and no video driver picked by hand, as in a plain SSH session.
    static std::string missingDisplay(const DesktopEnvironment& env);
};
