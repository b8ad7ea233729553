// The quobo command line: good and bad arguments, and where the default folders come from.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Table-driven checks of how arguments and a made-up environment turn into options, default
// folders or a one-line error. The test bodies fill a DesktopEnvironment by hand and pass it to
// CommandLine, so the folders expected don't depend on the variables of the machine running them.
// Cases that lean on the disk use QUOBO_SOURCE_DIR as a folder that exists, or make one under the
// temporary folder. The binary's folder here is /opt/quobo/bin, so an installed copy in
// /opt/quobo/share/quobo would be found first and change the assets folder these cases expect.
DesktopEnvironment plainEnvironment() {
    DesktopEnvironment env;
    env.home = "/home/player";
    env.builtInAssets = QUOBO_SOURCE_DIR;  // exists
    env.binaryDir = "/opt/quobo/bin";
    return env;
}

// One accepted command line. The name also becomes the last part of the test's name, so it must be
// unique in the table and hold only letters, digits and underscores.
struct GoodCase {
    const char* name;
    std::vector<std::string> args;
    // A plain function pointer, so the lambdas in the table can't capture anything; each one
    // judges the options by constants alone.
    void (*check)(const DesktopOptions&);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoodCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

class CommandLineGoodTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(CommandLineGoodTest, Parses) {
    const GoodCase& c = GetParam();
    DesktopOptions options;
    std::string error;
    // ASSERT, because the check below would otherwise judge options from a parse that was refused,
    // and add misleading failures to the real one.
    ASSERT_TRUE(CommandLine::parse(c.args, plainEnvironment(), options, error)) << error;
    EXPECT_TRUE(error.empty());
    c.check(options);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineGoodTest,
    ::testing::Values(
        GoodCase{"nothing",
                 {},
                 [](const DesktopOptions& o) {
                     EXPECT_FALSE(o.headless);
                     // -1 stands for no frame count given. It has to differ from 0, which the
                     // equals_form case accepts as a real count.
                     EXPECT_EQ(o.frames, -1);
                     // A seed needs a flag of its own: negative seeds such as -42 are valid, so -1
                     // couldn't mark a missing one as it does for frames.
                     EXPECT_FALSE(o.hasSeed);
                     EXPECT_EQ(o.start, StartScreen::MENU);
                     EXPECT_TRUE(o.screenshotPath.empty());
                     EXPECT_TRUE(o.scriptPath.empty());
                     // Built from home alone: /home/player plus /.local/share/quobo, since
                     // plainEnvironment sets neither of the variables that come before it.
                     EXPECT_EQ(o.dataDir, "/home/player/.local/share/quobo");
                     EXPECT_EQ(o.assetsDir, QUOBO_SOURCE_DIR);
                     EXPECT_FALSE(o.verbose);
                 }},
        GoodCase{"verbose", {"--verbose"}, [](const DesktopOptions& o) { EXPECT_TRUE(o.verbose); }},
        GoodCase{"headless_frames_seed",
                 {"--headless", "--frames", "120", "--seed", "-42"},
                 [](const DesktopOptions& o) {
                     EXPECT_TRUE(o.headless);
                     EXPECT_EQ(o.frames, 120);
                     EXPECT_TRUE(o.hasSeed);
                     // The word after --seed is taken as its value even though it starts with a
                     // dash, where a lone -x is refused as an unknown option.
                     EXPECT_EQ(o.seed, -42);
                 }},
        GoodCase{"equals_form",
                 {"--frames=0", "--seed=7", "--data-dir=/tmp/d", "--assets=/tmp/a"},
                 [](const DesktopOptions& o) {
                     EXPECT_EQ(o.frames, 0);
                     EXPECT_EQ(o.seed, 7);
                     EXPECT_EQ(o.dataDir, "/tmp/d");
                     EXPECT_EQ(o.assetsDir, "/tmp/a");
                 }},
        GoodCase{"screenshot_script_start",
                 {"--screenshot", "out.png", "--script", "play.txt", "--start", "round"},
                 [](const DesktopOptions& o) {
                     EXPECT_EQ(o.screenshotPath, "out.png");
                     EXPECT_EQ(o.scriptPath, "play.txt");
                     EXPECT_EQ(o.start, StartScreen::ROUND);
                 }},
        GoodCase{"bot_dumps_and_recording",
                 {"--bot", "greedy", "--dump-every=10", "--record", "rec.txt"},
                 [](const DesktopOptions& o) {
                     EXPECT_EQ(o.botMode, "greedy");
                     EXPECT_EQ(o.dumpEvery, 10);
                     EXPECT_EQ(o.recordPath, "rec.txt");
                 }},
        GoodCase{"a_person_recorded",
                 {"--record", "me.txt"},
                 [](const DesktopOptions& o) {
                     EXPECT_TRUE(o.botMode.empty());
                     // 0 means no dumps were asked for. It can't be typed: --dump-every 0 is among
                     // the refused cases.
                     EXPECT_EQ(o.dumpEvery, 0);
                     EXPECT_EQ(o.recordPath, "me.txt");
                 }},
        GoodCase{"last_one_wins",
                 {"--start", "round", "--start", "menu", "--frames", "5", "--frames", "9"},
                 [](const DesktopOptions& o) {
                     // The first --start set ROUND and the second put MENU back, so a repeated
                     // option replaces the earlier value instead of being refused. Frames go the
                     // same way: 5, then 9.
                     EXPECT_EQ(o.start, StartScreen::MENU);
                     EXPECT_EQ(o.frames, 9);
                 }},
        GoodCase{"renderer_gles",
                 {"--headless", "--renderer", "gles"},
                 [](const DesktopOptions& o) { EXPECT_EQ(o.renderer, RendererChoice::GLES); }},
        GoodCase{"renderer_software",
                 {"--renderer=software"},
                 [](const DesktopOptions& o) { EXPECT_EQ(o.renderer, RendererChoice::SOFTWARE); }},
        GoodCase{"renderer_default",
                 {"--headless"},
                 [](const DesktopOptions& o) { EXPECT_EQ(o.renderer, RendererChoice::DEFAULT); }},
        GoodCase{"help", {"--help"}, [](const DesktopOptions& o) { EXPECT_TRUE(o.showHelp); }},
        GoodCase{
            "version", {"--version"}, [](const DesktopOptions& o) { EXPECT_TRUE(o.showVersion); }}),
    [](const ::testing::TestParamInfo<GoodCase>& param) { return param.param.name; });

struct BadCase {
    const char* name;
    std::vector<std::string> args;
    // Text the error must contain: the offending value where there is one to quote, otherwise the
    // option concerned.
    const char* errorMentions;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class CommandLineBadTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(CommandLineBadTest, RefusesWithOneLine) {
    const BadCase& c = GetParam();
    DesktopOptions options;
    // 77 is neither the default of -1 nor a count in the table, so both a reset and a half-applied
    // command line would show up in the last check.
    options.frames = 77;  // untouched on failure
    std::string error;
    EXPECT_FALSE(CommandLine::parse(c.args, plainEnvironment(), options, error));
    EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
    // Not even a line break at the end is allowed, so whoever prints the error has to add it.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    EXPECT_EQ(options.frames, 77);
}

// Some cases turn on more than one word. A dump interval without a bot must name --bot, the option
// that is lacking, not the one typed. The frame count made of nines is beyond 64 bits and must be
// refused, not wrapped or clamped. A script excludes both --bot and --record.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineBadTest,
    ::testing::Values(
        BadCase{"unknown_option", {"--fly"}, "--fly"}, BadCase{"unknown_short", {"-x"}, "-x"},
        BadCase{"stray_argument", {"level1"}, "level1"},
        BadCase{"frames_missing", {"--frames"}, "--frames"},
        BadCase{"frames_not_a_number", {"--frames", "ten"}, "ten"},
        BadCase{"frames_trailing_text", {"--frames", "10x"}, "10x"},
        BadCase{"frames_negative", {"--frames", "-1"}, "-1"},
        BadCase{"frames_too_big", {"--frames", "99999999999999999999999"}, "--frames"},
        BadCase{"seed_missing", {"--headless", "--seed"}, "--seed"},
        BadCase{"seed_bad", {"--seed", "1.5"}, "1.5"},
        BadCase{"empty_data_dir", {"--data-dir="}, "--data-dir"},
        BadCase{"assets_missing", {"--assets"}, "--assets"},
        BadCase{"screenshot_missing", {"--screenshot"}, "--screenshot"},
        BadCase{"script_missing", {"--script"}, "--script"},
        BadCase{"start_bad", {"--start", "shop"}, "shop"},
        BadCase{"flag_with_value", {"--headless=yes"}, "--headless"},
        BadCase{"verbose_with_value", {"--verbose=2"}, "--verbose"},
        BadCase{"bot_unknown", {"--bot", "clever"}, "clever"},
        BadCase{"renderer_unknown", {"--renderer", "vulkan"}, "vulkan"},
        BadCase{"renderer_missing", {"--renderer"}, "--renderer"},
        BadCase{"bot_missing", {"--bot"}, "--bot"},
        BadCase{"dump_every_zero", {"--bot", "random", "--dump-every", "0"}, "0"},
        BadCase{"dump_every_without_bot", {"--dump-every", "5"}, "--bot"},
        BadCase{"record_missing", {"--record"}, "--record"},
        BadCase{"bot_with_script", {"--bot", "random", "--script", "a.txt"}, "--script"},
        BadCase{"record_with_script", {"--record", "r.txt", "--script", "a.txt"}, "--record"}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return param.param.name; });

struct FolderCase {
    const char* name;
    DesktopEnvironment env;
    std::string dataDir;
    std::string assetsDir;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class CommandLineFolderTest : public ::testing::TestWithParam<FolderCase> {};

// Asks the two lookups directly, without parse, so a case may expect an empty data folder, which
// parse turns into an error for a person's run.
TEST_P(CommandLineFolderTest, DefaultsFollowTheEnvironment) {
    const FolderCase& c = GetParam();
    EXPECT_EQ(CommandLine::defaultDataDir(c.env), c.dataDir);
    EXPECT_EQ(CommandLine::defaultAssetsDir(c.env), c.assetsDir);
}

// All five parameters have the same type, so two swapped arguments still compile and quietly test
// another case: the order is data folder, XDG, home, assets, built-in assets.
DesktopEnvironment makeEnv(const char* quoboData, const char* xdg, const char* home,
                           const char* quoboAssets, const char* builtIn) {
    DesktopEnvironment e;
    e.quoboDataDir = quoboData;
    e.xdgDataHome = xdg;
    e.home = home;
    e.quoboAssets = quoboAssets;
    e.builtInAssets = builtIn;
    e.binaryDir = "/opt/quobo/bin";
    return e;
}

// For data, the quobo variable is used as it stands (/d), then an absolute XDG folder with /quobo
// added (/xdg/quobo), then home with /.local/share/quobo. For assets, the quobo variable comes
// first, then the built-in folder if it exists, then assets inside the binary's folder. So
// /no/such/folder is passed over and /opt/quobo/bin/assets is the answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineFolderTest,
    ::testing::Values(FolderCase{"quobo_variables_win",
                                 makeEnv("/d", "/xdg", "/h", "/a", QUOBO_SOURCE_DIR), "/d", "/a"},
                      FolderCase{"xdg_then_built_in",
                                 makeEnv("", "/xdg", "/h", "", QUOBO_SOURCE_DIR), "/xdg/quobo",
                                 QUOBO_SOURCE_DIR},
                      FolderCase{"relative_xdg_is_ignored",
                                 makeEnv("", "rel", "/h", "", QUOBO_SOURCE_DIR),
                                 "/h/.local/share/quobo", QUOBO_SOURCE_DIR},
                      FolderCase{"missing_built_in_means_next_to_the_binary",
                                 makeEnv("", "", "/h", "", "/no/such/folder"),
                                 "/h/.local/share/quobo", "/opt/quobo/bin/assets"},
                      FolderCase{"no_home_no_data_folder", makeEnv("", "", "", "", ""), "",
                                 "/opt/quobo/bin/assets"}),
    [](const ::testing::TestParamInfo<FolderCase>& param) { return param.param.name; });

// A bot plays on progress of its own unless a folder is named on the command line: not on the
// player's default folder, nor on one the environment names (the player's own, for all a bot
// knows).
TEST(CommandLine, ABotPlaysOnProgressOfItsOwnUnlessAFolderIsNamed) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        DesktopEnvironment env;
        // Expected scratchData. In the cases where it is true dataDir stays empty, so code using
        // the options must look at this flag before it takes the folder.
        bool scratch;
        const char* dataDir;
    };
    const Case cases[] = {
        {"a person",
         {},
         makeEnv("", "", "/h", "", QUOBO_SOURCE_DIR),
         false,
         "/h/.local/share/quobo"},
        {"a bot", {"--bot", "random"}, makeEnv("", "", "/h", "", QUOBO_SOURCE_DIR), true, ""},
        {"a bot headless",
         {"--headless", "--bot", "greedy"},
         makeEnv("", "/xdg", "/h", "", QUOBO_SOURCE_DIR),
         true,
         ""},
        {"a bot, QUOBO_DATA_DIR set",
         {"--bot", "random"},
         makeEnv("/d", "", "/h", "", QUOBO_SOURCE_DIR),
         true,
         ""},
        {"a bot, a folder named",
         {"--bot", "random", "--data-dir", "/mine"},
         makeEnv("/d", "", "/h", "", QUOBO_SOURCE_DIR),
         false,
         "/mine"},
        // No home to keep a player's progress in is no obstacle to a bot.
        {"a bot without a home",
         {"--bot", "random"},
         makeEnv("", "", "", "", QUOBO_SOURCE_DIR),
         true,
         ""},
        {"a person recording",
         {"--record", "me.txt"},
         makeEnv("", "", "/h", "", QUOBO_SOURCE_DIR),
         false,
         "/h/.local/share/quobo"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so a scratch flag or folder set by one can't carry over into
        // the next.
        DesktopOptions options;
        std::string error;
        ASSERT_TRUE(CommandLine::parse(c.args, c.env, options, error)) << c.name << ": " << error;
        EXPECT_EQ(options.scratchData, c.scratch) << c.name;
        EXPECT_EQ(options.dataDir, c.dataDir) << c.name;
    }
}

// An installed copy is found from the binary's own folder, before $QUOBO_ASSETS and the build's
// folder, so an installed quobo needs no --assets wherever it is started from.
TEST(CommandLine, AnInstalledCopyBesideTheBinaryComesFirst) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder; the
    // removal that follows clears what an earlier process with the same id may have left.
    fs::path prefix = fs::temp_directory_path() / ("quobo-prefix-" + std::to_string(::getpid()));
    fs::remove_all(prefix);
    fs::create_directories(prefix / "bin");
    // Both lower-ranked sources are filled in, so the installed copy has real rivals to beat.
    DesktopEnvironment e = makeEnv("", "", "/h", "/a", QUOBO_SOURCE_DIR);
    e.binaryDir = (prefix / "bin").string();
    // Only bin exists so far, so the lookup must check that share/quobo is there before choosing
    // it. The folder the variable names is returned as given.
    EXPECT_EQ(CommandLine::defaultAssetsDir(e), "/a") << "no installed copy yet";
    // An empty folder is enough: the lookup goes by its existence, not by what is in it.
    fs::create_directories(prefix / "share" / "quobo");
    EXPECT_EQ(CommandLine::defaultAssetsDir(e), (prefix / "share" / "quobo").string());
    // With the variable gone, the built-in folder is the next rival. It exists too, so this shows
    // the installed copy ranks above it as well.
    e.quoboAssets.clear();
    EXPECT_EQ(CommandLine::defaultAssetsDir(e), (prefix / "share" / "quobo").string());
    fs::remove_all(prefix);
}

struct ConfigCase {
    const char* name;
    const char* xdgConfigHome;
    const char* home;
    const char* configDir;
};

TEST(CommandLine, ConfigFolderFollowsXdgThenHome) {
    // The rule matches the data folder's: an absolute XDG folder gets /quobo added, while a
    // relative one such as rel is skipped and home is used, giving /h/.config/quobo.
    const ConfigCase cases[] = {
        {"xdg", "/xdg", "/h", "/xdg/quobo"},
        {"relative_xdg_is_ignored", "rel", "/h", "/h/.config/quobo"},
        {"home", "", "/h", "/h/.config/quobo"},
        {"nothing", "", "", ""},
    };
    for (const ConfigCase& c : cases) {
        DesktopEnvironment e;
        e.xdgConfigHome = c.xdgConfigHome;
        e.home = c.home;
        EXPECT_EQ(CommandLine::defaultConfigDir(e), c.configDir) << c.name;
    }
}

struct DisplayCase {
    const char* name;
    const char* display;
    const char* wayland;
    const char* driver;
    bool canOpen;
};

TEST(CommandLine, AWindowNeedsADisplayOrAHandPickedDriver) {
    // Any one of the three settings is enough. A driver picked by hand counts without a display,
    // since kmsdrm draws straight to the screen with neither X11 nor Wayland.
    const DisplayCase cases[] = {
        {"ssh_session", "", "", "", false},
        {"x11", ":0", "", "", true},
        {"wayland", "", "wayland-0", "", true},
        {"driver_by_hand", "", "", "kmsdrm", true},
    };
    for (const DisplayCase& c : cases) {
        DesktopEnvironment e;
        e.display = c.display;
        e.waylandDisplay = c.wayland;
        e.videoDriver = c.driver;
        // The result is the reason a window can't open, so an empty string means it can.
        std::string why = CommandLine::missingDisplay(e);
        EXPECT_EQ(why.empty(), c.canOpen) << c.name;
        if (!c.canOpen) {
            EXPECT_EQ(why.find('\n'), std::string::npos) << "one line";
            // The message has to offer the way out that works without a display.
            EXPECT_NE(why.find("--headless"), std::string::npos) << why;
        }
    }
}

TEST(CommandLine, NoDataFolderAtAllIsAnErrorUnlessOneIsGiven) {
    DesktopEnvironment homeless = makeEnv("", "", "", "", "");
    DesktopOptions options;
    std::string error;
    EXPECT_FALSE(CommandLine::parse({}, homeless, options, error));
    EXPECT_NE(error.find("--data-dir"), std::string::npos);
    // The same environment passes once a folder is given, so the missing home alone is no error.
    EXPECT_TRUE(CommandLine::parse({"--data-dir", "/tmp/x"}, homeless, options, error));
    // Asking for the version needs no folder, so it must work even where a game couldn't be
    // started.
    EXPECT_TRUE(CommandLine::parse({"--version"}, homeless, options, error));
}

TEST(CommandLine, UsageNamesEveryOption) {
    std::string usage = CommandLine::usage();
    for (const char* option :
         {"--headless", "--frames", "--seed", "--data-dir", "--assets", "--screenshot", "--script",
          "--start", "--renderer", "--verbose", "--help", "--version"}) {
        // EXPECT lets the loop go on, so one run reports each name in the list that the usage text
        // lacks.
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
