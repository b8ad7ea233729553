// The round's speed button.
#include "ui/SpeedButton.h"

#include "engine/director/Director.h"
#include "engine/ui/Button.h"

#include "common/FastForward.h"
#include "common/GameContext.h"
#include "platform/Audio.h"

namespace {}  // namespace

// Builds a node that holds one picture button and, each frame, copies the state of the context's
// fast-forward object onto it. A tap goes the other way: it asks that object for the next speed,
// and the picture catches up at a later update, so the two share no state beyond the object and
// shown_.
SpeedButton* SpeedButton::create(GameContext& context) {
    auto* node = new SpeedButton(context);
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
    button_->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::BEGAN) context_.audio().playButtonSound();
        if (type == eng::ui::Widget::TouchEventType::ENDED) context_.fastForward().cycleSpeed();
    });
    addChild(button_);
    setVisible(false);
    scheduleUpdate();
    return true;
}

void SpeedButton::show(int speed) {
    // A repeated speed stops here, so the texture is loaded again only when the number changes,
    // not on every frame of a flight.
    if (speed == shown_) return;
    shown_ = speed;
    button_->loadTextureNormal(pictureOf(speed));
}

void SpeedButton::update(float) {
    bool flying = context_.fastForward().isShotFlying();
    if (flying) show(context_.fastForward().getSpeed());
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
