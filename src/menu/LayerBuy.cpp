// The menu scene's panel LayerBuy.
#include "menu/LayerBuy.h"

#include "common/GameContext.h"
#include "common/SceneFlow.h"
#include "data/RunState.h"
#include "menu/LayerBuyHero.h"
#include "menu/MenuScene.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A player who has spent everything is never left unable to buy anything.
constexpr int COIN_GIFT = 100;

// The scroll limit goes with the item count: 11 balls use -1890, the 10 heroes of LayerBuyHero
// -1710. Changing BALL_COUNT means checking SCROLL_MIN and the price list too.
ShopDefinition ballShop() {
    ShopDefinition def;
    def.itemCount = LayerBuy::BALL_COUNT;
    def.prices = curBallPrice;
    def.scrollMin = LayerBuy::SCROLL_MIN;
    def.swapTag = LayerShopBase::TAG_SWAP_TO_HEROES;
    def.hiddenSwapTag = LayerShopBase::TAG_SWAP_TO_BALLS;
    def.showsNames = false;
    return def;
}

}  // namespace

LayerBuy::LayerBuy(GameContext& context) : LayerShopBase(context, ballShop()) {}

LayerBuy* LayerBuy::create(GameContext& context, MenuScene* scene) {
    auto* panel = new LayerBuy(context);
    panel->menuScene_ = scene;
    return eng::createWith(panel, panel->init());
}

bool LayerBuy::isOwned(int index) const { return context_.progress().getOpenBallProp(index) == 1; }

void LayerBuy::markOwned(int index) { context_.progress().saveOpenBallProp(index, 1); }

void LayerBuy::select(int index) { context_.run().currentBallId = index; }

// saveMoneyNum takes a change, not a total (the lottery pays with a negative amount), so a balance
// of 0 becomes 100, while a single coin already rules the gift out.
void LayerBuy::grantStarterItems() {
    GameData& data = context_.progress();
    data.saveOpenBallProp(0, 1);
    data.saveOpenBallProp(1, 1);
    if (data.getMoneyNum() < 1) data.saveMoneyNum(COIN_GIFT);
}

// Keeps the number three digits wide: 7 gives ball/ball007.png and 10 gives ball/ball010.png.
std::string LayerBuy::pictureName(int index) const {
    char name[32];
    std::snprintf(name, sizeof name, index < 10 ? "ball/ball00%d.png" : "ball/ball0%d.png", index);
    return name;
}

int LayerBuy::getRandomBallIndex() const {
    std::vector<int> owned;
    for (int i = 1; i < BALL_COUNT; ++i) {
        if (context_.progress().getOpenBallProp(i) > 0) owned.push_back(i);
    }
    // Ball 1 is marked owned whenever the view is built; keep to it should the list be empty.
    if (owned.empty()) return 1;
    // The second draw favours ball 1. With balls 1 and 2 owned, ball 1 comes up 1/2 + 1/2 * 1/2 =
    // 3/4 of the time; with all ten owned it has 19 chances in 100 and the others 9 each.
    const long count = static_cast<long>(owned.size());
    const int first = owned[lrand48() % count];
    if (first == 1) return 1;
    return owned[lrand48() % count];
}

// Ball 0 means a random ball: it is replaced by a real one before the game scene is scheduled, so
// the round starts with a ball from 1 to 10.
void LayerBuy::onPlay() {
    if (context_.run().currentBallId == 0) context_.run().currentBallId = getRandomBallIndex();
    scheduleWay(&SceneFlow::playGame, "playGame");
}

void LayerBuy::onSwap() {
    setShowHide(false);
    if (menuScene_ && menuScene_->getBuyHeroLayer())
        menuScene_->getBuyHeroLayer()->setShowHide(true);
}
