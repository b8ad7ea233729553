// A menu card.
#include "menu/LayerCard.h"

#include "engine/director/Director.h"
#include "engine/input/EventListener.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"

namespace {
// Gives a menu card its shared behaviour: a veil, a centred picture, a close button, and helpers
// that place words and buttons on the picture. A derived card calls buildCard first, because that
// sets cardTop, which rowY needs. Button releases arrive in touchEvent, which handles closing
// itself and passes other tags to the derived card's pressed.
constexpr const char* CLOSE_PICTURE = "ball/back0.png";
constexpr float CLOSE_FROM_EDGE = 40.0f;
}  // namespace

void LayerCard::registerTouch() { listenForTouches(false); }

// The data is refreshed before the card turns visible, so it does not appear with old values.
// Swallowing follows visibility, so a hidden card leaves touches to the menu.
void LayerCard::setShowHide(bool show) {
    if (touchListener_) touchListener_->setSwallowTouches(show);
    if (show) refreshData();
    setVisible(show);
}

void LayerCard::buildCard(const char* picture, float cardHeight) {
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    setContentSize(visible);
    cardTop = visible.height * 0.5f + cardHeight * 0.5f;
    // The veil dims the menu, as under every page.
    if (auto* veil =
            eng::LayerColor::create(eng::Color4B(0, 0, 0, 170), visible.width, visible.height)) {
        addChild(veil);
    }
    if (eng::Sprite* card = eng::Sprite::create(picture)) {
        card->setPosition(visible.width * 0.5f, visible.height * 0.5f);
        addChild(card);
    }
    addButton(CLOSE_PICTURE, TAG_CLOSE,
              eng::Vec2(CLOSE_FROM_EDGE, visible.height - CLOSE_FROM_EDGE));
}

// Screen heights grow upwards and picture rows downwards, hence the subtraction. With a view 960
// high and a card of 640, cardTop is 480 + 320 = 800, and row 135 lies at 665.
float LayerCard::rowY(float fromTop) const { return cardTop - fromTop; }

eng::LabelBMFont* LayerCard::addWords(const std::string& text, const eng::Vec2& at, float anchorX,
                                      float scale, const eng::Color3B& colour) {
    eng::LabelBMFont* words = eng::LabelBMFont::create(text, FONT);
    if (!words) return nullptr;  // the font is missing (logged by the label)
    words->setAnchorPoint(eng::Vec2(anchorX, 0.5f));
    words->setScale(scale);
    words->setColor(colour);
    words->setPosition(at);
    // Level 1 keeps the words above the veil and the card picture, which are added at the default
    // level 0.
    addChild(words, 1);
    return words;
}

eng::ui::Button* LayerCard::addButton(const char* picture, int tag, const eng::Vec2& at) {
    eng::ui::Button* button = eng::ui::Button::create(picture);
    if (!button) return nullptr;
    button->setPosition(at);
    button->addTouchEventListener([this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
        touchEvent(sender, type);
    });
    addChild(button, 1, tag);
    return button;
}

void LayerCard::touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    auto* button = releasedButton(sender, type);
    // A release that comes in after the card was hidden is dropped.
    if (!button || !isVisible()) return;
    if (button->getTag() == TAG_CLOSE) {
        setShowHide(false);
        return;
    }
    pressed(button->getTag());
}
