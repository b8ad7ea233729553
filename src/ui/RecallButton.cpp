// The round's recall button.
#include "ui/RecallButton.h"

#include "engine/director/Director.h"
#include "engine/ui/Button.h"

#include "common/GameContext.h"
#include "game/GameRun.h"
#include "platform/Audio.h"

// Wraps one button in a node that asks the round at every update whether its balls may be
// recalled, and shows or hides itself to match. The round is stored before init runs; with a null
// round the button stays hidden. A release calls recallBalls.
RecallButton* RecallButton::create(GameContext& context, GameRun* run) {
    auto* node = new RecallButton(context);
    node->run_ = run;
    return eng::createWith(node, node->init());
}

bool RecallButton::init() {
    if (!eng::Node::init()) return false;
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    button_ = eng::ui::Button::create(PICTURE);
    if (!button_) return false;
    button_->setPosition(X, visible.height - Y_FROM_TOP);
    button_->setScale(SCALE);
    button_->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::BEGAN) context_.audio().playButtonSound();
        // Asked again at the release: the shot may have come down while the finger was on it.
        if (type == eng::ui::Widget::TouchEventType::ENDED && run_) run_->recallBalls();
    });
    addChild(button_);
    // Hidden until the first update has asked the round.
    setVisible(false);
    scheduleUpdate();
    return true;
}

void RecallButton::update(float) {
    eng::Director* director = eng::Director::getInstance();
    // The null test keeps a node outside any scene from matching a director with no running scene.
    bool running = getScene() && getScene() == director->getRunningScene();
    setVisible(running && run_ && run_->mayRecall());
}
