// The built quobo program run as a player would run it: headless frames, a screenshot, bad options.
#include "engine/backend/WindowFit.h"
#include "engine/render/ImageFile.h"

#include "support/FrameDifference.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The built program is started through the shell and judged by its exit code, its two output
// streams and the files it leaves. quobo() is the way in: it moves into the test's own folder,
// points --data-dir inside it, sends both streams to files and reads them back into a ProgramRun.
// Relative names in the arguments therefore land in dir, and a second run in the same test
// overwrites the captured output but meets the same data folder. In these tests 2 means a refused
// request and 1 a run that could not do its work.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class QuoboBinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // In a parameterized test the name contains a slash, as in
        // ExitsWithCodeTwoAndOneLine/bad_frames, so the path gains a level and create_directories
        // is needed to make both.
        dir = fs::temp_directory_path() /
              (std::string("quobo-binary-") + info->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Makes one shell word of any text. A single quote cannot stand inside single quotes, so it
    // closes them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    static std::string quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }

    // A file that is missing reads as an empty string, not as an error, so a caller that needs the
    // file must check for that.
    static std::string slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs quobo with its data kept in the test's folder, away from the player's own.
    ProgramRun quobo(const std::string& args,
                     const std::string& environment = "SDL_AUDIODRIVER=dummy") {
        // The environment text goes in unquoted right before the binary, so it can hold plain
        // assignments or a whole launcher such as env -u or xvfb-run. File names are quoted
        // because the shell splits on spaces.
        std::string command =
            "cd " + quote(dir.string()) + " && " + environment + " " + quote(QUOBO_BINARY) +
            " --data-dir " + quote((dir / "data").string()) + " " + args + " >" +
            quote((dir / "out.txt").string()) + " 2>" + quote((dir / "err.txt").string());
        int status = std::system(command.c_str());
        ProgramRun run;
        // std::system returns a wait status, not an exit code. If the shell did not exit normally
        // the result is -1, which no test expects.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = slurp(dir / "out.txt");
        run.err = slurp(dir / "err.txt");
        return run;
    }

    // The path is already quoted, ready to be joined to an argument string.
    static std::string assets() { return quote(QUOBO_TEST_ASSETS); }

    fs::path dir;
};

TEST_F(QuoboBinaryTest, RunsHeadlessFramesAndSavesProgressInTheDataFolder) {
    ProgramRun run = quobo("--headless --frames 120 --seed 5 --assets " + assets());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Running without a window does not turn saving off: the progress database must still appear.
    EXPECT_TRUE(fs::exists(dir / "data" / "progress.db")) << run.err;
}

// The integer saved under `key` in a progress file, or -1.
long long savedValue(const fs::path& db, const char* key) {
    sqlite3* handle = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT value FROM kv WHERE key = ?1", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(handle);
    return value;
}

// A number field of a one-line JSON dump ("coins": 12), or -1.
long long dumpField(const std::string& dump, const std::string& field) {
    size_t at = dump.find("\"" + field + "\":");
    return at == std::string::npos ? -1 : std::atoll(dump.c_str() + at + field.size() + 3);
}

std::string lastLine(const std::string& text) {
    size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start + 1));
}

// A copy of the program started on the test's data folder, its dumps on a pipe. It is held in
// mid-run by its own output: until its reader goes on, it blocks on a full pipe.
class RunningCopy {
public:
    RunningCopy(const std::string& command, const fs::path& errors) : errors_(errors) {
        out_ = ::popen(command.c_str(), "r");
    }
    ~RunningCopy() {
        if (out_) ::pclose(out_);
    }
    // Reads up to its first dump: by then it has opened its data folder.
    std::string firstDump() {
        char line[1 << 16];
        while (out_ && dumps_.find('\n') == std::string::npos &&
               std::fgets(line, sizeof line, out_))
            dumps_ += line;
        return dumps_.substr(0, dumps_.find('\n'));
    }
    // Lets it run to its end; its exit code.
    int finish() {
        char block[1 << 16];
        size_t got = 0;
        while (out_ && (got = std::fread(block, 1, sizeof block, out_)) > 0)
            dumps_.append(block, got);
        int status = out_ ? ::pclose(out_) : -1;
        out_ = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& dumps() const { return dumps_; }
    std::string errors() const {
        std::ifstream in(errors_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    FILE* out_ = nullptr;
    fs::path errors_;
    std::string dumps_;
};

// Two copies on one data folder, the second started while the first plays and ending after it:
// the folder keeps the first's progress exactly as its last dump says, and the second says why
// it saves nothing.
TEST_F(QuoboBinaryTest, ASecondCopyOnTheFolderSavesNothingAndTheFirstsProgressStaysWhole) {
    auto start = [&](const char* name, const std::string& args) {
        std::string command = "cd " + quote(dir.string()) + " && SDL_AUDIODRIVER=dummy " +
                              quote(QUOBO_BINARY) + " --data-dir " +
                              quote((dir / "data").string()) +
                              " --headless --bot greedy --dump-every 60 --assets " + assets() +
                              " " + args + " 2>" + quote((dir / name).string());
        return std::make_unique<RunningCopy>(command, dir / name);
    };
    auto first = start("first.txt", "--seed 3 --frames 6000");
    ASSERT_NE(first->firstDump().find("\"frame\":60"), std::string::npos) << first->errors();
    auto second = start("second.txt", "--seed 9 --frames 6000");
    ASSERT_NE(second->firstDump().find("\"frame\":60"), std::string::npos) << second->errors();

    EXPECT_EQ(first->finish(), 0) << first->errors();
    EXPECT_EQ(second->finish(), 0) << second->errors();
    EXPECT_NE(second->errors().find("another copy"), std::string::npos) << second->errors();
    EXPECT_EQ(first->errors().find("another copy"), std::string::npos) << first->errors();
    EXPECT_EQ(dumpField(lastLine(second->dumps()), "frame"), 6000) << "the second played on";

    std::string last = lastLine(first->dumps());
    ASSERT_EQ(dumpField(last, "frame"), 6000);
    const fs::path progress = dir / "data" / "progress.db";
    EXPECT_EQ(savedValue(progress, "z_moneynum"), dumpField(last, "coins"));
    EXPECT_EQ(savedValue(progress, "maxlevel"), dumpField(last, "maxLevel"));
    EXPECT_GT(dumpField(last, "maxLevel"), 1) << "the first copy saved something to keep";
}

TEST_F(QuoboBinaryTest, HeadlessScreenshotIsADesignSizedPng) {
    ProgramRun run = quobo("--headless --frames 30 --screenshot out.png --assets " + assets());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    eng::Image picture;
    // Reading the file back as a picture proves that it is a complete image and not just a file
    // with the right name.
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
    // Every eighth pixel both ways gives 68 columns by 120 rows, or 8160 samples. More than 100
    // must differ from the corner, so a few stray pixels are not enough.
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
                      "env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0");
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
        // This cannot be an ASSERT: those return without a value, and the lambda returns a string.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return slurp(dir / file);
    };
    std::string first = shot("5", "a.png");
    // Without this check, two screenshots that were never written would compare as equal.
    ASSERT_FALSE(first.empty());
    // Whole files are compared byte by byte, so the drawing and the PNG writing must both be
    // repeatable.
    EXPECT_EQ(shot("5", "b.png"), first);
    EXPECT_NE(shot("6", "c.png"), first) << "the seed should decide the rows";
}

TEST_F(QuoboBinaryTest, WindowModeScreenshotReadsTheWindowFrame) {
    // The dummy video driver gives the window path a software window without a display.
    ProgramRun run = quobo("--start round --frames 10 --screenshot window.png --assets " + assets(),
                           "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    eng::Image picture;
    // There is no --headless here, so the picture comes from the window path and must have the
    // same size as the headless one.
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
    // The search goes on just past the first match; finding nothing there means that the message
    // appeared exactly once.
    EXPECT_EQ(run.err.find("audio:", first + 1), std::string::npos) << run.err;
}

TEST_F(QuoboBinaryTest, ScreenshotWithoutAnyFrameFails) {
    ProgramRun run = quobo("--headless --frames 0 --screenshot none.png --assets " + assets());
    // The options themselves are valid, so this is a failed run with code 1, not a refusal with
    // code 2.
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

// QuoboBinaryTest already derives from testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class QuoboRefusalTest : public QuoboBinaryTest,
                         public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(QuoboRefusalTest, ExitsWithCodeTwoAndOneLine) {
    const RefusalCase& c = GetParam();
    ProgramRun run = quobo(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.stderrMentions), std::string::npos) << run.err;
    // One line break in total means one message, with no further log lines around it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // The data folder appears once a run really starts, so its absence shows that the refusal came
    // first.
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
    // env -u removes the variables even when the tests themselves run on a desktop.
    // SDL_VIDEODRIVER has to go too, because a driver picked by hand counts as a way to open a
    // window.
    ProgramRun run = quobo("--frames 5 --assets " + assets(),
                           "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                           "SDL_AUDIODRIVER=dummy");
    // The command line is fine and the machine is what falls short, so the code is 1 and not 2.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(fs::exists(dir / "data")) << "nothing ran";
}

TEST_F(QuoboBinaryTest, TheConsoleIsQuietUnlessVerbose) {
    ProgramRun quiet = quobo("--headless --frames 30 --assets " + assets());
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    // Comparing with an empty string also catches stray output from libraries.
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "") << "a plain start prints nothing";
    ProgramRun verbose = quobo("--headless --verbose --frames 30 --assets " + assets());
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_EQ(verbose.out, "");
    // The markers stand for three kinds of message, and with --verbose they go to stderr while
    // stdout stays empty.
    for (const char* line : {"cpSpace", "sdk stand-in: ", "desktop: game files from "}) {
        EXPECT_NE(verbose.err.find(line), std::string::npos) << line << " in\n" << verbose.err;
    }
}

// The menu's MORE, its card closed, the back key's quit question answered YES: the game notes
// each SDK call it makes, which only --verbose shows.
TEST_F(QuoboBinaryTest, TheMenusSdkCallsAreQuietUnlessVerbose) {
    {
        std::ofstream script(dir / "more-then-quit.txt");
        script << "frames 30\ndown 399 175\nup 399 175\nframes 10\n"  // MORE
               << "down 270 270\nup 270 270\nframes 10\n"             // the about card's CLOSE
               << "key back\nframes 10\ndown 170 420\nup 170 420\nframes 5\n";  // quit: YES
    }
    const char* notes[] = {"start call openUrl", "exit game-------------------"};
    ProgramRun quiet = quobo("--headless --script more-then-quit.txt --assets " + assets());
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    ProgramRun verbose =
        quobo("--headless --verbose --script more-then-quit.txt --assets " + assets());
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    for (const char* note : notes) {
        EXPECT_NE(verbose.err.find(note), std::string::npos) << note << " in\n" << verbose.err;
    }
}

// `quobo --bot` started as a player would start it, without --data-dir: the player's progress
// is not the bot's to play on.
TEST_F(QuoboBinaryTest, ABotWithoutADataFolderLeavesThePlayersProgressAlone) {
    fs::create_directories(dir / "tmp");
    // No --data-dir: the player's folder under XDG_DATA_HOME, the bot's under TMPDIR.
    auto run = [this](const std::string& args) {
        std::string command =
            "cd " + quote(dir.string()) +
            " && env -u QUOBO_DATA_DIR SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" +
            quote((dir / "xdg").string()) + " TMPDIR=" + quote((dir / "tmp").string()) + " " +
            quote(QUOBO_BINARY) + " " + args + " --assets " + assets() + " >" +
            quote((dir / "out.txt").string()) + " 2>" + quote((dir / "err.txt").string());
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(dir / "err.txt");
        return slurp(dir / "out.txt");
    };
    // The player's own progress, and a bot that plays a few levels.
    run("--headless --frames 30");
    fs::path mine = dir / "xdg" / "quobo";
    ASSERT_TRUE(fs::exists(mine / "progress.db"));
    std::string before = slurp(mine / "progress.db");
    const std::string bot = "--headless --bot greedy --seed 3 --start round --frames 1500";
    std::string played = run(bot);
    ASSERT_NE(played.find("\"maxLevel\":"), std::string::npos) << played;
    EXPECT_EQ(played.find("\"maxLevel\":0"), std::string::npos) << "the bot won levels";

    EXPECT_EQ(slurp(mine / "progress.db"), before) << "the bot played on the player's progress";
    for (const char* left : {"progress.db-wal", "rank.db", "settings.json"}) {
        EXPECT_FALSE(fs::exists(mine / left)) << left;
    }
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "the bot's folder is gone at exit";
    // Its own progress was fresh: the very run a fresh folder named by hand plays.
    ProgramRun fresh = quobo(bot + " --assets " + assets());
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    EXPECT_EQ(played, fresh.out);
}

// The window the bot plays in says it is a demo, in the game's lettering at the bottom.
TEST_F(QuoboBinaryTest, TheBotsWindowIsMarkedAsADemo) {
    // Bright pixels of the mark's place, in the bottom band's middle (y from the top).
    auto markPixels = [](const eng::Image& picture) {
        int bright = 0;
        for (int y = 900; y < 940; ++y) {
            for (int x = 220; x < 320; ++x) {
                eng::Color4B c = picture.pixel(x, y);
                bright += c.r > 150 && c.g > 150 && c.b > 150;
            }
        }
        return bright;
    };
    struct Case {
        const char* who;
        const char* options;
        bool marked;
    };
    const Case cases[] = {
        {"a person", "", false},
        {"the bot", "--bot random --seed 2", true},
        {"the bot on a round", "--bot greedy --seed 2 --start round", true},
    };
    for (const Case& c : cases) {
        ProgramRun run = quobo(
            std::string("--frames 10 --screenshot shot.png ") + c.options + " --assets " + assets(),
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
        ASSERT_EQ(run.exitCode, 0) << c.who << ": " << run.err;
        eng::Image picture;
        ASSERT_TRUE(eng::readPicture((dir / "shot.png").string(), picture)) << c.who;
        ASSERT_EQ(picture.height, 960);
        if (c.marked) {
            EXPECT_GT(markPixels(picture), 50) << c.who;
        } else {
            EXPECT_EQ(markPixels(picture), 0) << c.who;
        }
    }
    // A headless bot's pictures are the game's alone.
    ProgramRun headless = quobo(
        "--headless --frames 10 --screenshot headless.png --bot random "
        "--seed 2 --assets " +
        assets());
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    eng::Image picture;
    ASSERT_TRUE(eng::readPicture((dir / "headless.png").string(), picture));
    EXPECT_EQ(markPixels(picture), 0);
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
        // The base must run first: it sets dir, which TearDown removes even when the test is
        // skipped.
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

    // This follows from the XDG_CONFIG_HOME set in windowOn: the config folder is that path plus
    // quobo.
    fs::path memory() const { return dir / "config" / "quobo" / "window.ini"; }
};

TEST_F(QuoboWindowTest, OpensAtTheLargestPortraitSizeTheScreenHolds) {
    struct Case {
        const char* screen;
        int width;
        int height;
    };
    // On the small screen the height of 600 decides: 600 * 540 / 960 is 337.5, cut to 337. On the
    // large one 1080 would leave room for more, but the window stays at the design size.
    const Case cases[] = {{"800x600x24", 337, 600}, {"1920x1080x24", 540, 960}};
    for (const Case& c : cases) {
        // Without this the second run would bring back the 337x600 window kept by the first.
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
    // A size the player dragged it to last time comes back, letterboxed as it is; one smaller
    // than the smallest window (half the design) comes back at that.
    struct Case {
        const char* kept;
        int width;
        int height;
    };
    const Case cases[] = {{"x=40\ny=30\nwidth=300\nheight=500\n", 300, 500},
                          {"x=40\ny=30\nwidth=180\nheight=320\n", 270, 480}};
    for (const Case& c : cases) {
        std::ofstream(memory()) << c.kept;
        eng::Image picture = windowOn("800x600x24");
        EXPECT_EQ(picture.width, c.width) << c.kept;
        EXPECT_EQ(picture.height, c.height) << c.kept;
    }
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

// The window's title, as the X server has it: the bot's window says it is a demo.
TEST_F(QuoboWindowTest, TheBotsWindowIsTitledAsADemo) {
    if (std::system("command -v xwininfo >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xwininfo is not installed";
    }
    const char* script = R"SH("$QUOBO" --data-dir "$DATA" --assets "$ASSETS" --frames 1000000 $WHO \
  >/dev/null 2>&1 & game=$!
tries=0
until xwininfo -root -tree | grep -q '("com.ravine.quobo"'; do
  tries=$((tries + 1)); [ "$tries" -le 300 ] || break; sleep 0.1
done
xwininfo -root -tree | grep '("com.ravine.quobo"' | sed -e 's/^[^"]*//' -e 's/: (.*//'
kill -TERM "$game"; wait "$game"
)SH";
    std::ofstream(dir / "title.sh") << script;
    struct Case {
        const char* who;
        const char* title;
    };
    const Case cases[] = {{"", "\"Quobo\""}, {"--bot random", "\"Quobo (demo)\""}};
    for (const Case& c : cases) {
        std::string command =
            "cd " + quote(dir.string()) +
            " && xvfb-run -a -s '-screen 0 800x600x24' env -u SDL_VIDEODRIVER -u "
            "WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=" +
            quote((dir / "config").string()) + " QUOBO=" + quote(QUOBO_BINARY) +
            " DATA=" + quote((dir / "data").string()) + " ASSETS=" + assets() + " WHO='" + c.who +
            "' sh title.sh >" + quote((dir / "out.txt").string()) + " 2>&1";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.who;
        EXPECT_EQ(slurp(dir / "out.txt"), std::string(c.title) + "\n") << c.who;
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

// The window under a real window manager, which puts a title bar and borders around it. Each
// start is read from outside the game (the X server's word on the client, the manager's on its
// frame) once the window has settled, and the game is then closed as the desktop closes it.
class QuoboFramedWindowTest : public QuoboWindowTest {
protected:
    struct Start {
        eng::WindowRect client;
        int top = 0, left = 0, bottom = 0, right = 0;  // the frame's extents
        int minimumWidth = 0, minimumHeight = 0;       // the smallest it may be dragged to
        int exitCode = -1;
        eng::WindowRect frame() const {
            return {client.x - left, client.y - top, client.width + left + right,
                    client.height + top + bottom};
        }
    };

    void SetUp() override {
        QuoboWindowTest::SetUp();
        if (IsSkipped()) return;
        for (const char* tool : {"openbox", "xprop", "xwininfo"}) {
            if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str())) {
                GTEST_SKIP() << tool << " is not installed";
            }
        }
    }

    // Starts quobo `starts` times, one after the other, on one screen under openbox.
    std::vector<Start> startUnderOpenbox(int starts) {
        const char* script = R"SH(# the window manager first, and a word from it that it is up
openbox --sm-disable >/dev/null 2>&1 & manager=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  tries=$((tries + 1)); [ "$tries" -le 300 ] || exit 3; sleep 0.1
done
start=0
while [ "$start" -lt "$STARTS" ]; do
  start=$((start + 1))
  "$QUOBO" --data-dir "$DATA" --assets "$ASSETS" --frames 1000000 >/dev/null 2>>"$LOG" & game=$!
  # Settled: the window and its frame the same over five looks in a row.
  last="" same=0 tries=0
  while [ "$same" -lt 5 ] && [ "$tries" -le 300 ]; do
    tries=$((tries + 1)); sleep 0.1
    now="$(xwininfo -name Quobo 2>/dev/null | grep -E 'Absolute|Width|Height' | tr '\n' ' ')"
    now="$now $(xprop -name Quobo _NET_FRAME_EXTENTS 2>/dev/null)"
    case "$now" in *CARDINAL*) ;; *) continue ;; esac
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; last="$now"; fi
  done
  echo "$last" | sed -e 's/[^0-9]/ /g' -e 's/^/start /'
  xprop -name Quobo WM_NORMAL_HINTS | grep 'minimum size' | sed -e 's/[^0-9]/ /g' -e 's/^/minimum /'
  kill -TERM "$game"; wait "$game"; echo "exit $?"
done
kill "$manager"
)SH";
        std::ofstream(dir / "starts.sh") << script;
        std::string command =
            "cd " + quote(dir.string()) + " && xvfb-run -a -s '-screen 0 1366x768x24' env -u " +
            "SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "
            "ASAN_OPTIONS=detect_leaks=0 " +
            "XDG_CONFIG_HOME=" + quote((dir / "config").string()) +
            " QUOBO=" + quote(QUOBO_BINARY) + " DATA=" + quote((dir / "data").string()) +
            " ASSETS=" + assets() + " LOG=" + quote((dir / "err.txt").string()) +
            " STARTS=" + std::to_string(starts) + " sh starts.sh >" +
            quote((dir / "out.txt").string()) + " 2>&1";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << slurp(dir / "out.txt") << slurp(dir / "err.txt");
        std::vector<Start> seen;
        std::istringstream lines(slurp(dir / "out.txt"));
        std::string word;
        while (lines >> word) {
            if (word == "start") {
                Start s;
                // xwininfo's upper-left corner and size, then left, right, top and bottom as
                // the manager lists its extents.
                lines >> s.client.x >> s.client.y >> s.client.width >> s.client.height >> s.left >>
                    s.right >> s.top >> s.bottom;
                seen.push_back(s);
            } else if (word == "minimum" && !seen.empty()) {
                lines >> seen.back().minimumWidth >> seen.back().minimumHeight;
            } else if (word == "exit" && !seen.empty()) {
                lines >> seen.back().exitCode;
            }
        }
        return seen;
    }
};

TEST_F(QuoboFramedWindowTest, TheWholeFrameFitsTheScreenAndStaysPutStartAfterStart) {
    const eng::WindowRect screen{0, 0, 1366, 768};
    struct Case {
        const char* name;
        const char* kept;  // window.ini before the first start; "" for none
        bool fillsTheHeight;
    };
    const Case cases[] = {
        {"first start", "", true},
        // Where an older quobo, one title bar lower at every start, left it.
        {"left where it crept to", "x=100\ny=100\nwidth=300\nheight=500\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "config");
        if (*c.kept) {
            fs::create_directories(memory().parent_path());
            std::ofstream(memory()) << c.kept;
        }
        std::vector<Start> starts = startUnderOpenbox(3);
        ASSERT_EQ(starts.size(), 3u) << slurp(dir / "out.txt") << slurp(dir / "err.txt");
        const eng::WindowRect first = starts[0].frame();
        for (size_t i = 0; i < starts.size(); ++i) {
            const Start& s = starts[i];
            eng::WindowRect frame = s.frame();
            SCOPED_TRACE("start " + std::to_string(i + 1) + ": frame " +
                         std::to_string(frame.width) + "x" + std::to_string(frame.height) + " at " +
                         std::to_string(frame.x) + "," + std::to_string(frame.y));
            EXPECT_EQ(s.exitCode, 0);
            EXPECT_GT(s.top, 0) << "the window manager put a title bar on it";
            EXPECT_GE(frame.x, screen.x);
            EXPECT_GE(frame.y, screen.y);
            EXPECT_LE(frame.x + frame.width, screen.x + screen.width);
            EXPECT_LE(frame.y + frame.height, screen.y + screen.height) << "the bottom is cut";
            EXPECT_EQ(frame, first) << "the window moved between starts";
            // At least the smallest window, half the design, and no smaller by dragging.
            EXPECT_GE(s.client.width, 270);
            EXPECT_GE(s.client.height, 480);
            EXPECT_EQ(s.minimumWidth, 270);
            EXPECT_EQ(s.minimumHeight, 480);
        }
        if (c.fillsTheHeight) {
            EXPECT_EQ(first.height, screen.height) << "as tall as the screen holds, frame and all";
            // The design's shape, the width rounded down.
            EXPECT_EQ(starts[0].client.width, starts[0].client.height * 540 / 960);
        } else {
            EXPECT_EQ(first.y, 100) << "it opens where the frame was left";
        }
        std::string kept = slurp(memory());
        EXPECT_NE(kept.find("y=" + std::to_string(first.y) + "\n"), std::string::npos) << kept;
    }
}

TEST_F(QuoboBinaryTest, VersionAndHelp) {
    ProgramRun version = quobo("--version");
    EXPECT_EQ(version.exitCode, 0);
    // The whole of stdout is compared, line break included, so the number must be changed here
    // together with the program's. No assets folder is passed, and none may be needed.
    EXPECT_EQ(version.out, "quobo 0.1.0\n");
    ProgramRun help = quobo("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--screenshot"), std::string::npos);
}

}  // namespace
