// Test fixture for the HUD and its dialogs: a running round, a fake SDK that records video asks.
#pragma once

#include "engine/bridge/JavaBridge.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"

#include "menu/MenuScene.h"
#include "platform/PlatformBridge.h"
#include "support/GameTest.h"
#include "ui/LayerData.h"
#include "ui/ReviveOfferFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace testing_support {

class HudTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        eng::JavaBridgeRegistry::getInstance().registerMethod(
            PlatformBridge::SDK_CLASS, "sendVideoInfo", "(I)I",
            [this](const std::vector<int>& args) {
                videoAsks.push_back(args.empty() ? -1 : args[0]);
                return 1;
            });
        run = startRound();
        ASSERT_NE(run, nullptr);
        hud = game->getDataLayer();
        ASSERT_NE(hud, nullptr) << "the round scene has no HUD";
    }

    void TearDown() override {
        eng::JavaBridgeRegistry::getInstance().unregisterAll();
        GameTest::TearDown();
    }

    /// A finger down and up at one point, as a tap on a button.
    void tap(float x, float y) {
        touch(eng::TouchPhase::Began, x, y);
        touch(eng::TouchPhase::Ended, x, y);
    }

    /// A request for video `id` waiting for its answer, as a tap on what asks for it makes one.
    void askForVideo(int id) { bridge().requestVideo(nullptr, id); }

    /// The video reply of the platform: watched to the end (1) or not (anything else).
    static void videoResult(int id, int result) {
        Java_com_ravine_quobo_sdk_SdkManager_GetVideoResult(nullptr, nullptr, id, result);
    }

    static eng::Scene* running() { return eng::Director::getInstance()->getRunningScene(); }

    /// True once the round has left for the menu (the fade to it counts).
    static bool inOrFadingToMenu() {
        eng::Scene* scene = running();
        if (auto* fade = dynamic_cast<eng::TransitionFade*>(scene)) scene = fade->getInScene();
        return dynamic_cast<MenuScene*>(scene) != nullptr;
    }

    /// Skips the cooldown that opens every round: the next frame makes the button ready.
    void finishCooldown() {
        hud->setDoubleSkillCD(1);
        frames(1);
        ASSERT_EQ(hud->getDoubleSkillCD(), 0);
    }

    GameRun* run = nullptr;
    LayerData* hud = nullptr;
    std::vector<int> videoAsks;

    // Where the HUD's buttons are on the screen.
    static constexpr float PAUSE_X = 40, PAUSE_Y = 915;
    static constexpr float HELP_X = 108, HELP_Y = 915;
    static constexpr float SKILL_X = 490, SKILL_Y = 40;
};

}  // namespace testing_support
