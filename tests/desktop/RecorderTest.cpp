// The recorder writes the runner's own language: frames between inputs, exact points, a header
// a replay can read its seed and start screen from.
#include "Recorder.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test its own file path and reads back what the recorder left there. The process id
// and the test name together keep parallel runs and neighbouring tests from sharing a file.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = fs::temp_directory_path() /
               ("quobo-recorder-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    }
    // Removing a path that doesn't exist is not an error, so tests that never create the file need
    // no special case.
    void TearDown() override { fs::remove(path); }
    std::string text() const {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The lines after the header.
    std::string body() const {
        // Blank lines and lines starting with '#' are dropped wherever they stand, not only at the
        // top, so expectations built on this say nothing about comments further down.
        std::string all = text();
        std::istringstream lines(all);
        std::string out;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line[0] != '#') out += line + "\n";
        }
        return out;
    }
    fs::path path;
};

// Each "frames" line is the gap since the last input written: 1 - 0 = 1, 33 - 1 = 32, 40 - 33 = 7.
// The ignored key press at frame 31 must not split the 32 into 30 and 2.
TEST_F(RecorderTest, WritesTheFramesBetweenInputsAndEndsWithTheOwedFramesAndADump) {
    Recorder recorder;
    std::string error;
    RecordingHeader header;
    header.hasSeed = true;
    header.seed = 9;
    ASSERT_TRUE(recorder.open(path.string(), header, error)) << error;
    recorder.setFrame(0);
    recorder.touch(eng::TouchPhase::Began, {270, 500});  // before the first frame
    recorder.setFrame(1);
    recorder.touch(eng::TouchPhase::Moved, {260, 490});
    recorder.touch(eng::TouchPhase::Ended, {250, 480});  // same gap: no "frames 0"
    recorder.setFrame(31);
    recorder.key(eng::KeyCode::BACK, true);  // the game acts on the release only
    recorder.setFrame(33);
    recorder.key(eng::KeyCode::BACK, false);
    recorder.touch(eng::TouchPhase::Cancelled, {1, 2});
    // Writes the 7 owed frames before the dump, then closes the file, which the isOpen check below
    // relies on.
    recorder.finish(40);
    EXPECT_EQ(body(),
              "down 270 500\n"
              "frames 1\n"
              "move 260 490\n"
              "up 250 480\n"
              "frames 32\n"
              "key back\n"
              "cancel 1 2\n"
              "frames 7\n"
              "dump\n");
    EXPECT_FALSE(recorder.isOpen());
}

TEST_F(RecorderTest, PointsComeBackAsTheSameFloats) {
    Recorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path.string(), RecordingHeader{}, error)) << error;
    // A float can need nine significant digits to survive a trip through text. With the usual six,
    // 233.319458 would be written as 233.319 and read back as a different float.
    const eng::Vec2 at(233.319458f, 0.1f + 1e-6f);
    recorder.touch(eng::TouchPhase::Began, at);
    recorder.finish(0);
    std::istringstream words(body());
    std::string command, x, y;
    words >> command >> x >> y;
    // The runner reads a double and narrows it to float.
    EXPECT_EQ(static_cast<float>(std::stod(x)), at.x);
    EXPECT_EQ(static_cast<float>(std::stod(y)), at.y);
}

TEST_F(RecorderTest, AnUnwritablePathIsRefusedWithItsName) {
    Recorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.open("/nonexistent-folder/rec.txt", RecordingHeader{}, error));
    EXPECT_NE(error.find("/nonexistent-folder/rec.txt"), std::string::npos);
    recorder.touch(eng::TouchPhase::Began, {1, 1});  // harmless when closed
    recorder.finish(5);
}

TEST_F(RecorderTest, AFileThatCannotBeWrittenIsCaughtAtItsFirstFailedFlush) {
    {
        Recorder recorder;
        std::string error;
        // Opening /dev/full succeeds and only writing to it fails, so open() has to push the
        // header out at once to report the error here.
        EXPECT_FALSE(recorder.open("/dev/full", RecordingHeader{}, error)) << "the header fails";
        EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    }
    // Room for the header and some lines, then none.
    constexpr rlim_t ROOM = 1000;
    Recorder recorder;
    std::string error;
    long touches = 0;
    {
        // The limit object lives only in this block, around the writes, while the recorder
        // outlives it so its error can be checked afterwards.
        testing_support::FileSizeLimit limit(ROOM);
        ASSERT_TRUE(recorder.open(path.string(), RecordingHeader{}, error)) << error;
        EXPECT_FALSE(recorder.failed());
        // Each pass adds "frames 1" and "move 123.25 456.5", 27 bytes with newlines, so 1000 bytes
        // are used up within about 37 passes. The bound of 1000 only stops the loop if failed()
        // never turns true.
        for (long frame = 1; frame < 1000 && !recorder.failed(); ++frame) {
            recorder.setFrame(frame);
            recorder.touch(eng::TouchPhase::Moved, {123.25f, 456.5f});
            ++touches;
        }
        // Called after the failure on purpose: it must not append the owed frames or the dump, as
        // the last check confirms.
        recorder.finish(2000);
    }
    EXPECT_TRUE(recorder.failed());
    EXPECT_LT(touches, 100) << "it stopped at the first line that did not fit";
    EXPECT_NE(recorder.error().find(path.string()), std::string::npos) << recorder.error();
    EXPECT_NE(recorder.error().find("File too large"), std::string::npos) << recorder.error();
    // What is kept ends with the last whole line, so the runner reads every line of it.
    std::string kept = text();
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), ROOM);
    // A final newline shows that a line cut off by the limit was not left half written.
    EXPECT_EQ(kept.back(), '\n');
    EXPECT_EQ(kept.find("dump"), std::string::npos) << "no closing dump after the failure";
}

// One header to write and read back; the name becomes the suffix of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct HeaderCase {
    const char* name;
    RecordingHeader header;
};

class RecorderHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(RecorderHeaderTest, ReadsBackWhatItWrote) {
    const RecordingHeader& written = GetParam().header;
    std::string text = Recorder::headerText(written, "rec.txt") + "frames 3\n# seed 99\n";
    RecordingHeader read;
    ASSERT_TRUE(Recorder::readHeader(text, read));
    EXPECT_EQ(read.seed, written.seed);  // a "# seed" after the first command is not the header
    EXPECT_EQ(read.startRound, written.startRound);
    // The replay command says the same.
    EXPECT_NE(text.find("--seed " + std::to_string(written.seed)), std::string::npos);
    // Compares presence with the flag, so the option must appear for a round start and must be
    // absent for the menu case.
    EXPECT_EQ(text.find("--start round") != std::string::npos, written.startRound);
}

// The seeds cover positive, negative and zero; zero must come back as a real seed and not count as
// a missing one.
INSTANTIATE_TEST_SUITE_P(Headers, RecorderHeaderTest,
                         ::testing::Values(HeaderCase{"menu", {true, 7, false, "a player"}},
                                           HeaderCase{"round", {true, -3, true, "the bot"}},
                                           HeaderCase{"zero", {true, 0, true, ""}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RecorderHeaderReadTest, RefusesAHeaderWithoutASeedOrWithABadOne) {
    RecordingHeader read;
    // A value none of the headers below contain, so any write to the seed on a refused header
    // would show.
    read.seed = 42;
    EXPECT_FALSE(Recorder::readHeader("# start round\nframes 1\n", read));
    EXPECT_FALSE(Recorder::readHeader("# seed 12x\n", read));
    EXPECT_FALSE(Recorder::readHeader("", read));
    EXPECT_EQ(read.seed, 42);  // left as it was
}

}  // namespace
