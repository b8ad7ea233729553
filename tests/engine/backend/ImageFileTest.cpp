// Screenshots written to disk: a picture comes back as it was written, and a file that cannot
// be written (no folder, a full disk) is a failure with its reason, leaving no broken picture.
#include "engine/base/Log.h"
#include "engine/render/ImageFile.h"

#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test a picture and an empty folder of its own. The process id and the test's name are
// in the folder's name, so tests running side by side do not touch each other's files.
class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quobo-image-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a folder of the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Noise that PNG's compression cannot squeeze: the file is tens of kilobytes.
        picture.width = 128;
        picture.height = 96;
        picture.rgba.resize(static_cast<size_t>(picture.width) * picture.height * 4);
        // A fixed seed makes the same picture on every run. The sum wraps at 32 bits, which is
        // well defined for unsigned numbers, and the top byte is used because the low bits of such
        // a generator repeat after very few steps.
        uint32_t state = 12345;
        for (uint8_t& byte : picture.rgba) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(state >> 24);
        }
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    eng::Image picture;
};

// Alpha is noise as well, so this fails if writing or reading drops it or multiplies the colours
// by it.
TEST_F(ImageFileTest, APictureComesBackAsItWasWritten) {
    std::string path = (dir / "shot.png").string();
    std::string error;
    ASSERT_TRUE(eng::writePng(picture, path, error)) << error;
    eng::Image back;
    ASSERT_TRUE(eng::readPicture(path, back));
    EXPECT_EQ(back.width, picture.width);
    EXPECT_EQ(back.height, picture.height);
    EXPECT_EQ(back.rgba, picture.rgba);
}

// The write fails at three different points: when opening the file, when the device refuses the
// data, and after part of the picture is already on disk. The reasons are the system's own error
// texts.
TEST_F(ImageFileTest, AFileThatCannotBeWrittenFailsWithItsReason) {
    struct Case {
        const char* what;
        std::string path;
        rlim_t room;  // 0: no limit
        const char* reason;
    };
    const Case cases[] = {
        {"no such folder", (dir / "missing" / "shot.png").string(), 0, "No such file or directory"},
        {"a full disk", "/dev/full", 0, "No space left on device"},
        {"a disk that fills while writing", (dir / "shot.png").string(), 4096, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        bool written = true;
        {
            // Lives only as long as the write, so the limit does not reach the checks below or
            // what they print.
            std::unique_ptr<testing_support::FileSizeLimit> limit;
            if (c.room > 0) limit = std::make_unique<testing_support::FileSizeLimit>(c.room);
            written = eng::writePng(picture, c.path, error);
        }
        EXPECT_FALSE(written);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // /dev/full is a device that is there before and after, so only the ordinary paths can
        // show whether a partial file was left.
        if (c.path != "/dev/full") {
            EXPECT_FALSE(fs::exists(c.path)) << "a cut-short picture is not left behind";
        }
    }
}

// Without a string to take the reason, the log is the only place it can go, and it must appear
// there in a single line.
TEST_F(ImageFileTest, WithoutAnErrorToFillTheFailureIsLoggedOnce) {
    eng::LogCapture log;
    EXPECT_FALSE(eng::writePng(picture, "/dev/full"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("No space left on device"), std::string::npos) << log.lines()[0];
}

}  // namespace
