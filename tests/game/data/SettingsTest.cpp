// The options file: round trips, damaged files kept aside, values out of range, listeners.
#include "engine/base/Log.h"

#include "data/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Works the options through a real JSON file in a folder of each test's own. Opening reads the
// file or falls back to defaults, and setting brings values into range, tells the listeners and
// writes the file. The tests separate three kinds of trouble: a file that makes no sense is moved
// aside, a single bad value is replaced on its own, and a file that cannot be read or written is
// left in place while the options live in memory. Log lines are counted as well, since a problem
// is to be reported once and not at every change.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quobo-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = (dir / "settings.json").string();
    }
    void TearDown() override {
        // With an error code to fill, remove_all does not throw on a file system error, so a
        // failed clean-up cannot break out of TearDown.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // The stream is a temporary, closed at the end of the statement, so the text is on disk when
    // the function returns.
    void writeFile(const std::string& text) const { std::ofstream(path) << text; }

    std::vector<std::string> keptAside() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            // rfind with position 0 can only match at the start, which makes this a test for the
            // prefix.
            if (name.rfind("settings.json.corrupt-", 0) == 0) names.push_back(name);
        }
        return names;
    }

    fs::path dir;
    std::string path;
};

TEST_F(SettingsTest, DefaultsPlayTheGameAsWithoutOptionsAndWriteNothing) {
    Settings settings;
    EXPECT_EQ(settings.get(), Settings::Values()) << "a new game's options before any file";
    // A missing file is not an error: open answers true and the defaults stand.
    EXPECT_TRUE(settings.open(path));
    const Settings::Values& v = settings.get();
    EXPECT_EQ(v.musicVolume, 100);
    EXPECT_EQ(v.effectsVolume, 100);
    EXPECT_FALSE(v.aimGuide);
    EXPECT_EQ(v.defaultSpeed, 1);
    EXPECT_FALSE(v.colourBlind);
    EXPECT_FALSE(v.reducedMotion);
    EXPECT_FALSE(fs::exists(path)) << "nothing changed, nothing written";
}

TEST_F(SettingsTest, ChangesSurviveTheNextStart) {
    Settings settings;
    settings.open(path);
    Settings::Values v;
    // Every one of the six options the defaults test names is moved off its default, so one that
    // is not written or not read back fails the comparison.
    v.musicVolume = 30;
    v.effectsVolume = 0;
    v.aimGuide = true;
    v.defaultSpeed = 4;
    v.colourBlind = true;
    v.reducedMotion = true;
    settings.set(v);
    // The values in hand go back to the defaults first, so the next open cannot pass on what was
    // still in memory.
    settings.openInMemory();
    EXPECT_EQ(settings.get(), Settings::Values());

    eng::LogCapture log;
    EXPECT_TRUE(settings.open(path));
    EXPECT_EQ(settings.get(), v);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(fs::exists(path + ".new")) << "the temporary file is renamed over the old one";
}

TEST_F(SettingsTest, ADamagedFileIsKeptAsideAndTheDefaultsUsed) {
    // The newer format is well-formed JSON with a usable volume, yet the whole file is refused: a
    // volume of 30 must not be picked out of it.
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"not JSON", "{\"musicVolume\": 3"},
        {"empty", ""},
        {"an array", "[1, 2, 3]"},
        {"no format version", "{\"musicVolume\": 30}"},
        {"a newer format", "{\"formatVersion\": 2, \"musicVolume\": 30}"},
        {"a format that is text", "{\"formatVersion\": \"1\"}"},
    };
    Settings settings;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Names from the case before are removed, so the count of one below belongs to this case.
        for (const std::string& name : keptAside()) fs::remove(dir / name);
        writeFile(c.text);
        eng::LogCapture log;
        EXPECT_FALSE(settings.open(path));
        EXPECT_EQ(settings.get(), Settings::Values());
        ASSERT_EQ(keptAside().size(), 1u) << "kept aside, never deleted";
        std::ifstream aside(dir / keptAside()[0]);
        std::stringstream kept;
        kept << aside.rdbuf();
        EXPECT_EQ(kept.str(), c.text);
        EXPECT_FALSE(fs::exists(path));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("damaged"), std::string::npos) << log.lines()[0];
    }
}

TEST_F(SettingsTest, AValueOutOfRangeFallsBackAloneToItsDefault) {
    // 250 is above the volume range, 3 is not a speed on offer and "yes" is text where a bool
    // belongs, so these three take their defaults, while 40 and the two bools stay. The two names
    // ending in 2 are unknown and pass without a word.
    writeFile(R"({"formatVersion": 1, "musicVolume": 250, "effectsVolume": 40,
                  "defaultSpeed": 3, "aimGuide": "yes", "colourBlind": true,
                  "reducedMotion": true, "effectsVolume2": 1, "musicVolume2": 1})");
    eng::LogCapture log;
    Settings settings;
    EXPECT_TRUE(settings.open(path));
    const Settings::Values& v = settings.get();
    EXPECT_EQ(v.musicVolume, 100);
    EXPECT_EQ(v.effectsVolume, 40);
    EXPECT_EQ(v.defaultSpeed, 1);
    EXPECT_FALSE(v.aimGuide);
    EXPECT_TRUE(v.colourBlind);
    EXPECT_TRUE(v.reducedMotion);
    ASSERT_EQ(log.lines().size(), 1u);
    // One line names all three, and not in the order of the file, where defaultSpeed comes before
    // aimGuide.
    EXPECT_NE(log.lines()[0].find("musicVolume, aimGuide, defaultSpeed"), std::string::npos)
        << log.lines()[0];
    EXPECT_TRUE(keptAside().empty()) << "a readable file with one bad value is not damaged";
}

TEST_F(SettingsTest, SetClampsAndTellsEachListenerOncePerChange) {
    Settings settings;
    settings.open(path);
    // The first listener adds the music volume and the second the effects volume negated, so the
    // list shows who was called and in what order.
    std::vector<int> heard;
    int first =
        settings.addListener([&](const Settings::Values& v) { heard.push_back(v.musicVolume); });
    int second =
        settings.addListener([&](const Settings::Values& v) { heard.push_back(-v.effectsVolume); });

    Settings::Values v = settings.get();
    // 140 comes down to 100 and -5 up to 0, but speed 8 becomes the default 1 instead of the
    // nearest speed. The listeners hear the corrected values, hence 100 and 0.
    v.musicVolume = 140;
    v.effectsVolume = -5;
    v.defaultSpeed = 8;
    settings.set(v);
    EXPECT_EQ(settings.get().musicVolume, 100);
    EXPECT_EQ(settings.get().effectsVolume, 0);
    EXPECT_EQ(settings.get().defaultSpeed, 1);
    EXPECT_EQ(heard, (std::vector<int>{100, 0}));

    settings.set(settings.get());
    EXPECT_EQ(heard.size(), 2u) << "no change, no call";

    // With the first listener gone, the change to 70 adds only -70 from the second.
    settings.removeListener(first);
    v = settings.get();
    v.effectsVolume = 70;
    settings.set(v);
    EXPECT_EQ(heard, (std::vector<int>{100, 0, -70}));
    settings.removeListener(second);
    v.effectsVolume = 20;
    settings.set(v);
    EXPECT_EQ(heard.size(), 3u) << "nobody left to tell";
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenKeepsTheChangeForTheRun) {
    Settings settings;
    // The folder does not exist, so there is nothing to read and the trouble comes only when the
    // first change is written.
    settings.open((dir / "missing-folder" / "settings.json").string());
    Settings::Values v;
    v.aimGuide = true;
    eng::LogCapture log;
    settings.set(v);
    EXPECT_TRUE(settings.get().aimGuide);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("this run only"), std::string::npos) << log.lines()[0];
    // A second change fails to be written as well; it still holds, but the log stays at one line.
    v.musicVolume = 20;
    settings.set(v);
    EXPECT_EQ(settings.get().musicVolume, 20);
    EXPECT_EQ(log.lines().size(), 1u) << "said once";
}

// A player's file the game may not read, or may read but not write, is theirs: the run's
// options live in memory and the file is never replaced. Permissions hold for a plain user
// only, so each case runs in a child process that is one (the suite may run as root).
using SettingsDeathTest = SettingsTest;

TEST_F(SettingsDeathTest, AFileThatCannotBeReadOrIsReadOnlyIsLeftInPlace) {
    const std::string original = R"({"formatVersion": 1, "musicVolume": 30, "aimGuide": true})";
    // An unreadable file leaves the default volume of 100, while a read-only one still supplies
    // its 30. Both then have to keep later changes in memory.
    const struct {
        const char* what;
        mode_t mode;
        int musicVolume;  // what the run plays with
        const char* said;
    } cases[] = {
        {"unreadable", 0000, 100, "cannot read"},
        {"read-only", 0444, 30, "read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(path);
        writeFile(original);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        // The folder is the plain user's to write: only the file's own mode protects it.
        ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
        // Copied to a local for the child process's statement below.
        const std::string file = path;
        // The statement runs in a child, so giving up root there does not touch the test runner.
        // The group goes before the user, since a plain user could no longer change it. The child
        // makes two changes and expects one log line, then leaves by _Exit, which skips
        // destructors and exit handlers. Code 0 together with the words on stderr counts as a
        // pass.
        EXPECT_EXIT(
            {
                if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                    // Exit code 2 keeps a failed change of user apart from wrong options, which
                    // give 1.
                    std::fprintf(stderr, "cannot become a plain user\n");
                    std::_Exit(2);
                }
                Settings settings;
                eng::LogCapture log;
                settings.open(file);
                bool ok = settings.get().musicVolume == c.musicVolume;
                Settings::Values v = settings.get();
                v.effectsVolume = 10;
                settings.set(v);
                v.defaultSpeed = 4;
                settings.set(v);
                ok = ok && settings.get().effectsVolume == 10 && settings.get().defaultSpeed == 4;
                ok = ok && log.lines().size() == 1u && log.contains(c.said);
                for (const std::string& line : log.lines())
                    std::fprintf(stderr, "%s\n", line.c_str());
                std::fprintf(stderr, ok ? "options held\n" : "wrong options or words\n");
                std::_Exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "options held");
        ::chmod(path.c_str(), 0644);
        // The mode has been set back to 0644 by now, because a runner that is not root could not
        // read the file at mode 0000.
        std::ifstream in(path);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), original) << "the player's file is as it was";
        EXPECT_TRUE(keptAside().empty());
        EXPECT_FALSE(fs::exists(path + ".new"));
    }
}

}  // namespace
