// The built quobo program run as a player would run it: headless frames, a screenshot, bad options.
#include "engine/render/ImageFile.h"

#include "support/FrameDifference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class QuoboBinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              (std::string("quobo-binary-") + info->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }

    static std::string slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs quobo with its data kept in the test's folder, away from the player's own.
    ProgramRun quobo(const std::string& args,
                     const std::string& environment = "SDL_AUDIODRIVER=dummy") {
        std::string command =
            "cd " + quote(dir.string()) + " && " + environment + " " + quote(QUOBO_BINARY) +
            " --data-dir " + quote((dir / "data").string()) + " " + args + " >" +
            quote((dir / "out.txt").string()) + " 2>" + quote((dir / "err.txt").string());
        int status = std::system(command.c_str());
        ProgramRun run;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = slurp(dir / "out.txt");
        run.err = slurp(dir / "err.txt");
        return run;
    }

    static std::string assets() { return quote(QUOBO_TEST_ASSETS); }

    fs::path dir;
};

TEST_F(QuoboBinaryTest, RunsHeadlessFramesAndSavesProgressInTheDataFolder) {
    ProgramRun run = quobo("--headless --frames 120 --seed 5 --assets " + assets());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "data" / "progress.db")) << run.err;
}

TEST_F(QuoboBinaryTest, HeadlessScreenshotIsADesignSizedPng) {
    ProgramRun run = quobo("--headless --frames 30 --screenshot out.png --assets " + assets());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    eng::Image picture;
    ASSERT_TRUE(eng::readPicture((dir / "out.png").string(), picture));
    EXPECT_EQ(picture.width, 540);
    EXPECT_EQ(picture.height, 960);
}

TEST_F(QuoboBinaryTest, ScreenshotOfARoundShowsTheRound) {
    ProgramRun run =
        quobo("--headless --start round --frames 30 --screenshot round.png --assets " + assets());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    eng::Image picture;
    ASSERT_TRUE(eng::readPicture((dir / "round.png").string(), picture));
    ASSERT_EQ(picture.width, 540);
    // The frame was really drawn: not one flat clear colour.
    eng::Color4B first = picture.pixel(0, 0);
    int differing = 0;
    for (int y = 0; y < picture.height; y += 8) {
        for (int x = 0; x < picture.width; x += 8) {
            if (!(picture.pixel(x, y) == first)) ++differing;
        }
    }
    EXPECT_GT(differing, 100) << "the screenshot is a flat colour";
}

// Headless, OpenGL ES 2 draws through EGL without any display: the menu and a round as the
// processor's filler draws them.
TEST_F(QuoboBinaryTest, HeadlessGlesScreenshotsMatchTheFillersPictures) {
    struct Case {
        const char* name;
        const char* options;
    };
    const Case cases[] = {{"menu", "--frames 60"}, {"round", "--start round --frames 60"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Image pictures[2];
        const char* renderers[] = {"software", "gles"};
        for (int i = 0; i < 2; ++i) {
            std::string file = std::string(c.name) + "-" + renderers[i] + ".png";
            ProgramRun run =
                quobo(std::string("--headless --seed 3 ") + c.options + " --renderer " +
                          renderers[i] + " --screenshot " + file + " --assets " + assets(),
                      "env -u DISPLAY -u WAYLAND_DISPLAY");
            ASSERT_EQ(run.exitCode, 0) << run.err;
            ASSERT_TRUE(eng::readPicture((dir / file).string(), pictures[i]));
        }
        EXPECT_TRUE(testing_support::matchesTheReference(pictures[0], pictures[1]));
    }
}

TEST_F(QuoboBinaryTest, TheSameSeedPlaysTheSameRound) {
    auto shot = [this](const std::string& seed, const std::string& file) {
        ProgramRun run = quobo("--headless --start round --frames 30 --seed " + seed +
                               " --screenshot " + file + " --assets " + assets());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return slurp(dir / file);
    };
    std::string first = shot("5", "a.png");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(shot("5", "b.png"), first);
    EXPECT_NE(shot("6", "c.png"), first) << "the seed should decide the rows";
}

TEST_F(QuoboBinaryTest, WindowModeScreenshotReadsTheWindowFrame) {
    // The dummy video driver gives the window path a software window without a display.
    ProgramRun run = quobo("--start round --frames 10 --screenshot window.png --assets " + assets(),
                           "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    eng::Image picture;
    ASSERT_TRUE(eng::readPicture((dir / "window.png").string(), picture));
    EXPECT_EQ(picture.width, 540);
    EXPECT_EQ(picture.height, 960);
}

TEST_F(QuoboBinaryTest, WindowModeWithoutSoundSaysSoOnceAndPlaysOn) {
    ProgramRun run = quobo("--frames 5 --assets " + assets(),
                           "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    size_t first = run.err.find("audio:");
    ASSERT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("audio:", first + 1), std::string::npos) << run.err;
}

TEST_F(QuoboBinaryTest, ScreenshotWithoutAnyFrameFails) {
    ProgramRun run = quobo("--headless --frames 0 --screenshot none.png --assets " + assets());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(fs::exists(dir / "none.png"));
}

// A tool's file that cannot be written is the run's failure, said in one line with its reason.
TEST_F(QuoboBinaryTest, ScreenshotsAndRecordingsThatCannotBeWrittenFailInOneLine) {
    struct Case {
        const char* what;
        std::string args;
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"screenshot on a full disk", "--frames 5 --screenshot /dev/full", "/dev/full",
         "No space left on device"},
        {"screenshot in no folder", "--frames 5 --screenshot no/such/shot.png", "no/such/shot.png",
         "No such file or directory"},
        {"recording on a full disk", "--frames 30 --bot greedy --record /dev/full", "/dev/full",
         "No space left on device"},
        {"recording in no folder", "--frames 30 --bot greedy --record no/such/rec.txt",
         "no/such/rec.txt", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run = quobo("--headless " + c.args + " --assets " + assets());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(dir / "no")) << "no folder is made for a file";
}

TEST_F(QuoboBinaryTest, ScriptsPlayHeadlessAndBadOnesAreRefused) {
    {
        std::ofstream script(dir / "play.txt");
        script << "frames 10\n";
    }
    ProgramRun good = quobo("--headless --script play.txt --assets " + assets());
    EXPECT_EQ(good.exitCode, 0) << good.err;
    ProgramRun missing = quobo("--headless --script nothing.txt --assets " + assets());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("nothing.txt"), std::string::npos) << missing.err;
    std::filesystem::create_directories(dir / "plays");
    ProgramRun folder = quobo("--headless --script plays/ --assets " + assets());
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_NE(folder.err.find("plays/"), std::string::npos) << folder.err;
    // What never ends is not read: a device, and a pipe nobody writes to.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const char* endless : {"/dev/zero", "pipe"}) {
        SCOPED_TRACE(endless);
        ProgramRun run =
            quobo(std::string("--headless --script ") + endless + " --assets " + assets());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(std::string(endless) + ": not a regular file"), std::string::npos)
            << run.err;
    }
}

struct RefusalCase {
    const char* name;
    const char* args;
    const char* stderrMentions;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class QuoboRefusalTest : public QuoboBinaryTest,
                         public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(QuoboRefusalTest, ExitsWithCodeTwoAndOneLine) {
    const RefusalCase& c = GetParam();
    ProgramRun run = quobo(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.stderrMentions), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(fs::exists(dir / "data")) << "a refused run touches no saved data";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuoboRefusalTest,
    ::testing::Values(RefusalCase{"unknown_option", "--headless --warp", "--warp"},
                      RefusalCase{"bad_frames", "--headless --frames many", "many"},
                      RefusalCase{"missing_assets", "--headless --frames 1 --assets /no/such/dir",
                                  "/no/such/dir"},
                      RefusalCase{"assets_without_the_games_files",
                                  "--headless --frames 1 --assets /etc",
                                  "/etc does not hold the game's files"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

TEST_F(QuoboBinaryTest, WithoutADisplayItSaysSoInOneLineAndStops) {
    ProgramRun run = quobo("--frames 5 --assets " + assets(),
                           "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                           "SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(fs::exists(dir / "data")) << "nothing ran";
}

TEST_F(QuoboBinaryTest, TheConsoleIsQuietUnlessVerbose) {
    ProgramRun quiet = quobo("--headless --frames 30 --assets " + assets());
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "") << "a plain start prints nothing";
    ProgramRun verbose = quobo("--headless --verbose --frames 30 --assets " + assets());
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_EQ(verbose.out, "");
    for (const char* line : {"cpSpace", "sdk stand-in: ", "desktop: game files from "}) {
        EXPECT_NE(verbose.err.find(line), std::string::npos) << line << " in\n" << verbose.err;
    }
}

TEST_F(QuoboBinaryTest, ErrorsStayVisibleWhenQuiet) {
    // A folder with the game's scene files but none of its pictures: the game plays on with
    // what it has, and the console says what is missing.
    fs::create_directories(dir / "some-assets");
    fs::create_directory_symlink(fs::path(QUOBO_TEST_ASSETS) / "publish",
                                 dir / "some-assets" / "publish");
    ProgramRun run =
        quobo("--headless --frames 5 --assets " + quote((dir / "some-assets").string()));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("picture 'menu/menuBg.png' cannot be loaded"), std::string::npos)
        << run.err;
}

// A real X server of a given size: the window the game opens there, read back through a
// window-mode screenshot, which has the window's drawable size. The system's display drivers
// that a real window loads (and unloads) leave leaks the sanitizer cannot even name, so leak
// checks are off for these runs; every other run of the binary still has them.
class QuoboWindowTest : public QuoboBinaryTest {
protected:
    void SetUp() override {
        QuoboBinaryTest::SetUp();
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "xvfb-run is not installed";
        }
    }

    eng::Image windowOn(const std::string& screen, const std::string& options = "") {
        ProgramRun run = quobo(
            "--frames 10 --screenshot window.png " + options + " --assets " + assets(),
            "xvfb-run -a -s '-screen 0 " + screen + "' env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY " +
                "SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + quote((dir / "config").string()) +
                " ASAN_OPTIONS=detect_leaks=0");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        eng::Image picture;
        EXPECT_TRUE(eng::readPicture((dir / "window.png").string(), picture)) << run.err;
        return picture;
    }

    fs::path memory() const { return dir / "config" / "quobo" / "window.ini"; }
};

TEST_F(QuoboWindowTest, OpensAtTheLargestPortraitSizeTheScreenHolds) {
    struct Case {
        const char* screen;
        int width;
        int height;
    };
    const Case cases[] = {{"800x600x24", 337, 600}, {"1920x1080x24", 540, 960}};
    for (const Case& c : cases) {
        fs::remove_all(dir / "config");
        eng::Image picture = windowOn(c.screen);
        EXPECT_EQ(picture.width, c.width) << c.screen;
        EXPECT_EQ(picture.height, c.height) << c.screen;
    }
}

TEST_F(QuoboWindowTest, RemembersWhereItWasLeft) {
    windowOn("800x600x24");
    std::string kept = slurp(memory());
    EXPECT_NE(kept.find("width=337"), std::string::npos) << kept;
    EXPECT_NE(kept.find("height=600"), std::string::npos) << kept;
    // A size the player dragged it to last time comes back, letterboxed as it is.
    {
        std::ofstream out(memory());
        out << "x=40\ny=30\nwidth=300\nheight=400\n";
    }
    eng::Image picture = windowOn("800x600x24");
    EXPECT_EQ(picture.width, 300);
    EXPECT_EQ(picture.height, 400);
}

// A virtual frame buffer has no direct rendering: GL there would be drawn by the processor
// anyway, and slower than the game's own filler, so the window draws with that; the renderer
// the player names is still the one used.
TEST_F(QuoboWindowTest, WithoutDirectRenderingTheWindowDrawsWithTheGamesOwnFiller) {
    struct Case {
        const char* option;
        const char* expected;
    };
    const Case cases[] = {
        {"", "desktop: drawing with the game's own filler"},
        {"--renderer software", "desktop: drawing with the game's own filler"},
        {"--renderer gles", "desktop: drawing with OpenGL ES 2 on "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        ProgramRun run =
            quobo(std::string("--verbose --frames 3 ") + c.option + " --assets " + assets(),
                  "xvfb-run -a -s '-screen 0 800x600x24' env -u SDL_VIDEODRIVER -u "
                  "WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                  "XDG_CONFIG_HOME=" +
                      quote((dir / "config").string()));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
    }
}

// The window drawn with OpenGL ES 2 shows the picture the filler draws.
TEST_F(QuoboWindowTest, TheGpuWindowShowsWhatTheFillerShows) {
    eng::Image filler = windowOn("800x600x24", "--renderer software");
    eng::Image gpu = windowOn("800x600x24", "--renderer gles");
    ASSERT_EQ(filler.width, gpu.width);
    ASSERT_EQ(filler.height, gpu.height);
    ASSERT_FALSE(filler.empty());
    double difference = 0;
    for (size_t i = 0; i < filler.rgba.size(); ++i) {
        difference += std::abs(filler.rgba[i] - gpu.rgba[i]);
    }
    // Mean per channel, in percent of full scale.
    EXPECT_LT(difference / static_cast<double>(filler.rgba.size()) / 255.0 * 100.0, 1.5);
}

TEST_F(QuoboBinaryTest, VersionAndHelp) {
    ProgramRun version = quobo("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "quobo 0.1.0\n");
    ProgramRun help = quobo("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--screenshot"), std::string::npos);
}

}  // namespace
