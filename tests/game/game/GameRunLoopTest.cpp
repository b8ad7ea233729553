// The round loop between turns: the wait for the new row and the loss check that follows it.
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"
#include "support/HudTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using testing_support::HudTest;

class GameRunLoopTest : public HudTest {
protected:
    /// A whole drag within one frame gap: press, pull down and to the left, let go.
    void quickShot() {
        touch(eng::TouchPhase::Began, 300, 500);
        touch(eng::TouchPhase::Moved, 200, 400);
        touch(eng::TouchPhase::Ended, 200, 400);
    }

    /// Runs frames until every ball of the shot has landed; false if it takes too long.
    bool untilTurnEnds(int limit = 2400) {
        for (int i = 0; i < limit; ++i) {
            frames(1);
            if (!run->isStartGame()) return true;
        }
        return false;
    }

    bool lossCheckWaits() const { return run->isScheduled("setPopupFuHuo"); }

    ObjBlock* placeBrick(eng::Vec2 at) {
        ObjBlock* block = ObjBlock::create(*context, ObjBlock::KIND_SQUARE);
        block->setPosition(at);
        run->addChild(block, 1, TAG_BLOCK);
        run->blocks.emplace_back(block);
        return block;
    }
};

enum class Moment { SHOT_FIRED_DURING_THE_SLIDE_LANDS, REVIVE };

struct WaitCase {
    const char* name;
    Moment moment;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class RowWaitTest : public GameRunLoopTest, public ::testing::WithParamInterface<WaitCase> {
protected:
    /// Brings the round to the moment a new row starts sliding in.
    void reach(Moment moment) {
        if (moment == Moment::SHOT_FIRED_DURING_THE_SLIDE_LANDS) {
            frames(1);
            quickShot();
            ASSERT_TRUE(run->isStartGame());
            ASSERT_TRUE(untilTurnEnds());
            return;
        }
        frames(61);
        placeBrick(eng::Vec2(40, 160));
        run->checkForLoss(0);
        frames(1);
        ASSERT_NE(hud->getReviveOffer(), nullptr) << "the offer opened";
        askForVideo(7);
        videoResult(7, 1);
        frames(1);
    }
};

// From the end of a turn (or a revive) until its loss check has run, nothing may be shot: the new
// row is still sliding in, and the loss check must not find balls in flight.
TEST_P(RowWaitTest, NoShotStartsBeforeTheLossCheckHasRun) {
    ASSERT_NO_FATAL_FAILURE(reach(GetParam().moment));
    ASSERT_TRUE(lossCheckWaits());
    ASSERT_FALSE(run->isStartGame());
    int waited = 0;
    while (lossCheckWaits()) {
        EXPECT_EQ(run->launchLock, 1.0f) << "frame " << waited;
        quickShot();
        ASSERT_FALSE(run->isStartGame()) << "a shot started " << waited << " frames in";
        frames(1);
        ASSERT_LT(++waited, 120);
    }
    EXPECT_GE(waited, 60) << "the wait lasts until the loss check, 1.05 s";
    EXPECT_EQ(run->launchLock, 0.0f);
    quickShot();
    EXPECT_TRUE(run->isStartGame()) << "the round goes on after the loss check";
}

std::string caseName(const ::testing::TestParamInfo<WaitCase>& c) { return c.param.name; }

INSTANTIATE_TEST_SUITE_P(RoundLoop, RowWaitTest,
                         ::testing::Values(WaitCase{"AfterAShotFiredWhileTheFirstRowSlidIn",
                                                    Moment::SHOT_FIRED_DURING_THE_SLIDE_LANDS},
                                           WaitCase{"AfterARevive", Moment::REVIVE}),
                         caseName);

}  // namespace
