// The revive offer pop-up.
#include "ui/ReviveOfferFrame.h"

#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"

#include "common/GameContext.h"
#include "platform/Audio.h"
#include "platform/PlatformBridge.h"

namespace {

constexpr uint8_t VEIL_OPACITY = 200;
constexpr int VEIL_Z = 20;
constexpr int VIEW_Z = 21;
constexpr int POPUP_Z = 20;
constexpr float BUTTON_Y_FROM_TOP = 550.0f;
constexpr float GIVE_UP_X = 160.0f;
constexpr float WATCH_X_FROM_MIDDLE = 100.0f;

}  // namespace

ReviveOfferFrame* ReviveOfferFrame::create(GameContext& context) {
    auto* offer = new ReviveOfferFrame(context);
    return eng::createWith(offer, offer->init());
}

// The hook is the bridge's, which outlives every offer: an offer going away takes its own.
ReviveOfferFrame::~ReviveOfferFrame() { context_.bridge().dropRewardHook(this); }

bool ReviveOfferFrame::init() {
    if (!LayerBase::init()) return false;
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    auto* veil =
        eng::LayerColor::create(eng::Color4B(0, 0, 0, VEIL_OPACITY), visible.width, visible.height);
    if (veil) addChild(veil, VEIL_Z);
    setContentSize(visible);
    scheduleUpdate();

    // Nothing under the offer can be touched.
    listenForTouches(true);
    setVisible(false);
    return true;
}

void ReviveOfferFrame::update(float) {}

void ReviveOfferFrame::showPopup(LayerBase* layer, int id) {
    // The offer is the HUD's child only while shown; keep it while it changes parent.
    eng::RefPtr<ReviveOfferFrame> keep(this);
    if (getParent()) removeFromParentAndCleanup(false);
    ownerLayer = layer;
    exiting = false;
    popupId = id;
    addFrameCount();
    // Every reward closes the open offer; with none open there is nothing to close.
    context_.bridge().setRewardHook([this](int reward) { onVideoReward(reward); }, this);
    setVisible(true);
    buildView();
    if (layer) layer->addChild(this, POPUP_Z, TAG_OFFER);
}

void ReviveOfferFrame::buildView() {
    // A reused offer must not stack a second view on the first.
    for (eng::Node* old : {panel_, giveUpButton_, watchButton_}) {
        if (old) old->removeFromParent();
    }
    panel_ = giveUpButton_ = watchButton_ = nullptr;

    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    float buttonY = visible.height - BUTTON_Y_FROM_TOP;
    if (eng::Sprite* picture = eng::Sprite::create("block/replay03.png")) {
        picture->setPosition(visible.width * 0.5f, visible.height * 0.5f);
        addChild(picture, VIEW_Z);
        panel_ = picture;
    }
    auto bind = [this](eng::ui::Button* button) {
        button->addTouchEventListener(
            [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
                touchEvent(sender, type);
            });
    };
    if (eng::ui::Button* button = eng::ui::Button::create("block/replay04.png")) {
        button->setPosition(GIVE_UP_X, buttonY);
        addChild(button, VIEW_Z, TAG_GIVE_UP);
        bind(button);
        giveUpButton_ = button;
    }
    if (eng::ui::Button* button = eng::ui::Button::create("block/replay02.png")) {
        button->setPosition(visible.width * 0.5f + WATCH_X_FROM_MIDDLE, buttonY);
        addChild(button, VIEW_Z, TAG_WATCH);
        bind(button);
        watchButton_ = button;
    }
}

void ReviveOfferFrame::touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (exiting) return;
    auto* widget = releasedButton(sender, type);
    if (!widget) return;
    if (widget->getTag() == TAG_WATCH) {
        // The offer stays open: the reward (or the player giving up) closes it.
        context_.bridge().requestVideo(nullptr, VIDEO_ID_REVIVE);
    } else if (widget->getTag() == TAG_GIVE_UP) {
        onPopupDeclined(popupId);
    }
}

void ReviveOfferFrame::onPopupDeclined(int id) {
    if (exiting) return;
    exiting = true;
    if (LayerBase* owner = liveOwner()) owner->onPopupDeclined(id);
    close();
}

void ReviveOfferFrame::onVideoReward(int id) {
    if (exiting) return;
    exiting = true;
    if (LayerBase* owner = liveOwner()) owner->onVideoReward(id);
    close();
}

void ReviveOfferFrame::close() {
    // Kept until the end of the frame: this may run inside one of its own buttons' callbacks.
    retain();
    autorelease();
    subFrameCount();
    setVisible(false);
    context_.bridge().dropRewardHook(this);
}

LayerBase* ReviveOfferFrame::liveOwner() const {
    // The owner is the layer the offer was added to; an owner that went away took the offer
    // out of its children on the way.
    return ownerLayer && getParent() == ownerLayer ? ownerLayer : nullptr;
}

void ReviveOfferFrame::subFrameCount() {
    if (frameCount > 0) frameCount -= 1;
    if (frameCount == 0 && getParent()) removeFromParent();
}
