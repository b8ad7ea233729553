// The game's screens drawn by the OpenGL ES 2 renderer (on Mesa's llvmpipe) and by the
// processor's: the pictures must match as the eye sees them, and a busy round must go out in few
// draw calls.
#include "engine/backend/RendererGles2.h"
#include "engine/backend/RendererSoftware.h"
#include "engine/director/Director.h"
#include "engine/render/ImageFile.h"

#include "menu/LayerBuy.h"
#include "menu/LayerBuyHero.h"
#include "menu/LayerLottery.h"
#include "menu/MenuScene.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"
#include "support/GpuGameTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using testing_support::CountingRenderer;
using testing_support::FrameDifference;

class GpuScreensTest;

struct Screen {
    const char* name;
    void (GpuScreensTest::*build)();
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

// What one renderer made of a screen.
struct Drawn {
    eng::Image frame;
    int sends = 0, textureRuns = 0;  // what the scene sent
    int drawCalls = 0, binds = 0;    // what the renderer made of it
};

class GpuScreensTest : public testing_support::GpuGameTest,
                       public ::testing::WithParamInterface<Screen> {
public:
    // Every screen is built and drawn the same way whichever renderer draws it.

    void menuScreen() {
        MenuScene* menu = runMenu();
        ASSERT_NE(menu, nullptr);
        frames(30);
    }

    void lotteryScreen() {
        MenuScene* menu = runMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->getLotteryLayer(), nullptr);
        menu->getLotteryLayer()->setShowHide(true);
        frames(30);
    }

    void ballShopScreen() {
        MenuScene* menu = runMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->getBuyLayer(), nullptr);
        menu->getBuyLayer()->setShowHide(true);
        frames(30);
    }

    void heroShopScreen() {
        MenuScene* menu = runMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->getBuyHeroLayer(), nullptr);
        menu->getBuyHeroLayer()->setShowHide(true);
        frames(30);
    }

    // A round after its first row has come in, with a full field of bricks (nine rows of
    // seven, every kind) and 300 balls over it, and the HUD.
    void busyRoundScreen() {
        GameRun* run = startRound();
        ASSERT_NE(run, nullptr);
        frames(60);
        for (int row = 1; row < 10; ++row) {
            for (int column = 0; column < 7; ++column) {
                ObjBlock* block = ObjBlock::create(*context, (row + column) % 5);
                ASSERT_NE(block, nullptr);
                block->setPosition(run->getCellPosition(row, column));
                run->addChild(block, 1, TAG_BLOCK);
            }
        }
        srand48(7);
        for (int i = 0; i < 300; ++i) {
            ObjBall* ball = ObjBall::create(*context);
            ASSERT_NE(ball, nullptr);
            ball->setPosition(30 + static_cast<float>(lrand48() % 480),
                              150 + static_cast<float>(lrand48() % 600));
            run->addChild(ball, 2, TAG_BALL);
        }
        eng::Director::getInstance()->drawScene();
    }

    // The pause dialog over the still of the round it paused.
    void pauseDialogScreen() {
        GameRun* run = startRound();
        ASSERT_NE(run, nullptr);
        frames(60);
        touch(eng::TouchPhase::Began, 40, 915);
        touch(eng::TouchPhase::Ended, 40, 915);
        frames(30);
        ASSERT_EQ(eng::Director::getInstance()->getSceneStackSize(), 2u) << "the dialog is open";
    }

protected:
    MenuScene* runMenu() {
        MenuScene* menu = MenuScene::createScene(*context);
        if (menu) eng::Director::getInstance()->runWithScene(menu);
        frames(1);
        return menu;
    }

    Drawn drawWith(eng::Renderer& with, const Screen& screen) {
        CountingRenderer counting(with);
        startAfresh(&counting);
        (this->*screen.build)();
        Drawn drawn;
        EXPECT_TRUE(counting.readFrame(drawn.frame)) << "no frame to read";
        drawn.sends = counting.lastFrameSends();
        drawn.textureRuns = counting.lastFrameTextureRuns();
        if (auto* g = dynamic_cast<eng::RendererGles2*>(&with)) {
            drawn.drawCalls = g->lastFrameDrawCalls();
            drawn.binds = g->lastFrameTextureBinds();
        } else if (auto* s = dynamic_cast<eng::RendererSoftware*>(&with)) {
            // The processor binds nothing: a draw call of it is a run of one texture.
            drawn.drawCalls = s->lastFrameDrawCalls();
            drawn.binds = drawn.textureRuns;
        }
        // Nothing of this renderer may be left for the next one.
        startAfresh(renderer.get());
        return drawn;
    }
};

TEST_P(GpuScreensTest, DrawsWhatTheProcessorDraws) {
    const Screen& screen = GetParam();
    ASSERT_NE(makeGl(), nullptr);
    makeSoftware();
    Drawn reference = drawWith(*software, screen);
    if (HasFatalFailure()) return;
    Drawn drawn = drawWith(*gl, screen);
    if (HasFatalFailure()) return;
    ASSERT_EQ(drawn.sends, reference.sends) << "both were sent the same frame";

    FrameDifference d = testing_support::compareFrames(reference.frame, drawn.frame);
    std::printf(
        "[ %-10s ] %s: mean %.3f %%, worst cell %.2f %% (column %d, row %d); scene sends %d in "
        "%d texture runs; processor %d draw calls; gles %d draw calls, %d texture binds\n",
        "screen", screen.name, d.meanPercent, d.worstCellPercent, d.worstCellColumn, d.worstCellRow,
        reference.sends, reference.textureRuns, reference.drawCalls, drawn.drawCalls, drawn.binds);
    RecordProperty("mean_percent", std::to_string(d.meanPercent));
    RecordProperty("worst_cell_percent", std::to_string(d.worstCellPercent));
    RecordProperty("gles_draw_calls", drawn.drawCalls);
    RecordProperty("gles_texture_binds", drawn.binds);
    EXPECT_LE(d.meanPercent, 1.5) << d;
    EXPECT_LE(d.worstCellPercent, 8.0) << d;
    if (const char* dir = std::getenv("QUOBO_GPU_SHOTS")) {
        eng::writePng(reference.frame, std::string(dir) + "/" + screen.name + "-software.png");
        eng::writePng(drawn.frame, std::string(dir) + "/" + screen.name + "-gles.png");
    }
    if (std::string(screen.name) == "BusyRound") {
        EXPECT_LE(drawn.drawCalls, 12) << "the busy round goes out in at most 12 draw calls";
        EXPECT_GT(reference.sends, 300) << "every ball was sent";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, GpuScreensTest,
    ::testing::Values(Screen{"Menu", &GpuScreensTest::menuScreen},
                      Screen{"BusyRound", &GpuScreensTest::busyRoundScreen},
                      Screen{"Lottery", &GpuScreensTest::lotteryScreen},
                      Screen{"BallShop", &GpuScreensTest::ballShopScreen},
                      Screen{"HeroShop", &GpuScreensTest::heroShopScreen},
                      Screen{"PauseDialog", &GpuScreensTest::pauseDialogScreen}),
    [](const ::testing::TestParamInfo<Screen>& param) { return std::string(param.param.name); });

}  // namespace
