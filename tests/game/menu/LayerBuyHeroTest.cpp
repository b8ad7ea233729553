// The hero shop in a real menu scene: where it differs from the ball shop, buying heroes, play.
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"

#include "support/ShopTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using testing_support::ShopTest;

// Drives the hero shop inside a full menu scene, and in two tests on its own, to pin down what
// sets it apart from the ball shop. The scroll offset brings a hero into the centre window, a
// shown frame makes it the chosen one, and its ownership decides between the play button and the
// buy button with a price. Coins and ownership live in the progress data and its store, the
// choices for a round in run(). The shortcuts read through menu, so buildMenu() has to come before
// hero() or buy().
class LayerBuyHeroTest : public ShopTest {
protected:
    LayerBuy* buy() const { return menu->getBuyLayer(); }
    LayerBuyHero* hero() const { return menu->getBuyHeroLayer(); }
};

TEST_F(LayerBuyHeroTest, ViewHoldsTenHeroesWithTheirNamesAndOwnsTheFirst) {
    buildMenu();
    LayerBuyHero* shop = hero();
    EXPECT_FALSE(shop->isVisible());
    EXPECT_EQ(shop->getItemCount(), 10);
    // Valid indexes run from 0 to 9; one past the end gives null instead of reading beyond the
    // row.
    EXPECT_EQ(shop->getRowSprite(10), nullptr);
    EXPECT_EQ(progress().getOpenHeroProp(0), 1);
    EXPECT_EQ(store->getIntegerForKey("buyheroid0", 0), 1);
    // Hero 1 starts locked, whereas the ball shop opens its first two balls.
    EXPECT_EQ(store->getIntegerForKey("buyheroid1", 0), 0);
    EXPECT_EQ(run().currentHeroId, 0);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(shop->getRowSprite(i), nullptr);
        ASSERT_NE(shop->getNameSprite(i), nullptr);
        EXPECT_EQ(shop->getRowSprite(i)->getContentSize(), eng::Size(180, 220))
            << "hero portraits are as wide as the carousel pitch";
        EXPECT_EQ(shop->getMiniSprite(i)->getScale(), 0.3f);
        EXPECT_FALSE(shop->getNameSprite(i)->isVisible());
    }
    // The same UI file as the ball shop, with the other switch shown.
    EXPECT_TRUE(widget(shop, 5200113)->isVisible());
    EXPECT_FALSE(widget(shop, 5200114)->isVisible());
    EXPECT_FALSE(shop->getPlayButton()->isVisible());
    // Nothing has been centred yet, so this is the text the label is built with; the ball shop
    // starts with the same one.
    EXPECT_EQ(text(shop->getPriceLabel()), "2000");
    EXPECT_EQ(shop->getPriceLabel()->getPosition(), eng::Vec2(220, 205));
}

TEST_F(LayerBuyHeroTest, GivesNoCoinsOfItsOwn) {
    // Built alone, without the ball shop that tops an empty purse up.
    eng::Scene* scene = eng::Scene::create();
    LayerBuyHero* shop = LayerBuyHero::create(*context, nullptr);
    ASSERT_NE(shop, nullptr);
    scene->addChild(shop, 10);
    eng::Director::getInstance()->runWithScene(scene);
    // A ball shop built here would have turned the 0 into 100 and opened ball 0, which is why both
    // are checked below.
    EXPECT_EQ(progress().getMoneyNum(), 0);
    EXPECT_EQ(text(shop->getCoinLabel()), "0");
    EXPECT_EQ(progress().getOpenBallProp(0), 0);
    EXPECT_EQ(progress().getOpenHeroProp(0), 1);
}

TEST_F(LayerBuyHeroTest, EachCentredHeroShowsItsNameAndIsChosenAtOnce) {
    buildMenu();
    open(hero());
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // The offset for hero i is -90 - 180 i, so hero 9 needs -1710, the far limit checked after
        // the loop.
        scrollTo(hero(), centring(i));
        EXPECT_EQ(hero()->getCurIndex(), i);
        EXPECT_EQ(run().currentHeroId, i);
        // Portraits 180 wide sit right in the middle of the window when centred.
        EXPECT_FLOAT_EQ(hero()->getRowSprite(i)->getPositionX(), 270);
        EXPECT_TRUE(hero()->getFeaturedSprite(i)->isVisible());
        EXPECT_TRUE(hero()->getNameSprite(i)->isVisible());
        // The progress data is new, so hero 0, opened by the shop itself, is the one that can be
        // played.
        const bool owned = i == 0;
        EXPECT_EQ(hero()->getPlayButton()->isVisible(), owned);
        EXPECT_EQ(hero()->getBuyButton()->isVisible(), !owned);
        if (!owned) {
            EXPECT_EQ(text(hero()->getPriceLabel()), std::to_string(curHeroPrice[i]));
        }
        for (int j = 0; j < 10; ++j) {
            if (j != i) {
                EXPECT_FALSE(hero()->getNameSprite(j)->isVisible()) << j;
                // Off-centre portraits shrink to 90 points wide: 90 / 180 is 0.5 here, where the
                // 200 wide balls get 0.45.
                EXPECT_FLOAT_EQ(hero()->getRowSprite(j)->getScale(), 0.5f) << j;
            }
        }
    }
    EXPECT_FLOAT_EQ(hero()->getScrollOffset(), -1710);
    // The ball choice is untouched by the hero shop.
    EXPECT_EQ(run().currentBallId, 0);
}

TEST_F(LayerBuyHeroTest, DraggingStopsAtTheLastHero) {
    buildMenu();
    open(hero());
    // Ten moves of -300 ask for 3000 points, but from -90 the row has just 1620 to give before
    // hero 9 is centred.
    dragBy(-300, 10, 520);
    EXPECT_FLOAT_EQ(hero()->getScrollOffset(), -1710);
    EXPECT_EQ(hero()->getCurIndex(), 9);
    dragBy(0.9f, 20, 20);
    EXPECT_FLOAT_EQ(hero()->getScrollOffset(), -1710) << "sub-point moves are lost";
    dragBy(300, 10, 20);
    EXPECT_FLOAT_EQ(hero()->getScrollOffset(), -90);
}

TEST_F(LayerBuyHeroTest, BuyingAHero) {
    struct Case {
        const char* what;
        int coins;
        int hero;
        int coinsAfter;
        bool owned;
    };
    // Hero 9 costs 2500, hero 1 costs 300 and hero 2 costs 600, so the last case is one coin
    // short.
    const Case cases[] = {
        {"exactly the price", 2500, 9, 0, true},
        {"plenty", 1000, 1, 700, true},
        {"short", 599, 2, 599, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This loop puts no new store in place, so each case uses a hero of its own; a purchase
        // kept from an earlier case cannot change the result.
        endGame();
        startGame();
        buildMenu();
        progress().saveMoneyNum(c.coins - progress().getMoneyNum());
        open(hero());
        scrollTo(hero(), centring(c.hero));
        tap(hero()->getBuyButton());
        EXPECT_EQ(progress().getMoneyNum(), c.coinsAfter);
        EXPECT_EQ(store->getIntegerForKey("buyheroid" + std::to_string(c.hero), 0),
                  c.owned ? 1 : 0);
        // Balls 0 and 1 are opened by the ball shop, so hero 1 finds a 1 here without having
        // caused it. Heroes 9 and 2 show that the ball entry stays 0.
        EXPECT_EQ(progress().getOpenBallProp(c.hero), c.hero <= 1 ? 1 : 0)
            << "heroes and balls are kept apart";
        EXPECT_EQ(text(hero()->getCoinLabel()), std::to_string(c.coinsAfter));
        EXPECT_EQ(hero()->getPlayButton()->isVisible(), c.owned);
        EXPECT_EQ(hero()->getBuyButton()->isVisible(), !c.owned);
        // Counted before the second tap, which in the short case asks for the purchase again.
        EXPECT_EQ(tipsOn(hero(), "coins not enough"), c.owned ? 0 : 1);
        // Bought again: nothing more is taken.
        tap(hero()->getBuyButton());
        EXPECT_EQ(progress().getMoneyNum(), c.coinsAfter);
    }
}

TEST_F(LayerBuyHeroTest, PlayKeepsBallZeroAndTheHeroChosen) {
    buildMenu();
    open(hero());
    ASSERT_EQ(run().currentBallId, 0);
    tap(hero()->getPlayButton());
    // Forty frames carry the fade to its end, so the running scene is the round itself and not the
    // transition.
    frames(40);
    EXPECT_NE(dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
    // The ball shop swaps ball 0 for a random owned ball on play; the hero shop hands it on as it
    // is.
    EXPECT_EQ(run().currentBallId, 0);
    EXPECT_EQ(run().currentHeroId, 0);
}

TEST_F(LayerBuyHeroTest, AnUnownedBallChosenInTheBallShopPlaysFromTheHeroShop) {
    buildMenu();
    open(buy());
    scrollTo(buy(), centring(5));
    // The ball shop offers no play button for ball 5, so the round can only be started after
    // switching.
    ASSERT_FALSE(buy()->getPlayButton()->isVisible());
    tap(widget(buy(), 5200114));
    ASSERT_TRUE(hero()->isVisible());
    EXPECT_EQ(run().currentBallId, 5);
    tap(hero()->getPlayButton());
    frames(40);
    EXPECT_NE(dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
    // Play here depends on owning the hero, not the ball, and the ball chosen earlier goes into
    // the round unchanged.
    EXPECT_EQ(run().currentBallId, 5);
}

TEST_F(LayerBuyHeroTest, TheSwitchGoesBackToTheBallShopWhereItWas) {
    buildMenu();
    open(buy());
    scrollTo(buy(), centring(4));
    tap(widget(buy(), 5200114));
    scrollTo(hero(), centring(2));
    tap(widget(hero(), 5200113));
    EXPECT_FALSE(hero()->isVisible());
    EXPECT_FALSE(hero()->isSwallowingTouches());
    EXPECT_TRUE(buy()->isVisible());
    // Each shop keeps an offset of its own: scrolling the heroes to -450 leaves the balls at -810.
    EXPECT_FLOAT_EQ(buy()->getScrollOffset(), centring(4));
    EXPECT_EQ(run().currentBallId, 4);
    EXPECT_EQ(run().currentHeroId, 2);
    tap(widget(buy(), 4000));
    EXPECT_FALSE(buy()->isVisible());
}

TEST_F(LayerBuyHeroTest, WithoutAnyAssetsTheShopStillBuildsAndDrags) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running side by side out of each other's
    // directory.
    const fs::path empty =
        fs::temp_directory_path() / ("quobo-no-assets-" + std::to_string(getpid()));
    fs::create_directories(empty);
    eng::FileUtils::getInstance().setAssetsRoot(empty.string());
    // The capture has to exist before the shop is created, because the missing files are reported
    // while it builds.
    eng::LogCapture log;
    eng::Scene* scene = eng::Scene::create();
    LayerBuyHero* shop = LayerBuyHero::create(*context, nullptr);
    ASSERT_NE(shop, nullptr);
    scene->addChild(shop, 10);
    eng::Director::getInstance()->runWithScene(scene);
    EXPECT_TRUE(log.contains("tumboUi_4.json"));
    EXPECT_TRUE(log.contains("04tihuanScene.json"));
    EXPECT_EQ(shop->getRowSprite(0), nullptr);
    EXPECT_EQ(shop->getCoinLabel(), nullptr);
    shop->setShowHide(true);
    frames(2);
    dragBy(-90, 4, 500);
    // Four moves of -90 from the starting -90.
    EXPECT_FLOAT_EQ(shop->getScrollOffset(), -450);
    // With no pictures the row has no width: hero i sits at 270 + 180 i + offset.
    EXPECT_EQ(shop->getLastIndex(), 2);
    // At -360 hero 2 stood at 270, the middle. At -450 heroes 2 and 3 stand at 180 and 360, on the
    // window's edges, so neither is centred and the last choice stays.
    EXPECT_EQ(run().currentHeroId, 2);
    // No ball shop was built, so the purse was empty and now holds exactly the price of hero 2.
    progress().saveMoneyNum(600);
    shop->buyBallProp(2);
    EXPECT_EQ(progress().getMoneyNum(), 0);
    EXPECT_EQ(progress().getOpenHeroProp(2), 1);
    // The scene goes first, then the shared assets root is put back for later tests, and the
    // directory is removed once nothing points at it.
    resetDirector();
    eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
    fs::remove_all(empty);
}

}  // namespace
