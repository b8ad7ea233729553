// A phone's surface goes and comes back in the middle of a round: its GL context is destroyed and
// a new one made. The next frame must draw what the last one did, from the renderer's own copies
// of every picture (a dialog's still among them), and the round must not notice.
#include "engine/backend/RendererGles2.h"
#include "engine/director/Director.h"
#include "engine/render/ImageFile.h"

#include "app/GameSnapshot.h"
#include "support/GpuGameTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using testing_support::FrameDifference;

class GpuSurfaceLossTest : public testing_support::GpuGameTest {
protected:
    /// A round drawn by the GL renderer: its first row in, a shot fired, balls in flight.
    void roundWithBallsInFlight() {
        ASSERT_NE(makeGl(), nullptr);
        startAfresh(gl.get());
        ASSERT_NE(startRound(), nullptr);
        advance(60);
        drag(270, 500, 200, 300);
        advance(40);
        ASSERT_TRUE(game->getGameLayer()->isStartGame()) << "the shot is under way";
    }

    /// `n` frames of the game, only the last drawn: llvmpipe takes milliseconds a frame, and
    /// what is tested is the frame after.
    void advance(int n) {
        for (int i = 1; i < n; ++i) eng::Director::getInstance()->tickWithoutDraw(FRAME);
        frames(1);
    }

    /// The frame of the game as it stands, drawn again without advancing it.
    eng::Image redraw() {
        eng::Director::getInstance()->drawScene();
        eng::Image frame;
        EXPECT_TRUE(gl->readFrame(frame));
        return frame;
    }

    static void expectSame(const eng::Image& before, const eng::Image& after, const char* when) {
        FrameDifference d = testing_support::compareFrames(before, after, 1);
        EXPECT_EQ(d.pixelsOff, 0) << when << ": " << d;
        if (const char* dir = std::getenv("QUOBO_GPU_SHOTS"); dir && d.pixelsOff != 0) {
            eng::writePng(before, std::string(dir) + "/" + when + "-before.png");
            eng::writePng(after, std::string(dir) + "/" + when + "-after.png");
        }
    }
};

TEST_F(GpuSurfaceLossTest, ANewContextMidRoundDrawsTheSameFrameAndTheRoundGoesOn) {
    roundWithBallsInFlight();
    if (HasFatalFailure()) return;
    const int pages = gl->pageCount();
    eng::Image before = redraw();
    std::string dump = GameSnapshot::dump(*context);

    ASSERT_TRUE(gl->replaceOwnContext());
    expectSame(before, redraw(), "new-context");
    EXPECT_EQ(GameSnapshot::dump(*context), dump);
    EXPECT_EQ(gl->pageCount(), pages) << "every picture kept its place";

    // The round goes on as it would have without the loss, pictures made since included.
    advance(90);
    eng::Image afterLoss;
    ASSERT_TRUE(gl->readFrame(afterLoss));
    std::string dumpAfterLoss = GameSnapshot::dump(*context);
    roundWithBallsInFlight();
    if (HasFatalFailure()) return;
    advance(90);
    eng::Image unbroken;
    ASSERT_TRUE(gl->readFrame(unbroken));
    expectSame(unbroken, afterLoss, "round-goes-on");
    EXPECT_EQ(GameSnapshot::dump(*context), dumpAfterLoss);
}

TEST_F(GpuSurfaceLossTest, ADialogsStillOutlivesTheContext) {
    roundWithBallsInFlight();
    if (HasFatalFailure()) return;
    touch(eng::TouchPhase::Began, 40, 915);  // the pause button
    touch(eng::TouchPhase::Ended, 40, 915);
    advance(30);
    ASSERT_EQ(eng::Director::getInstance()->getSceneStackSize(), 2u) << "the pause dialog is open";
    eng::Image before = redraw();
    std::string dump = GameSnapshot::dump(*context);
    // The still shows the round under the veil: the pause button's blue is there, darkened.
    EXPECT_GT(before.pixel(40, 45).b, 20);

    ASSERT_TRUE(gl->replaceOwnContext());
    expectSame(before, redraw(), "dialog-new-context");
    EXPECT_EQ(GameSnapshot::dump(*context), dump);

    // A host that finds its context gone says so; everything is made again in the context
    // current then (here the same one).
    gl->contextLost();
    expectSame(before, redraw(), "dialog-context-lost");
    advance(5);
    eng::Image later;
    ASSERT_TRUE(gl->readFrame(later));
    expectSame(before, later, "dialog-later");
    EXPECT_EQ(eng::Director::getInstance()->getSceneStackSize(), 2u);
}

}  // namespace
