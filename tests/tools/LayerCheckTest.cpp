// tools/check_layers.py: the tree has no upward include, and the checker sees the ones planted.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The result of one checker run. The exit code starts at -1, which matches neither the 0 nor the 1
// the tests expect, so a run that never started or did not exit normally can't pass for a verdict.
struct CheckRun {
    int exitCode = -1;
    std::string output;
};

// Runs the checker through the shell and collects what it prints. QUOBO_SOURCE_DIR has to be a
// string literal, since it is joined to its neighbours at compile time. The root sits between
// single quotes, so spaces in it are fine but it must not contain a single quote itself. Standard
// error is folded into the output, so a Python traceback also shows up in a failed test's message.
CheckRun checkLayers(const std::string& root) {
    std::string command =
        "/usr/bin/python3 '" QUOBO_SOURCE_DIR "/tools/check_layers.py' --root '" + root + "' 2>&1";
    CheckRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    // Null means that no shell was started. A missing python3 doesn't end here: the shell starts,
    // and its exit code 127 comes back through the status below.
    if (!pipe) return run;
    // The size limits one read, not a line: a longer line arrives in pieces that are appended in
    // order. Reading goes on to the end of the output before the pipe is closed, because closing
    // early could make the checker's later writes fail and change its exit code.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    int status = ::pclose(pipe);
    // pclose gives a wait status, not the exit code: on Linux an exit with 1 arrives as 256, and
    // WEXITSTATUS turns it back into 1. A process ended by a signal has no exit code and stays at
    // -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(LayerCheck, TheTreeHasNoUpwardInclude) {
    CheckRun run = checkLayers(QUOBO_SOURCE_DIR);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

using Files = std::vector<std::pair<std::string, std::string>>;

struct Case {
    const char* name;
    // Pairs of a path relative to the tree's root and the full text of that file.
    Files files;
    bool passes;
    const char* says;  // a part of the verdict line when it fails
};

// A small tree of its own per case: the headers every case may land on, and the case's files.
class LayerCheckTree : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Removing the folder first clears what an earlier process with the same id may have left; a
    // folder that doesn't exist is no error.
    void SetUp() override {
        root = fs::temp_directory_path() / ("quobo-layers-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Builds the tree afresh for each case. Without the wipe, the engine/storage/Store.cpp of one
    // failing case would still be there for the next case, which must pass.
    void write(const Files& files) {
        fs::remove_all(root);
        // These files are in the passing trees too, so the checker must accept them as they stand,
        // including the test helper that reaches the game.
        const Files common = {
            {"engine/base/Types.h", "#pragma once\n"},
            {"engine/audio/Mixer.h", "#pragma once\n"},
            {"engine/scene/Node.h", "#pragma once\n"},
            {"engine/director/Director.h", "#pragma once\n"},
            {"src/app/Delegate.h", "#pragma once\n"},
            {"src/menu/Menu.h", "#pragma once\n"},
            {"src/game/Round.h", "#pragma once\n"},
            {"src/data/Store.h", "#pragma once\n"},
            {"desktop/Runner.h", "#pragma once\n"},
            {"tests/support/EngineHelper.h", "#include \"engine/base/Types.h\"\n"},
            {"tests/support/GameHelper.h", "#include \"app/Delegate.h\"\n"}};
        // The case's files come second, so one with the same path as a common file would replace
        // it.
        for (const Files* list : {&common, &files}) {
            for (const auto& [path, text] : *list) {
                // Opening a file for writing doesn't create its folders, so they have to exist
                // first.
                fs::create_directories((root / path).parent_path());
                // The temporary stream is closed at the end of the statement, so the text is on
                // disk before the checker reads it.
                std::ofstream(root / path) << text;
            }
        }
    }

    fs::path root;
};

TEST_F(LayerCheckTree, UpwardIncludesFailAndTheRestPass) {
    // An expected text may be a whole verdict line or only its reason. Where it starts with a
    // path, the number after it is the line of the include: desktop/Bot.cpp is reported at 2
    // because its first include, of src/app/, is allowed.
    const Case cases[] = {
        {"engine_names_the_game_from_the_root",
         {{"engine/base/Log.cpp", "#include \"src/app/Delegate.h\"\n"}},
         false,
         "engine/base/Log.cpp:1: #include \"src/app/Delegate.h\": engine/ may not include src/"},
        {"engine_climbs_out_by_a_relative_path",
         {{"engine/base/Log.cpp", "#include \"../../src/app/Delegate.h\"\n"}},
         false,
         "engine/ may not include src/"},
        {"engine_names_the_game_in_angle_brackets",
         {{"engine/base/Log.cpp", "#include <app/Delegate.h>\n"}},
         false,
         "engine/ may not include src/"},
        {"engine_includes_itself_and_the_system",
         {{"engine/base/Log.cpp",
           "#include \"engine/base/Types.h\"\n#include <engine/base/Types.h>\n#include <vector>\n"
           "// #include \"app/Delegate.h\" in a comment is no include\n"}},
         true,
         ""},
        {"an_engine_floor_reaches_up",
         {{"engine/base/Log.cpp", "#include \"engine/scene/Node.h\"\n"}},
         false,
         "engine/base/Log.cpp:1: #include \"engine/scene/Node.h\": engine/base/ may not include "
         "engine/scene/"},
        {"engine_folders_on_one_floor_stay_apart",
         {{"engine/storage/Store.cpp", "#include \"../audio/Mixer.h\"\n"}},
         false,
         "engine/storage/ may not include engine/audio/"},
        {"an_upper_engine_floor_reaches_down",
         {{"engine/director/Director.cpp",
           "#include \"engine/scene/Node.h\"\n#include \"engine/base/Types.h\"\n"}},
         true,
         ""},
        {"an_engine_folder_on_no_floor_reaches_nothing",
         {{"engine/extra/Extra.cpp", "#include \"engine/base/Types.h\"\n"}},
         false,
         "engine/extra/ may not include engine/base/"},
        // Nothing is excused: the node reaches its schedules and body through the services it
        // runs on, and physics stands below the director that makes its worlds.
        {"the_scene_floor_reaches_the_director",
         {{"engine/scene/Node.cpp", "#include \"engine/director/Director.h\"\n"}},
         false,
         "engine/scene/Node.cpp:1: #include \"engine/director/Director.h\": engine/scene/ may "
         "not include engine/director/"},
        {"physics_reaches_the_director",
         {{"engine/physics/World.cpp", "#include \"engine/director/Director.h\"\n"}},
         false,
         "engine/physics/ may not include engine/director/"},
        {"game_names_the_desktop",
         {{"src/game/Round.cpp", "#include \"Runner.h\"\n"}},
         false,
         "src/ may not include desktop/"},
        {"game_names_a_test_helper",
         {{"src/game/Round.cpp", "#include \"support/EngineHelper.h\"\n"}},
         false,
         "src/ may not include tests/"},
        {"a_checked_floor_reaches_up",
         {{"src/data/Store.cpp", "#include \"game/Round.h\"\n"}},
         false,
         "src/data/ may not include src/game/"},
        {"the_top_floor_reaches_down",
         {{"src/app/Delegate.cpp", "#include \"menu/Menu.h\"\n#include \"data/Store.h\"\n"}},
         true,
         ""},
        {"a_middle_floor_reaches_up",
         {{"src/menu/Menu.cpp", "#include \"app/Delegate.h\"\n"}},
         false,
         "src/menu/Menu.cpp:1: #include \"app/Delegate.h\": src/menu/ may not include src/app/"},
        {"a_folder_on_no_floor_reaches_nothing",
         {{"src/extra/Extra.cpp", "#include \"data/Store.h\"\n"}},
         false,
         "src/extra/ may not include src/data/"},
        {"the_desktop_uses_the_game",
         {{"desktop/Runner.cpp", "#include \"app/Delegate.h\"\n#include \"Runner.h\"\n"}},
         true,
         ""},
        {"the_desktop_reaches_past_the_app",
         {{"desktop/Bot.cpp", "#include \"app/Delegate.h\"\n#include \"menu/Menu.h\"\n"}},
         false,
         "desktop/Bot.cpp:2: #include \"menu/Menu.h\": desktop/ reaches the game through src/app/ "
         "only, not src/menu/"},
        {"an_engine_test_reaches_the_game_through_a_helper",
         {{"tests/engine/base/LogTest.cpp", "#include \"support/GameHelper.h\"\n"}},
         false,
         "tests/support/GameHelper.h:1: #include \"app/Delegate.h\": engine tests may not reach "
         "src/ (reached from tests/engine/base/LogTest.cpp)"},
        {"an_engine_test_with_an_engine_helper",
         {{"tests/engine/base/LogTest.cpp", "#include \"support/EngineHelper.h\"\n"}},
         true,
         ""},
        {"a_game_test_uses_the_game_helper",
         {{"tests/game/app/DelegateTest.cpp", "#include \"support/GameHelper.h\"\n"}},
         true,
         ""},
    };
    for (const Case& c : cases) {
        write(c.files);
        CheckRun run = checkLayers(root.string());
        // The expectations don't stop the loop, so one run shows every case that went wrong, each
        // by its name.
        EXPECT_EQ(run.exitCode, c.passes ? 0 : 1) << c.name << "\n" << run.output;
        // Exit code 1 alone doesn't prove a verdict, since Python also exits with 1 on an uncaught
        // exception; a failing case must therefore show the expected words as well.
        if (!c.passes) {
            EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << "\n" << run.output;
        }
    }
}

}  // namespace
