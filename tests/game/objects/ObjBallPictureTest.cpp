// The ball's picture decides its body's size: pictures too small for a body are refused.
#include "engine/base/Log.h"

#include "objects/ObjBall.h"
#include "support/GameTest.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The fixture points the engine at a temporary assets root that holds only what a test writes
// there, so ball picture 1 is exactly the file the test made. Teardown restores the shared test
// assets before deleting the folder, so the root never names a missing directory.
class ObjBallPictureTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        char pattern[] = "/tmp/quobo-ball-XXXXXX";
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable array and
        // not a pointer to a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/ball");
        ASSERT_TRUE(eng::FileUtils::getInstance().setAssetsRoot(root_));
        // Id 1 maps to ball/ball001.png, the path written below.
        run().currentBallId = 1;
    }
    void TearDown() override {
        GameTest::TearDown();
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string root_;
};

TEST_F(ObjBallPictureTest, APictureTooSmallForABodyIsRefusedAndTheDesignedSizeKept) {
    // The designed 200-pixel picture gives a body of radius (100 - 90) * 0.12 + 10.
    constexpr float DESIGNED_RADIUS = 11.2f;
    struct Case {
        int height;
        bool refused;
        float radius;
    };
    // The radius is (height / 2 - 90) * 0.12 + 10. Height 14 gives -83 * 0.12 + 10 = 0.04, the
    // last positive result here; height 13 gives -83.5 * 0.12 + 10 = -0.02, which no circle can
    // have.
    const Case cases[] = {
        {200, false, DESIGNED_RADIUS}, {14, false, (7.0f - 90.0f) * 0.12f + 10.0f},
        {13, true, DESIGNED_RADIUS},   {8, true, DESIGNED_RADIUS},
        {1, true, DESIGNED_RADIUS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // All cases reuse one path, so a texture cached from the previous case would hide the new
        // file.
        eng::TextureCache::getInstance().removeAllTextures();
        // The unnamed stream closes at the end of this statement, so the picture is complete on
        // disk before the ball loads it.
        std::ofstream(root_ + "/ball/ball001.png", std::ios::binary)
            << ui_test::makePng(c.height, c.height);
        eng::LogCapture log;
        ObjBall* ball = ObjBall::create(*context);
        ASSERT_NE(ball, nullptr);
        ASSERT_NE(ball->getBallBody(), nullptr);
        ASSERT_EQ(ball->getBallBody()->getShapes().size(), 1u);
        EXPECT_NEAR(ball->getBallBody()->getShapes()[0]->getRadius(), c.radius, 1e-4f);
        if (c.refused) {
            EXPECT_EQ(ball->getBallSprite(), nullptr);
            EXPECT_EQ(ball->getContentSize(), eng::Size(200, 200));
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find("ball/ball001.png"), std::string::npos) << log.lines()[0];
        } else {
            EXPECT_NE(ball->getBallSprite(), nullptr);
            EXPECT_EQ(ball->getContentSize(), eng::Size(c.height, c.height));
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
        }
    }
}

}  // namespace
