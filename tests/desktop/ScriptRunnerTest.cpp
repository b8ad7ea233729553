// The scripted runner: commands, frame counts, bad lines, and seeded runs that repeat exactly.
#include "engine/backend/BackendHeadless.h"

#include "ScriptRunner.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plays scripts against a fresh game and captures what the dumps print, so one test can run
// several scripts and compare them.
class ScriptRunnerTest : public testing_support::GameTest {
protected:
    /// Starts a round from a clean process-like state and plays `script`; returns the output.
    std::string play(const std::string& script, long* framesRun = nullptr,
                     std::string* error = nullptr) {
        // The framework has already called SetUp once, so tearing down first keeps the pairs
        // balanced and leaves a live game for the final TearDown. It also lets a test call play()
        // repeatedly without state carrying over.
        GameTest::TearDown();
        GameTest::SetUp();
        // Both toggles are set before the round starts, so each play begins from the same values.
        run().columnToggle = 0;
        run().mirrorToggle = 1;
        startRound();
        std::ostringstream out;
        std::string err;
        long n = ScriptRunner::runText(backend, *context, script, "test.txt", out, err);
        if (framesRun) *framesRun = n;
        if (error) *error = err;
        return out.str();
    }
    // Kept across the plays of one test: play() resets the game, not this.
    eng::BackendHeadless backend;
};

TEST_F(ScriptRunnerTest, SeededRunsPrintTheSameDumps) {
    const std::string script =
        "# a whole shot\nframes 61\ndump\ndrag 300 500 200 400\ndump\nframes 200\ndump\n"
        "drag 300 500 380 420 6\nframes 300\ndump\n";
    std::string first = play(script);
    std::string second = play(script);
    // One line for each of the four dumps. Without this count, two empty outputs would also pass
    // as equal.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 4);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("\"isStartGame\":true"), std::string::npos) << first;
}

TEST_F(ScriptRunnerTest, DragRunsOneFrameAStepAndOneBeforeTheRelease) {
    long frames = 0;
    std::string out = play("drag 300 500 200 400\ndump\ndrag 1 2 3 4 2\nframes 3\n", &frames);
    // A drag without a step count takes 4 steps plus 1 frame before the release, 5 in all; the one
    // with 2 steps takes 3, and "frames 3" adds the rest, making 11.
    EXPECT_EQ(frames, 5 + 3 + 3);
    EXPECT_NE(out.find("\"frame\":5"), std::string::npos) << out;
    EXPECT_NE(out.find("\"scene\":\"game\""), std::string::npos) << out;
}

TEST_F(ScriptRunnerTest, TouchesTakeEffectBeforeTheNextFrame) {
    // No frame runs between the touches and the dump. The move from (300, 500) to (200, 400) is
    // -100 on both axes, hence the 45 degree angle.
    std::string out = play("frames 61\ndown 300 500\nmove 200 400\ndump\n");
    EXPECT_NE(out.find("\"aimAngle\":-45.0"), std::string::npos) << out;
}

TEST_F(ScriptRunnerTest, BadLinesStopTheRunWithTheirLineNumber) {
    // Several values guard against narrowing: 2147483648 is one past the largest 32-bit int,
    // 4294967297 would wrap to 1 step, and 1e39 fits a double but not a float.
    const char* bad[] = {"jump 3",           "frames",
                         "frames -2",        "frames 1.5",
                         "down 1",           "move a b",
                         "drag 1 2 3",       "drag 1 2 3 4 0",
                         "key home",         "dump now",
                         "frames 1e30",      "frames nan",
                         "frames inf",       "frames 2147483648",
                         "frames 1e10",      "drag 1 2 3 4 4294967297",
                         "drag 1 2 3 4 nan", "down nan 5",
                         "move 3 inf",       "down 1e39 5",
                         "drag 1 2 -1e39 4"};
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        long frames = 0;
        std::string error;
        // The blank second line still counts, which puts the bad line at 3. The dump after it
        // would print something if the run went on.
        std::string out = play(std::string("frames 2\n\n") + line + "\ndump\n", &frames, &error);
        EXPECT_EQ(frames, -1);
        EXPECT_EQ(error.rfind("test.txt:3:", 0), 0u) << error;
        EXPECT_TRUE(out.empty()) << "nothing after the bad line runs";
    }
}

}  // namespace

TEST_F(ScriptRunnerTest, AScriptThatIsAFolderIsAnError) {
    std::string folder = ::testing::TempDir();
    std::ostringstream out;
    std::string error;
    // On Linux a folder can be opened for reading and fails only when read, so a successful open
    // alone doesn't prove there is a script.
    EXPECT_EQ(ScriptRunner::run(backend, *context, folder, out, error), -1);
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    EXPECT_TRUE(out.str().empty());
}

// Only a file of the size a script has is read: a device or a pipe could be read forever.
TEST_F(ScriptRunnerTest, OnlyARegularFileWithinTheSizeLimitIsReadAsAScript) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("quobo-scripts-" + std::to_string(::getpid()));
    // Process ids get reused, and a pipe left by an earlier run would make mkfifo fail.
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // The unnamed streams close at the end of their statements, so both files are complete
        // before the resize.
        std::ofstream(dir / "play.txt") << "frames 2\n";
        std::ofstream(dir / "huge.txt") << "frames 2\n";
    }
    // Sparse: as large as it claims without taking the disk.
    fs::resize_file(dir / "huge.txt", ScriptRunner::MAX_SCRIPT_BYTES + 1);
    // Opening a pipe for plain reading waits for a writer, and none ever comes here, so the file
    // type has to be checked first or the test would hang.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* reason;  // null: it plays
    };
    const Case cases[] = {
        {(dir / "play.txt").string(), nullptr},
        {(dir / "huge.txt").string(), "larger than"},
        {(dir / "pipe").string(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {(dir / "none.txt").string(), "cannot read the script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::ostringstream out;
        std::string error;
        long frames = ScriptRunner::run(backend, *context, c.path, out, error);
        if (!c.reason) {
            EXPECT_EQ(frames, 2) << error;
            continue;
        }
        EXPECT_EQ(frames, -1);
        // Searching backwards from position 0 can only match at the start, so the message must
        // begin with the path.
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    fs::remove_all(dir);
}
