// The menu scene's panel LayerMenu: the main menu: title screen, level numbers and the buttons to
// play and to open the other panels.
#pragma once

#include "engine/ui/Widget.h"

#include "common/LayerBase.h"

namespace eng {
class GameContext;
class EventListenerTouchOneByOne;
class Event;
class LabelAtlas;
class Node;
class Ref;
class Touch;
}  // namespace eng

class MenuScene;

class LayerMenu : public LayerBase {
public:
    using LayerBase::LayerBase;

    static LayerMenu* create(GameContext& context, MenuScene* scene);
    bool init() override;
    void initView() override;
    void registerTouch() override;

    /// The last and highest levels from saved progress.
    void refreshData() override;
    /// Shown, the panel swallows every touch so nothing beneath reacts; hidden, it lets them by.
    void setShowHide(bool show) override;
    /// Button sound on press; on release the button's action, by tag.
    void touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    eng::Node* getTitleRoot() const { return titleRoot_; }
    eng::Node* getUiRoot() const { return uiRoot_; }
    eng::EventListenerTouchOneByOne* getTouchListener() const { return touchListener_.get(); }
    eng::LabelAtlas* getPreLevelLabel() const { return preLevelLabel_; }
    eng::LabelAtlas* getMaxLevelLabel() const { return maxLevelLabel_; }

    /// PLAY's pictures while it continues a kept round.
    static constexpr const char* CONTINUE_IMAGE = "menu/btnContinue.png";
    static constexpr const char* CONTINUE_PRESSED_IMAGE = "menu/btnContinue_down.png";
    /// Whether PLAY shows that it continues a kept round.
    bool isPlayContinuing() const { return playContinues; }

    static constexpr const char* TITLE_FILE = "publish/00fmScene.json";
    static constexpr const char* UI_FILE = "publish/tumboUi_5.json";

    static constexpr int TAG_SHARE = 510000;
    static constexpr int TAG_MORE = 510001;
    static constexpr int TAG_LOTTERY = 510002;
    static constexpr int TAG_BUY_BALL = 5000;
    static constexpr int TAG_PLAY = 5001;
    static constexpr int TAG_RANK = 5002;
    static constexpr int TAG_BUY_HERO = 520000;
    /// The gear that opens the settings, in the bottom band's right corner.
    static constexpr int TAG_SETTINGS = 530000;
    /// The daily round's card and the statistics card, in the bottom band's left corner.
    static constexpr int TAG_DAILY = 530001;
    static constexpr int TAG_STATISTICS = 530002;

protected:
    MenuScene* menuScene_ = nullptr;
    eng::Node* titleRoot_ = nullptr;
    eng::Node* uiRoot_ = nullptr;
    eng::LabelAtlas* preLevelLabel_ = nullptr;
    eng::LabelAtlas* maxLevelLabel_ = nullptr;
    bool playContinues = false;
};
