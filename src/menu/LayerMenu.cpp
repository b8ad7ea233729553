// The main menu panel.
#include "menu/LayerMenu.h"

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/ui/Button.h"
#include "engine/ui/GUIReader.h"
#include "engine/ui/Helper.h"
#include "engine/ui/SceneReader.h"

#include "common/GameContext.h"
#include "common/NodeTool.h"
#include "common/SceneFlow.h"
#include "data/GameData.h"
#include "data/RunState.h"
#include "data/SavedRound.h"
#include "menu/LayerBuy.h"
#include "menu/LayerBuyHero.h"
#include "menu/LayerDaily.h"
#include "menu/LayerLottery.h"
#include "menu/LayerRank.h"
#include "menu/LayerStatistics.h"
#include "menu/MenuScene.h"
#include "platform/Audio.h"
#include "platform/PlatformBridge.h"
#include "ui/LayerSettings.h"

#include <string>
#include <tuple>

namespace {

// Panels added by the scene are separate nodes; this z-order only ranks the gear and the loaded
// buttons within this panel.
constexpr int UI_Z = 1;
constexpr int LABEL_Z = 1;
// Where the two level numbers sit, from the top of the screen.
constexpr float PRE_LEVEL_X_FROM_CENTRE = -100.0f;
constexpr float MAX_LEVEL_X_FROM_RIGHT = 150.0f;
constexpr float LEVEL_Y_FROM_TOP = 300.0f;

// Returns null when the label cannot be made. The caller stores that null as it is, so later code
// has to go through showLevel, which checks for it. The centred anchor makes a number grow to both
// sides of its place, so 9 and 10 share one middle.
eng::LabelAtlas* addLevelLabel(LayerMenu* panel, float value, const eng::Vec2& at) {
    eng::LabelAtlas* label = NodeTool::createLabelAtlas(value, at, LABEL_SMALL);
    if (!label) return nullptr;  // the digit strip is missing (logged by the label)
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    panel->addChild(label, LABEL_Z);
    return label;
}

// A panel the scene could not build stays closed.
void showPanel(LayerBase* panel) {
    if (panel) panel->setShowHide(true);
}

void showLevel(eng::LabelAtlas* label, int level) {
    if (label) label->setString(std::to_string(level));
}

}  // namespace

LayerMenu* LayerMenu::create(GameContext& context, MenuScene* scene) {
    auto* panel = new LayerMenu(context);
    panel->menuScene_ = scene;
    return eng::createWith(panel, panel->init());
}

bool LayerMenu::init() { return initPanel(); }

void LayerMenu::initView() {
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    setContentSize(visible);

    // Either file may be missing: the reader logs it and the panel goes on without it.
    titleRoot_ = eng::ui::SceneReader::getInstance()->createNodeWithSceneFile(TITLE_FILE);
    if (titleRoot_) addChild(titleRoot_);

    uiRoot_ = eng::ui::GUIReader::getInstance()->widgetFromJsonFile(UI_FILE);
    if (uiRoot_) {
        addChild(uiRoot_, UI_Z);
        auto onTouch = [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
            touchEvent(sender, type);
        };
        for (int tag :
             {TAG_SHARE, TAG_MORE, TAG_LOTTERY, TAG_BUY_BALL, TAG_PLAY, TAG_RANK, TAG_BUY_HERO}) {
            if (auto* button = eng::ui::findChildByTag<eng::ui::Widget>(uiRoot_, tag)) {
                button->addTouchEventListener(onTouch);
            }
        }
    }

    // Round buttons in the bottom band, clear of every button of the UI file.
    const std::tuple<const char*, float, int> corners[] = {
        {"ui/gear.png", visible.width - 46, TAG_SETTINGS},
        {"ui/daily.png", 46, TAG_DAILY},
        {"ui/stats.png", 126, TAG_STATISTICS},
    };
    for (const auto& [picture, x, tag] : corners) {
        eng::ui::Button* button = eng::ui::Button::create(picture);
        if (!button) continue;
        button->setPosition(x, 46);
        button->addTouchEventListener(
            [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
                touchEvent(sender, type);
            });
        addChild(button, UI_Z, tag);
    }

    context_.audio().playMusic();
    context_.run().currentHeroId = 0;

    // Both show the level being played until the scene's first refresh writes the saved ones.
    float level = static_cast<float>(context_.run().currentLevel + 1);
    preLevelLabel_ = addLevelLabel(this, level,
                                   eng::Vec2(visible.width * 0.5f + PRE_LEVEL_X_FROM_CENTRE,
                                             visible.height - LEVEL_Y_FROM_TOP));
    maxLevelLabel_ = addLevelLabel(
        this, level,
        eng::Vec2(visible.width - MAX_LEVEL_X_FROM_RIGHT, visible.height - LEVEL_Y_FROM_TOP));

    PlatformBridge::removeBanner();
}

void LayerMenu::registerTouch() { listenForTouches(true); }

void LayerMenu::refreshData() {
    GameData& data = context_.progress();
    showLevel(preLevelLabel_, data.getPreLevel());
    showLevel(maxLevelLabel_, data.getMaxLevel());
    // PLAY goes on with a kept round; its picture says so. A menu is built anew after every
    // round, so it never has to turn back.
    auto* play = uiRoot_ ? eng::ui::findChildByTag<eng::ui::Button>(uiRoot_, TAG_PLAY) : nullptr;
    if (play && !playContinues && SavedRound::exists(context_.store())) {
        playContinues = play->loadTextures(CONTINUE_IMAGE, CONTINUE_PRESSED_IMAGE, "");
    }
}

void LayerMenu::setShowHide(bool show) {
    if (show) {
        setVisible(true);
        if (touchListener_) touchListener_->setSwallowTouches(true);
    } else {
        if (touchListener_) touchListener_->setSwallowTouches(false);
        setVisible(false);
    }
}

void LayerMenu::touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    auto* button = releasedButton(sender, type);
    if (!button) return;
    switch (button->getTag()) {
        case TAG_PLAY:
            // Quick play always takes the first ball and hero, whatever the shops chose.
            context_.run().currentBallId = 1;
            context_.run().currentHeroId = 0;
            context_.audio().stopMusic();
            scheduleWay(&SceneFlow::playGame, "playGame");
            break;
        case TAG_BUY_BALL:
            showPanel(menuScene_ ? menuScene_->getBuyLayer() : nullptr);
            break;
        case TAG_BUY_HERO:
            showPanel(menuScene_ ? menuScene_->getBuyHeroLayer() : nullptr);
            break;
        case TAG_LOTTERY:
            showPanel(menuScene_ ? menuScene_->getLotteryLayer() : nullptr);
            break;
        case TAG_RANK:
            showPanel(menuScene_ ? menuScene_->getRankLayer() : nullptr);
            // The leaderboard itself is the platform's, as from the store panel.
            PlatformBridge::showRank(context_.progress().getMaxLevel());
            break;
        case TAG_SHARE:
            PlatformBridge::share(context_.progress().getPreLevel());
            break;
        case TAG_MORE:
            PlatformBridge::openUrl(URL_MORE_GAMES);
            break;
        case TAG_SETTINGS:
            LayerSettings::open(context_);
            break;
        case TAG_DAILY:
            showPanel(menuScene_ ? menuScene_->getDailyLayer() : nullptr);
            break;
        case TAG_STATISTICS:
            showPanel(menuScene_ ? menuScene_->getStatisticsLayer() : nullptr);
            break;
        default:
            break;
    }
}
