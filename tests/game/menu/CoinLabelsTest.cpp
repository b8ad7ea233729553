// Every coin number of the menu scene follows the saved coins, whichever panel spent them.
#include "engine/scene/LabelAtlas.h"
#include "engine/ui/Widget.h"

#include "menu/LayerBuy.h"
#include "menu/LayerBuyHero.h"
#include "menu/LayerLottery.h"
#include "menu/LayerStore.h"
#include "menu/MenuScene.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Spends coins in three ways, each in a freshly built menu scene, and compares the coin labels of
// both shops, the store panel and the lottery with the saved total. Each case first brings the
// purse to 409, has the menu redraw and opens the store panel, and only then spends. The labels
// are read twice, before a single frame has run and again two frames later, so neither a late
// redraw nor a stale one passes.
class CoinLabelsTest : public testing_support::GameTest {};

TEST_F(CoinLabelsTest, EveryCoinLabelShowsTheSavedTotalAtOnceAfterAnySpend) {
    struct Case {
        const char* what;
        std::function<void(MenuScene*)> spend;
        int spent;
    };
    const Case cases[] = {
        {"lottery draw",
         [](MenuScene* m) {
             LayerLottery* lottery = m->getLotteryLayer();
             lottery->touchEvent(lottery->getChildByTag(LayerLottery::TAG_DRAW),
                                 eng::ui::Widget::TouchEventType::ENDED);
         },
         LayerLottery::DRAW_PRICE},
        {"ball bought", [](MenuScene* m) { m->getBuyLayer()->buyBallProp(2); }, curBallPrice[2]},
        {"hero bought", [](MenuScene* m) { m->getBuyHeroLayer()->buyBallProp(1); },
         curHeroPrice[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDirector();
        MenuScene* menu = MenuScene::createScene(*context);
        ASSERT_NE(menu, nullptr);
        eng::Director::getInstance()->runWithScene(menu);
        GameData* data = &progress();
        // saveMoneyNum() adds its argument to the purse, so passing the difference lands on 409
        // whatever the earlier cases or the shop's gift left behind.
        data->saveMoneyNum(409 - data->getMoneyNum());
        menu->refreshData();
        frames(1);
        // The store panel is open over the menu, as after a round, and the shop beside it.
        menu->getStoreLayer()->setShowHide(true);
        frames(1);

        c.spend(menu);
        const int held = data->getMoneyNum();
        // Had the spend been refused, the labels would still match the unspent 409 and the case
        // would prove nothing. A ball at 100 must leave 309.
        ASSERT_EQ(held, 409 - c.spent);
        const std::pair<const char*, eng::LabelAtlas*> labels[] = {
            {"ball shop", menu->getBuyLayer()->getCoinLabel()},
            {"hero shop", menu->getBuyHeroLayer()->getCoinLabel()},
            {"store panel", menu->getStoreLayer()->getMoneyLabel()},
            {"lottery", menu->getLotteryLayer()->getMoneyLabel()},
        };
        for (const auto& [panel, label] : labels) {
            ASSERT_NE(label, nullptr) << panel;
            EXPECT_EQ(label->getString(), std::to_string(held)) << panel << ", at once";
        }
        // Frames run the panels' own updates, which could put an old number back.
        frames(2);
        for (const auto& [panel, label] : labels) {
            EXPECT_EQ(label->getString(), std::to_string(held)) << panel << ", frames later";
        }
    }
}

}  // namespace
