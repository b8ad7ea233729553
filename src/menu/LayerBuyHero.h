// The menu scene's panel LayerBuyHero: the hero shop: a carousel of heroes to choose and buy with
// coins.
#pragma once

#include "data/GameData.h"
#include "menu/LayerShopBase.h"

class GameContext;
class MenuScene;

/// Coins per hero; the shop sells the first HERO_COUNT.
inline constexpr int curHeroPrice[GameData::PROP_COUNT] = {0,    300,  600,  800,  1000,
                                                           1500, 1800, 2100, 2300, 2500};

class LayerBuyHero : public LayerShopBase {
public:
    PanelName panelName() const override { return PanelName::SHOP_HERO; }
    static constexpr int HERO_COUNT = 10;
    static constexpr float SCROLL_MIN = -1710;

    static LayerBuyHero* create(GameContext& context, MenuScene* scene);

protected:
    explicit LayerBuyHero(GameContext& context);

    bool isOwned(int index) const override;
    void markOwned(int index) override;
    void select(int index) override;
    void grantStarterItems() override;
    std::string pictureName(int index) const override;
    void onPlay() override;
    void onSwap() override;
};
