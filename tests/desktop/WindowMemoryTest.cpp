// The window's remembered place: written whole, read back, and damaged files left alone.
#include "engine/base/Log.h"

#include "WindowMemory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, named after the process so that test programs running side by
// side do not meet. The folder is only removed in `SetUp`, not made, so a test can see whether
// `write` creates it.
class WindowMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quobo-window-" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void writeFile(const std::string& text) {
        fs::create_directories(dir);
        std::ofstream(dir / "window.ini") << text;
    }
    std::string path() const { return WindowMemory::pathIn(dir.string()); }

    fs::path dir;
};

TEST_F(WindowMemoryTest, WritesTheFolderAndReadsBackWhatItWrote) {
    // Neither of the two levels exists yet, so `write` has to make the whole chain.
    fs::path nested = dir / "config" / "quobo";
    std::string file = WindowMemory::pathIn(nested.string());
    EXPECT_FALSE(WindowMemory::read(file).has_value()) << "nothing remembered yet";
    // The place starts at x = -20, as a window may hang over the screen's edge. Negative positions
    // are valid, unlike the negative frame size in the damaged files below.
    ASSERT_TRUE(WindowMemory::write(file, {{-20, 35, 416, 761}, {20, 1, 5, 1}}));
    std::optional<WindowMemory::Kept> back = WindowMemory::read(file);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->frame, (eng::WindowRect{-20, 35, 416, 761}));
    EXPECT_EQ(back->extents, (eng::FrameExtents{20, 1, 5, 1}));
    EXPECT_FALSE(fs::exists(file + ".tmp")) << "the temporary file was renamed over";
}

TEST_F(WindowMemoryTest, DamagedFilesAreIgnoredWithOneLine) {
    const char* damaged[] = {
        "x=1\ny=2\nwidth=300\n",                           // a line missing
        "x=1\ny=2\nwidth=300\nheight=tall\n",              // not a number
        "x=1\ny=2\nwidth=0\nheight=500\n",                 // no window is that thin
        "x=1\ny=2\nwidth=300\nheight=99999999999\n",       // out of range
        "x=1\ny=2\nwidth=300 \nheight=500\n",              // trailing text
        "x=1\ny=2\nwidth=300\nheight=500\nframeTop=-3\n",  // a frame reaching in
        "x=1\ny=2\nwidth=300\nheight=500\nframeLeft=x\n",  // not a number
        "",
    };
    // Each text replaces the whole file and has its own log capture, so the one line is counted
    // per file. An empty file counts as damaged, too.
    for (const char* text : damaged) {
        writeFile(text);
        eng::LogCapture log;
        EXPECT_FALSE(WindowMemory::read(path()).has_value()) << text;
        EXPECT_EQ(log.lines().size(), 1u) << text;
    }
    // The frame lines may be missing altogether and then give default extents; only a frame line
    // that is present and wrong spoils the file.
    writeFile("# comment\nheight=500\nwidth=300\ny=-7\nx=12\n");
    std::optional<WindowMemory::Kept> good = WindowMemory::read(path());
    ASSERT_TRUE(good.has_value()) << "any order, comments allowed, no frame told";
    EXPECT_EQ(good->frame, (eng::WindowRect{12, -7, 300, 500}));
    EXPECT_EQ(good->extents, eng::FrameExtents{});
}

TEST_F(WindowMemoryTest, NoConfigFolderMeansNothingKept) {
    EXPECT_EQ(WindowMemory::pathIn(""), "");
    EXPECT_FALSE(WindowMemory::write("", {{0, 0, 300, 500}, {}}));
    EXPECT_FALSE(WindowMemory::read("").has_value());
    // The path is usable here, so it is the width and height of 0 that are refused.
    EXPECT_FALSE(WindowMemory::write(path(), {{0, 0, 0, 0}, {}})) << "an empty place is not kept";
}

TEST_F(WindowMemoryTest, AFileWhereTheFolderShouldBeFailsAndSaysSo) {
    // `config` is then made as a plain file, so no folder of that name can be created and the
    // write fails on any account's rights.
    fs::create_directories(dir);
    std::ofstream(dir / "config") << "not a folder";
    eng::LogCapture log;
    EXPECT_FALSE(WindowMemory::write(WindowMemory::pathIn((dir / "config").string()),
                                     {{0, 0, 300, 500}, {}}));
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
