// Lottery tests: paying for a draw, the bottle's shake and endings, the prize, the three pages.
#include "engine/anim/AnimationData.h"
#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureAnimation.h"
#include "engine/anim/MovementData.h"
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridge.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/ParticleBurst.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

#include "menu/LayerBuy.h"
#include "menu/LayerBuyHero.h"
#include "menu/LayerLottery.h"
#include "menu/LayerMenu.h"
#include "menu/MenuScene.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Tag = int;

// Drives the lottery panel inside a real menu scene and checks coins, draw state, scene stack,
// sounds and saved balls, then tests the particle bursts of its prize page. Most tests start with
// openLottery, which builds the menu, sets the coins and shows the panel, and then tap buttons or
// feed movement events by hand. A draw goes from idle through the shake to one of two endings and
// finishes with a pushed prize page. Pages are read as scenes above the menu, so a scene must be
// running before pages() is asked.
class LayerLotteryTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        videoResult(0, 0);  // the bridge outlives tests: make it idle
        // Stands in for the platform's video call: it notes the requested id in videoAsks and
        // returns 1, so a test decides itself when videoResult reports the outcome.
        eng::JavaBridgeRegistry::getInstance().registerMethod(PlatformBridge::SDK_CLASS,
                                                              "sendVideoInfo", "(I)I",
                                                              [this](const std::vector<int>& args) {
                                                                  videoAsks.push_back(args.at(0));
                                                                  return 1;
                                                              });
    }

    void TearDown() override {
        videoResult(0, 0);
        // The registered lambda captures this fixture, so it has to be dropped before the fixture
        // is destroyed.
        eng::JavaBridgeRegistry::getInstance().unregisterAll();
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::error_code ignored;
        if (!scratchAssets.empty()) std::filesystem::remove_all(scratchAssets, ignored);
        GameTest::TearDown();
    }

    /// A running menu scene with the lottery shown and the coins set to `coins`.
    LayerLottery* openLottery(int coins) {
        menu = MenuScene::createScene(*context);
        // EXPECT with an explicit return is used because gtest's ASSERT macros only compile in
        // functions returning void. Callers therefore have to check the result for null
        // themselves.
        EXPECT_NE(menu, nullptr);
        if (!menu) return nullptr;
        eng::Director::getInstance()->runWithScene(menu);
        // After the build: the ball shop gives 100 coins to a player who has none.
        setCoins(coins);
        frames(1);
        LayerLottery* lottery = menu->getLotteryLayer();
        if (lottery) lottery->setShowHide(true);
        frames(1);
        // Forgets the sounds made while the menu was built and shown, so played() answers only for
        // what the test does afterwards.
        audio->clearCalls();
        return lottery;
    }

    // saveMoneyNum adds its argument to the stored coins, so the target is turned into a
    // difference: with 250 stored and 100 wanted it passes -150. Coins left by an earlier case
    // therefore do no harm.
    void setCoins(int coins) { progress().saveMoneyNum(coins - progress().getMoneyNum()); }
    int coins() { return progress().getMoneyNum(); }

    static eng::Director* director() { return eng::Director::getInstance(); }
    // Counts the scenes above the menu. The size is unsigned, so with an empty stack the
    // subtraction would wrap to a huge number instead of giving -1.
    static size_t pages() { return director()->getSceneStackSize() - 1; }

    /// A finger down and up on the middle of a button.
    void tapNode(eng::Node* node) {
        // A failed ASSERT leaves only this helper; the calling test records the failure and runs
        // on.
        ASSERT_NE(node, nullptr);
        eng::Size size = node->getContentSize();
        // Touches are given in world coordinates, so the middle is converted from the node's own
        // space: a 200 by 80 button is hit at its local point (100, 40).
        eng::Vec2 at = node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
        touch(eng::TouchPhase::Began, at.x, at.y);
        touch(eng::TouchPhase::Ended, at.x, at.y);
    }
    void tapPanel(LayerLottery* lottery, Tag tag) { tapNode(lottery->getChildByTag(tag)); }
    // Looks only at direct children of the running scene, so the page must already be running and
    // not merely pushed.
    void tapPage(Tag tag) { tapNode(director()->getRunningScene()->getChildByTag(tag)); }

    /// Frames until a page is pushed (false when none comes within `limit` frames).
    bool runUntilPage(int limit = 600) {
        // The stack is checked before each frame, so a page that is already there costs no frame.
        // The check after the loop catches a page pushed by the very last frame. At 60 frames a
        // second the default limit is 10 s.
        for (int i = 0; i < limit; ++i) {
            if (pages() > 0) return true;
            frames(1);
        }
        return pages() > 0;
    }

    // Matches part of the path, so the file is found whatever directory stands before it. It
    // covers the calls since the last clearCalls.
    bool played(const std::string& file) const {
        for (const eng::AudioCall& call : audio->calls()) {
            if (call.what == "playEffect" && call.path.find(file) != std::string::npos) return true;
        }
        return false;
    }

    static void videoResult(int id, int result) {
        Java_com_ravine_quobo_sdk_SdkManager_GetVideoResult(nullptr, nullptr, id, result);
    }

    // Copies the whole test asset tree and deletes one file from the copy, leaving the real assets
    // untouched. The caller has to pass the returned path to setAssetsRoot before the menu is
    // built, since the panel loads its files then.
    std::string assetsWithout(const std::string& name) {
        // The process id keeps test processes that run at the same time out of each other's copy.
        // Storing the path in the member is what lets TearDown delete it.
        scratchAssets = (std::filesystem::temp_directory_path() /
                         ("quobo-lottery-" + std::to_string(::getpid())))
                            .string();
        // A copy left by an earlier call must go first, because a recursive copy without an
        // overwrite option fails on files that already exist.
        std::filesystem::remove_all(scratchAssets);
        std::filesystem::copy(QUOBO_TEST_ASSETS, scratchAssets,
                              std::filesystem::copy_options::recursive);
        std::filesystem::remove(std::filesystem::path(scratchAssets) / name);
        return scratchAssets;
    }

    static std::vector<eng::ParticleBurst*> bursts(eng::Node* parent) {
        std::vector<eng::ParticleBurst*> found;
        for (eng::Node* child : parent->getChildren()) {
            if (auto* burst = dynamic_cast<eng::ParticleBurst*>(child)) found.push_back(burst);
        }
        return found;
    }

    // Set by each openLottery call, so it refers to the latest menu; a pointer kept from before a
    // resetDirector must not be used.
    MenuScene* menu = nullptr;
    // Ids of the requested videos in the order they were asked for; empty means that no video was
    // requested.
    std::vector<int> videoAsks;
    // Stays empty unless assetsWithout ran, which tells TearDown whether there is a directory to
    // delete.
    std::string scratchAssets;
};

// The cases sit on both sides of the price: 99 coins buy nothing and open the video page, 100 are
// just enough and leave 0, and 250 leave 150.
TEST_F(LayerLotteryTest, DrawPaysHundredCoinsOrOffersAVideo) {
    struct Case {
        int coins;
        int coinsAfter;
        size_t pagesAfter;  // the video page when the coins are short
        int stateAfter;
    };
    const Case cases[] = {
        {0, 0, 1, LayerLottery::STATE_IDLE},
        {99, 99, 1, LayerLottery::STATE_IDLE},
        {100, 0, 0, LayerLottery::STATE_SHAKING},
        {250, 150, 0, LayerLottery::STATE_SHAKING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("coins " + std::to_string(c.coins));
        LayerLottery* lottery = openLottery(c.coins);
        ASSERT_NE(lottery, nullptr);
        tapPanel(lottery, LayerLottery::TAG_DRAW);
        EXPECT_EQ(coins(), c.coinsAfter);
        EXPECT_EQ(pages(), c.pagesAfter);
        EXPECT_EQ(lottery->getDrawState(), c.stateAfter);
        // The coin label is refreshed by a frame and not by the payment itself, so it is read only
        // after one has run.
        frames(1);
        EXPECT_EQ(lottery->getMoneyLabel()->getString(), std::to_string(c.coinsAfter));
        // Each case builds a new menu, so the director is reset and given the fixture's store,
        // audio player and renderer again before the next openLottery.
        resetDirector();
        director()->setKeyValueStore(store.get());
        director()->setAudioPlayer(audio.get());
        director()->setRenderer(renderer.get());
    }
}

TEST_F(LayerLotteryTest, BottleHasAnIdleALoopingShakeAndTwoEndingsThatFinish) {
    LayerLottery* lottery = openLottery(0);
    ASSERT_NE(lottery, nullptr);
    ASSERT_NE(lottery->getBottle(), nullptr);
    const eng::AnimationData* moves = lottery->getBottle()->getAnimation()->getAnimationData();
    // Has to hold before the loop below, which reads exactly four movements by index.
    ASSERT_EQ(moves->getMovementCount(), 4);
    // The endings must not loop, since their COMPLETE event is what finishes a draw.
    const bool loops[] = {true, true, false, false};  // a draw waits for the shake to wrap
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(moves->getMovementByIndex(i), nullptr);
        EXPECT_EQ(moves->getMovementByIndex(i)->loop, loops[i]) << "movement " << i;
        EXPECT_GT(moves->getMovementByIndex(i)->duration, 0) << "movement " << i;
    }
    EXPECT_EQ(lottery->getBottle()->getAnimation()->getCurrentMovementIndex(),
              LayerLottery::BOTTLE_IDLE);
    EXPECT_EQ(lottery->getBottle()->getPosition(), eng::Vec2(240, 200));
}

TEST_F(LayerLotteryTest, DrawShakesEndsAndOpensThePrizeWhichIsOwnedAtOnce) {
    LayerLottery* lottery = openLottery(100);
    ASSERT_NE(lottery, nullptr);
    ASSERT_NE(lottery->getBottle(), nullptr);
    eng::Node* drawButton = lottery->getChildByTag(LayerLottery::TAG_DRAW);
    eng::Size size = drawButton->getContentSize();
    eng::Vec2 at = drawButton->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    touch(eng::TouchPhase::Began, at.x, at.y);
    // Checked between finger down and finger up, which shows that the sound belongs to the press
    // and not to the release.
    EXPECT_TRUE(played("music/11kick.mp3")) << "the draw button has its own sound";
    EXPECT_FALSE(played("music/02pop3.mp3"));
    touch(eng::TouchPhase::Ended, at.x, at.y);
    EXPECT_EQ(lottery->getBottle()->getAnimation()->getCurrentMovementIndex(),
              LayerLottery::BOTTLE_SHAKE);

    std::set<int> states;
    // Notes the state before each frame and stops as soon as the page is pushed, so the
    // short-lived ending state is seen whichever ending was picked. The limit keeps a stuck draw
    // from hanging the test.
    for (int i = 0; i < 600 && pages() == 0; ++i) {
        states.insert(lottery->getDrawState());
        frames(1);
    }
    ASSERT_EQ(pages(), 1u) << "no prize page";
    EXPECT_TRUE(states.count(LayerLottery::STATE_ENDING_A) ||
                states.count(LayerLottery::STATE_ENDING_B))
        << "an ending plays between the shake and the prize";
    EXPECT_EQ(lottery->getDrawState(), LayerLottery::STATE_IDLE);
    EXPECT_TRUE(played("music/13wow.mp3"));
    // The prize is random, so the test checks its range and then uses the number to look up the
    // saved ball.
    int prize = lottery->getLastPrize();
    EXPECT_GE(prize, 1);
    EXPECT_LE(prize, 7);
    EXPECT_EQ(progress().getOpenBallProp(prize), 1) << "saved before collecting";
    EXPECT_EQ(coins(), 0);

    frames(30);
    tapPage(LayerLottery::TAG_COLLECT);
    frames(1);
    EXPECT_EQ(pages(), 0u);
    EXPECT_EQ(director()->getRunningScene(), menu);
    EXPECT_EQ(lottery->getBottle()->getAnimation()->getCurrentMovementIndex(),
              LayerLottery::BOTTLE_IDLE);
}

// Presses the draw button twice at different moments of a draw and expects one payment and one
// prize page. With 300 coins a second draw could be paid for, so 200 left proves it was refused;
// with exactly 100 the second press must not open the video page either.
TEST_F(LayerLotteryTest, OneDrawOneChargeHoweverThePressesCome) {
    // Where the second press falls: with no frame after the first, ten frames into the shake, or
    // once an ending has begun.
    enum class Between { SAME_FRAME, SHAKE, ENDING };
    struct Case {
        const char* what;
        int coins;
        Between between;
        bool withoutBottle;
    };
    const Case cases[] = {
        {"double tap in one frame", 300, Between::SAME_FRAME, false},
        {"double tap in one frame with exactly the price", 100, Between::SAME_FRAME, false},
        {"second press during the shake", 300, Between::SHAKE, false},
        {"second press during an ending", 300, Between::ENDING, false},
        {"double tap in one frame without a bottle", 300, Between::SAME_FRAME, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDirector();
        if (c.withoutBottle) {
            // Comes before openLottery because the bottle is loaded while the menu is built.
            eng::FileUtils::getInstance().setAssetsRoot(assetsWithout("pingzi/pingzi.ExportJson"));
        }
        LayerLottery* lottery = openLottery(c.coins);
        ASSERT_NE(lottery, nullptr);
        // Makes sure that removing the file really took the bottle away; otherwise the last case
        // would test the normal path again.
        ASSERT_EQ(lottery->getBottle() == nullptr, c.withoutBottle);
        tapPanel(lottery, LayerLottery::TAG_DRAW);
        if (c.between == Between::SHAKE) frames(10);
        if (c.between == Between::ENDING) {
            // Sends the loop event by hand to go straight to the ending, without waiting for the
            // shake to wrap.
            lottery->onMovementEvent(nullptr, eng::MovementEventType::LOOP_COMPLETE, "shake");
            frames(2);
        }
        // Without a bottle the first tap has already finished the draw, so the state is read here
        // and not assumed to be shaking.
        int stateBefore = lottery->getDrawState();
        tapPanel(lottery, LayerLottery::TAG_DRAW);
        EXPECT_EQ(coins(), c.coins - LayerLottery::DRAW_PRICE);
        EXPECT_EQ(lottery->getDrawState(), stateBefore) << "the draw under way goes on";
        ASSERT_TRUE(runUntilPage());
        // Five more seconds give a wrongly started second draw time to push its own page, which
        // the next check would count.
        frames(300);
        EXPECT_EQ(pages(), 1u) << "one prize page";
        EXPECT_EQ(coins(), c.coins - LayerLottery::DRAW_PRICE);
        // Restores the full assets so that a later case finds its bottle again.
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
    }
}

// Plays 1000 draws through direct calls, without running a frame, so only the events sent here
// move the state. The draws cost 100000 of the 1000000 coins, so money never runs short.
TEST_F(LayerLotteryTest, FourShakesInFiveEndWithTheFirstEnding) {
    LayerLottery* lottery = openLottery(1000000);
    ASSERT_NE(lottery, nullptr);
    eng::Node* drawButton = lottery->getChildByTag(LayerLottery::TAG_DRAW);
    int firstEnding = 0;
    const int draws = 1000;
    for (int i = 0; i < draws; ++i) {
        lottery->touchEvent(drawButton, eng::ui::Widget::TouchEventType::ENDED);
        ASSERT_EQ(pages(), 0u) << "only a finished ending opens the prize page";
        // Events other than a loop of the shake change nothing.
        lottery->onMovementEvent(nullptr, eng::MovementEventType::COMPLETE, "shake");
        lottery->onMovementEvent(nullptr, eng::MovementEventType::START, "shake");
        ASSERT_EQ(lottery->getDrawState(), LayerLottery::STATE_SHAKING);
        lottery->onMovementEvent(nullptr, eng::MovementEventType::LOOP_COMPLETE, "shake");
        int state = lottery->getDrawState();
        ASSERT_TRUE(state == LayerLottery::STATE_ENDING_A || state == LayerLottery::STATE_ENDING_B);
        if (state == LayerLottery::STATE_ENDING_A) ++firstEnding;
        // The ending is finished by the state the draw is in, not by the movement's name: "pop" is
        // passed here, and another test passes "ending" for the same step.
        lottery->onMovementEvent(nullptr, eng::MovementEventType::LOOP_COMPLETE, "pop");
        ASSERT_EQ(lottery->getDrawState(), state) << "a loop during an ending is ignored";
        // The ending finishes the draw; its page is let go before it shows.
        lottery->onMovementEvent(nullptr, eng::MovementEventType::COMPLETE, "pop");
        ASSERT_EQ(lottery->getDrawState(), LayerLottery::STATE_IDLE);
        ASSERT_EQ(pages(), 1u);
        director()->popScene();
    }
    // At four in five about 800 first endings are expected, with a standard deviation near 12.6.
    // The limits of 750 and 850 lie about four deviations away, so a correct draw very rarely
    // fails by chance.
    EXPECT_GT(firstEnding, draws * 75 / 100);
    EXPECT_LT(firstEnding, draws * 85 / 100);
}

TEST_F(LayerLotteryTest, PrizeIsOneOfBallsOneToSevenAndOwnedBallsStayOwned) {
    LayerLottery* lottery = openLottery(0);
    ASSERT_NE(lottery, nullptr);
    // Ball 3 is owned beforehand; it must still come up as a prize, and its value must stay 1
    // instead of being added to.
    progress().saveOpenBallProp(3, 1);
    std::set<int> prizes;
    for (int i = 0; i < 200; ++i) {
        // Opens the prize directly, without payment or shake, which is why 0 coins are enough for
        // 200 prizes.
        lottery->openTakeBall();
        frames(1);
        ASSERT_EQ(pages(), 1u);
        prizes.insert(lottery->getLastPrize());
        director()->popScene();
        frames(1);
    }
    // Needs each of the seven balls to turn up at least once; with equal chances, missing one in
    // 200 prizes is practically impossible.
    EXPECT_EQ(prizes, std::set<int>({1, 2, 3, 4, 5, 6, 7}));
    for (int ball = 1; ball <= 7; ++ball) EXPECT_EQ(progress().getOpenBallProp(ball), 1);
    for (int ball = 8; ball <= 10; ++ball) {
        EXPECT_EQ(progress().getOpenBallProp(ball), 0) << "ball " << ball;
    }
}

TEST_F(LayerLotteryTest, RulesPageOpensAndClosesOnceForADoubleRelease) {
    LayerLottery* lottery = openLottery(0);
    ASSERT_NE(lottery, nullptr);
    tapPanel(lottery, LayerLottery::TAG_RULES);
    ASSERT_EQ(pages(), 1u);
    frames(30);
    eng::Node* close = director()->getRunningScene()->getChildByTag(LayerLottery::TAG_PAGE_CLOSE);
    ASSERT_NE(close, nullptr);
    // Two releases before the next frame: the second must not pop the menu scene as well.
    lottery->touchEvent(close, eng::ui::Widget::TouchEventType::ENDED);
    // A second pop would take the menu off the stack too and end the director, which the isEnded
    // check below would show.
    lottery->touchEvent(close, eng::ui::Widget::TouchEventType::ENDED);
    frames(2);
    EXPECT_FALSE(director()->isEnded());
    EXPECT_EQ(director()->getRunningScene(), menu);
    EXPECT_TRUE(lottery->isVisible());
}

TEST_F(LayerLotteryTest, RulesAndVideoPagesOpenOncePerTapHoweverFast) {
    struct Case {
        const char* what;
        int coins;
        Tag button;
    };
    const Case cases[] = {
        {"rules", 500, LayerLottery::TAG_RULES},
        {"video page for too few coins", 40, LayerLottery::TAG_DRAW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDirector();
        LayerLottery* lottery = openLottery(c.coins);
        ASSERT_NE(lottery, nullptr);
        // The second round shows that whatever blocks repeated taps is released once the page is
        // closed, so the button works again.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first double tap" : "after closing the page");
            tapPanel(lottery, c.button);
            // The extra taps come with no frame in between, so they arrive before the pushed page
            // has taken over from the menu.
            tapPanel(lottery, c.button);
            tapPanel(lottery, c.button);
            frames(1);
            EXPECT_EQ(pages(), 1u);
            EXPECT_EQ(coins(), c.coins) << "pages cost nothing";
            frames(30);
            tapPage(LayerLottery::TAG_PAGE_CLOSE);
            frames(2);
            EXPECT_EQ(pages(), 0u) << "one close leaves the menu";
            EXPECT_EQ(director()->getRunningScene(), menu);
        }
    }
}

TEST_F(LayerLotteryTest, VideoPageWatchesForFiveCoinsOrCloses) {
    LayerLottery* lottery = openLottery(40);
    ASSERT_NE(lottery, nullptr);
    tapPanel(lottery, LayerLottery::TAG_DRAW);
    ASSERT_EQ(pages(), 1u);
    frames(30);
    tapPage(LayerLottery::TAG_PAGE_CLOSE);
    frames(1);
    EXPECT_EQ(pages(), 0u);
    // Closing the page without watching must not request a video.
    EXPECT_TRUE(videoAsks.empty());

    tapPanel(lottery, LayerLottery::TAG_DRAW);
    ASSERT_EQ(pages(), 1u);
    frames(30);
    tapPage(LayerLottery::TAG_WATCH);
    EXPECT_EQ(videoAsks, std::vector<int>({VIDEO_ID_LOTTERY}));
    frames(1);
    EXPECT_EQ(pages(), 0u) << "the page closes before the video";
    // A result of 1 for the lottery's id pays five coins, so 40 become 45; the label follows in
    // the next frame.
    videoResult(VIDEO_ID_LOTTERY, 1);
    frames(1);
    EXPECT_EQ(coins(), 45);
    EXPECT_EQ(lottery->getMoneyLabel()->getString(), "45");
}

TEST_F(LayerLotteryTest, CoinLabelFollowsTheCoinsWithinAFrameEvenWhileHidden) {
    LayerLottery* lottery = openLottery(10);
    ASSERT_NE(lottery, nullptr);
    tapPanel(lottery, LayerLottery::TAG_CLOSE);
    EXPECT_FALSE(lottery->isVisible());
    // Adds to the 10 coins already there, hence 17 on the label. The panel is hidden by now, so
    // its updates must not depend on being visible.
    progress().saveMoneyNum(7);
    frames(1);
    EXPECT_EQ(lottery->getMoneyLabel()->getString(), "17");
}

// The coins are paid at the tap, so hiding the panel must not stop the shake and ending that lead
// to the prize.
TEST_F(LayerLotteryTest, ClosingThePanelDuringADrawStillOpensThePrize) {
    LayerLottery* lottery = openLottery(100);
    ASSERT_NE(lottery, nullptr);
    tapPanel(lottery, LayerLottery::TAG_DRAW);
    tapPanel(lottery, LayerLottery::TAG_CLOSE);
    EXPECT_FALSE(lottery->isVisible());
    EXPECT_TRUE(runUntilPage());
}

TEST_F(LayerLotteryTest, WhileShownThePanelsBeneathHearNoTouch) {
    LayerLottery* lottery = openLottery(0);
    ASSERT_NE(lottery, nullptr);
    lottery->setShowHide(false);
    int beneathTouches = 0;
    auto* beneath = eng::EventListenerTouchOneByOne::create();
    // Returning true claims the touch, so the counter rises only for touches that get past the
    // lottery.
    beneath->onTouchBegan = [&beneathTouches](eng::Touch*, eng::Event*) {
        ++beneathTouches;
        return true;
    };
    // A control of the main menu, over the menu panel and under the lottery.
    eng::Node* control = eng::Node::create();
    menu->getMenuLayer()->addChild(control, 100);
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(beneath, control);

    lottery->setShowHide(true);
    touch(eng::TouchPhase::Began, 400, 600);
    touch(eng::TouchPhase::Ended, 400, 600);
    EXPECT_EQ(beneathTouches, 0);
    // The same point is touched again with the panel hidden. The count of 1 proves that the
    // listener works, so the 0 before it was due to the panel.
    lottery->setShowHide(false);
    touch(eng::TouchPhase::Began, 400, 600);
    touch(eng::TouchPhase::Ended, 400, 600);
    EXPECT_EQ(beneathTouches, 1);
}

TEST_F(LayerLotteryTest, ShowingAfterTheDispatcherDroppedTheListenerIsSafe) {
    LayerLottery* lottery = openLottery(0);
    ASSERT_NE(lottery, nullptr);
    director()->getEventDispatcher()->removeEventListenersForTarget(lottery);
    // Emptying the pool releases pending references at once, so a listener that only the
    // dispatcher and the pool kept alive is gone before the panel is hidden and shown again.
    eng::AutoreleasePool::getInstance().clear();
    lottery->setShowHide(false);
    lottery->setShowHide(true);
    EXPECT_TRUE(lottery->isVisible());
}

TEST_F(LayerLotteryTest, PrizePageSparklesInItsLowerAndUpperHalf) {
    LayerLottery* lottery = openLottery(0);
    ASSERT_NE(lottery, nullptr);
    lottery->openTakeBall();
    frames(1);
    ASSERT_EQ(pages(), 1u);
    eng::Scene* page = director()->getRunningScene();
    float h = director()->getVisibleSize().height;
    // Positions cut to whole numbers identify the bursts, so one that is visible for many frames
    // is counted once.
    std::set<std::pair<int, int>> seen;
    size_t most = 0;
    // In these 300 frames the two first bursts are joined by lower ones at 2 and 4 s and upper
    // ones at 1.2, 2.4, 3.6 and 4.8 s, which makes the eight expected below.
    for (int i = 0; i < 300; ++i) {  // 5 s
        std::vector<eng::ParticleBurst*> now = bursts(page);
        most = std::max(most, now.size());
        for (eng::ParticleBurst* b : now) {
            seen.insert({static_cast<int>(b->getPositionX()), static_cast<int>(b->getPositionY())});
        }
        frames(1);
    }
    // Two at the start, lower bursts every 2 s, upper ones every 1.2 s.
    EXPECT_GE(seen.size(), 8u);
    EXPECT_GE(most, 2u);
    for (const auto& [x, y] : seen) {
        bool lower = x >= 100 && x <= 400 && y >= 200 && y <= 300;
        // Measured from the top edge: with a visible height of 800 the upper band is 500 to 600.
        bool upper = x >= 100 && x <= 400 && y >= h - 300 && y <= h - 200;
        EXPECT_TRUE(lower || upper) << x << "," << y;
    }
    EXPECT_LE(bursts(page).size(), 4u) << "finished bursts leave the page";
}

// Two scene changes are asked for before the next frame, and the prize page has to win for each of
// the three play buttons.
TEST_F(LayerLotteryTest, PrizePageAndAPlayInTheSameFrameShowThePrizeAndStayOnTheMenu) {
    // The panel was closed during the shake and play pressed just as the ending finishes.
    struct Case {
        const char* what;
        std::function<void(MenuScene*)> play;
    };
    // Calls the shop's handler directly, so the button is pressed although its panel may not be on
    // show.
    auto pressShopPlay = [](LayerShopBase* shop) {
        ASSERT_NE(shop->getUiRoot(), nullptr);
        shop->touchEvent(shop->getUiRoot()->getChildByTag(LayerShopBase::TAG_PLAY),
                         eng::ui::Widget::TouchEventType::ENDED);
    };
    const Case cases[] = {
        {"main menu",
         [](MenuScene* m) {
             ASSERT_NE(m->getMenuLayer()->getUiRoot(), nullptr);
             m->getMenuLayer()->touchEvent(
                 m->getMenuLayer()->getUiRoot()->getChildByTag(LayerMenu::TAG_PLAY),
                 eng::ui::Widget::TouchEventType::ENDED);
         }},
        {"ball shop", [&](MenuScene* m) { pressShopPlay(m->getBuyLayer()); }},
        {"hero shop", [&](MenuScene* m) { pressShopPlay(m->getBuyHeroLayer()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDirector();
        LayerLottery* lottery = openLottery(100);
        ASSERT_NE(lottery, nullptr);
        tapPanel(lottery, LayerLottery::TAG_DRAW);
        tapPanel(lottery, LayerLottery::TAG_CLOSE);
        lottery->onMovementEvent(nullptr, eng::MovementEventType::LOOP_COMPLETE, "shake");
        frames(1);
        c.play(menu);
        // No frame runs between the play press and this event, so both requests are pending
        // together when the next frame comes.
        lottery->onMovementEvent(nullptr, eng::MovementEventType::COMPLETE, "ending");
        frames(1);
        ASSERT_EQ(pages(), 1u) << "the prize page is kept";
        eng::Scene* page = director()->getRunningScene();
        ASSERT_NE(page->getChildByTag(LayerLottery::TAG_COLLECT), nullptr);
        frames(30);
        EXPECT_EQ(director()->getRunningScene(), page);
        tapPage(LayerLottery::TAG_COLLECT);
        // A second of frames after collecting would bring out a play that had only been put off;
        // the menu must still be the only scene.
        frames(60);
        EXPECT_EQ(director()->getRunningScene(), menu);
        EXPECT_EQ(director()->getSceneStackSize(), 1u);
    }
}

TEST_F(LayerLotteryTest, MissingBottleLetsADrawGoStraightToItsPrize) {
    eng::FileUtils::getInstance().setAssetsRoot(assetsWithout("pingzi/pingzi.ExportJson"));
    // Has to exist before the menu is built, since the missing file is logged during loading.
    eng::LogCapture log;
    LayerLottery* lottery = openLottery(100);
    ASSERT_NE(lottery, nullptr);
    EXPECT_TRUE(log.contains("pingzi/pingzi.ExportJson"));
    EXPECT_EQ(lottery->getBottle(), nullptr);
    tapPanel(lottery, LayerLottery::TAG_DRAW);
    EXPECT_EQ(coins(), 0);
    // With no bottle there is no movement event to finish the draw, so the tap itself must push
    // the page. No frame has run at this point.
    ASSERT_EQ(pages(), 1u) << "the coins paid are not lost";
    EXPECT_EQ(progress().getOpenBallProp(lottery->getLastPrize()), 1);
    frames(30);
    tapPage(LayerLottery::TAG_COLLECT);
    frames(1);
    EXPECT_EQ(pages(), 0u);
}

// --- the particle bursts ------------------------------------------------------------------

TEST(ParticleBurstSettings, ReadsTheEmitterOrRefusesAFileWithoutOne) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    auto dict = [](const std::string& body) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
    };
    const Case cases[] = {
        {"complete",
         dict("<key>maxParticles</key><integer>12</integer>"
              "<key>particleLifespan</key><real>0.5</real>"
              "<key>duration</key><real>-1</real>"
              "<key>gravityy</key><real>-30</real>"
              "<key>startColorRed</key><real>2</real>"
              "<key>textureFileName</key><string>spark.png</string>"),
         true},
        {"no particles", dict("<key>particleLifespan</key><real>0.5</real>"), false},
        {"no lifespan", dict("<key>maxParticles</key><integer>12</integer>"), false},
        {"zero lifespan",
         dict("<key>maxParticles</key><integer>12</integer>"
              "<key>particleLifespan</key><real>0</real>"),
         false},
        {"not a number",
         dict("<key>maxParticles</key><integer>many</integer>"
              "<key>particleLifespan</key><real>1</real>"),
         false},
        {"empty", "", false},
        {"cut short", "<plist><dict><key>maxParticles</key><integer>3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::ParticleBurst::Settings s;
        EXPECT_EQ(eng::ParticleBurst::parseSettings(c.text, s), c.ok);
        // The settings are compared only for accepted text, so nothing is promised about their
        // content after a refusal.
        if (!c.ok) continue;
        EXPECT_EQ(s.maxParticles, 12);
        EXPECT_FLOAT_EQ(s.lifespan, 0.5f);
        EXPECT_FLOAT_EQ(s.duration, -1.0f);
        EXPECT_FLOAT_EQ(s.gravityY, -30.0f);
        EXPECT_FLOAT_EQ(s.startColor[0], 1.0f) << "colours are clamped to 0..1";
        EXPECT_EQ(s.textureFileName, "spark.png");
    }
}

TEST_F(LayerLotteryTest, BurstSparklesThenLeavesItsParent) {
    LayerLottery* lottery = openLottery(0);
    ASSERT_NE(lottery, nullptr);
    eng::ParticleBurst* burst =
        eng::ParticleBurst::create("block/zhuankuaiParticle_1.plist", "block/lizi1.png");
    ASSERT_NE(burst, nullptr);
    // The burst takes itself off its parent when finished, and without this reference it could be
    // freed while the loop and the checks still read it.
    eng::RefPtr<eng::ParticleBurst> keep(burst);
    menu->addChild(burst, 50);
    int most = 0;
    int framesRun = 0;
    while (burst->getParent() && framesRun < 600) {
        frames(1);
        ++framesRun;
        most = std::max(most, burst->getParticleCount());
    }
    EXPECT_GT(most, 5);
    EXPECT_LE(most, burst->getSettings().maxParticles);
    EXPECT_EQ(burst->getParent(), nullptr);
    EXPECT_TRUE(burst->isFinished());
    const eng::ParticleBurst::Settings& s = burst->getSettings();
    // The last particle can be born when the duration ends and live for the longest lifespan. With
    // 0.5 s, 0.5 s and a variance of 0.25 s that gives 75 frames, plus 3 of slack.
    EXPECT_LE(framesRun, static_cast<int>((s.duration + s.lifespan + s.lifespanVariance) * 60) + 3);
}

TEST_F(LayerLotteryTest, BurstOfAMissingOrEmptyFileIsNull) {
    eng::LogCapture log;
    EXPECT_EQ(eng::ParticleBurst::create("block/none.plist", "block/lizi1.png"), nullptr);
    EXPECT_TRUE(log.contains("block/none.plist"));
    // Drops the first file's message so that the line count below belongs to the second file
    // alone.
    log.clear();
    // This file can be read but holds no emitter, so it takes a different path from the missing
    // one and must log its own single message.
    EXPECT_EQ(eng::ParticleBurst::create("publish/tumboUi_2.json", "block/lizi1.png"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("no emitter settings"));
}

}  // namespace
