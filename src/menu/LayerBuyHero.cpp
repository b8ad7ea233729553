// The menu scene's panel LayerBuyHero.
#include "menu/LayerBuyHero.h"

#include "common/GameContext.h"
#include "common/SceneFlow.h"
#include "data/RunState.h"
#include "menu/LayerBuy.h"
#include "menu/MenuScene.h"

#include <cstdio>

namespace {

// Sells heroes for coins by filling in the hooks of LayerShopBase: the definition built here sets
// the prices, count and scroll limit, and the overrides read and write hero ownership in the saved
// progress. The chosen hero goes into the run state, which outlives the panel's part in the flow,
// and play then schedules the game scene. LayerBuy is its twin, and the two swap places through
// the menu scene that holds them both.
ShopDefinition heroShop() {
    ShopDefinition def;
    def.itemCount = LayerBuyHero::HERO_COUNT;
    def.prices = curHeroPrice;
    def.scrollMin = LayerBuyHero::SCROLL_MIN;
    def.swapTag = LayerShopBase::TAG_SWAP_TO_BALLS;
    def.hiddenSwapTag = LayerShopBase::TAG_SWAP_TO_HEROES;
    def.showsNames = true;
    return def;
}

}  // namespace

LayerBuyHero::LayerBuyHero(GameContext& context) : LayerShopBase(context, heroShop()) {}

LayerBuyHero* LayerBuyHero::create(GameContext& context, MenuScene* scene) {
    auto* panel = new LayerBuyHero(context);
    panel->menuScene_ = scene;
    return eng::createWith(panel, panel->init());
}

bool LayerBuyHero::isOwned(int index) const {
    return context_.progress().getOpenHeroProp(index) == 1;
}

void LayerBuyHero::markOwned(int index) { context_.progress().saveOpenHeroProp(index, 1); }

void LayerBuyHero::select(int index) { context_.run().currentHeroId = index; }

void LayerBuyHero::grantStarterItems() { context_.progress().saveOpenHeroProp(0, 1); }

// Three digits come out only for a single-digit index, which HERO_COUNT of 10 keeps to: 0 to 9.
std::string LayerBuyHero::pictureName(int index) const {
    char name[32];
    std::snprintf(name, sizeof name, "ball/hero00%d.png", index);
    return name;
}

void LayerBuyHero::onPlay() {
    // The ball choice is left as it is: ball 0 stays ball 0 from here.
    scheduleWay(&SceneFlow::playGame, "playGame");
}

// Hides this shop first, then shows the ball shop; without a scene or a ball shop it only hides.
void LayerBuyHero::onSwap() {
    setShowHide(false);
    if (menuScene_ && menuScene_->getBuyLayer()) menuScene_->getBuyLayer()->setShowHide(true);
}
