// The menu scene's panel LayerLottery: the lottery: a draw of a random ball for coins.
#pragma once

#include "engine/anim/ArmatureAnimation.h"
#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/ui/Widget.h"

#include "common/LayerBase.h"

#include <string>

class GameContext;
class MenuScene;

namespace eng {
class Armature;
class Event;
class LabelAtlas;
class Scene;
class Touch;
}  // namespace eng

class LayerLottery : public LayerBase {
public:
    using LayerBase::LayerBase;

    PanelName panelName() const override { return PanelName::LOTTERY; }
    static LayerLottery* create(GameContext& context, MenuScene* scene);
    bool init() override;
    void initView() override;
    void registerTouch() override;

    void setShowHide(bool show) override;
    void refreshData() override;
    /// Every frame, also while hidden: the coin label always shows the coins owned.
    void update(float dt) override;
    void touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    /// The draw button rattles the bottle; every other button makes the button sound.
    void playPressSound(int tag) override;

    /// The bottle's movement events: the end of a shake picks an ending, the end of an ending
    /// opens the prize page.
    void onMovementEvent(eng::Armature* armature, eng::MovementEventType movementType,
                         const std::string& movementName);

    /// A new scene showing a frozen, dimmed picture of the menu scene, for a page to go on.
    eng::Scene* createBackdropScene(PanelName name);
    /// Pages pushed over the menu scene: the rules, the video offer and the prize. The rules
    /// and the video offer open only while the menu shows with no change of scene waiting
    /// (one tap, one page); the prize page always opens, as it ends a paid draw.
    void stopAboutView();
    void stopWatchViewPage();
    void openTakeBall();
    /// Sparkle bursts on the prize page, in its lower and its upper half.
    void updateQuads(float dt);
    void updateFlowerQuads(float dt);

    // Buttons of the panel and its pages.
    static constexpr int TAG_CLOSE = 0;
    static constexpr int TAG_DRAW = 1;
    static constexpr int TAG_RULES = 4;
    static constexpr int TAG_PAGE_CLOSE = 5;
    static constexpr int TAG_COLLECT = 7;
    static constexpr int TAG_WATCH = 10;

    static constexpr int DRAW_PRICE = 100;
    static constexpr int PRIZE_BALLS = 7;  // the prize is one of balls 1 to 7

    // The bottle's movements, by index in its export.
    static constexpr int BOTTLE_IDLE = 0;
    static constexpr int BOTTLE_SHAKE = 1;
    static constexpr int BOTTLE_ENDING_A = 2;
    static constexpr int BOTTLE_ENDING_B = 3;

    // Draw states.
    static constexpr int STATE_IDLE = 0;
    static constexpr int STATE_SHAKING = 1;
    static constexpr int STATE_ENDING_A = 2;  // playing the first ending
    static constexpr int STATE_ENDING_B = 3;  // playing the second ending

    int getDrawState() const { return drawState_; }
    eng::Armature* getBottle() const { return bottle_; }
    eng::LabelAtlas* getMoneyLabel() const { return moneyLabel_; }
    /// The ball the last prize page showed (0 before any).
    int getLastPrize() const { return lastPrize_; }

protected:
    /// Adds a picture or button of a page at z-order 1 with the pop-in effect.
    void addPageItem(eng::Scene* page, eng::Node* item, const eng::Vec2& position, int tag);
    void addBurst(eng::Node* parent, const eng::Vec2& position, int z);
    /// Pops the page `button` sits on, unless it is not the one showing (a second release in
    /// the same frame would otherwise pop the menu scene itself).
    bool popPage(eng::Node* button);
    void playBottle(int movement);
    /// The menu scene is the one showing and no scene change waits over it.
    bool isMenuShowing() const;

    eng::Armature* bottle_ = nullptr;
    MenuScene* menuScene_ = nullptr;
    // Held so that showing or hiding stays safe even after the dispatcher has let it go.
    eng::LabelAtlas* moneyLabel_ = nullptr;
    float visibleWidth_ = 0;
    float visibleHeight_ = 0;
    int drawState_ = STATE_IDLE;
    eng::Scene* prizePage_ = nullptr;  // the prize page while it is pushed; not owned
    int lastPrize_ = 0;
};
