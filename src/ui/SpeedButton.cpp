// The round's speed button.
#include "ui/SpeedButton.h"

#include "engine/director/Director.h"
#include "engine/ui/Button.h"

#include "game/FastForward.h"
#include "platform/Audio.h"

namespace {}  // namespace

SpeedButton* SpeedButton::create() {
    auto* node = new SpeedButton();
    return eng::createWith(node, node->init());
}

bool SpeedButton::init() {
    if (!eng::Node::init()) return false;
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    button_ = eng::ui::Button::create(pictureOf(1));
    if (!button_) return false;
    shown_ = 1;
    button_->setPosition(X, visible.height - Y_FROM_TOP);
    button_->setScale(SCALE);
    button_->addTouchEventListener([](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::BEGAN) Audio::getInstance()->playButtonSound();
        if (type == eng::ui::Widget::TouchEventType::ENDED) FastForward::getInstance().cycleSpeed();
    });
    addChild(button_);
    setVisible(false);
    scheduleUpdate();
    return true;
}

void SpeedButton::show(int speed) {
    if (speed == shown_) return;
    shown_ = speed;
    button_->loadTextureNormal(pictureOf(speed));
}

void SpeedButton::update(float) {
    bool flying = FastForward::isShotFlying();
    if (flying) show(FastForward::getInstance().getSpeed());
    setVisible(flying);
}

const char* SpeedButton::pictureOf(int speed) {
    switch (speed) {
        case 2:
            return "ui/speed2.png";
        case 4:
            return "ui/speed4.png";
        default:
            return "ui/speed1.png";
    }
}
