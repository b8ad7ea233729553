// Panel base behaviour.
#include "common/LayerBase.h"

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"

#include "common/GameContext.h"
#include "platform/Audio.h"
#include "platform/PlatformBridge.h"

// Gives panels their shared set-up, touch wiring, button handling and delayed scene changes.
// initPanel runs the virtual hooks in a fixed order; registerTouch is empty by default, so a panel
// has this touch listener only if it calls listenForTouches itself. Button handlers filter their
// events through releasedButton, and a declined revive leaves the scene through scheduleWay.
void LayerBase::onPopupDeclined(int id) {
    if (id != VIDEO_ID_REVIVE) return;
    scheduleWay(&SceneFlow::gotoMainMenuScene, "gotoMainMenuScene");
}

void LayerBase::scheduleWay(void (SceneFlow::*way)(float dt), const std::string& key) {
    // The lambda captures the context and not the panel, so it reads no member of the panel when
    // it runs.
    GameContext& context = context_;
    scheduleOnce([&context, way](float dt) { (context.flow().*way)(dt); }, 0.0f, key);
}

bool LayerBase::initPanel() {
    // The qualified name bypasses virtual dispatch, so a panel's own init() can call initPanel()
    // without calling itself again.
    if (!LayerBase::init()) return false;
    initData();
    initView();
    scheduleUpdate();
    registerTouch();
    return true;
}

bool LayerBase::onTouchBegan(eng::Touch*, eng::Event*) { return true; }

void LayerBase::onTouchMoved(eng::Touch*, eng::Event*) {}

void LayerBase::onTouchEnded(eng::Touch*, eng::Event*) {}

void LayerBase::onTouchCancelled(eng::Touch*, eng::Event*) {}

void LayerBase::listenForTouches(bool swallow) {
    touchListener_ = eng::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(swallow);
    // The listener's callbacks go through the virtual hooks, so a panel's override is reached
    // without binding anything anew.
    touchListener_->onTouchBegan = [this](eng::Touch* t, eng::Event* e) {
        return onTouchBegan(t, e);
    };
    touchListener_->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) {
        onTouchCancelled(t, e);
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchListener_.get(), this);
}

eng::ui::Widget* LayerBase::releasedButton(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    auto* button = dynamic_cast<eng::ui::Widget*>(sender);
    if (!button) return nullptr;
    if (type == eng::ui::Widget::TouchEventType::BEGAN) {
        playPressSound(button->getTag());
        return nullptr;
    }
    // A touch that moves or is cancelled gives null here, so a press that does not end on the
    // button triggers no action.
    return type == eng::ui::Widget::TouchEventType::ENDED ? button : nullptr;
}

void LayerBase::playPressSound(int) { context_.audio().playButtonSound(); }
