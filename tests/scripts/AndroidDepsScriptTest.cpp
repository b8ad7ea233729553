// scripts/android-deps.sh without an NDK: its syntax, the libraries it builds for each ABI, and
// the steps of a dry run, which must take every ABI through the NDK's CMake toolchain.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

struct ScriptRun {
    std::string output;
    int exitCode = -1;
};

// Runs the script with `arguments`, without an NDK in its environment and a cache that is never
// made (a dry run must not write).
ScriptRun script(const std::string& arguments) {
    std::string command =
        "env -u ANDROID_NDK -u ANDROID_NDK_HOME QUOBO_ANDROID_CACHE=/nonexistent/quobo-android "
        "bash '" QUOBO_SOURCE_DIR "/scripts/android-deps.sh' " +
        arguments + " 2>&1";
    ScriptRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const char* const ABIS[] = {"arm64-v8a", "armeabi-v7a", "x86_64"};

}  // namespace

TEST(AndroidDepsScript, ParsesAndListsWhatTheLibraryLinksForEveryAbi) {
    int status = std::system("bash -n '" QUOBO_SOURCE_DIR "/scripts/android-deps.sh'");
    EXPECT_EQ(status, 0) << "bash -n";

    ScriptRun list = script("--list");
    ASSERT_EQ(list.exitCode, 0) << list.output;
    // ABI -> library -> source package.
    std::map<std::string, std::map<std::string, std::string>> built;
    std::istringstream lines(list.output);
    for (std::string abi, library, package; lines >> abi >> library >> package;) {
        built[abi][library] = package;
    }
    ASSERT_EQ(built.size(), 3u) << list.output;
    const std::map<std::string, std::string> needed = {{"chipmunk", "chipmunk"},
                                                       {"sqlite3", "sqlite3"},
                                                       {"pugixml", "pugixml"},
                                                       {"nlohmann-json", "nlohmann-json3"},
                                                       {"mpg123", "mpg123"},
                                                       {"libpng", "libpng1.6"},
                                                       {"freetype", "freetype"},
                                                       {"SDL2", "libsdl2"},
                                                       {"SDL2_image", "libsdl2-image"},
                                                       {"SDL2_ttf", "libsdl2-ttf"}};
    for (const char* abi : ABIS) {
        // Exactly these: the mixer is the engine's own and zlib comes with the NDK.
        EXPECT_EQ(built[abi], needed) << abi;
    }

    // One ABI asked for: only that one.
    ScriptRun one = script("--list x86_64");
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.output.find("arm64"), std::string::npos) << one.output;
    EXPECT_NE(one.output.find("x86_64 SDL2 libsdl2"), std::string::npos) << one.output;
}

TEST(AndroidDepsScript, DryRunTakesEveryAbiThroughTheNdkToolchainAndBuildRefusesWithoutNdk) {
    ScriptRun dry = script("--dry-run");
    ASSERT_EQ(dry.exitCode, 0) << dry.output;
    for (const char* abi : ABIS) {
        std::string configure =
            "-DANDROID_ABI=" + std::string(abi) + " -DANDROID_PLATFORM=android-21";
        size_t configures = 0;
        for (size_t at = dry.output.find(configure); at != std::string::npos;
             at = dry.output.find(configure, at + 1)) {
            ++configures;
        }
        // One CMake project per library (the JSON headers included).
        EXPECT_EQ(configures, 10u) << abi;
        EXPECT_NE(dry.output.find("/prefix/" + std::string(abi)), std::string::npos) << abi;
    }
    EXPECT_NE(
        dry.output.find("-DCMAKE_TOOLCHAIN_FILE=$ANDROID_NDK/build/cmake/android.toolchain.cmake"),
        std::string::npos);
    EXPECT_NE(dry.output.find("apt-get source --download-only libsdl2-ttf"), std::string::npos);
    // Statically linked, SDL's own load hook must not meet the library's.
    EXPECT_NE(dry.output.find("-DSDL_SHARED=OFF"), std::string::npos);
    EXPECT_NE(dry.output.find("-DJNI_OnLoad="), std::string::npos);

    ScriptRun build = script("");
    EXPECT_NE(build.exitCode, 0) << build.output;
    EXPECT_NE(build.output.find("set ANDROID_NDK"), std::string::npos) << build.output;

    ScriptRun wrong = script("--list mips");
    EXPECT_EQ(wrong.exitCode, 2) << wrong.output;
}
