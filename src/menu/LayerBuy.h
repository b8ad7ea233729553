// The menu scene's panel LayerBuy: the ball shop: a carousel of balls to choose and buy with coins.
#pragma once

#include "data/GameData.h"
#include "menu/LayerShopBase.h"

class GameContext;
class MenuScene;

/// Coins per ball; the shop sells the first BALL_COUNT.
inline constexpr int curBallPrice[GameData::PROP_COUNT] = {0,   0,   100,  200,  300, 400,
                                                           600, 800, 1000, 1200, 1500};

class LayerBuy : public LayerShopBase {
public:
    PanelName panelName() const override { return PanelName::SHOP_BALL; }
    static constexpr int BALL_COUNT = 11;
    static constexpr float SCROLL_MIN = -1890;

    static LayerBuy* create(GameContext& context, MenuScene* scene);

    /// A random owned ball from 1 to 10; any first draw other than ball 1 is drawn again.
    int getRandomBallIndex() const;

protected:
    explicit LayerBuy(GameContext& context);

    bool isOwned(int index) const override;
    void markOwned(int index) override;
    void select(int index) override;
    void grantStarterItems() override;
    std::string pictureName(int index) const override;
    void onPlay() override;
    void onSwap() override;
};
