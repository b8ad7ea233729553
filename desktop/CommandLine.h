// The quobo command line: options, where their defaults come from, and the parser.
#pragma once

#include <string>
#include <vector>

/// Which scene the game opens on.
enum class StartScreen { MENU, ROUND };

/// Everything the command line decides, with every default already resolved.
struct DesktopOptions {
    bool headless = false;
    long frames = -1;  ///< frames to run; -1 until the window closes or the game ends
    bool hasSeed = false;
    long seed = 0;
    std::string dataDir;
    std::string assetsDir;
    std::string screenshotPath;  ///< "" = none
    std::string scriptPath;      ///< "" = none; handed on to the script runner
    StartScreen start = StartScreen::MENU;
    std::string botMode;     ///< "" = a person plays; "random" or "greedy": the bot does
    long dumpEvery = 0;      ///< with a bot: a dump line after every N-th frame; 0 = none
    std::string recordPath;  ///< "" = none; where the played touches and keys are written
    bool showHelp = false;
    bool showVersion = false;
};

/// What the defaults are resolved from: the environment and the build, passed in so parsing
/// reads no process state.
struct DesktopEnvironment {
    std::string quoboDataDir;   ///< $QUOBO_DATA_DIR
    std::string xdgDataHome;    ///< $XDG_DATA_HOME
    std::string home;           ///< $HOME (or the user's home folder)
    std::string quoboAssets;    ///< $QUOBO_ASSETS
    std::string builtInAssets;  ///< the assets folder the build was made with
    std::string binaryDir;      ///< the folder holding the executable

    /// Reads the variables of this process; `argv0` locates the executable.
    static DesktopEnvironment fromProcess(const char* argv0);
};

class CommandLine {
public:
    /// Parses `args` (without the program name). On success fills `out` and returns true; on an
    /// unknown option, a missing or bad value, or no way to find the data folder, sets `error`
    /// to one line and returns false (the caller exits with code 2).
    static bool parse(const std::vector<std::string>& args, const DesktopEnvironment& env,
                      DesktopOptions& out, std::string& error);
    /// The --help text.
    static std::string usage();
    /// The default assets folder: $QUOBO_ASSETS, else the build's folder when it exists, else
    /// "assets" next to the executable.
    static std::string defaultAssetsDir(const DesktopEnvironment& env);
    /// The default data folder: $QUOBO_DATA_DIR, else $XDG_DATA_HOME/quobo, else
    /// ~/.local/share/quobo; "" when none can be found.
    static std::string defaultDataDir(const DesktopEnvironment& env);
};
