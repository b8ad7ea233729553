// The ball shop in a real menu scene: its view, the dragged carousel, buying, play and swapping.
#include "engine/anim/ArmatureDataManager.h"
#include "engine/backend/RendererSoftware.h"
#include "engine/base/Log.h"
#include "engine/director/TransitionFade.h"
#include "engine/render/ImageFile.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/KeyValueStore.h"

#include "support/RealRenderer.h"
#include "support/ShopTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using testing_support::ShopTest;

// Takes the ball shop from its freshly built view through dragging, choosing, buying and play,
// mostly inside a real menu scene. Touches move a scroll offset in whole points, and each shown
// frame looks for a ball inside the centre window; a newly centred one is featured, written to
// run().currentBallId and given either a play button or a buy button with its price. Buying moves
// coins and ownership in the progress data and its store, and play fades into a GameScene. Tests
// call buildMenu() first, then open(), since a hidden shop neither scrolls nor chooses.
class LayerBuyTest : public ShopTest {
protected:
    LayerBuy* buy() const { return menu->getBuyLayer(); }
    LayerBuyHero* hero() const { return menu->getBuyHeroLayer(); }
};

TEST_F(LayerBuyTest, ViewIsLaidOutAsTheMenuIsBuilt) {
    buildMenu();
    LayerBuy* shop = buy();
    EXPECT_FALSE(shop->isVisible());
    EXPECT_EQ(shop->getContentSize(), eng::Size(540, 960));
    EXPECT_EQ(shop->getItemCount(), 11);

    struct Item {
        const char* what;
        const eng::Node* node;
        eng::Vec2 position;
        eng::Vec2 anchor;
        float scale;
        int z;
    };
    // These are the places as built. The first shown frame lays the row out anew, taking row
    // picture 0 from 270, 450 to 280, 480.
    const Item items[] = {
        {"price", shop->getPriceLabel(), {220, 205}, {0.5f, 0.5f}, 1.0f, 1},
        {"coins", shop->getCoinLabel(), {370, 925}, {0, 0.5f}, 0.8f, 1},
        {"row picture 0", shop->getRowSprite(0), {270, 450}, {0.5f, 0.5f}, 1.0f, 2},
        {"mini picture 4", shop->getMiniSprite(4), {270, 760}, {0.5f, 0.5f}, 0.3f, 2},
        {"name picture 10", shop->getNameSprite(10), {270, 320}, {0.5f, 0.5f}, 1.0f, 4},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.what);
        ASSERT_NE(item.node, nullptr);
        // Being direct children, they give positions in the shop's own coordinates, which the
        // table uses.
        EXPECT_EQ(item.node->getParent(), shop);
        EXPECT_EQ(item.node->getPosition(), item.position);
        EXPECT_EQ(item.node->getAnchorPoint(), item.anchor);
        EXPECT_FLOAT_EQ(item.node->getScale(), item.scale);
        EXPECT_EQ(item.node->getLocalZOrder(), item.z);
    }
    EXPECT_EQ(text(shop->getPriceLabel()), "2000");
    EXPECT_EQ(shop->getPriceLabel()->getColor(), eng::Color3B(255, 255, 0));
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(shop->getRowSprite(i), nullptr);
        EXPECT_EQ(shop->getRowSprite(i)->getContentSize(), eng::Size(200, 200))
            << "ball pictures are 200 wide: the carousel's spacing rests on it";
        // The featured copy hops in place above where the row picture was built.
        const eng::Sprite* featured = shop->getFeaturedSprite(i);
        EXPECT_EQ(featured->getParent(), shop);
        EXPECT_EQ(featured->getLocalZOrder(), 3);
        EXPECT_FLOAT_EQ(featured->getPositionX(), 270);
        // The hop is already running when the shop is built, so the height depends on the moment
        // and only its range, 450 to 510, can be checked.
        EXPECT_GE(featured->getPositionY(), 450);
        EXPECT_LE(featured->getPositionY(), 510);
        EXPECT_FALSE(featured->isVisible());
        EXPECT_EQ(featured->getOpacity(), 220);
        // Exactly one action, the hop: a second one would move the sprite twice.
        EXPECT_EQ(shop->getFeaturedSprite(i)->getNumberOfRunningActions(), 1u);
        EXPECT_FALSE(shop->getNameSprite(i)->isVisible());
    }
    // The buttons come from the UI file; the switch that leads to this shop itself is hidden.
    ASSERT_NE(shop->getUiRoot(), nullptr);
    EXPECT_EQ(shop->getUiRoot()->getParent(), shop);
    EXPECT_EQ(shop->getBuyButton(), widget(shop, 4002));
    EXPECT_EQ(shop->getPlayButton(), widget(shop, 3016));
    EXPECT_FALSE(shop->getPlayButton()->isVisible());
    EXPECT_TRUE(widget(shop, 5200114)->isVisible());
    EXPECT_FALSE(widget(shop, 5200113)->isVisible());
    EXPECT_NE(widget(shop, 4000), nullptr);
    EXPECT_FALSE(shop->isSwallowingTouches());
    // -1 stands for no ball centred so far; the first shown frame replaces it.
    EXPECT_EQ(shop->getLastIndex(), -1);
    // The row already rests where ball 0 is centred, which is also the right-hand limit of
    // dragging.
    EXPECT_FLOAT_EQ(shop->getScrollOffset(), -90);
}

TEST_F(LayerBuyTest, BuildingTheShopOpensTheFirstTwoBallsAndGiftsCoinsToAnEmptyPurse) {
    struct Case {
        int coinsBefore;
        int coinsAfter;
    };
    // The gift adds 100 to a purse of zero or less and does not set it to 100: -30 becomes 70,
    // while a single coin is enough to get nothing.
    const Case cases[] = {{0, 100}, {-30, 70}, {1, 1}, {250, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coinsBefore);
        endGame();
        store = eng::KeyValueStore::openInMemory();
        // The director gets a bare pointer while the fixture keeps ownership, so it must be told
        // of the new store before startGame() uses it.
        eng::Director::getInstance()->setKeyValueStore(store.get());
        // Written before startGame(), so that the game loads this purse as if saved by an earlier
        // run.
        store->setIntegerForKey("z_moneynum", c.coinsBefore);
        startGame();
        buildMenu();
        EXPECT_EQ(progress().getMoneyNum(), c.coinsAfter);
        // The fallback -999 tells a key that was never written from a total that was saved.
        EXPECT_EQ(store->getIntegerForKey("z_moneynum", -999), c.coinsAfter);
        EXPECT_EQ(text(buy()->getCoinLabel()), std::to_string(c.coinsAfter));
        EXPECT_EQ(store->getIntegerForKey("buyballid0", 0), 1);
        EXPECT_EQ(store->getIntegerForKey("buyballid1", 0), 1);
        EXPECT_EQ(store->getIntegerForKey("buyballid2", 0), 0);
        // The ball shop is built after the main menu: its choice stands at ball 0.
        EXPECT_EQ(run().currentBallId, 0);
    }
}

TEST_F(LayerBuyTest, NothingIsChosenWhileHiddenAndTheFirstShownFrameCentresBallZero) {
    buildMenu();
    // The shop's frames pass while it is hidden, and none of them may choose a ball.
    frames(5);
    EXPECT_EQ(buy()->getLastIndex(), -1);
    EXPECT_TRUE(buy()->getRowSprite(0)->isVisible());
    // A mark that the first shown frame must overwrite; with 0 here, a frame that chose nothing
    // would pass as well.
    run().currentBallId = 7;

    open(buy());
    EXPECT_TRUE(buy()->isSwallowingTouches());
    EXPECT_EQ(buy()->getCurIndex(), 0);
    EXPECT_EQ(buy()->getLastIndex(), 0);
    EXPECT_EQ(run().currentBallId, 0);
    EXPECT_FALSE(buy()->getRowSprite(0)->isVisible());
    EXPECT_TRUE(buy()->getFeaturedSprite(0)->isVisible());
    EXPECT_FALSE(buy()->getNameSprite(0)->isVisible()) << "the ball shop shows no names";
    // Ball 0 is owned: play, no price.
    EXPECT_TRUE(buy()->getPlayButton()->isVisible());
    EXPECT_FALSE(buy()->getBuyButton()->isVisible());
    EXPECT_FALSE(buy()->getPriceLabel()->isVisible());
    // The row: ball i at 370 + 180 i - 90, off-centre balls at half size (200 wide: 0.45).
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(buy()->getRowSprite(i)->getPositionX(), 280 + 180.0f * i);
        EXPECT_FLOAT_EQ(buy()->getRowSprite(i)->getPositionY(), 480);
        // The miniatures follow at half the pitch, 90 points apart, so miniature 4 stands at 275 +
        // 360 = 635.
        EXPECT_FLOAT_EQ(buy()->getMiniSprite(i)->getPositionX(), 275 + 90.0f * i);
        EXPECT_FLOAT_EQ(buy()->getMiniSprite(i)->getPositionY(), 760);
        EXPECT_FLOAT_EQ(buy()->getRowSprite(i)->getScale(), i == 0 ? 1.0f : 0.45f);
    }
}

TEST_F(LayerBuyTest, TheChosenBallHopsThreeTimesEveryTwoSeconds) {
    buildMenu();
    open(buy());
    const eng::Sprite* featured = buy()->getFeaturedSprite(0);
    // Wherever the hop was when the shop opened, it comes back to the same place every 40
    // frames (a third of two seconds) and rises 60 points in between.
    const float start = featured->getPositionY();
    float highest = start;
    float lowest = start;
    // Six rounds of 40 frames cover four seconds, two full turns of the two-second action, so
    // drift from one turn to the next would show.
    for (int hop = 0; hop < 6; ++hop) {
        for (int i = 0; i < 40; ++i) {
            frames(1);
            highest = std::max(highest, featured->getPositionY());
            lowest = std::min(lowest, featured->getPositionY());
        }
        EXPECT_NEAR(featured->getPositionY(), start, 0.5f) << hop;
    }
    EXPECT_NEAR(lowest, 450, 0.5f);
    // Heights are sampled once a frame and the top may fall between two samples, hence the wider
    // tolerance.
    EXPECT_NEAR(highest, 510, 1.0f);
    EXPECT_FLOAT_EQ(featured->getPositionX(), 270);
}

TEST_F(LayerBuyTest, DraggingScrollsByWholePointsWithinItsLimits) {
    struct Case {
        const char* what;
        float step;
        int moves;
        float offset;
    };
    // With the start at -90, four moves of -25 give -190. Twelve of -250 would reach -3090 but
    // stop at -1890, where ball 10 is centred. A move of -2.7 counts as -2, so ten give -110 and
    // not -117.
    const Case cases[] = {
        {"left by 100", -25, 4, -190},
        {"right at the start stays", 40, 3, -90},
        {"far left stops at the last ball", -250, 12, -1890},
        {"sub-point moves are lost", -0.6f, 10, -90},
        {"each move is cut toward zero", -2.7f, 10, -90 - 10 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        endGame();
        startGame();
        buildMenu();
        open(buy());
        // The finger starts near the edge it moves away from, which gives a left drag the most
        // room from 520 and a right drag from 20.
        dragBy(c.step, c.moves, c.step < 0 ? 520.0f : 20.0f);
        EXPECT_FLOAT_EQ(buy()->getScrollOffset(), c.offset);
    }
    // And back right from the far end stops at the start.
    dragBy(250, 12, 20);
    // The shop is still the one from the last case, so the 3000 points to the right are cut off at
    // the limit.
    EXPECT_FLOAT_EQ(buy()->getScrollOffset(), -90);
    EXPECT_EQ(buy()->getCurIndex(), 0);
}

TEST_F(LayerBuyTest, EachCentredBallIsChosenAtOnceWithBuyAndPriceOrPlay) {
    buildMenu();
    open(buy());
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        // Ball i needs the offset -90 - 180 i, and scrollTo() lets the shop settle there before
        // the checks.
        scrollTo(buy(), centring(i));
        EXPECT_EQ(buy()->getCurIndex(), i);
        EXPECT_EQ(buy()->getLastIndex(), i);
        EXPECT_EQ(run().currentBallId, i) << "chosen whether owned or not";
        EXPECT_TRUE(buy()->getFeaturedSprite(i)->isVisible());
        EXPECT_FALSE(buy()->getRowSprite(i)->isVisible());
        // Building the shop opened balls 0 and 1; the others still have to be bought.
        const bool owned = i <= 1;
        EXPECT_EQ(buy()->getPlayButton()->isVisible(), owned);
        EXPECT_EQ(buy()->getBuyButton()->isVisible(), !owned);
        EXPECT_EQ(buy()->getPriceLabel()->isVisible(), !owned);
        if (!owned) {
            EXPECT_EQ(text(buy()->getPriceLabel()), std::to_string(curBallPrice[i]));
        }
        // Exactly one ball is featured.
        for (int j = 0; j < 11; ++j) {
            if (j != i) {
                EXPECT_FALSE(buy()->getFeaturedSprite(j)->isVisible()) << j;
            }
        }
    }
    EXPECT_FLOAT_EQ(buy()->getScrollOffset(), -1890);
}

TEST_F(LayerBuyTest, ShowingAgainKeepsThePlaceAndChoosesNothingNew) {
    buildMenu();
    open(buy());
    scrollTo(buy(), centring(3));
    tap(widget(buy(), 4000));
    EXPECT_FALSE(buy()->isVisible());
    EXPECT_FALSE(buy()->isSwallowingTouches());
    // Changed behind the shop's back, to show whether reopening writes the choice again.
    run().currentBallId = 1;
    open(buy());
    EXPECT_FLOAT_EQ(buy()->getScrollOffset(), centring(3));
    // Ball 3 is still centred and was also the last one, so the shop sees no change and leaves the
    // 1 alone.
    EXPECT_EQ(buy()->getLastIndex(), 3);
    EXPECT_EQ(run().currentBallId, 1) << "only a newly centred ball is chosen";
}

TEST_F(LayerBuyTest, DraggingOverOtherPanelsLeavesAHiddenShopWhereItWas) {
    buildMenu();
    open(hero());
    dragBy(-50, 4, 500);
    // Four moves of -50 from -90 reach the visible hero shop; the ball shop in the same scene gets
    // none of them.
    EXPECT_FLOAT_EQ(hero()->getScrollOffset(), -290);
    EXPECT_FLOAT_EQ(buy()->getScrollOffset(), -90);
}

TEST_F(LayerBuyTest, BuyingTakesThePriceOnceAndRefusesWhenCoinsAreShort) {
    struct Case {
        const char* what;
        int coins;
        int ball;
        bool ownedBefore;
        int coinsAfter;
        bool ownedAfter;
        bool tip;
    };
    // Ball 5 costs 400, ball 2 costs 100 and ball 10 costs 1500. The last row shows that the purse
    // is looked at before ownership: ball 9 is owned, yet 100 coins still bring the tip.
    const Case cases[] = {
        {"exactly the price", 400, 5, false, 0, true, false},
        {"more than the price", 1000, 2, false, 900, true, false},
        {"one coin short", 1499, 10, false, 1499, false, true},
        {"owned already costs nothing", 800, 7, true, 800, true, false},
        {"owned but short still tips", 100, 9, true, 100, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        endGame();
        store = eng::KeyValueStore::openInMemory();
        eng::Director::getInstance()->setKeyValueStore(store.get());
        store->setIntegerForKey("z_moneynum", c.coins);
        // Ownership goes into the store before startGame() for the same reason as the coins: the
        // game has to load it.
        if (c.ownedBefore) store->setIntegerForKey("buyballid" + std::to_string(c.ball), 1);
        startGame();
        buildMenu();
        open(buy());
        scrollTo(buy(), centring(c.ball));
        ASSERT_EQ(buy()->getLastIndex(), c.ball);
        // Sets the purse by difference, so a gift made while building would be taken out again.
        // Here it comes to zero, as no case starts with an empty purse.
        progress().saveMoneyNum(c.coins - progress().getMoneyNum());

        // Called directly, because the buy button is hidden for an owned ball and the owned cases
        // could not be reached by a tap.
        buy()->buyBallProp(c.ball);
        frames(1);
        EXPECT_EQ(progress().getMoneyNum(), c.coinsAfter);
        EXPECT_EQ(store->getIntegerForKey("z_moneynum", -1), c.coinsAfter);
        EXPECT_EQ(store->getIntegerForKey("buyballid" + std::to_string(c.ball), 0),
                  c.ownedAfter ? 1 : 0);
        EXPECT_EQ(text(buy()->getCoinLabel()), std::to_string(c.coinsAfter));
        EXPECT_EQ(tipsOn(buy(), "coins not enough"), c.tip ? 1 : 0);
        if (c.ownedAfter) {
            EXPECT_TRUE(buy()->getPlayButton()->isVisible());
            EXPECT_FALSE(buy()->getBuyButton()->isVisible());
            EXPECT_FALSE(buy()->getPriceLabel()->isVisible());
        }
    }
}

TEST_F(LayerBuyTest, TheBuyButtonBuysTheBallLastCentredEvenWithNoneInTheWindow) {
    buildMenu();
    progress().saveMoneyNum(500);  // 600 in all
    open(buy());
    scrollTo(buy(), centring(2));
    // Ball 2 at x 180 and ball 3 at x 360: both on the window's edges, so neither is in it.
    scrollTo(buy(), centring(2) - 100);
    EXPECT_FALSE(buy()->getFeaturedSprite(3)->isVisible());
    EXPECT_EQ(buy()->getLastIndex(), 2);
    tap(buy()->getBuyButton());
    EXPECT_EQ(progress().getOpenBallProp(2), 1);
    EXPECT_EQ(progress().getOpenBallProp(3), 0);
    // Ball 2 took its 100 from the 600, which confirms that one purchase was made and that it was
    // not ball 3.
    EXPECT_EQ(progress().getMoneyNum(), 500);
    // The tip floats up and fades over a second, then goes.
    progress().saveMoneyNum(-500);
    scrollTo(buy(), centring(6));
    tap(buy()->getBuyButton());
    EXPECT_EQ(tipsOn(buy(), "coins not enough"), 1);
    // Seventy frames are a little over a second at 60 frames a second, enough for the tip to fade
    // and be removed.
    frames(70);
    EXPECT_EQ(tipsOn(buy(), "coins not enough"), 0);
}

TEST_F(LayerBuyTest, BuyBeforeAnyBallWasCentredChangesNothing) {
    buildMenu();
    // setShowHide() is used instead of open() because no frame may run: the last index has to stay
    // at -1.
    buy()->setShowHide(true);
    // Pressed in the same moment the shop opened, before its first frame.
    buy()->buyBallProp(buy()->getLastIndex());
    // An index of -1 is ignored altogether, with no coins taken and no tip shown; the 100 is the
    // gift from building.
    EXPECT_EQ(progress().getMoneyNum(), 100);
    EXPECT_EQ(tipsOn(buy(), "coins not enough"), 0);
}

TEST_F(LayerBuyTest, RandomOwnedBallKeepsAFirstDrawOfBallOneAndDrawsAnyOtherAgain) {
    buildMenu();
    // Only ball 1 (and ball 0, which is never drawn) owned.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(buy()->getRandomBallIndex(), 1);

    // Balls 1 and 5: ball 1 comes from a first draw (1/2) or a second one (1/4).
    progress().saveOpenBallProp(5, 1);
    std::map<int, int> seen;
    // With 8000 draws the share strays by about 0.005 as a rule, so the margin of 0.03 is some six
    // times that and chance failures are very rare.
    const int draws = 8000;
    for (int i = 0; i < draws; ++i) ++seen[buy()->getRandomBallIndex()];
    // Two keys mean that neither ball 0 nor an unowned ball came up. The size is read first, since
    // indexing the map below would add a missing key.
    EXPECT_EQ(seen.size(), 2u);
    // 1/2 from the first draw plus 1/2 * 1/2 from the second gives 3/4; ball 5 has to come up on
    // the second draw, which leaves 1/4.
    EXPECT_NEAR(seen[1] / double(draws), 0.75, 0.03);
    EXPECT_NEAR(seen[5] / double(draws), 0.25, 0.03);
}

TEST_F(LayerBuyTest, PlayWithBallZeroStartsARoundWithARandomOwnedBall) {
    buildMenu();
    // With balls 1 and 4 owned the draw has two possible results, so the check below accepts
    // either.
    progress().saveOpenBallProp(4, 1);
    open(buy());
    ASSERT_EQ(run().currentBallId, 0);
    audio->clearCalls();
    tap(buy()->getPlayButton());
    // Read before the fade has run: the ball is settled at the press, not when the round scene
    // appears.
    EXPECT_TRUE(run().currentBallId == 1 || run().currentBallId == 4) << run().currentBallId;
    EXPECT_EQ(audio->currentMusic(), "music/01intro.mp3") << "the shop leaves the tune playing";
    frames(40);
    auto* scene = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
    ASSERT_NE(scene, nullptr) << "the round scene runs after the fade";
}

TEST_F(LayerBuyTest, PlayWithAnOwnedBallKeepsIt) {
    buildMenu();
    open(buy());
    scrollTo(buy(), centring(1));
    tap(buy()->getPlayButton());
    // The random draw belongs to ball 0; another owned ball goes into the round as chosen.
    EXPECT_EQ(run().currentBallId, 1);
    frames(40);
    EXPECT_NE(dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(LayerBuyTest, ButtonsSoundWhenPressedAndActWhenReleasedInside) {
    buildMenu();
    open(buy());
    eng::ui::Widget* close = widget(buy(), 4000);
    eng::Vec2 at = onScreen(close);
    audio->clearCalls();
    touch(eng::TouchPhase::Began, at.x, at.y);
    frames(1);
    // Stops the test here if nothing was played, since back() on an empty list is undefined.
    ASSERT_FALSE(audio->calls().empty());
    EXPECT_EQ(audio->calls().back().what, "playEffect");
    EXPECT_EQ(audio->calls().back().path, "music/02pop3.mp3");
    EXPECT_TRUE(buy()->isVisible());
    // Released outside: nothing happens.
    touch(eng::TouchPhase::Moved, at.x + 200, at.y - 300);
    touch(eng::TouchPhase::Ended, at.x + 200, at.y - 300);
    frames(1);
    EXPECT_TRUE(buy()->isVisible());
    tap(close);
    EXPECT_FALSE(buy()->isVisible());
}

TEST_F(LayerBuyTest, TheSwitchGoesToTheHeroShop) {
    buildMenu();
    open(buy());
    tap(widget(buy(), 5200114));
    EXPECT_FALSE(buy()->isVisible());
    // Visibility and touch swallowing have to change together, or the hidden shop would keep
    // taking touches meant for the hero shop.
    EXPECT_FALSE(buy()->isSwallowingTouches());
    EXPECT_TRUE(hero()->isVisible());
    EXPECT_TRUE(hero()->isSwallowingTouches());
    // The hero shop has had a shown frame by now, so its first hero is centred and no longer -1.
    EXPECT_EQ(hero()->getLastIndex(), 0);
}

TEST_F(LayerBuyTest, ARewardRedrawsTheCoins) {
    buildMenu();
    progress().saveMoneyNum(10);
    // Saving changes the total and refreshData() brings it to the label: the gift of 100 plus 10.
    menu->refreshData();
    EXPECT_EQ(text(buy()->getCoinLabel()), "110");
}

TEST_F(LayerBuyTest, BuildsWithoutLogLinesFromTheShops) {
    eng::LogCapture log;
    buildMenu();
    open(buy());
    open(hero());
    for (const std::string& line : log.lines()) {
        // Only names belonging to the shops are looked for, so log lines from the rest of the menu
        // do not fail the test.
        for (const char* mine : {"tumboUi_4", "04tihuanScene", "ball/", "shop/"}) {
            EXPECT_EQ(line.find(mine), std::string::npos) << line;
        }
    }
}

// A shop whose UI file is missing still opens, drags and keeps its books, without buttons.
TEST_F(LayerBuyTest, AMissingUiFileLeavesASafeShop) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("quobo-shop-assets-" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left, as creating a link over
    // an existing one fails.
    fs::remove_all(root);
    fs::create_directories(root / "publish");
    // The assets are mirrored by links, but publish has to be a real directory so that a single
    // file can be left out of it.
    for (const auto& entry : fs::directory_iterator(QUOBO_TEST_ASSETS)) {
        if (entry.path().filename() != "publish") {
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
        }
    }
    for (const auto& entry : fs::directory_iterator(fs::path(QUOBO_TEST_ASSETS) / "publish")) {
        if (entry.path().filename() != "tumboUi_4.json") {
            fs::create_symlink(entry.path(), root / "publish" / entry.path().filename());
        }
    }
    eng::FileUtils::getInstance().setAssetsRoot(root.string());

    eng::LogCapture log;
    eng::Scene* scene = eng::Scene::create();
    LayerBuy* shop = LayerBuy::create(*context, nullptr);
    ASSERT_NE(shop, nullptr);
    scene->addChild(shop, 10);
    eng::Director::getInstance()->runWithScene(scene);
    // Counts the lines that name the file, so reporting it again for each missing button would
    // fail as well as silence.
    int lines = 0;
    for (const std::string& line : log.lines())
        lines += line.find("tumboUi_4.json") != std::string::npos;
    EXPECT_EQ(lines, 1) << "one line names the missing file";
    EXPECT_EQ(shop->getUiRoot(), nullptr);
    EXPECT_EQ(shop->getBuyButton(), nullptr);
    EXPECT_EQ(shop->getPlayButton(), nullptr);

    shop->setShowHide(true);
    frames(1);
    EXPECT_EQ(shop->getLastIndex(), 0);
    dragBy(-60, 3, 500);
    // Three moves of -60 make 180, exactly one pitch, and bring ball 1 to the centre.
    EXPECT_FLOAT_EQ(shop->getScrollOffset(), centring(1));
    EXPECT_EQ(shop->getLastIndex(), 1);
    // Takes back the 100 coins the shop gave when it was built, leaving an empty purse for the two
    // purchases.
    progress().saveMoneyNum(-100);
    shop->buyBallProp(1);
    shop->buyBallProp(2);
    frames(1);
    EXPECT_EQ(tipsOn(shop, "coins not enough"), 1);
    EXPECT_EQ(text(shop->getCoinLabel()), "0");

    // Same order as at the end of the hero shop's test without assets: scene, assets root, then
    // the directory the links stand in.
    resetDirector();
    eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
    fs::remove_all(root);
}

// The real renderer: the centre window, the chosen ball, the buy button with its yellow price.
TEST_F(LayerBuyTest, TheShopIsDrawnWithItsChosenBallAndPrice) {
    testing_support::RealRenderer real(renderer.get());
    ASSERT_TRUE(real) << "no real renderer";
    eng::RendererSoftware* sdl = real.get();
    buildMenu();
    open(buy());
    scrollTo(buy(), centring(6));  // the basketball, 600 coins
    // Draws the settled state, so the frame read back shows the basketball already chosen.
    frames(1);
    eng::Image shot;
    ASSERT_TRUE(sdl->readFrame(shot));
    // Setting the environment variable to a path saves the picture for viewing; the checks do not
    // depend on it.
    if (const char* path = std::getenv("QUOBO_SHOP_SHOT")) eng::writePng(shot, path);

    // Rows count from the top of the picture.
    auto at = [&shot](float x, float y) { return shot.pixel(int(x), int(960 - y)); };
    // The helper turns y around, so the point 310, 225 is read from row 735 of the picture.
    eng::Color4B buyPlate = at(310, 225);
    EXPECT_GT(buyPlate.r, 200) << "the BUY half is orange";
    EXPECT_LT(buyPlate.b, 120);
    // The price sits in the dark well: somewhere along its row the digits show yellow.
    int yellow = 0;
    // Digits are thin and their exact place depends on the font picture, so 82 points of one row
    // are counted instead of testing a single one.
    for (int x = 180; x < 262; ++x) {
        eng::Color4B p = at(x, 205);
        yellow += p.r > 200 && p.g > 200 && p.b < 90;
    }
    EXPECT_GT(yellow, 6) << "the yellow price is drawn over the buy button";
    eng::Color4B frame = at(166, 480);
    EXPECT_GT(frame.r, 200) << "the centre window has a yellow frame";
    EXPECT_GT(frame.g, 160);
    // However high it hops, the chosen ball covers the middle of the window, mostly orange.
    int orange = 0;
    // The patch is 80 wide and 40 high around the middle of the window, 3200 points, of which more
    // than 1600 must be orange; this leaves room for the ball's dark lines.
    for (int y = 450; y < 490; ++y) {
        for (int x = 230; x < 310; ++x) {
            eng::Color4B p = at(x, y);
            orange += p.r > 180 && p.g > 80 && p.g < 170 && p.b < 100;
        }
    }
    EXPECT_GT(orange, 40 * 80 / 2) << "the chosen ball is drawn big in the window";
}

}  // namespace
