// The round scene: walls, the background, game and HUD layers, and the hand-stepped physics world.
#pragma once

#include "common/SceneBase.h"
#include "objects/ObjTags.h"

class GameRun;
class LayerBg;
class LayerData;

class GameScene : public SceneBase {
public:
    using SceneBase::SceneBase;

    /// The round the player goes on with: the kept round continued when there is one, else a
    /// new round. Null when the scene cannot be built.
    static GameScene* createScene(GameContext& context);
    /// A new round whatever is kept. With `keptAcrossRuns` false the round is never kept and
    /// leaves the kept one as it is (a round of its own, beside the player's round).
    static GameScene* createNewRound(GameContext& context, bool keptAcrossRuns = true);
    bool init() override;

    GameRun* getGameLayer() const { return gameLayer_; }
    LayerData* getDataLayer() const { return dataLayer_; }
    LayerBg* getBgLayer() const { return bgLayer_; }

    /// Scheduler callback: builds a new menu scene of `context` with the store panel open and
    /// fades to it over 1 s.
    static void gotoMainMenuScene(GameContext& context, float dt);
    /// Scheduler callback: builds a new round scene and fades to it over 0.5 s, unless a page
    /// was pushed over the menu in this frame.
    static void playGame(GameContext& context, float dt);

    void refreshData() override;
    void update(float dt) override;

    /// Keeps the round for the next start if it is at rest and has been kept before (a turn of
    /// it has ended, or it was a kept round continued); else the last kept rest stands.
    void keepRound();
    /// The same for the round on the scene stack, if any (a dialog may be over it): for the
    /// application leaving the screen or ending.
    static void keepRoundInProgress();
    /// The round's physics: six sub-steps of 1/360 s per frame, whatever the frame time.
    static constexpr int PHYSICS_SUB_STEPS = 6;
    static constexpr float PHYSICS_STEP = 1.0f / 360.0f;

private:
    /// Takes the round as it stands into the kept round.
    void saveRound();

    bool continueKept = true;
    bool keptAcrossRuns = true;
    // A turn of this round has ended (or it goes on from a kept one): it is the kept round.
    bool kept = false;
    GameRun* gameLayer_ = nullptr;
    LayerData* dataLayer_ = nullptr;
    LayerBg* bgLayer_ = nullptr;
};
