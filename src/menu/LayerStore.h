// The menu scene's panel LayerStore: the store panel shown after a round: coins, levels, videos,
// rank and sharing.
#pragma once

#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/ui/Widget.h"

#include "common/LayerBase.h"

class GameContext;
class MenuScene;

namespace eng {
class LabelAtlas;
class Event;
class Touch;
}  // namespace eng

class LayerStore : public LayerBase {
public:
    using LayerBase::LayerBase;

    PanelName panelName() const override { return PanelName::STORE; }
    static LayerStore* create(GameContext& context, MenuScene* scene);
    bool init() override;
    void initView() override;
    void registerTouch() override;

    void setShowHide(bool show) override;
    void refreshData() override;
    /// Every frame, also while hidden: the video offer follows the videos watched here.
    void update(float dt) override;
    void touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    // Widgets of the UI file.
    static constexpr int TAG_VIDEO_PLATE = 2004;  // a video button, greyed once both are used
    static constexpr int TAG_FIRST_VIDEO = 2005;  // the first video (5 coins)
    static constexpr int TAG_BALL_SHOP = 2006;
    static constexpr int TAG_CLOSE = 2007;
    static constexpr int TAG_SECOND_VIDEO = 2011;   // the second video (10 coins)
    static constexpr int TAG_FIRST_WATCHED = 2012;  // the mark that the first video paid
    static constexpr int TAG_RANK = 520005;
    static constexpr int TAG_SHARE = 520006;

    eng::LabelAtlas* getMoneyLabel() const { return moneyLabel_; }
    eng::LabelAtlas* getLevelLabel() const { return levelLabel_; }
    eng::LabelAtlas* getMaxLevelLabel() const { return maxLevelLabel_; }
    eng::ui::Widget* getUiRoot() const { return uiRoot_; }
    /// The "NEW BEST" ribbon, shown with the moment of a new best level.
    eng::Node* getNewBestRibbon() const { return newBestRibbon_; }
    /// Whether the level number is still counting up to the level of the round.
    bool isCountingUp() const { return countElapsed_ >= 0.0f; }

protected:
    /// A new best level's moment, once the panel is on screen: ribbon, sound, the number
    /// counting up, and (unless motion is reduced) a burst and a pop. Visual only.
    void startNewBestMoment();

    MenuScene* menuScene_ = nullptr;
    eng::Node* sceneRoot_ = nullptr;
    // Held so that showing or hiding stays safe even after the dispatcher has let it go.
    eng::ui::Widget* uiRoot_ = nullptr;
    eng::LabelAtlas* moneyLabel_ = nullptr;
    eng::LabelAtlas* levelLabel_ = nullptr;
    eng::LabelAtlas* maxLevelLabel_ = nullptr;
    eng::Node* videoPlate_ = nullptr;
    eng::Node* firstWatchedMark_ = nullptr;
    eng::Node* secondVideoBtn_ = nullptr;
    eng::Node* firstVideoBtn_ = nullptr;
    eng::Node* newBestRibbon_ = nullptr;
    bool newBestPending_ = false;
    float countElapsed_ = -1.0f;  // seconds into the count-up; negative when not counting
};
