// A bot run recorded with --record and replayed with --script ends in the very same dump.
#include "Recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string lastLine(const std::string& text) {
    size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    size_t start = text.find_last_of('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

struct ReplayCase {
    const char* name;
    const char* botArgs;  ///< what the bot run is started with (no seed: it comes from --seed)
    long seed;
    bool throughTheMenu;  ///< the run must lose a round and come back from the menu to the next
};

class BotReplayTest : public ::testing::TestWithParam<ReplayCase> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quobo-replay-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs quobo with a fresh data folder of its own; returns the exit code, keeps stdout.
    int quobo(const std::string& args, const std::string& data, std::string& out) {
        std::string command = "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy " + quote(QUOBO_BINARY) +
                              " --headless --assets " + quote(QUOBO_TEST_ASSETS) + " --data-dir " +
                              quote((dir / data).string()) + " " + args + " >" +
                              quote((dir / "out.txt").string()) + " 2>" +
                              quote((dir / "err.txt").string());
        int status = std::system(command.c_str());
        out = slurp(dir / "out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
};

TEST_P(BotReplayTest, TheReplayedRecordingEndsInTheSameDump) {
    const ReplayCase& c = GetParam();
    std::string recording = (dir / "rec.txt").string();
    std::string botOut;
    ASSERT_EQ(quobo(std::string(c.botArgs) + " --dump-every 50 --seed " + std::to_string(c.seed) +
                        " --record " + quote(recording),
                    "bot-data", botOut),
              0)
        << slurp(dir / "err.txt");
    std::string script = slurp(recording);
    ASSERT_NE(script.find("\nmove "), std::string::npos) << script;  // it did aim
    if (c.throughTheMenu) {
        size_t menu = botOut.find("\"scene\":\"menu\"");
        ASSERT_NE(menu, std::string::npos) << "the round was never lost";
        EXPECT_NE(lastLine(botOut).find("\"scene\":\"game\""), std::string::npos)
            << "no next round";
    }

    // The replay takes its command line from the recording's header.
    RecordingHeader header;
    ASSERT_TRUE(Recorder::readHeader(script, header));
    EXPECT_EQ(header.seed, c.seed);
    std::string replayArgs = "--seed " + std::to_string(header.seed) +
                             (header.startRound ? " --start round" : "") + " --script " +
                             quote(recording);
    std::string replayOut;
    ASSERT_EQ(quobo(replayArgs, "replay-data", replayOut), 0) << slurp(dir / "err.txt");

    std::string botDump = lastLine(botOut);
    ASSERT_NE(botDump.find("\"frame\""), std::string::npos) << botOut;
    EXPECT_EQ(lastLine(replayOut), botDump);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BotReplayTest,
    ::testing::Values(
        // Shots in a round opened straight away.
        ReplayCase{"greedy_round", "--bot greedy --start round --frames 1500", 4, false},
        // From the menu: PLAY, a round lost (the revive offer answered), the store panel closed
        // and the next round begun.
        ReplayCase{"random_from_the_menu", "--bot random --frames 2600", 13, true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
