// The round scene: walls, the background, game and HUD layers, and the hand-stepped physics world.
#pragma once

#include "common/SceneBase.h"
#include "objects/ObjTags.h"

class GameRun;
class LayerBg;
class LayerData;

class GameScene : public SceneBase {
public:
    /// A new round scene, or null when it cannot be built.
    static GameScene* createScene();
    bool init() override;

    GameRun* getGameLayer() const { return gameLayer; }
    LayerData* getDataLayer() const { return dataLayer; }
    LayerBg* getBglayer() const { return bgLayer; }

    /// Scheduler callback: builds a new menu scene with the store panel open and fades to it
    /// over 1 s. Uses nothing of the object it was scheduled on.
    static void gotoMainMenuScene(float dt);
    /// Scheduler callback: builds a new round scene and fades to it over 0.5 s, unless a page
    /// was pushed over the menu in this frame.
    static void playGame(float dt);

    void refreshData() override;
    void update(float dt) override;

    /// The round's physics: six sub-steps of 1/360 s per frame, whatever the frame time.
    static constexpr int PHYSICS_SUB_STEPS = 6;
    static constexpr float PHYSICS_STEP = 1.0f / 360.0f;

private:
    GameRun* gameLayer = nullptr;
    LayerData* dataLayer = nullptr;
    LayerBg* bgLayer = nullptr;
};
