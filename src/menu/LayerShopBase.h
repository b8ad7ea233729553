// What the ball shop and the hero shop share: a dragged carousel, the centre window, buy and play.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/ui/Widget.h"

#include "common/LayerBase.h"
#include "data/GameData.h"

#include <string>

namespace eng {
class GameContext;
class LabelAtlas;
class Node;
class Sprite;
}  // namespace eng

class MenuScene;

/// The differences between the two shops that are plain numbers and names.
struct ShopDefinition {
    int itemCount = 0;
    const int* prices = nullptr;  // itemCount entries at least
    float scrollMin = 0;          // the scroll offset cannot go below this
    int swapTag = 0;              // the button that goes to the other shop
    int hiddenSwapTag = 0;        // the other shop's swap button, hidden here
    bool showsNames = false;      // whether the centred item shows its name picture
};

class LayerShopBase : public LayerBase {
public:
    using LayerBase::LayerBase;

    static constexpr int TAG_PLAY = 3016;
    static constexpr int TAG_CLOSE = 4000;
    static constexpr int TAG_BUY = 4002;
    static constexpr int TAG_SWAP_TO_BALLS = 5200113;
    static constexpr int TAG_SWAP_TO_HEROES = 5200114;

    static constexpr float SCROLL_START = -90;
    static constexpr float ITEM_PITCH = 180;
    // The centre window: an item whose x lies strictly between these is the chosen one.
    static constexpr float WINDOW_LEFT = 180;
    static constexpr float WINDOW_RIGHT = 360;

    bool init() override;
    void initView() override;
    void registerTouch() override;
    void update(float dt) override;

    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    /// Buys item `index` when the coins reach its price; an owned item costs nothing again.
    void buyBallProp(int index);

    void refreshData() override;
    void setShowHide(bool show) override;

    // Read-outs of what the player sees, for tests and tools.
    int getItemCount() const { return definition_.itemCount; }
    int getCurIndex() const { return curIndex_; }
    int getLastIndex() const { return lastIndex_; }
    float getScrollOffset() const { return scrollOffset_; }
    eng::Sprite* getRowSprite(int i) const { return inRange(i) ? rowSprites_[i] : nullptr; }
    eng::Sprite* getFeaturedSprite(int i) const {
        return inRange(i) ? featuredSprites_[i] : nullptr;
    }
    eng::Sprite* getMiniSprite(int i) const { return inRange(i) ? miniSprites_[i] : nullptr; }
    eng::Sprite* getNameSprite(int i) const { return inRange(i) ? nameSprites_[i] : nullptr; }
    eng::LabelAtlas* getPriceLabel() const { return priceLabel_; }
    eng::LabelAtlas* getCoinLabel() const { return coinLabel_; }
    eng::ui::Widget* getBuyButton() const { return buyBtn_; }
    eng::ui::Widget* getPlayButton() const { return playBtn_; }
    eng::ui::Widget* getUiRoot() const { return uiRoot_; }
    bool isSwallowingTouches() const;

protected:
    LayerShopBase(GameContext& context, const ShopDefinition& def)
        : LayerBase(context), definition_(def) {}

    // The shop's own choices.
    virtual bool isOwned(int index) const = 0;
    virtual void markOwned(int index) = 0;
    /// Makes item `index` the choice for the next round.
    virtual void select(int index) = 0;
    /// Gifts of the shop each time its view is built (owned starter items, coins).
    virtual void grantStarterItems() = 0;
    virtual std::string pictureName(int index) const = 0;
    virtual void onPlay() = 0;
    virtual void onSwap() = 0;

    static std::string nameOfNamePicture(int index);
    /// The owned-or-not state of the centred item decides between buy (with its price) and play.
    void showBuyOrPlay(int index);
    bool inRange(int i) const { return i >= 0 && i < definition_.itemCount; }

    MenuScene* menuScene_ = nullptr;
    eng::Node* sceneRoot_ = nullptr;
    // Held so that showing or hiding stays safe even after the dispatcher has let it go.
    eng::ui::Widget* uiRoot_ = nullptr;
    eng::LabelAtlas* priceLabel_ = nullptr;
    eng::LabelAtlas* coinLabel_ = nullptr;
    eng::ui::Widget* buyBtn_ = nullptr;
    eng::ui::Widget* playBtn_ = nullptr;
    int curIndex_ = 0;
    int lastIndex_ = -1;
    float scrollOffset_ = SCROLL_START;
    eng::Sprite* rowSprites_[GameData::PROP_COUNT] = {};
    eng::Sprite* nameSprites_[GameData::PROP_COUNT] = {};
    eng::Sprite* featuredSprites_[GameData::PROP_COUNT] = {};
    eng::Sprite* miniSprites_[GameData::PROP_COUNT] = {};
    eng::Size visibleSize_;

private:
    ShopDefinition definition_;
};
