// The quobo command line.
#include "CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns the process's arguments and environment into one DesktopOptions with its defaults filled
// in. fromProcess first takes a snapshot of the environment; parse and the default-folder
// functions then work from that snapshot, though the search for the assets folder still looks at
// the disk. parse collects what was given, checks the options against each other once all are
// read, and resolves the folders last. Failures come back as text for the caller to print.
bool isDirectory(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An unset variable and one set to nothing both come back as "", so the empty() tests on the
// snapshot treat them alike.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Works on the text alone: "/opt/quobo/bin" gives "/opt/quobo", "/quobo" gives "/", and a bare
// "quobo" gives ".".
std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A whole decimal number in range; no trailing characters, no empty text.
bool parseLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // end stays at the start when there are no digits ("abc") and stops early on a tail ("12x").
    // strtol itself accepts leading blanks and a sign, so range checks are left to the callers. On
    // failure out keeps its old value.
    if (errno == ERANGE || end == text.c_str() || *end != '\0') return false;
    out = value;
    return true;
}

}  // namespace

DesktopEnvironment DesktopEnvironment::fromProcess(const char* argv0) {
    DesktopEnvironment e;
    e.quoboDataDir = env("QUOBO_DATA_DIR");
    e.xdgDataHome = env("XDG_DATA_HOME");
    e.home = env("HOME");
    if (e.home.empty()) {
        // The passwd record belongs to the C library and may be overwritten by a later call, so
        // the folder is copied at once. Without a record home stays empty.
        if (const passwd* pw = getpwuid(getuid())) e.home = pw->pw_dir ? pw->pw_dir : "";
    }
    e.quoboAssets = env("QUOBO_ASSETS");
    e.xdgConfigHome = env("XDG_CONFIG_HOME");
    e.display = env("DISPLAY");
    e.waylandDisplay = env("WAYLAND_DISPLAY");
    e.videoDriver = env("SDL_VIDEODRIVER");
#ifdef QUOBO_DEFAULT_ASSETS
    e.builtInAssets = QUOBO_DEFAULT_ASSETS;
#endif
    char self[PATH_MAX];
    // readlink adds no terminating zero; one byte is held back so that it can be added below.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n > 0) {
        self[n] = '\0';
        e.binaryDir = parentOf(self);
    } else {
        // Without /proc the folder comes from how the program was called: "./build/quobo" gives
        // "./build", and a bare name or a null argv0 gives ".".
        e.binaryDir = parentOf(argv0 ? argv0 : ".");
    }
    return e;
}

std::string CommandLine::defaultAssetsDir(const DesktopEnvironment& e) {
    // An installed quobo sits in PREFIX/bin with its files in PREFIX/share/quobo, wherever the
    // prefix is; that copy belongs to this binary, so it comes before anything else.
    if (!e.binaryDir.empty()) {
        // For a binary in "/usr/bin" this is "/usr/share/quobo".
        std::string installed = parentOf(e.binaryDir) + "/share/quobo";
        if (isDirectory(installed)) return installed;
    }
    // Returned without checking that it exists, so a mistyped folder is reported by runGame
    // instead of being passed over for another copy.
    if (!e.quoboAssets.empty()) return e.quoboAssets;
    if (isDirectory(e.builtInAssets)) return e.builtInAssets;
    return (e.binaryDir.empty() ? std::string(".") : e.binaryDir) + "/assets";
}

std::string CommandLine::defaultDataDir(const DesktopEnvironment& e) {
    // Used exactly as given, with no "/quobo" added, unlike the XDG folder below.
    if (!e.quoboDataDir.empty()) return e.quoboDataDir;
    // Relative XDG paths are invalid and must be ignored.
    if (!e.xdgDataHome.empty() && e.xdgDataHome[0] == '/') return e.xdgDataHome + "/quobo";
    if (!e.home.empty()) return e.home + "/.local/share/quobo";
    return "";
}

std::string CommandLine::defaultConfigDir(const DesktopEnvironment& e) {
    if (!e.xdgConfigHome.empty() && e.xdgConfigHome[0] == '/') return e.xdgConfigHome + "/quobo";
    if (!e.home.empty()) return e.home + "/.config/quobo";
    // Not an error for parse, unlike an empty data folder: the window's place is then not
    // remembered.
    return "";
}

std::string CommandLine::missingDisplay(const DesktopEnvironment& e) {
    // One of the three is enough. Only the variables are looked at; no connection to a display is
    // tried.
    if (!e.display.empty() || !e.waylandDisplay.empty() || !e.videoDriver.empty()) return "";
    return "quobo: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); "
           "start it from a desktop session, or use --headless";
}

// Reads the arguments left to right and stops at the first error. A repeated option overrides the
// earlier one: "--seed 5 --seed 9" gives 9.
bool CommandLine::parse(const std::vector<std::string>& args, const DesktopEnvironment& e,
                        DesktopOptions& out, std::string& error) {
    DesktopOptions options;
    // Kept apart from options so that, after the loop, empty still means the option was not given.
    std::string dataDir, assetsDir;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        size_t eq = name.find('=');
        // Only the first '=' splits, so "--record=a=b.txt" gives the value "a=b.txt". Short
        // options are not split: "-h=1" ends as an unknown option.
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        // Takes the option's value from "--name=value" or the next argument.
        auto takeValue = [&](const char* what) -> bool {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    error = "quobo: " + name + " needs " + what;
                    return false;
                }
                // Moving i on keeps the loop from reading the value as an option. The next
                // argument is taken whatever it looks like, which lets "--seed -5" work.
                value = args[++i];
            }
            // Catches both "--seed=" and an empty argument after the name.
            if (value.empty()) {
                error = "quobo: " + name + " needs " + what + ", got nothing";
                return false;
            }
            return true;
        };
        auto noValue = [&]() -> bool {
            // Tests the flag and not the text, so "--verbose=" is refused too.
            if (inlineValue) {
                error = "quobo: " + name + " takes no value";
                return false;
            }
            return true;
        };

        if (name == "--help" || name == "-h") {
            if (!noValue()) return false;
            options.showHelp = true;
        } else if (name == "--version") {
            if (!noValue()) return false;
            options.showVersion = true;
        } else if (name == "--verbose") {
            if (!noValue()) return false;
            options.verbose = true;
        } else if (name == "--headless") {
            if (!noValue()) return false;
            options.headless = true;
        } else if (name == "--frames") {
            if (!takeValue("a number of frames")) return false;
            long frames = 0;
            // Negative counts are refused because -1 is the stored default for a run without a
            // frame limit; 0 is allowed.
            if (!parseLong(value, frames) || frames < 0) {
                error = "quobo: --frames needs a whole number of frames (0 or more), got '" +
                        value + "'";
                return false;
            }
            options.frames = frames;
        } else if (name == "--seed") {
            if (!takeValue("a number")) return false;
            if (!parseLong(value, options.seed)) {
                error = "quobo: --seed needs a whole number, got '" + value + "'";
                return false;
            }
            // Tells a given seed of 0 from no seed at all.
            options.hasSeed = true;
        } else if (name == "--data-dir") {
            if (!takeValue("a folder")) return false;
            dataDir = value;
        } else if (name == "--assets") {
            if (!takeValue("a folder")) return false;
            assetsDir = value;
        } else if (name == "--screenshot") {
            if (!takeValue("a file name")) return false;
            options.screenshotPath = value;
        } else if (name == "--script") {
            if (!takeValue("a file name")) return false;
            options.scriptPath = value;
        } else if (name == "--start") {
            if (!takeValue("round or menu")) return false;
            if (value == "round") {
                options.start = StartScreen::ROUND;
            } else if (value == "menu") {
                options.start = StartScreen::MENU;
            } else {
                error = "quobo: --start needs round or menu, got '" + value + "'";
                return false;
            }
        } else if (name == "--renderer") {
            if (!takeValue("software or gles")) return false;
            if (value == "software") {
                options.renderer = RendererChoice::SOFTWARE;
            } else if (value == "gles") {
                options.renderer = RendererChoice::GLES;
            } else {
                error = "quobo: --renderer needs software or gles, got '" + value + "'";
                return false;
            }
        } else if (name == "--bot") {
            if (!takeValue("random or greedy")) return false;
            if (value != "random" && value != "greedy") {
                error = "quobo: --bot needs random or greedy, got '" + value + "'";
                return false;
            }
            options.botMode = value;
        } else if (name == "--dump-every") {
            if (!takeValue("a number of frames")) return false;
            long every = 0;
            // 0 is refused because it is the stored value for no dumps.
            if (!parseLong(value, every) || every < 1) {
                error = "quobo: --dump-every needs a whole number of frames (1 or more), got '" +
                        value + "'";
                return false;
            }
            options.dumpEvery = every;
        } else if (name == "--record") {
            if (!takeValue("a file name")) return false;
            options.recordPath = value;
        } else if (name.rfind("-", 0) == 0) {
            error = "quobo: unknown option '" + name + "' (see --help)";
            return false;
        } else {
            error = "quobo: unexpected argument '" + name + "' (see --help)";
            return false;
        }
    }
    // Checked after the loop so that the order of the options does not matter.
    if (options.dumpEvery > 0 && options.botMode.empty()) {
        error = "quobo: --dump-every needs --bot";
        return false;
    }
    // runQuobo turns to the bot and recording path before it looks at the script, so a script
    // given with either would not be played.
    if (!options.scriptPath.empty() && (!options.botMode.empty() || !options.recordPath.empty())) {
        error = "quobo: --script plays its own input; it cannot go with --bot or --record";
        return false;
    }
    options.assetsDir = assetsDir.empty() ? defaultAssetsDir(e) : assetsDir;
    // Must look at the option's own text before any default is filled in. "--bot greedy" alone
    // gives true and leaves options.dataDir empty for runPlayed to set; adding "--data-dir /tmp/q"
    // gives false and uses that folder.
    options.scratchData = !options.botMode.empty() && dataDir.empty();
    if (!options.scratchData) options.dataDir = dataDir.empty() ? defaultDataDir(e) : dataDir;
    options.configDir = defaultConfigDir(e);
    // Help and version need no progress folder, so they still work for a user without a home.
    if (options.dataDir.empty() && !options.scratchData && !options.showHelp &&
        !options.showVersion) {
        error = "quobo: no home folder to keep progress in; use --data-dir DIR";
        return false;
    }
    // The only write to out, so a failed parse leaves the caller's options as they were.
    out = options;
    return true;
}

// Repeats the folder order of the default functions and the option names and values parse accepts;
// a change there needs one here.
std::string CommandLine::usage() {
    return "usage: quobo [options]\n"
           "\n"
           "Without options quobo opens a window as large as fits the screen (at most\n"
           "540x960 points) where it was last left, and runs the game.\n"
           "\n"
           "  --headless          run without a window or sound (fixed 1/60 s frames)\n"
           "  --frames N          stop after N frames\n"
           "  --seed N            seed the game's clock: the same seed plays the same way\n"
           "  --data-dir DIR      keep saved progress in DIR (default: $QUOBO_DATA_DIR,\n"
           "                      else $XDG_DATA_HOME/quobo, else ~/.local/share/quobo)\n"
           "  --assets DIR        read the game's files from DIR (default: ../share/quobo from\n"
           "                      quobo's own folder once installed, else $QUOBO_ASSETS, else\n"
           "                      the built-in assets folder, else ./assets next to quobo)\n"
           "  --screenshot FILE   save the last frame as a PNG picture\n"
           "  --script FILE       play the input script in FILE\n"
           "  --start round|menu  open on a round or on the menu (default: menu)\n"
           "  --renderer software|gles\n"
           "                      draw with the game's own filler or with OpenGL ES 2 (default:\n"
           "                      the GPU in a window on a display that reaches one, else the\n"
           "                      filler; headless, gles draws through EGL without a display)\n"
           "  --verbose           log everything, the libraries' own messages included\n"
           "  --bot random|greedy let the game play itself, round after round, on progress\n"
           "                      of its own that is gone at exit (unless --data-dir is given)\n"
           "  --dump-every K      with --bot: print the state as JSON after every K-th frame\n"
           "  --record FILE       write what is played as a script --script replays\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "\n"
           "Keys: Escape is the back key, P or Space pauses a round and resumes it, Enter\n"
           "answers a card, F11 toggles fullscreen.\n";
}
