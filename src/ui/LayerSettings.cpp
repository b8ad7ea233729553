// The settings panel.
#include "ui/LayerSettings.h"

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"

#include "common/DialogScene.h"
#include "common/GameContext.h"
#include "common/NodeTool.h"
#include "data/Settings.h"
#include "platform/Audio.h"
#include "ui/SpeedButton.h"

#include <algorithm>
#include <string>

namespace {

// Shows a dialog scene whose panel lets the player change the stored settings. The path in runs
// from open through createDialog, which puts the panel over a veiled picture of the running scene,
// to initView, which places the card, the buttons and the two volume numbers. A released button
// goes to press, which changes one value in a copy of the settings, hands the copy to the store
// and has refreshData redraw from there. The panel therefore holds no settings of its own, only
// the widgets. Both the close button and the back key end in close.
constexpr const char* CARD = "ui/settings.png";
constexpr const char* SWITCH_ON = "ui/optOn.png";
constexpr const char* SWITCH_OFF = "ui/optOff.png";
constexpr const char* CLOSE_PICTURE = "ball/back0.png";
constexpr uint8_t VEIL_OPACITY = 210;
constexpr int LABEL_STYLE = 9;
constexpr float LABEL_SCALE = 0.8f;

// The card's rows, as its picture lays them out: the card is centred on the screen, its first
// row FIRST_ROW below its top edge and each next one ROW_GAP lower.
constexpr float CARD_HEIGHT = 640.0f;
constexpr float FIRST_ROW = 130.0f;
constexpr float ROW_GAP = 90.0f;
// Columns of the controls, from the screen's left edge (the card spans 40..500).
constexpr float MINUS_X = 306.0f;
constexpr float NUMBER_X = 378.0f;
constexpr float PLUS_X = 450.0f;
constexpr float SWITCH_X = 420.0f;

}  // namespace

bool LayerSettings::open(GameContext& context) {
    eng::Director* director = eng::Director::getInstance();
    // Checked before anything is built, because createDialog passes the running scene on without
    // testing it for null.
    if (director->hasPendingScene() || !director->getRunningScene()) return false;
    eng::Scene* dialog = createDialog(context);
    if (!dialog) return false;
    director->pushScene(dialog);
    return true;
}

eng::Scene* LayerSettings::createDialog(GameContext& context) {
    eng::Director* director = eng::Director::getInstance();
    // The dialog's name is the panel's: tools see "settings" once.
    eng::Scene* scene = DialogScene::createOver(PanelName::NONE, director->getRunningScene(),
                                                eng::Color4B(0, 0, 0, VEIL_OPACITY));
    if (!scene) return nullptr;
    LayerSettings* panel = create(context);
    if (!panel) return nullptr;
    // The scene holds the panel as its child, and close relies on that: it finds its dialog
    // through getScene.
    scene->addChild(panel, 1);
    return scene;
}

LayerSettings* LayerSettings::create(GameContext& context) {
    auto* panel = new LayerSettings(context);
    return eng::createWith(panel, panel->init());
}

bool LayerSettings::init() { return initPanel(); }

void LayerSettings::initView() {
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    float top = visible.height * 0.5f + CARD_HEIGHT * 0.5f;
    // Row 0 is the top one, and y grows upwards. On a screen 960 high the card's top edge is at
    // 480 + 320 = 800, so row 0 lies at 800 - 130 = 670 and row 5 at 670 - 450 = 220.
    auto row = [top](int index) { return top - FIRST_ROW - ROW_GAP * static_cast<float>(index); };

    // Without its picture the card is left out and the controls still work. They go in at z order
    // 1, so they draw over it.
    if (eng::Sprite* card = eng::Sprite::create(CARD)) {
        card->setPosition(visible.width * 0.5f, visible.height * 0.5f);
        addChild(card);
    }
    addControl(Control::MUSIC_DOWN, "ui/optMinus.png", eng::Vec2(MINUS_X, row(0)));
    addControl(Control::MUSIC_UP, "ui/optPlus.png", eng::Vec2(PLUS_X, row(0)));
    addControl(Control::EFFECTS_DOWN, "ui/optMinus.png", eng::Vec2(MINUS_X, row(1)));
    addControl(Control::EFFECTS_UP, "ui/optPlus.png", eng::Vec2(PLUS_X, row(1)));
    // The switches start on the off picture and the speed button on that of speed 1, whatever the
    // store says; refreshData at the end puts the right ones in.
    addControl(Control::AIM_GUIDE, SWITCH_OFF, eng::Vec2(SWITCH_X, row(2)));
    addControl(Control::SPEED, SpeedButton::pictureOf(1), eng::Vec2(SWITCH_X, row(3)));
    addControl(Control::COLOUR_BLIND, SWITCH_OFF, eng::Vec2(SWITCH_X, row(4)));
    addControl(Control::REDUCED_MOTION, SWITCH_OFF, eng::Vec2(SWITCH_X, row(5)));
    addControl(Control::CLOSE, CLOSE_PICTURE, eng::Vec2(40, visible.height - 40));

    // The pairs hold the addresses of the member pointers, so the loop fills the fields
    // themselves. The row numbers match those of the volume buttons above.
    for (auto [label, index] : {std::pair{&musicLabel_, 0}, std::pair{&effectsLabel_, 1}}) {
        *label = NodeTool::createLabelAtlas(100.0f, eng::Vec2(NUMBER_X, row(index)), LABEL_STYLE);
        // A label that could not be made stays null, and refreshData passes over it.
        if (!*label) continue;
        (*label)->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        (*label)->setScale(LABEL_SCALE);
        addChild(*label, 1);
    }
    // Has to come last: it skips widgets that do not exist yet, so an earlier call would leave the
    // starting pictures and numbers on show.
    refreshData();
}

// Makes one button and files it under its control. If the picture gives no button, the control has
// no entry, getControl answers null for it and the redraw leaves it out.
void LayerSettings::addControl(Control control, const char* picture, const eng::Vec2& at) {
    eng::ui::Button* button = eng::ui::Button::create(picture);
    if (!button) return;
    button->setPosition(at);
    button->addTouchEventListener([this, control](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        // The sound comes with the press, the change only with the release; other touch events do
        // nothing here.
        if (type == eng::ui::Widget::TouchEventType::BEGAN) context_.audio().playButtonSound();
        if (type == eng::ui::Widget::TouchEventType::ENDED) press(control);
    });
    addChild(button, 1);
    controls_[control] = button;
}

void LayerSettings::registerTouch() {
    // The panel covers the screen: nothing under it takes a touch.
    listenForTouches(true);
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
        // The key needs no test of its own, since close does nothing unless this panel's dialog is
        // the running scene.
        if (key == eng::KeyCode::BACK) close();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keys, this);
}

eng::ui::Button* LayerSettings::getControl(Control control) const {
    auto found = controls_.find(control);
    return found == controls_.end() ? nullptr : found->second;
}

void LayerSettings::showSwitch(Control control, bool on) {
    if (eng::ui::Button* button = getControl(control)) {
        button->loadTextureNormal(on ? SWITCH_ON : SWITCH_OFF);
    }
}

// Reads the store again instead of taking the values from press, so the panel shows what was
// really kept after clamping.
void LayerSettings::refreshData() {
    const Settings::Values& v = context_.settings().get();
    if (musicLabel_) musicLabel_->setString(std::to_string(v.musicVolume));
    if (effectsLabel_) effectsLabel_->setString(std::to_string(v.effectsVolume));
    showSwitch(Control::AIM_GUIDE, v.aimGuide);
    showSwitch(Control::COLOUR_BLIND, v.colourBlind);
    showSwitch(Control::REDUCED_MOTION, v.reducedMotion);
    if (eng::ui::Button* speed = getControl(Control::SPEED)) {
        speed->loadTextureNormal(SpeedButton::pictureOf(v.defaultSpeed));
    }
}

void LayerSettings::press(Control control) {
    // Closing returns before the store is touched, so it writes nothing; the CLOSE case in the
    // switch below only completes the list of controls.
    if (control == Control::CLOSE) {
        close();
        return;
    }
    // A copy of all the values, since the store takes them back as a whole: the ones not changed
    // here must go back as they were.
    Settings::Values v = context_.settings().get();
    switch (control) {
        case Control::MUSIC_DOWN:
            // The step may leave the range here. From 0 this gives -10, which the store turns into
            // 0, and the number shown stays 0.
            v.musicVolume -= VOLUME_STEP;
            break;
        case Control::MUSIC_UP:
            v.musicVolume += VOLUME_STEP;
            break;
        case Control::EFFECTS_DOWN:
            v.effectsVolume -= VOLUME_STEP;
            break;
        case Control::EFFECTS_UP:
            v.effectsVolume += VOLUME_STEP;
            break;
        case Control::AIM_GUIDE:
            v.aimGuide = !v.aimGuide;
            break;
        case Control::SPEED:
            v.defaultSpeed = Settings::nextSpeed(v.defaultSpeed);
            break;
        case Control::COLOUR_BLIND:
            v.colourBlind = !v.colourBlind;
            break;
        case Control::REDUCED_MOTION:
            v.reducedMotion = !v.reducedMotion;
            break;
        case Control::CLOSE:
            break;
    }
    // The store clamps the volumes to 0..100.
    context_.settings().set(v);
    refreshData();
}

// The scene comparison matters because popScene takes off the top scene, whichever it is: with
// another dialog over this one, the wrong one would go.
void LayerSettings::close() {
    eng::Director* director = eng::Director::getInstance();
    // Two closes in one frame gap would pop what lies below too.
    if (director->hasPendingScene() || getScene() != director->getRunningScene()) return;
    director->popScene();
}
