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

#include "common/NodeTool.h"
#include "common/SceneFlow.h"
#include "data/GameData.h"
#include "data/GlobalsData.h"
#include "data/SavedRound.h"
#include "menu/LayerBuy.h"
#include "menu/LayerBuyHero.h"
#include "menu/LayerDaily.h"
#include "menu/LayerLottery.h"
#include "menu/LayerRank.h"
#include "menu/LayerStatistics.h"
#include "menu/MenuScene.h"
#include "platform/Audio.h"
#include "platform/MessageSMS.h"
#include "ui/LayerSettings.h"

#include <string>
#include <tuple>

namespace {

constexpr int UI_Z = 1;
constexpr int LABEL_Z = 1;
// Where the two level numbers sit, from the top of the screen.
constexpr float PRE_LEVEL_X_FROM_CENTRE = -100.0f;
constexpr float MAX_LEVEL_X_FROM_RIGHT = 150.0f;
constexpr float LEVEL_Y_FROM_TOP = 300.0f;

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

LayerMenu* LayerMenu::create(MenuScene* scene) {
    auto* panel = new LayerMenu();
    panel->menuScene = scene;
    return eng::createWith(panel, panel->init());
}

bool LayerMenu::init() { return initPanel(); }

void LayerMenu::initView() {
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    setContentSize(visible);

    // Either file may be missing: the reader logs it and the panel goes on without it.
    titleRoot = eng::ui::SceneReader::getInstance()->createNodeWithSceneFile(TITLE_FILE);
    if (titleRoot) addChild(titleRoot);

    uiRoot = eng::ui::GUIReader::getInstance()->widgetFromJsonFile(UI_FILE);
    if (uiRoot) {
        addChild(uiRoot, UI_Z);
        auto onTouch = [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
            touchEvent(sender, type);
        };
        for (int tag :
             {TAG_SHARE, TAG_MORE, TAG_LOTTERY, TAG_BUY_BALL, TAG_PLAY, TAG_RANK, TAG_BUY_HERO}) {
            if (auto* button = eng::ui::findChildByTag<eng::ui::Widget>(uiRoot, tag)) {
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

    Audio::getInstance()->playBGM();
    GlobalsData::curHeroId = 0;

    // Both show the level being played until the scene's first refresh writes the saved ones.
    float level = static_cast<float>(GlobalsData::_curLevel + 1);
    preLevelLabel = addLevelLabel(this, level,
                                  eng::Vec2(visible.width * 0.5f + PRE_LEVEL_X_FROM_CENTRE,
                                            visible.height - LEVEL_Y_FROM_TOP));
    maxLevelLabel = addLevelLabel(
        this, level,
        eng::Vec2(visible.width - MAX_LEVEL_X_FROM_RIGHT, visible.height - LEVEL_Y_FROM_TOP));

    MessageSMS::sms_googleRemoveBannerAds();
}

void LayerMenu::registerTouch() { listenForTouches(true); }

void LayerMenu::refreshData() {
    GameData* data = GameData::getInstance();
    showLevel(preLevelLabel, data->getPreLevel());
    showLevel(maxLevelLabel, data->getMaxLevel());
    // PLAY goes on with a kept round; its picture says so. A menu is built anew after every
    // round, so it never has to turn back.
    auto* play = uiRoot ? eng::ui::findChildByTag<eng::ui::Button>(uiRoot, TAG_PLAY) : nullptr;
    if (play && !playContinues && SavedRound::exists()) {
        playContinues = play->loadTextures(CONTINUE_IMAGE, CONTINUE_PRESSED_IMAGE, "");
    }
}

void LayerMenu::setShowHide(bool show) {
    if (show) {
        setVisible(true);
        if (touchListener) touchListener->setSwallowTouches(true);
    } else {
        if (touchListener) touchListener->setSwallowTouches(false);
        setVisible(false);
    }
}

void LayerMenu::touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    auto* button = releasedButton(sender, type);
    if (!button) return;
    switch (button->getTag()) {
        case TAG_PLAY:
            // Quick play always takes the first ball and hero, whatever the shops chose.
            GlobalsData::_curBallId = 1;
            GlobalsData::curHeroId = 0;
            Audio::getInstance()->stopAllBGM();
            scheduleOnce(&SceneFlow::playGame, 0.0f, "playGame");
            break;
        case TAG_BUY_BALL:
            showPanel(menuScene ? menuScene->getBuyLayer() : nullptr);
            break;
        case TAG_BUY_HERO:
            showPanel(menuScene ? menuScene->getBuyHeroLayer() : nullptr);
            break;
        case TAG_LOTTERY:
            showPanel(menuScene ? menuScene->getLotteryLayer() : nullptr);
            break;
        case TAG_RANK:
            showPanel(menuScene ? menuScene->getRankLayer() : nullptr);
            // The leaderboard itself is the platform's, as from the store panel.
            MessageSMS::sms_googlePlayRank(GameData::getInstance()->getMaxLevel());
            break;
        case TAG_SHARE:
            MessageSMS::sms_fbShare(GameData::getInstance()->getPreLevel());
            break;
        case TAG_MORE:
            MessageSMS::sms_openUrl(URL_TYPE_MORE_GAMES);
            break;
        case TAG_SETTINGS:
            LayerSettings::open();
            break;
        case TAG_DAILY:
            showPanel(menuScene ? menuScene->getDailyLayer() : nullptr);
            break;
        case TAG_STATISTICS:
            showPanel(menuScene ? menuScene->getStatisticsLayer() : nullptr);
            break;
        default:
            break;
    }
}
