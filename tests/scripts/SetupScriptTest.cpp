// The package lists of scripts/setup.sh: playing needs no test toolchain, testing has it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The packages scripts/setup.sh would install for `purpose`, from its --list mode.
std::vector<std::string> packagesFor(const std::string& purpose, int* exitCode = nullptr) {
    // `purpose` reaches the shell unquoted, so it must be one plain word. Stderr is dropped to
    // keep messages from being read as package names.
    std::string command =
        "bash '" QUOBO_SOURCE_DIR "/scripts/setup.sh' " + purpose + " --list 2>/dev/null";
    std::vector<std::string> names;
    FILE* pipe = ::popen(command.c_str(), "r");
    // `exitCode` stays as the caller set it when the shell can't be started.
    if (!pipe) return names;
    char line[256];
    // A line of more than 255 characters would arrive in pieces and count as several names.
    while (std::fgets(line, sizeof line, pipe)) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (!name.empty()) names.push_back(name);
    }
    int status = ::pclose(pipe);
    // An end by a signal has no exit status and is reported as -1.
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return names;
}

// Compares whole names, so "cmake" is not found in a list that holds only "cmake-data".
bool has(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

TEST(SetupScript, PlayingInstallsWhatBuildingAndPlayingNeedAndNoTestTools) {
    std::vector<std::string> play = packagesFor("play");
    // These also guard the absences below: an empty list from a failed run would pass every
    // `EXPECT_FALSE`, but fails here.
    for (const char* needed : {"cmake", "ninja-build", "libsdl2-dev", "libchipmunk-dev",
                               "libmpg123-dev", "libsqlite3-dev", "fonts-freefont-ttf",
                               "libegl-dev", "libgles-dev", "libegl-mesa0", "libgl1-mesa-dri"}) {
        EXPECT_TRUE(has(play, needed)) << needed;
    }
    for (const char* testOnly : {"libgtest-dev", "libgmock-dev", "libbenchmark-dev", "xvfb",
                                 "openbox", "x11-utils", "openjdk-17-jdk-headless", "python3-pil",
                                 "sox", "desktop-file-utils", "appstream", "debootstrap"}) {
        EXPECT_FALSE(has(play, testOnly)) << testOnly;
    }
}

TEST(SetupScript, TestingInstallsPlayingsListAndTheTestToolchain) {
    std::vector<std::string> play = packagesFor("play");
    std::vector<std::string> test = packagesFor("test");
    // With an empty list the loop below would check nothing and pass.
    ASSERT_FALSE(play.empty());
    for (const std::string& name : play) EXPECT_TRUE(has(test, name)) << name;
    // openbox and x11-utils: the window is tested under a real window manager and read back
    // from outside the game.
    for (const char* tool :
         {"libgtest-dev", "xvfb", "xauth", "openbox", "x11-utils", "openjdk-17-jdk-headless",
          "desktop-file-utils", "appstream", "python3-pil"}) {
        EXPECT_TRUE(has(test, tool)) << tool;
    }
    // The lists nest: play within test, test within deb. A package added to one must reach the
    // wider ones too.
    std::vector<std::string> deb = packagesFor("deb");
    for (const std::string& name : test) EXPECT_TRUE(has(deb, name)) << name;
    EXPECT_TRUE(has(deb, "debootstrap"));
}

TEST(SetupScript, AnUnknownPurposeIsRefused) {
    // Starts at 0 so that the 2 can only come from the script's own exit.
    int code = 0;
    EXPECT_TRUE(packagesFor("everything", &code).empty());
    EXPECT_EQ(code, 2);
}

}  // namespace
