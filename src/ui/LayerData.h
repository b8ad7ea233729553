// The round's heads-up display: level, best level, coins, round clock, and the double skill.
#pragma once

#include "engine/ui/Widget.h"

#include "common/LayerBase.h"
#include "game/RoundEvents.h"

namespace eng {
class LabelAtlas;
class Node;
class Ref;
class Scene;
class Sprite;
namespace ui {
class Button;
}  // namespace ui
}  // namespace eng

class GameRun;
class ReviveOfferFrame;

class LayerData : public LayerBase, public RoundEvents {
public:
    using LayerBase::LayerBase;

    /// The HUD of `round` (which may be null: a HUD showing no round).
    static LayerData* create(GameContext& context, GameRun* round);
    bool init() override;
    void initView() override;
    void registerTouch() override;
    void update(float dt) override;
    void refreshData() override;
    /// Declining the revive ends the round: the level last played is saved as at the other ends.
    void onPopupDeclined(int id) override;

    /// Pause, help and double-skill buttons.
    void touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    /// Buttons of the pause dialog and the help page.
    void stopTouchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    void stopView();
    /// The desktop's pause key: does what pressing the pause button does, and nothing where
    /// the button cannot be pressed (no button, hidden, disabled, the revive offer or the end
    /// of the round over it).
    void pauseFromKey();
    /// The desktop's pause key again, over the pause dialog: resumes as its resume button does;
    /// nothing when that dialog is not the one showing.
    void resumeFromKey();
    void stopAboutView();
    /// A new scene showing the round behind a dark veil, for the dialogs.
    eng::Scene* createBackdropScene(PanelName name);
    int getCurMoney() const;
    /// This round's revive offer while it is open, else null. The offer is the HUD's child, so
    /// it cannot outlive the round.
    ReviveOfferFrame* getReviveOffer() const;
    void changeSkillBtn(float dt);

    // What the round tells the HUD.
    /// Redraws, hides the charge count, and starts the cooldown of a double skill the level used.
    void levelWon() override;
    /// The hints go; the first-time hint goes for good.
    void touchEnded() override;
    /// Shows nothing.
    void failure() override {}
    /// The revive offer opens at the HUD's next update.
    void gameOver() override { isGameOver_ = true; }
    void coinsChanged() override { refreshData(); }
    bool isReviveOfferOpen() const override { return getReviveOffer() != nullptr; }

    /// The round asked for the revive offer and the HUD has not opened it yet.
    bool isGameOver() const { return isGameOver_; }
    /// The double skill is on for this level.
    bool isDoubleSkill() const;
    /// Frames until the double skill can be used again.
    int getDoubleSkillCD() const { return doubleSkillCD_; }
    /// Times the double skill was used this round.
    int getDoubleSkillUseNum() const { return doubleSkillUseNum_; }
    /// Frames left on the round clock.
    int getGameTimeLeft() const { return gameTimeLeft_; }
    /// The clocks of a kept round, as it goes on: frames left on the round clock and on the
    /// double skill's cooldown, and the skill's uses so far; the button shows what they mean.
    void resumeClocks(int timeLeft, int cooldownFrames, int uses);
    /// Set the clocks, for tools and tests that need a round near one of its ends.
    void setDoubleSkillCD(int frames) { doubleSkillCD_ = frames; }
    void setDoubleSkillUseNum(int uses) { doubleSkillUseNum_ = uses; }
    void setGameTimeLeft(int frames) { gameTimeLeft_ = frames; }

    // The HUD's pictures and labels, read by tests.
    eng::Node* uiRoot = nullptr;
    eng::ui::Button* doubleSkillBtn = nullptr;
    eng::Sprite* tipSprite = nullptr;
    eng::Sprite* firstTipSprite = nullptr;
    eng::Sprite* crossSprite = nullptr;
    eng::Sprite* usedTipSprite = nullptr;
    eng::LabelAtlas* doubleSkillNumLabel = nullptr;
    eng::LabelAtlas* levelLabel = nullptr;
    eng::LabelAtlas* maxLevelLabel = nullptr;
    eng::LabelAtlas* moneyLabel = nullptr;
    eng::LabelAtlas* skillTimeLabel = nullptr;
    eng::LabelAtlas* gameTimeLabel = nullptr;

private:
    GameRun* run_ = nullptr;
    bool isGameOver_ = false;
    int doubleSkillCD_ = 0;
    int doubleSkillUseNum_ = 0;
    int gameTimeLeft_ = 0;

    /// The double-skill button released: spend a charge, or ask for a video that gives one.
    void useDoubleSkill();
    /// Every end of the round: the round says what it leaves behind.
    void finishRound();
    /// Adds a picture or button of a dialog, centred at `position`, popping in.
    void addDialogItem(eng::Scene* dialog, eng::Node* item, const eng::Vec2& position, int tag);
    /// True when no dialog is showing or on its way: the round is the running scene and no scene
    /// change waits.
    bool mayOpenDialog() const;
    /// Pops the dialog `button` belongs to, unless it is not the one showing; true if popped.
    bool popDialog(eng::Node* button);
    /// The back key (Escape) on `dialog` presses its resume or back button.
    void closeOnBackKey(eng::Scene* dialog);
    /// Presses `dialog`'s resume or back button, sound and all, if `dialog` is showing.
    void pressResume(eng::Scene* dialog);
};
