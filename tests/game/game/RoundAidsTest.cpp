// Around the round's rules: the recall button, the warning before the losing line, and the
// totals a round adds to the statistics.
#include "engine/ui/Button.h"

#include "app/GameSnapshot.h"
#include "data/Statistics.h"
#include "game/LineWarning.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjHero.h"
#include "objects/ObjTags.h"
#include "support/HudTest.h"
#include "ui/RecallButton.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <vector>

namespace {

using nlohmann::json;
using testing_support::HudTest;

constexpr float RECALL_X = RecallButton::X;
// Y_FROM_TOP is measured down from the top edge while touches use a y that grows upward, hence the
// subtraction from 960.
constexpr float RECALL_Y = 960 - RecallButton::Y_FROM_TOP;
// Where the round's first ball waits.
const eng::Vec2 FIRST_LAUNCH(270, 100);

// Each test starts from a round that is aiming over an empty field, so the blocks it meets are
// those it placed, until a turn's end brings in a new row.
class RoundAidsTest : public HudTest {
public:
    void SetUp() override {
        HudTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this return the
        // lines below would go on with a round that may not be there.
        if (HasFatalFailure()) return;
        frames(61);  // the first row has arrived: the round is aiming
        ASSERT_EQ(run->launchLock, 0.0f);
        // A block lives in two places, as a child in the scene and as an entry in run->blocks, so
        // it has to be taken out of both; place() adds it to both again.
        for (auto& block : run->blocks) block->removeFromParent();
        run->blocks.clear();
    }

    void TearDown() override {
        // The options reach past the round (the particles' share): back to the defaults.
        settings().set(Settings::Values());
        HudTest::TearDown();
    }

    // Asking for a brick may give another shape, so creation is repeated up to 200 times until the
    // class id matches. If none matches, the test is marked failed but runs on, and the caller
    // gets null.
    ObjBlock* place(int kind, eng::Vec2 at, int shown = 1) {
        eng::RefPtr<ObjBlock> made;
        for (int tries = 0; tries < 200 && (!made || made->getClassId() != kind); ++tries) {
            made = ObjBlock::create(*context, kind);
        }
        if (!made || made->getClassId() != kind) {
            ADD_FAILURE() << "no block of kind " << kind;
            return nullptr;
        }
        // A brick shows one more than its hitNum: shown 50 is stored as 49, and shown 1 as 0,
        // which the next hit breaks.
        if (made->isBrick()) made->hitNum = shown - 1;
        made->setPosition(at);
        run->addChild(made.get(), 1, TAG_BLOCK);
        run->blocks.emplace_back(made);
        return made.get();
    }

    /// A long drag from (300, 800) almost straight down, released: the ball leaves nearly
    /// straight up.
    void shoot(float dx = 3) {
        // The ball leaves opposite to the drag. With dx 3 the finger moves 3 right and 700 down,
        // so the ball climbs 700 for every 3 it drifts left; a negative dx leans right. The ASSERT
        // below returns from this helper alone, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        touch(eng::TouchPhase::Began, 300, 800);
        touch(eng::TouchPhase::Moved, 300 + dx, 100);
        touch(eng::TouchPhase::Ended, 300 + dx, 100);
        ASSERT_TRUE(run->isStartGame()) << "the drag did not shoot";
    }

    // Looks at the direct children of the game scene only and gives the first one of the wanted
    // type, or null.
    template <typename Node>
    Node* inScene() const {
        for (eng::Node* child : game->getChildren()) {
            if (auto* found = dynamic_cast<Node*>(child)) return found;
        }
        return nullptr;
    }

    bool recallShown() const {
        RecallButton* button = inScene<RecallButton>();
        return button && button->isVisible();
    }
};

// --- recall -------------------------------------------------------------------------------------

TEST_F(RoundAidsTest, RecallIsOfferedOnlyOnceTheLastBallHasLeft) {
    run->extraBallNum = 2;  // two more balls leave on flight frames 6 and 12
    // Shown 50, the brick outlasts the shot, so the field is not cleared in flight, which would
    // count a level of its own.
    place(0, eng::Vec2(271, 671), 50);
    frames(1);
    EXPECT_FALSE(recallShown()) << "while aiming";
    EXPECT_FALSE(run->mayRecall());
    run->launchPos = FIRST_LAUNCH;
    run->setRestartBallsData();  // arms the stream of the two extra balls
    frames(1);
    ASSERT_NO_FATAL_FAILURE(shoot());
    std::vector<bool> offered;
    for (int frame = 1; frame <= 14; ++frame) {
        frames(1);
        offered.push_back(recallShown());
        EXPECT_EQ(recallShown(), run->mayRecall()) << "flight frame " << frame;
    }
    std::vector<bool> expected(14, false);
    // Flight frames count from 1 and the vector from 0, so frame 12, when the last ball leaves, is
    // index 11; indexes 11 to 13 are true.
    for (int frame = 12; frame <= 14; ++frame) expected[frame - 1] = true;
    EXPECT_EQ(offered, expected);
}

TEST_F(RoundAidsTest, RecallEndsTheTurnAsIfEveryBallHadLanded) {
    struct Case {
        const char* what;
        float landedX;      // a ball that came down before the press, or < 0 for none
        float nextLaunchX;  // where the next shot leaves from
    };
    const Case cases[] = {
        {"none landed: the shot's own launch point", -1.0f, 270.0f},
        {"one landed first, at x 400", 400.0f, 400.0f},
        {"one landed first, past the left clamp", 20.0f, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case needs a fresh round. Tearing down first keeps the calls paired, because the
        // framework has already run SetUp before the loop and runs the last TearDown after it.
        TearDown();
        SetUp();
        run->extraBallNum = 2;
        place(0, eng::Vec2(271, 671), 50);
        run->launchPos = FIRST_LAUNCH;
        run->setRestartBallsData();
        frames(1);
        ASSERT_NO_FATAL_FAILURE(shoot());
        // Twenty frames are past flight frame 12, when the third ball leaves, so all three balls
        // are out and recall is on offer.
        frames(20);
        ASSERT_EQ(run->balls.size(), 3u);
        float heroBefore = run->hero->getPositionX();
        if (c.landedX >= 0) {
            // The landing is staged: the ball is put near the bottom and handed to ballCollision
            // directly, so the test picks the exact x. The first ball down fixes the next launch
            // point, and 20 becomes 50 through the clamp.
            ObjBall* first = run->balls[1].get();
            first->setPosition(c.landedX, 60);
            run->ballCollision(first);
            ASSERT_EQ(run->returnedNum, 1);
        }
        int level = context->run().currentLevel;
        ASSERT_TRUE(recallShown());
        tap(RECALL_X, RECALL_Y);

        EXPECT_FALSE(run->isStartGame());
        EXPECT_EQ(context->run().currentLevel, level + 1) << "the turn ended: the field moved down";
        EXPECT_EQ(run->returnedNum, 0);
        EXPECT_EQ(run->launchPos.x, c.nextLaunchX);
        // Only one ball object is left, waiting at the launch point; waitBallNum 3 stands for it
        // and the two extra balls of the next shot.
        ASSERT_EQ(run->balls.size(), 1u);
        EXPECT_EQ(run->balls.front()->getPositionX(), c.nextLaunchX);
        EXPECT_EQ(run->waitBallNum, 3);
        if (c.landedX < 0) {
            EXPECT_EQ(run->hero->getPositionX(), heroBefore);
        }
        EXPECT_FALSE(run->mayRecall());
        // mayRecall turns false at once, but the button catches up with it on the next frame.
        frames(1);
        EXPECT_FALSE(recallShown());
    }
}

TEST_F(RoundAidsTest, ARecallThatComesAfterTheShotDoesNothing) {
    // The finger may lift off the button after the last ball came down: nothing more happens.
    place(0, eng::Vec2(271, 671), 50);
    int level = context->run().currentLevel;
    run->recallBalls();
    EXPECT_EQ(context->run().currentLevel, level) << "while aiming";
    ASSERT_NO_FATAL_FAILURE(shoot());
    frames(2);
    // There are no extra balls here, so two frames into the flight the only ball has left and this
    // recall counts. The two after it, one in the same frame and one a frame later, must leave the
    // level alone.
    run->recallBalls();
    ASSERT_EQ(context->run().currentLevel, level + 1);
    run->recallBalls();
    frames(1);
    run->recallBalls();
    EXPECT_EQ(context->run().currentLevel, level + 1) << "once per shot";
    EXPECT_FALSE(run->isStartGame());
}

// --- the warning before the line ----------------------------------------------------------------

TEST_F(RoundAidsTest, TheLineWarnsWhileAimingWhenTheNextShiftBringsABrickToIt) {
    struct Case {
        const char* what;
        int kind;
        float y;
        bool warns;
    };
    // A shift moves the field down by 77. A brick at 209 would land on 132, a height at which the
    // loss check ends the round; one at 286 would only reach 209.
    const Case cases[] = {
        {"a brick a shift above the line", 0, 209, true},
        {"a triangle a shift above the line", 2, 209, true},
        {"a brick two shifts above", 0, 286, false},
        {"an item, which goes instead of moving", ObjBlock::KIND_PLUS_ONE, 209, false},
        {"a coin low down", ObjBlock::KIND_COIN, 209, false},
    };
    LineWarning* warning = inScene<LineWarning>();
    ASSERT_NE(warning, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjBlock* block = place(c.kind, eng::Vec2(194, c.y));
        frames(1);
        EXPECT_EQ(run->isBrickNearLine(), c.warns);
        EXPECT_EQ(warning->isShown(), c.warns);
        if (c.warns) {
            ASSERT_NE(warning->getRowGlow(), nullptr);
            EXPECT_EQ(warning->getRowGlow()->getPositionY(), c.y);
            EXPECT_EQ(warning->getLineGlow()->getPositionY(), GameRun::LOSS_LINE_Y);
        }
        // Every case ends by marking its block dead, so a live brick from one case cannot set off
        // the warning in the next.
        block->setState(OBJ_STATE_DIE);
        frames(1);
        EXPECT_FALSE(warning->isShown()) << "a broken brick warns no more";
    }
}

TEST_F(RoundAidsTest, TheWarningIsForTheAimOnly) {
    LineWarning* warning = inScene<LineWarning>();
    place(0, eng::Vec2(117, 209));
    place(0, eng::Vec2(502, 671), 50);
    frames(1);
    ASSERT_TRUE(warning->isShown());
    run->launchLock = 1.0f;  // a row arriving
    frames(1);
    EXPECT_FALSE(warning->isShown());
    // The lock must be back at 0 before the drag, since no shot starts while it is set.
    run->launchLock = 0.0f;
    frames(1);
    ASSERT_NO_FATAL_FAILURE(shoot(-3));
    frames(1);
    EXPECT_FALSE(warning->isShown()) << "a shot flies";
}

TEST_F(RoundAidsTest, TheWarningPulsesGentlyAndStandsStillWithReducedMotion) {
    struct Case {
        float seconds;
        bool still;
        float opacity;
    };
    const float low = LineWarning::LOW_OPACITY, high = LineWarning::HIGH_OPACITY;
    const float period = LineWarning::PULSE_SECONDS;
    // The moving cases pin one cycle: low at the start, high at half the period, low again at its
    // end and midway at a quarter. With still set, the time plays no part and the opacity stays at
    // the middle.
    const Case cases[] = {
        {0.0f, false, low},
        {period / 2, false, high},
        {period, false, low},
        {period / 4, false, (low + high) / 2},
        {0.0f, true, (low + high) / 2},
        {period / 2, true, (low + high) / 2},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(LineWarning::opacityAt(c.seconds, c.still), c.opacity, 0.5f)
            << c.seconds << " s, still " << c.still;
    }

    LineWarning* warning = inScene<LineWarning>();
    place(0, eng::Vec2(117, 209));
    for (bool reduced : {false, true}) {
        Settings::Values values;
        values.reducedMotion = reduced;
        settings().set(values);
        // The set keeps each distinct opacity once and in order, so its size tells whether the
        // glow moved, and its last and first entries give the range of the pulse.
        std::set<int> seen;
        for (int i = 0; i < 100; ++i) {
            frames(1);
            ASSERT_TRUE(warning->isShown());
            seen.insert(warning->getRowGlow()->getOpacity());
            EXPECT_EQ(warning->getRowGlow()->getOpacity(), warning->getLineGlow()->getOpacity());
        }
        if (reduced) {
            EXPECT_EQ(seen.size(), 1u) << "reduced motion keeps it still";
        } else {
            EXPECT_GT(seen.size(), 20u);
            EXPECT_GE(*seen.rbegin() - *seen.begin(), 100) << "a pulse that can be seen";
        }
    }
}

// --- statistics -----------------------------------------------------------------------------

TEST_F(RoundAidsTest, ATurnAddsItsBallsBricksAndItemsToTheTotals) {
    const Statistics& stats = statistics();
    // This has to be a copy, since the totals change during the turn and roundFrames is compared
    // with the old figure at the end.
    Statistics::Totals before = stats.get();
    EXPECT_EQ(before.roundsPlayed, 1) << "the round itself";
    EXPECT_EQ(before.bestLevel, 1);
    run->extraBallNum = 2;
    run->launchPos = FIRST_LAUNCH;
    run->setRestartBallsData();
    // The first ball breaks this brick and bounces back, leaving the way up to the item at 594 for
    // the balls behind it.
    place(0, eng::Vec2(271, 440));  // one hit breaks it
    place(ObjBlock::KIND_PLUS_ONE, eng::Vec2(271, 594));
    // This brick keeps the field from being emptied in flight. Clearing it would count one level
    // and the landing another, taking bestLevel to 3 instead of 2.
    place(0, eng::Vec2(40, 671), 900);  // stays
    frames(1);
    ASSERT_NO_FATAL_FAILURE(shoot(-3));
    // The limit stops a turn that never ends from hanging the test; the ASSERT after the loop then
    // reports it.
    for (int i = 0; i < 1500 && run->isStartGame(); ++i) frames(1);
    ASSERT_FALSE(run->isStartGame());
    const Statistics::Totals& after = stats.get();
    EXPECT_EQ(after.ballsFired, 3);
    EXPECT_EQ(after.bricksBroken, 1);
    EXPECT_EQ(after.itemsTaken, 1);
    EXPECT_EQ(after.bestLevel, 2);
    EXPECT_GT(after.roundFrames, before.roundFrames);
    EXPECT_FALSE(statistics().hasUnsaved()) << "saved at the turn's end";
}

}  // namespace
