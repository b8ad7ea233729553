// The store panel: the round's result, two rewarded videos for coins, rank, sharing, ball shop.
#include "menu/LayerStore.h"

#include "engine/actions/ActionInterval.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleBurst.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/GUIReader.h"
#include "engine/ui/Helper.h"
#include "engine/ui/SceneReader.h"

#include "common/GameContext.h"
#include "common/NodeTool.h"
#include "data/GameData.h"
#include "data/RunState.h"
#include "data/Settings.h"
#include "menu/LayerBuy.h"
#include "menu/MenuScene.h"
#include "platform/Audio.h"
#include "platform/PlatformBridge.h"

namespace {

// Builds the panel once in initView: background, veil, widgets from two files, three numbers and a
// hidden ribbon. refreshData writes the final numbers from GameData and GlobalsData, while update
// runs the new best moment and keeps the video buttons in step with GlobalsData::curWatchVideoSum.
// setShowHide only marks that moment as pending; update starts it later and counts the level
// number up frame by frame. Touches from the buttons meet in touchEvent, which reads the same
// video count to choose what to offer.
constexpr const char* BACKGROUND = "block/bgStore.png";
constexpr const char* SCENE_FILE = "publish/02tongjiScene.json";
constexpr const char* UI_FILE = "publish/tumboUi_2.json";

constexpr int PANEL_Z = 1;
constexpr uint8_t VEIL_OPACITY = 160;

// The HUD's level digits: the level reached is the largest thing on the card.
constexpr float LEVEL_SCALE = 1.35f;
constexpr float SMALL_NUMBER_SCALE = 0.8f;

// The moment of a new best level.
constexpr const char* RIBBON = "store/newbest.png";
constexpr const char* SPARKS_FILE = "block/zhuankuaiParticle_1.plist";
constexpr const char* SPARKS_PICTURE = "block/lizi1.png";
constexpr int MOMENT_Z = 2;
constexpr float COUNT_SECONDS = 1.2f;
constexpr float RIBBON_ROTATION = 8.0f;
constexpr float RIBBON_SCALE = 0.8f;
constexpr float POP_SCALE = 1.7f;
constexpr float POP_SECONDS = 0.25f;

const eng::Color3B USED_UP(100, 100, 100);
const eng::Vec2 CENTRE_ANCHOR(0.5f, 0.5f);

// A label that could not be created is skipped, so callers need no check of their own.
void setText(eng::LabelAtlas* label, int value) {
    if (label) label->setString(NodeTool::makeStr("%d", value));
}

// The label starts at 0 and gets its real value from refreshData. The centred anchor makes it grow
// to both sides as digits are added, and makes a change of scale stay in place.
eng::LabelAtlas* addNumber(eng::Node* parent, int style, const eng::Vec2& position, float scale) {
    eng::LabelAtlas* label = NodeTool::createLabelAtlas(0, position, style);
    if (!label) return nullptr;
    label->setAnchorPoint(CENTRE_ANCHOR);
    label->setScale(scale);
    parent->addChild(label, PANEL_Z);
    return label;
}

}  // namespace

LayerStore* LayerStore::create(GameContext& context, MenuScene* scene) {
    auto* panel = new LayerStore(context);
    panel->menuScene_ = scene;
    return eng::createWith(panel, panel->init());
}

bool LayerStore::init() { return initPanel(); }

void LayerStore::initView() {
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    float w = visible.width;
    float h = visible.height;
    setContentSize(visible);

    if (eng::Sprite* background = eng::Sprite::create(BACKGROUND)) {
        background->setPosition(w * 0.5f, h * 0.5f);
        addChild(background, PANEL_Z);
    }
    if (auto* veil = eng::LayerColor::create(eng::Color4B(0, 0, 0, VEIL_OPACITY), w, h)) {
        addChild(veil, PANEL_Z);
    }

    // Either file may be missing (the readers log it): the panel then shows its numbers only.
    sceneRoot_ = eng::ui::SceneReader::getInstance()->createNodeWithSceneFile(SCENE_FILE);
    if (sceneRoot_) addChild(sceneRoot_, PANEL_Z);
    uiRoot_ = eng::ui::GUIReader::getInstance()->widgetFromJsonFile(UI_FILE);
    if (uiRoot_) {
        addChild(uiRoot_, PANEL_Z);
        auto onTouch = [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
            touchEvent(sender, type);
        };
        for (int tag : {TAG_VIDEO_PLATE, TAG_FIRST_VIDEO, TAG_BALL_SHOP, TAG_CLOSE, TAG_RANK,
                        TAG_SHARE, TAG_SECOND_VIDEO}) {
            if (auto* button = eng::ui::findChildByTag<eng::ui::Widget>(uiRoot_, tag)) {
                button->addTouchEventListener(onTouch);
            }
        }
        videoPlate_ = eng::ui::findChildByTag(uiRoot_, TAG_VIDEO_PLATE);
        firstWatchedMark_ = eng::ui::findChildByTag(uiRoot_, TAG_FIRST_WATCHED);
        secondVideoBtn_ = eng::ui::findChildByTag(uiRoot_, TAG_SECOND_VIDEO);
        firstVideoBtn_ = eng::ui::findChildByTag(uiRoot_, TAG_FIRST_VIDEO);
        if (firstWatchedMark_) firstWatchedMark_->setVisible(false);
        if (secondVideoBtn_) secondVideoBtn_->setVisible(false);
    }

    moneyLabel_ = addNumber(this, LABEL_SMALL, eng::Vec2(200, h - 398), SMALL_NUMBER_SCALE);
    levelLabel_ = addNumber(this, LABEL_LARGE, eng::Vec2(w * 0.5f, h - 325), LEVEL_SCALE);
    maxLevelLabel_ = addNumber(this, LABEL_SMALL, eng::Vec2(w - 140, h - 398), SMALL_NUMBER_SCALE);
    if (eng::Sprite* ribbon = eng::Sprite::create(RIBBON)) {
        // Pinned on the top right corner of the level well.
        ribbon->setPosition(w * 0.5f + 145, h - 246);
        ribbon->setScale(RIBBON_SCALE);
        ribbon->setRotation(RIBBON_ROTATION);
        ribbon->setVisible(false);
        addChild(ribbon, MOMENT_Z);
        newBestRibbon_ = ribbon;
    }

    refreshData();
    // Both videos are offered again with every menu scene, that is after every round.
    context_.run().storeVideosWatched = 0;
}

void LayerStore::registerTouch() { listenForTouches(false); }

void LayerStore::setShowHide(bool show) {
    // While shown, the panel keeps every touch from the main menu beneath it.
    if (touchListener_) touchListener_->setSwallowTouches(show);
    setVisible(show);
    // Shown with a round's result: a best level beaten in that round gets its moment. Its
    // number counts up from 0 once the panel is on screen, so it shows 0 until then.
    if (show && context_.progress().takeNewBest()) {
        newBestPending_ = true;
        setText(levelLabel_, 0);
    }
}

void LayerStore::startNewBestMoment() {
    bool reduced = context_.settings().get().reducedMotion;
    context_.audio().playEffect(EFFECT_PRIZE);
    countElapsed_ = 0.0f;
    setText(levelLabel_, 0);
    if (newBestRibbon_) {
        newBestRibbon_->setVisible(true);
        if (!reduced) {
            newBestRibbon_->setScale(0.0f);
            newBestRibbon_->runAction(eng::ScaleTo::create(POP_SECONDS, RIBBON_SCALE));
        }
    }
    if (reduced || !levelLabel_) return;
    levelLabel_->setScale(POP_SCALE);
    levelLabel_->runAction(eng::ScaleTo::create(POP_SECONDS, LEVEL_SCALE));
    if (eng::ParticleBurst* burst = eng::ParticleBurst::create(SPARKS_FILE, SPARKS_PICTURE)) {
        burst->setPosition(levelLabel_->getPosition());
        addChild(burst, MOMENT_Z);
    }
}

void LayerStore::refreshData() {
    GameData& data = context_.progress();
    countElapsed_ = -1.0f;  // fresh numbers end a count-up at its goal
    setText(moneyLabel_, data.getMoneyNum());
    setText(levelLabel_, newBestPending_ ? 0 : context_.run().currentLevel + 1);
    setText(maxLevelLabel_, data.getMaxLevel());
}

void LayerStore::update(float dt) {
    // The moment waits until the panel is on screen, past the fade from the round.
    if (newBestPending_ && isVisible() && menuScene_ &&
        eng::Director::getInstance()->getRunningScene() == menuScene_) {
        newBestPending_ = false;
        startNewBestMoment();
    } else if (countElapsed_ >= 0.0f) {
        countElapsed_ += dt;
        int goal = context_.run().currentLevel + 1;
        float t = countElapsed_ >= COUNT_SECONDS ? 1.0f : countElapsed_ / COUNT_SECONDS;
        float eased = 1.0f - (1.0f - t) * (1.0f - t);
        setText(levelLabel_, static_cast<int>(static_cast<float>(goal) * eased + 0.5f));
        if (t >= 1.0f) countElapsed_ = -1.0f;
    }
    int watched = context_.run().storeVideosWatched;
    if (watched > 0) {
        if (firstWatchedMark_) firstWatchedMark_->setVisible(true);
        if (secondVideoBtn_) secondVideoBtn_->setVisible(true);
        if (firstVideoBtn_) firstVideoBtn_->setVisible(false);
    }
    if (watched > 1 && videoPlate_) videoPlate_->setColor(USED_UP);
}

void LayerStore::touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    auto* widget = releasedButton(sender, type);
    if (!widget) return;

    switch (widget->getTag()) {
        case TAG_VIDEO_PLATE:
        case TAG_FIRST_VIDEO:
        case TAG_SECOND_VIDEO: {
            int watched = context_.run().storeVideosWatched;
            if (watched > 1) break;  // both videos of this round are used up
            int id = watched == 0 ? VIDEO_ID_STORE_FIRST : VIDEO_ID_STORE_SECOND;
            context_.bridge().requestVideo(nullptr, id);
            break;
        }
        case TAG_BALL_SHOP:
            // The ball shop opens over this panel, which stays shown beneath it.
            if (menuScene_ && menuScene_->getBuyLayer())
                menuScene_->getBuyLayer()->setShowHide(true);
            break;
        case TAG_CLOSE:
            setShowHide(false);
            break;
        case TAG_RANK:
            PlatformBridge::showRank(context_.progress().getMaxLevel());
            break;
        case TAG_SHARE:
            PlatformBridge::share(context_.progress().getPreLevel());
            break;
        default:
            break;
    }
}
