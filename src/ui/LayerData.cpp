// The round's heads-up display and its dialogs.
#include "ui/LayerData.h"

#include "engine/actions/ActionInterval.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/GUIReader.h"

#include "common/DialogScene.h"
#include "common/GameContext.h"
#include "common/NodeTool.h"
#include "common/SceneFlow.h"
#include "data/DailyBoard.h"
#include "data/GameData.h"
#include "data/RunState.h"
#include "game/GameRun.h"
#include "platform/Audio.h"
#include "platform/PlatformBridge.h"
#include "ui/LayerSettings.h"
#include "ui/ReviveOfferFrame.h"

#include <string>

namespace {

// Counts the round's clock and the x2 skill's cooldown down frame by frame, keeps the labels in
// step with the stored data, and opens the pause and help dialogs over the round. Setup builds the
// widgets and sets both clocks; each update then steps the clocks, shows charges and hints, turns
// a game over into a revive offer and rewrites the labels. Taps on the HUD and in the dialogs are
// told apart by widget tag. A tap starts the skill in the round, and the next won level starts its
// cooldown.
constexpr const char* UI_FILE = "publish/tumboUi_1.json";

// Widgets of the UI file, and the HUD's own button.
constexpr int TAG_PAUSE = 1000;
constexpr int TAG_HELP = 1001;
// Given in initView to a button made in code, not read from the UI file. It shares the switch in
// touchEvent with the two tags above, so it must differ from both.
constexpr int TAG_DOUBLE_SKILL = 1002;
constexpr int TAG_ROUND_COINS = 527;
// Shared by the three hint pictures and the small cross, so a lookup by tag cannot tell them
// apart; use the member pointers.
constexpr int TAG_HINT = 3000;

// Buttons of the pause dialog and the help page.
constexpr int TAG_RESUME = 167;
constexpr int TAG_GIVE_UP = 168;
constexpr int TAG_SOUND = 169;
constexpr int TAG_SETTINGS = 170;

// Both clocks count update calls, not seconds, and are divided by this only for display. At this
// rate 1800 frames are 30 seconds and 3600 are 60.
constexpr int FRAMES_PER_SECOND = 60;
constexpr int ROUND_FRAMES = 108000;  // 30 minutes
constexpr int FIRST_COOLDOWN_FRAMES = 1800;
constexpr int LONG_COOLDOWN_FRAMES = 3600;  // after the second use

// The cooldown clock's left end: its five characters end 8 points left of the x2 button.
constexpr float COOLDOWN_FROM_RIGHT = 160.0f;

constexpr int HUD_Z = 1;
constexpr int HINT_Z = 18;
constexpr int CROSS_Z = 16;
constexpr int DIALOG_Z = 1;

constexpr float PULSE_INTERVAL = 4.0f;
constexpr float PULSE_TIME = 0.3f;
constexpr float PULSE_SCALE = 1.2f;
constexpr uint8_t VEIL_OPACITY = 210;

// The daily round's mark, between the coins and the best in the top band's right column.
constexpr const char* DAILY_FONT = "fonts/hud.fnt";
// Puts the mark 60 points above the best level, which sits 140 below the top edge.
constexpr float DAILY_FROM_TOP = 80.0f;
constexpr float DAILY_SCALE = 0.7f;
const eng::Color3B DAILY_COLOUR(255, 96, 110);

const eng::Color3B GREYED(100, 100, 100);
const eng::Color3B ACTIVE(180, 50, 50);
const eng::Vec2 HINT_POSITION(310, 160);
const eng::Vec2 CENTRE_ANCHOR(0.5f, 0.5f);
const eng::Vec2 LEFT_MIDDLE_ANCHOR(0, 0.5f);

// Widgets stay null when their picture or file could not be loaded, so the methods below go
// through this and its two neighbours instead of testing each pointer.
void setVisibleIf(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

bool shown(const eng::Node* node) { return node && node->isVisible(); }

void setText(eng::LabelAtlas* label, const std::string& text) {
    if (label) label->setString(text);
}

void addLabel(eng::Node* parent, eng::LabelAtlas* label, const eng::Vec2& anchor) {
    if (!label) return;
    label->setAnchorPoint(anchor);
    parent->addChild(label, HUD_Z);
}

// Hints start hidden and are switched on by update. Returns null when the picture cannot be made,
// and the member then stays null for the rest of the round.
eng::Sprite* addHint(eng::Node* parent, const char* image, const eng::Vec2& position, int z) {
    eng::Sprite* sprite = eng::Sprite::create(image);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(CENTRE_ANCHOR);
    sprite->setPosition(position);
    sprite->setVisible(false);
    parent->addChild(sprite, z, TAG_HINT);
    return sprite;
}

}  // namespace

LayerData* LayerData::create(GameContext& context, GameRun* round) {
    auto* layer = new LayerData(context);
    // Must be set before init: initView already asks the round whether it is a daily one. It may
    // be null, and the methods below then fall back to plain values.
    layer->run_ = round;
    return eng::createWith(layer, layer->init());
}

bool LayerData::init() { return initPanel(); }

void LayerData::registerTouch() {
    // The HUD hears every touch but leaves it to the game layer as well.
    listenForTouches(false);
}

// Builds the display and sets the starting values: 108000 frames for the round and 1800 for the
// cooldown, with no uses counted. A restored round must therefore call resumeClocks after this, or
// its values would be overwritten.
void LayerData::initView() {
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    float w = visible.width;
    float h = visible.height;
    auto onTouch = [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
        touchEvent(sender, type);
    };

    // A missing UI file leaves the round without pause and help (the reader logs it).
    if (eng::ui::Widget* root = eng::ui::GUIReader::getInstance()->widgetFromJsonFile(UI_FILE)) {
        uiRoot = root;
        addChild(root, HUD_Z);
        // Only direct children of the root are searched; a tag that is absent or not on a widget
        // is passed over, and that button simply does nothing.
        for (int tag : {TAG_PAUSE, TAG_HELP}) {
            if (auto* button = dynamic_cast<eng::ui::Widget*>(root->getChildByTag(tag))) {
                button->addTouchEventListener(onTouch);
            }
        }
    }

    doubleSkillBtn = eng::ui::Button::create("ball/f004.png");
    if (doubleSkillBtn) {
        addChild(doubleSkillBtn, HUD_Z, TAG_DOUBLE_SKILL);
        doubleSkillBtn->setPosition(w - 50, 40);
        // Grey matches the cooldown that is already running when the round begins; update turns
        // the button white once it ends.
        doubleSkillBtn->setColor(GREYED);
        doubleSkillBtn->addTouchEventListener(onTouch);
    }
    // One pulse takes 0.3 seconds to grow and 0.3 to shrink, so it is over long before the next
    // one starts 4 seconds later. Keep the interval above that sum, or the relative scalings would
    // overlap.
    schedule([this](float dt) { changeSkillBtn(dt); }, PULSE_INTERVAL, "changeSkillBtn");

    GameData& data = context_.progress();
    // Levels are stored from zero and shown from one: a stored 0 reads as 1.
    float level = static_cast<float>(context_.run().currentLevel + 1);
    levelLabel = NodeTool::createLabelAtlas(level, eng::Vec2(w * 0.5f, h - 130), LABEL_LARGE);
    addLabel(this, levelLabel, CENTRE_ANCHOR);
    // Shows the level until the first refresh writes the best one.
    maxLevelLabel = NodeTool::createLabelAtlas(level, eng::Vec2(w - 50, h - 140), LABEL_SMALL);
    addLabel(this, maxLevelLabel, CENTRE_ANCHOR);
    float coins = static_cast<float>(data.getMoneyNum());
    moneyLabel = NodeTool::createLabelAtlas(coins, eng::Vec2(35, 40), LABEL_SMALL);
    addLabel(this, moneyLabel, LEFT_MIDDLE_ANCHOR);
    if (moneyLabel) moneyLabel->setColor(eng::Color3B::yellow());

    gameTimeLeft_ = ROUND_FRAMES;
    std::string clock = NodeTool::timeStr(ROUND_FRAMES / FRAMES_PER_SECOND, 1);
    gameTimeLabel =
        NodeTool::createLabelAtlasStr(clock, eng::Vec2(w * 0.5f - 100, h - 50), TEXT_ROUND_CLOCK);
    addLabel(this, gameTimeLabel, LEFT_MIDDLE_ANCHOR);

    // The skill starts on cooldown, so useDoubleSkill refuses every tap until these frames have
    // run out.
    doubleSkillCD_ = FIRST_COOLDOWN_FRAMES;
    doubleSkillUseNum_ = 0;
    std::string cooldown = NodeTool::timeStr(FIRST_COOLDOWN_FRAMES / FRAMES_PER_SECOND, 1);
    // Beside the greyed button, not over its x2, which neither could then be read.
    skillTimeLabel = NodeTool::createLabelAtlasStr(cooldown, eng::Vec2(w - COOLDOWN_FROM_RIGHT, 40),
                                                   TEXT_COOLDOWN);
    addLabel(this, skillTimeLabel, LEFT_MIDDLE_ANCHOR);

    float charges = static_cast<float>(data.getDoubleSkillNum());
    doubleSkillNumLabel =
        NodeTool::createLabelAtlas(charges, eng::Vec2(w - 20, 15), LABEL_SMALL_LIGHT);
    addLabel(this, doubleSkillNumLabel, LEFT_MIDDLE_ANCHOR);
    if (doubleSkillNumLabel) {
        doubleSkillNumLabel->setColor(eng::Color3B::yellow());
        doubleSkillNumLabel->setScale(0.6f);
        // Stays hidden until update finds at least one charge in the stored data.
        doubleSkillNumLabel->setVisible(false);
    }
    if (run_ && run_->isDailyRound()) {
        // The day's round says so over its best, which is the day's own.
        if (auto* daily = eng::LabelBMFont::create("DAILY", DAILY_FONT)) {
            daily->setScale(DAILY_SCALE);
            daily->setColor(DAILY_COLOUR);
            daily->setPosition(w - 50, h - DAILY_FROM_TOP);
            addChild(daily, HUD_Z);
        }
    }
    tipSprite = addHint(this, "block/tishi.png", HINT_POSITION, HINT_Z);
    firstTipSprite = addHint(this, "block/hit_first.png", HINT_POSITION, HINT_Z);
    usedTipSprite = addHint(this, "block/hit.png", HINT_POSITION, HINT_Z);
    crossSprite = addHint(this, "ball/x.png", eng::Vec2(w - 25, 15), CROSS_Z);
    if (crossSprite) {
        // Anchored by its right edge at w - 25, while the charge count starts at w - 20, which
        // leaves a gap of 5 points however wide the cross is drawn.
        crossSprite->setAnchorPoint(eng::Vec2(1, 0.5f));
        crossSprite->setScale(0.5f);
        crossSprite->setColor(eng::Color3B::yellow());
    }
}

void LayerData::changeSkillBtn(float) {
    if (!doubleSkillBtn) return;
    auto* grow = eng::ScaleBy::create(PULSE_TIME, PULSE_SCALE);
    doubleSkillBtn->runAction(eng::Sequence::create({grow, grow->reverse()}));
}

ReviveOfferFrame* LayerData::getReviveOffer() const {
    auto* offer = dynamic_cast<ReviveOfferFrame*>(getChildByTag(ReviveOfferFrame::TAG_OFFER));
    // An offer that has closed but is still a child counts as no offer; otherwise update would
    // stay frozen behind it.
    return offer && offer->isOpen() ? offer : nullptr;
}

// Runs one step of the HUD. The order matters: the clocks move first, then charges and the game
// over are handled, and the labels are rewritten last, so they show what this step changed.
void LayerData::update(float) {
    // An open revive offer holds everything below, so neither the round's time nor the cooldown
    // runs while the player decides.
    if (getReviveOffer()) return;

    if (gameTimeLeft_ > 0) {
        gameTimeLeft_ -= 1;
        // The division drops the remainder: 107999 frames already show as 1799 seconds, and the
        // last 59 frames show as zero while the round still runs.
        setText(gameTimeLabel, NodeTool::timeStr(gameTimeLeft_ / FRAMES_PER_SECOND, 1));
        // Reached only on the step from 1 to 0. After it the outer check bars the branch, so the
        // round is finished and the menu scheduled once.
        if (gameTimeLeft_ == 0) {
            finishRound();
            scheduleWay(&SceneFlow::gotoMainMenuScene, "gotoMainMenuScene");
        }
    }

    if (doubleSkillCD_ > 0) {
        doubleSkillCD_ -= 1;
        if (skillTimeLabel) {
            skillTimeLabel->setVisible(true);
            skillTimeLabel->setString(NodeTool::timeStr(doubleSkillCD_ / FRAMES_PER_SECOND, 1));
        }
        // Fires only on the step that ends the cooldown, so the hint appears once and is not
        // switched on again after a touch hides it.
        if (doubleSkillCD_ == 0) {
            if (doubleSkillBtn) doubleSkillBtn->setColor(eng::Color3B::white());
            setVisibleIf(context_.progress().getIsFirstTime() ? firstTipSprite : tipSprite, true);
        }
    }
    // Also hides the clock in the very step that reached zero, where the branch above has just
    // made it visible.
    if (doubleSkillCD_ <= 0) setVisibleIf(skillTimeLabel, false);

    if (context_.progress().getDoubleSkillNum() >= 1) {
        setVisibleIf(crossSprite, true);
        setVisibleIf(doubleSkillNumLabel, true);
        if (doubleSkillBtn) doubleSkillBtn->setColor(eng::Color3B::white());
        // The bridge sets this flag when it pays the skill video's reward. Clearing it here shows
        // the hint once per reward; left set, the hint would return a frame after each touch that
        // hides it.
        if (context_.run().showDoubleSkillHint) {
            setVisibleIf(usedTipSprite, true);
            context_.run().showDoubleSkillHint = false;
        }
    }

    if (isGameOver_) {
        if (ReviveOfferFrame* offer = ReviveOfferFrame::create(context_)) {
            offer->showPopup(this, VIDEO_ID_REVIVE);
        }
        // Cleared so that one game over opens one offer. If the offer is declined, onPopupDeclined
        // finishes the round.
        isGameOver_ = false;
    }

    // These are the coins of this round, while moneyLabel shows the player's stored total.
    NodeTool::refreshNumberText(uiRoot, TAG_ROUND_COINS, getCurMoney());
    refreshData();
}

// Reads everything afresh from the stored data. As update ends with it, a change made elsewhere,
// such as a video reward, reaches the labels without any notice to the HUD.
void LayerData::refreshData() {
    GameData& data = context_.progress();
    setText(levelLabel, NodeTool::makeStr("%d", context_.run().currentLevel + 1));
    // A daily round shows the day's best: the player's own is not at stake in it.
    int best = run_ && run_->isDailyRound() ? context_.daily().best(run_->getRoundDay())
                                            : data.getMaxLevel();
    setText(maxLevelLabel, NodeTool::makeStr("%d", best));
    setText(moneyLabel, NodeTool::makeStr("%d", data.getMoneyNum()));
    setText(doubleSkillNumLabel, NodeTool::makeStr("%d", data.getDoubleSkillNum()));
}

// The common end for a round that ran out of time, was given up or had its revive declined.
// Without a round object only the level reached is saved, in its stored form that counts from
// zero.
void LayerData::finishRound() {
    if (run_) {
        run_->finishRound();
    } else {
        context_.progress().savePlayedLevel(context_.run().currentLevel);
    }
}

// Puts a saved round's clocks back; both times are in frames, not seconds. timeLeft must be above
// zero, because update ends the round only on the step from 1 to 0. The number of uses matters
// too, as it decides how long the next cooldown is.
void LayerData::resumeClocks(int timeLeft, int cooldownFrames, int uses) {
    gameTimeLeft_ = timeLeft;
    doubleSkillCD_ = cooldownFrames;
    doubleSkillUseNum_ = uses;
    setText(gameTimeLabel, NodeTool::timeStr(gameTimeLeft_ / FRAMES_PER_SECOND, 1));
    if (skillTimeLabel) {
        skillTimeLabel->setString(NodeTool::timeStr(doubleSkillCD_ / FRAMES_PER_SECOND, 1));
        skillTimeLabel->setVisible(doubleSkillCD_ > 0);
    }
    if (!doubleSkillBtn) return;
    // A running skill takes precedence over the ready colour. With neither case true the cooldown
    // is still running, and the button keeps the grey it got in initView.
    if (isDoubleSkill()) {
        doubleSkillBtn->setColor(ACTIVE);
    } else if (doubleSkillCD_ <= 0) {
        doubleSkillBtn->setColor(eng::Color3B::white());
    }
}

int LayerData::getCurMoney() const { return run_ ? run_->getCurMoneyNum() : 0; }

bool LayerData::isDoubleSkill() const { return run_ && run_->isDoubleSkill(); }

// Closes the skill's turn: it lasts until a level is won, and only then does its cooldown begin.
// The round must still report the skill as active when it calls this, or no cooldown would start.
void LayerData::levelWon() {
    refreshData();
    // Hidden only for the moment: the next update shows both again if a charge is stored.
    setVisibleIf(crossSprite, false);
    setVisibleIf(doubleSkillNumLabel, false);
    if (isDoubleSkill() && doubleSkillCD_ <= 0) {
        if (doubleSkillBtn) doubleSkillBtn->setColor(GREYED);
        // The use is already counted by now: after the first use the count is 1 and the cooldown
        // 1800 frames; from the second on it is 3600.
        doubleSkillCD_ = doubleSkillUseNum_ > 1 ? LONG_COOLDOWN_FRAMES : FIRST_COOLDOWN_FRAMES;
    }
}

void LayerData::touchEnded() {
    setVisibleIf(tipSprite, false);
    // The first time counts as over only if its hint was on screen, so touches made during the
    // opening cooldown do not use up the hint.
    if (shown(firstTipSprite)) {
        firstTipSprite->setVisible(false);
        context_.progress().saveIsFirstTime(false);
    }
    setVisibleIf(usedTipSprite, false);
}

void LayerData::touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    auto* widget = releasedButton(sender, type);
    if (!widget) return;
    switch (widget->getTag()) {
        case TAG_PAUSE:
            stopView();
            break;
        case TAG_HELP:
            stopAboutView();
            break;
        case TAG_DOUBLE_SKILL:
            useDoubleSkill();
            break;
        default:
            break;
    }
}

// The key may do only what a tap on the pause button could: it is ignored when the button is
// absent, hidden, disabled or closed to touches. A game over still waiting for its offer blocks it
// as well, so that no dialog slips in before the offer.
void LayerData::pauseFromKey() {
    if (getReviveOffer() || isGameOver_ || !uiRoot) return;
    auto* button = dynamic_cast<eng::ui::Widget*>(uiRoot->getChildByTag(TAG_PAUSE));
    if (!button || !button->isVisibleInTree() || !button->isEnabled() ||
        !button->isTouchEnabled()) {
        return;
    }
    context_.audio().playButtonSound();
    stopView();
}

void LayerData::resumeFromKey() {
    auto* dialog = dynamic_cast<DialogScene*>(eng::Director::getInstance()->getRunningScene());
    // Closes the pause dialog alone; the help page is left to its own button and the Back key.
    if (dialog && dialog->panelName() == PanelName::PAUSE) pressResume(dialog);
}

void LayerData::pressResume(eng::Scene* dialog) {
    eng::Node* button = dialog->getChildByTag(TAG_RESUME);
    // Ignores the key when the dialog is not the scene on show, for instance when another scene
    // lies over it.
    if (!button || button->getScene() != eng::Director::getInstance()->getRunningScene()) return;
    context_.audio().playButtonSound();
    popDialog(button);
}

void LayerData::closeOnBackKey(eng::Scene* dialog) {
    auto* keys = eng::EventListenerKeyboard::create();
    // On release, as every key of the game: the press may have begun on the scene below.
    keys->onKeyReleased = [this, dialog](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::BACK) pressResume(dialog);
    };
    // The listener is tied to the dialog, so it goes when the dialog goes. It also holds the HUD
    // by plain pointer, which relies on the round's scene staying on the stack beneath the dialog.
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keys, dialog);
}

void LayerData::useDoubleSkill() {
    // A second tap during the skill would otherwise spend another charge for nothing, and one
    // during the cooldown would skip the wait.
    if (isDoubleSkill() || doubleSkillCD_ > 0) return;
    GameData& data = context_.progress();
    if (data.getIsFirstTime()) {
        if (shown(firstTipSprite)) {
            data.saveIsFirstTime(false);
            firstTipSprite->setVisible(false);
        }
    } else if (shown(tipSprite)) {
        tipSprite->setVisible(false);
    }
    if (shown(usedTipSprite)) usedTipSprite->setVisible(false);

    // Without a charge the tap only asks for a video: no use is counted and the skill does not
    // start. Once the reward is in, the player has to tap again.
    if (data.getDoubleSkillNum() < 1) {
        // The video's reward gives the charge; the next update shows it.
        context_.bridge().requestVideo(nullptr, VIDEO_ID_DOUBLE_SKILL);
        return;
    }
    // Counted at the start of the skill, since levelWon picks the cooldown's length from it.
    doubleSkillUseNum_ += 1;
    data.saveDoubleSkillNum(0);
    refreshData();
    if (doubleSkillBtn) doubleSkillBtn->setColor(ACTIVE);
    if (run_) run_->setDoubleSkill(true);
}

eng::Scene* LayerData::createBackdropScene(PanelName name) {
    // A still picture of the round: the round itself is paused under the dialog.
    return DialogScene::createOver(name, getScene(), eng::Color4B(0, 0, 0, VEIL_OPACITY));
}

void LayerData::addDialogItem(eng::Scene* dialog, eng::Node* item, const eng::Vec2& position,
                              int tag) {
    // A picture that could not be loaded leaves out that one item, and the rest of the dialog
    // still opens.
    if (!item) return;
    item->setAnchorPoint(CENTRE_ANCHOR);
    item->setPosition(position);
    dialog->addChild(item, DIALOG_Z, tag);
    // Plain sprites fail this cast and stay without a listener, which is why they can share the
    // tag -1.
    if (auto* button = dynamic_cast<eng::ui::Widget*>(item)) {
        button->addTouchEventListener(
            [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
                stopTouchEvent(sender, type);
            });
    }
    NodeTool::scaleSize(item);
}

bool LayerData::mayOpenDialog() const {
    // Taps land on the HUD until the pushed dialog takes over at the end of the frame: a second
    // tap in that gap (or one while any scene change waits) must not stack a second dialog.
    eng::Director* director = eng::Director::getInstance();
    // The first test covers a scene change that is still waiting, the second a HUD whose scene is
    // already covered by another.
    return !director->hasPendingScene() && getScene() == director->getRunningScene();
}

void LayerData::stopView() {
    if (!mayOpenDialog()) return;
    eng::Scene* dialog = createBackdropScene(PanelName::PAUSE);
    if (!dialog) return;
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    float w = visible.width;
    float h = visible.height;
    addDialogItem(dialog, eng::Sprite::create("block/stop01.png"), eng::Vec2(w * 0.5f, h * 0.5f),
                  -1);
    addDialogItem(dialog, eng::ui::Button::create("block/stop03.png"), eng::Vec2(50, h - 130),
                  TAG_RESUME);
    eng::ui::Button* sound = eng::ui::Button::create("block/stop04.png", "", "block/stop05.png");
    // The third picture is the one shown when the button is not bright, so the dialog opens with
    // the current sound state. Later taps keep it in step in stopTouchEvent.
    if (sound) sound->setBright(context_.audio().musicOn());
    addDialogItem(dialog, sound, eng::Vec2(150, h - 130), TAG_SOUND);
    addDialogItem(dialog, eng::ui::Button::create("ui/gearPause.png"), eng::Vec2(250, h - 130),
                  TAG_SETTINGS);
    addDialogItem(dialog, eng::ui::Button::create("block/stop02.png"), eng::Vec2(w - 70, h - 130),
                  TAG_GIVE_UP);
    closeOnBackKey(dialog);
    eng::Director::getInstance()->pushScene(dialog);
}

void LayerData::stopAboutView() {
    if (!mayOpenDialog()) return;
    eng::Scene* dialog = createBackdropScene(PanelName::HELP);
    if (!dialog) return;
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    addDialogItem(dialog, eng::Sprite::create("ball/about.png"),
                  eng::Vec2(visible.width * 0.5f, visible.height * 0.5f), -1);
    // Carries the resume tag on purpose: stopTouchEvent and pressResume then close this page just
    // as they close the pause dialog.
    addDialogItem(dialog, eng::ui::Button::create("ball/back0.png"),
                  eng::Vec2(40, visible.height - 40), TAG_RESUME);
    closeOnBackKey(dialog);
    eng::Director::getInstance()->pushScene(dialog);
}

// Returns true only when this call closed the dialog. Giving up depends on that answer to finish
// the round once, even if two buttons are released in the same frame.
bool LayerData::popDialog(eng::Node* button) {
    // Two releases in one frame would pop the round too (and with it end the game): only the
    // dialog that is showing can be closed, once.
    eng::Director* director = eng::Director::getInstance();
    if (director->hasPendingScene() || button->getScene() != director->getRunningScene()) {
        return false;
    }
    director->popScene();
    return true;
}

void LayerData::onPopupDeclined(int id) {
    // Declining any other video leaves the round running; only a refused revive ends it.
    if (id == VIDEO_ID_REVIVE) finishRound();
    LayerBase::onPopupDeclined(id);
}

// Serves the buttons of both dialogs, though it is a method of the HUD that lies beneath them.
void LayerData::stopTouchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    auto* widget = releasedButton(sender, type);
    if (!widget) return;
    switch (widget->getTag()) {
        case TAG_RESUME:
            popDialog(widget);
            break;
        case TAG_SOUND:
            // True means the sound is on: the button turns it off and shows it dimmed.
            if (context_.audio().musicOn()) {
                context_.audio().setSoundOn(false);
                widget->setBright(false);
            } else {
                context_.audio().setSoundOn(true);
                widget->setBright(true);
            }
            break;
        case TAG_SETTINGS:
            LayerSettings::open(context_);
            break;
        case TAG_GIVE_UP:
            // The pop comes first because the way to the menu is scheduled on the HUD, whose scene
            // runs again only when the dialog is gone. If the pop is refused, the round is not
            // finished either.
            if (popDialog(widget)) {
                finishRound();
                scheduleWay(&SceneFlow::gotoMainMenuScene, "gotoMainMenuScene");
            }
            break;
        default:
            break;
    }
}
