// What the ball shop and the hero shop share.
#include "menu/LayerShopBase.h"

#include "engine/actions/ActionInterval.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/GUIReader.h"
#include "engine/ui/Helper.h"
#include "engine/ui/SceneReader.h"

#include "common/GameContext.h"
#include "common/NodeTool.h"
#include "menu/MenuScene.h"
#include "platform/Audio.h"

#include <cmath>
#include <cstdio>

namespace {

// Builds and runs a carousel that is dragged sideways, with per-shop numbers from the definition
// and per-shop choices from the virtual methods. Dragging only changes the scroll offset; the
// frame update turns that offset into positions, finds the item inside the centre window and, when
// it differs from the last one, selects it and switches between buy and play. Buying acts on that
// last centred item, then refreshes the coin numbers. The view must be built before updates run,
// since both share the sprite arrays and the last index.
const char* const SCENE_FILE = "publish/04tihuanScene.json";
const char* const UI_FILE = "publish/tumboUi_4.json";
const char* const TIP_NOT_ENOUGH = "coins not enough";

constexpr int PRICE_FIRST_TEXT = 2000;
constexpr float PRICE_X_FROM_CENTRE = -50;
constexpr float PRICE_Y = 205;
constexpr float COIN_X_FROM_CENTRE = 100;
constexpr float COIN_Y_FROM_TOP = 35;
constexpr float COIN_SCALE = 0.8f;

constexpr float PICTURE_Y_FROM_MIDDLE = -30;  // row and featured pictures as built
constexpr float MINI_Y_FROM_TOP = 200;
constexpr float MINI_SCALE = 0.3f;
constexpr float NAME_Y = 320;
constexpr uint8_t FEATURED_OPACITY = 220;
constexpr float JUMP_TIME = 2.0f;
constexpr float JUMP_HEIGHT = 60;
constexpr int JUMP_COUNT = 3;
// Off-centre items are drawn at half size, pictures wider than the pitch first brought to it.
constexpr float OFF_CENTRE_SCALE = 0.5f;

constexpr int Z_UNDER = 1;  // black cover, scene, UI and the two labels
constexpr int Z_ROW = 2;
constexpr int Z_FEATURED = 3;
constexpr int Z_NAME = 4;

// Accepts null, so pictures, labels and buttons that failed to load need no check at the call.
void setShown(eng::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

std::string decimal(int value) {
    // Sixteen characters hold the longest 32-bit value, "-2147483648", with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

}  // namespace

bool LayerShopBase::init() { return initPanel(); }

std::string LayerShopBase::nameOfNamePicture(int index) {
    char name[32];
    // The zeros in the format keep three digits: index 7 gives "ball/name007.png" and index 12
    // gives "ball/name012.png".
    std::snprintf(name, sizeof name, index < 10 ? "ball/name00%d.png" : "ball/name0%d.png", index);
    return name;
}

void LayerShopBase::initView() {
    visibleSize_ = eng::Director::getInstance()->getVisibleSize();
    const float w = visibleSize_.width;
    const float h = visibleSize_.height;
    setContentSize(visibleSize_);

    // Runs before the coin label is made below, so that coins given here are already in its first
    // text.
    grantStarterItems();

    addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 255)), Z_UNDER);
    sceneRoot_ = eng::ui::SceneReader::getInstance()->createNodeWithSceneFile(SCENE_FILE);
    if (sceneRoot_) addChild(sceneRoot_, Z_UNDER);
    uiRoot_ = eng::ui::GUIReader::getInstance()->widgetFromJsonFile(UI_FILE);
    if (uiRoot_) addChild(uiRoot_, Z_UNDER);

    // Without the UI file the shop still opens and drags; it just has no buttons to press.
    auto bind = [this](int tag) {
        // A tag that is not found gives null, and the button members then stay null; later code
        // reaches them through setShown, which allows that.
        auto* button = eng::ui::findChildByTag<eng::ui::Widget>(uiRoot_, tag);
        if (button) {
            button->addTouchEventListener(
                [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
                    touchEvent(sender, type);
                });
        }
        return button;
    };
    bind(TAG_CLOSE);
    buyBtn_ = bind(TAG_BUY);
    playBtn_ = bind(TAG_PLAY);
    bind(definition_.swapTag);
    setShown(eng::ui::findChildByTag(uiRoot_, definition_.hiddenSwapTag), false);
    // Play stays hidden until the first update centres an item and finds out whether it is owned.
    setShown(playBtn_, false);

    // The first text is only a placeholder; showBuyOrPlay writes the real price once an unowned
    // item is centred.
    priceLabel_ = NodeTool::createLabelAtlas(
        PRICE_FIRST_TEXT, eng::Vec2(w * 0.5f + PRICE_X_FROM_CENTRE, PRICE_Y), LABEL_SMALL_LIGHT);
    if (priceLabel_) {
        priceLabel_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        priceLabel_->setColor(eng::Color3B(255, 255, 0));
        addChild(priceLabel_, Z_UNDER);
    }
    coinLabel_ = NodeTool::createLabelAtlas(
        context_.progress().getMoneyNum(),
        eng::Vec2(w * 0.5f + COIN_X_FROM_CENTRE, h - COIN_Y_FROM_TOP), LABEL_SMALL);
    if (coinLabel_) {
        coinLabel_->setAnchorPoint(eng::Vec2(0, 0.5f));
        coinLabel_->setScale(COIN_SCALE);
        addChild(coinLabel_, Z_UNDER);
    }

    const eng::Vec2 picturePlace(w * 0.5f, h * 0.5f + PICTURE_Y_FROM_MIDDLE);
    // The sprite arrays have GameData::PROP_COUNT slots, so the shop's item count must not exceed
    // that.
    for (int i = 0; i < definition_.itemCount; ++i) {
        const std::string picture = pictureName(i);
        // A picture that cannot be loaded leaves its slot empty (the sprite logs it).
        if ((rowSprites_[i] = eng::Sprite::create(picture))) {
            rowSprites_[i]->setPosition(picturePlace);
            addChild(rowSprites_[i], Z_ROW);
        }
        if ((featuredSprites_[i] = eng::Sprite::create(picture))) {
            featuredSprites_[i]->setPosition(picturePlace);
            featuredSprites_[i]->setOpacity(FEATURED_OPACITY);
            featuredSprites_[i]->setVisible(false);
            featuredSprites_[i]->setScale(1.0f);
            // The jump has no net movement, so each repeat starts from the same place and the
            // picture does not drift. It makes three hops of 60 in two seconds, and runs on while
            // the picture is hidden.
            featuredSprites_[i]->runAction(eng::RepeatForever::create(
                eng::JumpBy::create(JUMP_TIME, eng::Vec2(0, 0), JUMP_HEIGHT, JUMP_COUNT)));
            addChild(featuredSprites_[i], Z_FEATURED);
        }
        if ((miniSprites_[i] = eng::Sprite::create(picture))) {
            miniSprites_[i]->setPosition(w * 0.5f, h - MINI_Y_FROM_TOP);
            miniSprites_[i]->setScale(MINI_SCALE);
            addChild(miniSprites_[i], Z_ROW);
        }
        if ((nameSprites_[i] = eng::Sprite::create(nameOfNamePicture(i)))) {
            nameSprites_[i]->setPosition(w * 0.5f, NAME_Y);
            nameSprites_[i]->setVisible(false);
            addChild(nameSprites_[i], Z_NAME);
        }
    }

    scrollOffset_ = SCROLL_START;
    curIndex_ = 0;
    // No item has index -1, so the first update that finds an item in the window treats it as new
    // and sets up its picture and buttons.
    lastIndex_ = -1;
    // Gives the next round a valid choice even before the first update has centred anything.
    select(0);
}

void LayerShopBase::registerTouch() { listenForTouches(false); }

bool LayerShopBase::isSwallowingTouches() const {
    return touchListener_ && touchListener_->isSwallowTouches();
}

void LayerShopBase::update(float) {
    if (!isVisible()) return;
    const float w = visibleSize_.width;
    const float h = visibleSize_.height;
    // The first picture's width sets the half-width shift for the whole row, keeping the spacing
    // even when pictures differ in width.
    const float w0 = rowSprites_[0] ? rowSprites_[0]->getContentSize().width : 0.0f;
    for (int i = 0; i < definition_.itemCount; ++i) {
        eng::Sprite* row = rowSprites_[i];
        const float offset = w0 * 0.5f + ITEM_PITCH * i;
        // On a view 540 wide with a first picture 180 wide, the starting offset of -90 puts item 0
        // at 270 + 90 - 90 = 270, the middle of the window, and item 1 at 450. An offset of -270
        // brings item 1 to 270.
        const float x = w * 0.5f + offset + scrollOffset_;
        if (row) row->setPosition(x, h * 0.5f);
        if (miniSprites_[i]) {
            // The small pictures move at half the row's rate and so stand 90 apart, yet one
            // reaches the middle together with its large picture.
            miniSprites_[i]->setPosition(w * 0.5f + (offset + scrollOffset_) * 0.5f,
                                         h - MINI_Y_FROM_TOP);
        }
        // The window is exactly one pitch wide and excludes both edges, so two items can never be
        // inside it at once.
        if (x > WINDOW_LEFT && x < WINDOW_RIGHT) {
            curIndex_ = i;
            if (row) row->setScale(1.0f);
            // Selecting and switching buttons happens on a change of item, not on every frame it
            // stays centred.
            if (curIndex_ != lastIndex_) {
                setShown(row, false);
                setShown(featuredSprites_[i], true);
                setShown(nameSprites_[i], definition_.showsNames);
                lastIndex_ = i;
                select(i);
                showBuyOrPlay(i);
            }
        } else {
            setShown(row, true);
            setShown(featuredSprites_[i], false);
            setShown(nameSprites_[i], false);
            if (row) {
                const float width = row->getContentSize().width;
                // A picture 240 wide gets a fit of 180 / 240 = 0.75 and a final scale of 0.375, so
                // it is drawn 90 wide. Narrower pictures are not enlarged.
                const float fit = width > ITEM_PITCH ? ITEM_PITCH / width : 1.0f;
                row->setScale(OFF_CENTRE_SCALE * fit);
            }
        }
    }
}

void LayerShopBase::showBuyOrPlay(int index) {
    const bool owned = isOwned(index);
    setShown(buyBtn_, !owned);
    setShown(priceLabel_, !owned);
    setShown(playBtn_, owned);
    // The price is looked up only for an unowned item; the label is hidden otherwise. The index
    // must be within the price table.
    if (!owned && priceLabel_) priceLabel_->setString(decimal(definition_.prices[index]));
}

void LayerShopBase::onTouchMoved(eng::Touch* touch, eng::Event*) {
    // A hidden shop still hears touches (it claims them all without swallowing); dragging on
    // another panel must not move this carousel behind the player's back.
    if (!isVisible()) return;
    const float d = touch->getLocation().x - touch->getPreviousLocation().x;
    // Only whole units count, cut towards zero in both directions: a move of 7.6 scrolls by 7 and
    // one of -7.6 by -7.
    scrollOffset_ += std::trunc(d);
    // The start is the upper limit because dragging left lowers the offset; the lower limit comes
    // from the shop's definition.
    if (scrollOffset_ >= SCROLL_START) {
        scrollOffset_ = SCROLL_START;
    } else if (scrollOffset_ < definition_.scrollMin) {
        scrollOffset_ = definition_.scrollMin;
    }
}

void LayerShopBase::touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    auto* widget = releasedButton(sender, type);
    if (!widget) return;
    const int tag = widget->getTag();
    // A chain of tests rather than a switch, because the swap tag is known only at run time.
    if (tag == TAG_PLAY) {
        onPlay();
    } else if (tag == TAG_CLOSE) {
        setShowHide(false);
    } else if (tag == TAG_BUY) {
        // The last centred item is the one whose price is on show.
        buyBallProp(lastIndex_);
    } else if (tag == definition_.swapTag) {
        onSwap();
    }
}

void LayerShopBase::buyBallProp(int index) {
    // Before the first centring there is no item to buy (the buy button can be pressed in the
    // frame the shop opens).
    if (!inRange(index)) return;
    GameData& data = context_.progress();
    const int price = definition_.prices[index];
    // Coins equal to the price are enough: 2000 coins buy an item at 2000.
    if (data.getMoneyNum() < price) {
        NodeTool::setTip(this, TIP_NOT_ENOUGH);
    } else if (!isOwned(index)) {
        data.saveMoneyNum(-price);
        markOwned(index);
        // Switched here by hand, because update changes the buttons only when another item is
        // centred.
        setShown(buyBtn_, false);
        setShown(priceLabel_, false);
        setShown(playBtn_, true);
    }
    // Every coin number of the menu (the other shop, the store panel, the lottery) shows the
    // new total, not only this shop's.
    if (menuScene_) {
        menuScene_->refreshData();
    } else {
        refreshData();
    }
}

void LayerShopBase::refreshData() {
    // Only the coins are rewritten; price and buttons follow the centred item.
    if (coinLabel_) coinLabel_->setString(decimal(context_.progress().getMoneyNum()));
}

void LayerShopBase::setShowHide(bool show) {
    if (show) {
        setVisible(true);
        // The listener is registered without swallowing, so it is switched on here to keep touches
        // from the panels beneath, and off again on hiding.
        if (touchListener_) touchListener_->setSwallowTouches(true);
    } else {
        if (touchListener_) touchListener_->setSwallowTouches(false);
        setVisible(false);
    }
}
