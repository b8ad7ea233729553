// The settings panel: opened from the menu's gear and the pause dialog, its controls change the
// store (kept in its file), the audio player and particle bursts, and it closes by its button
// and the back key.
#include "engine/input/EventDispatcher.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/ParticleBurst.h"
#include "engine/ui/Button.h"

#include "app/GameSnapshot.h"
#include "app/SettingsEffects.h"
#include "menu/LayerMenu.h"
#include "menu/MenuScene.h"
#include "support/GameTest.h"
#include "ui/LayerSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using Control = LayerSettings::Control;

// Runs the settings panel both inside real scenes, opened by taps, and on its own, driven by
// press(). What is open is read from the game snapshot, and what changed from the settings store,
// the labels, the audio player and the particle share.
class LayerSettingsTest : public testing_support::GameTest {
protected:
    // The particle share is static and outlives the test, so it goes back to full here; otherwise
    // a test that ends with reduced motion on would thin the bursts of later tests.
    void TearDown() override {
        eng::ParticleBurst::setParticleShare(1.0f);
        GameTest::TearDown();
    }

    // Returns the open panels as the snapshot lists them, from the bottom up: a settings panel
    // over the pause dialog reads "pause", "settings".
    nlohmann::json panels() {
        return nlohmann::json::parse(GameSnapshot::dump(*context))["panels"];
    }

    // Looks among the direct children of the running scene and returns the first settings panel,
    // or null if there is no scene or no panel in it.
    LayerSettings* shownPanel() {
        eng::Scene* top = eng::Director::getInstance()->getRunningScene();
        if (!top) return nullptr;
        for (eng::Node* child : top->getChildren()) {
            if (auto* panel = dynamic_cast<LayerSettings*>(child)) return panel;
        }
        return nullptr;
    }

    void tap(eng::Node* widget) {
        ASSERT_NE(widget, nullptr);
        // A widget's position is relative to its parent while touches use world coordinates, so
        // the parent does the conversion.
        eng::Vec2 at = widget->getParent()->convertToWorldSpace(widget->getPosition());
        touch(eng::TouchPhase::Began, at.x, at.y);
        touch(eng::TouchPhase::Ended, at.x, at.y);
        frames(1);
    }
};

TEST_F(LayerSettingsTest, GearOnTheMenuOpensThePanelAndBackClosesIt) {
    MenuScene* menu = MenuScene::createScene(*context);
    ASSERT_NE(menu, nullptr);
    eng::Director::getInstance()->runWithScene(menu);
    frames(2);
    tap(menu->getMenuLayer()->getChildByTag(LayerMenu::TAG_SETTINGS));
    EXPECT_EQ(panels(), nlohmann::json({"settings"}));
    // A tap where PLAY lies under the panel plays nothing.
    touch(eng::TouchPhase::Began, 270, 500);
    touch(eng::TouchPhase::Ended, 270, 500);
    frames(2);
    EXPECT_EQ(panels(), nlohmann::json({"settings"}));
    // Back is sent as a press and a release, like a real key. It must close the panel and leave
    // the menu running.
    eng::Director::getInstance()->getEventDispatcher()->dispatchKey(eng::KeyCode::BACK, true);
    eng::Director::getInstance()->getEventDispatcher()->dispatchKey(eng::KeyCode::BACK, false);
    frames(1);
    EXPECT_EQ(panels(), nlohmann::json::array());
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), menu);
}

TEST_F(LayerSettingsTest, PauseDialogOpensItOverThePauseAndItsCloseButtonReturns) {
    startRound();
    frames(60);
    game->getDataLayer()->pauseFromKey();
    frames(1);
    ASSERT_EQ(panels(), nlohmann::json({"pause"}));
    eng::Node* gear = nullptr;
    for (eng::Node* child : eng::Director::getInstance()->getRunningScene()->getChildren()) {
        // The gear is found by its tag in the pause dialog. If it is missing, gear stays null and
        // the check in tap reports it.
        if (child->getTag() == 170) gear = child;
    }
    tap(gear);
    EXPECT_EQ(panels(), nlohmann::json({"pause", "settings"}));
    // Two closes in one frame gap pop only the panel.
    LayerSettings* panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    panel->press(Control::CLOSE);
    panel->press(Control::CLOSE);
    frames(1);
    EXPECT_EQ(panels(), nlohmann::json({"pause"}));
}

TEST_F(LayerSettingsTest, ControlsChangeTheStore) {
    struct Case {
        const char* what;
        std::vector<Control> presses;
        Settings::Values expected;
    };
    // Builds the expected values from the defaults with one change, so the comparison also fails
    // if a control touches a setting that is not its own.
    auto with = [](auto change) {
        Settings::Values v;
        change(v);
        return v;
    };
    // Volumes start at 100 and move by 10, so two presses down give 80, and twelve would give -20
    // but stop at 0. Speed goes round from 1 to 2 to 4 and back to 1.
    const Case cases[] = {
        {"music down twice",
         {Control::MUSIC_DOWN, Control::MUSIC_DOWN},
         with([](Settings::Values& v) { v.musicVolume = 80; })},
        {"music up stays at 100", {Control::MUSIC_UP}, Settings::Values()},
        {"effects down to the floor and below", std::vector<Control>(12, Control::EFFECTS_DOWN),
         with([](Settings::Values& v) { v.effectsVolume = 0; })},
        {"effects down then up", {Control::EFFECTS_DOWN, Control::EFFECTS_UP}, Settings::Values()},
        {"aim guide on", {Control::AIM_GUIDE}, with([](Settings::Values& v) {
             v.aimGuide = true;
         })},
        {"aim guide on and off", {Control::AIM_GUIDE, Control::AIM_GUIDE}, Settings::Values()},
        {"speed 2x", {Control::SPEED}, with([](Settings::Values& v) { v.defaultSpeed = 2; })},
        {"speed 4x", {Control::SPEED, Control::SPEED}, with([](Settings::Values& v) {
             v.defaultSpeed = 4;
         })},
        {"speed back to 1x", {Control::SPEED, Control::SPEED, Control::SPEED}, Settings::Values()},
        {"colour-blind", {Control::COLOUR_BLIND}, with([](Settings::Values& v) {
             v.colourBlind = true;
         })},
        {"reduced motion", {Control::REDUCED_MOTION}, with([](Settings::Values& v) {
             v.reducedMotion = true;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the store back to its defaults, so that changes from one case do not reach the
        // next.
        settings().openInMemory();
        LayerSettings* panel = LayerSettings::create(*context);
        ASSERT_NE(panel, nullptr);
        // The panel is not added to a scene here, so this reference keeps it alive through the
        // presses and label checks.
        eng::RefPtr<LayerSettings> keep(panel);
        for (Control control : c.presses) panel->press(control);
        EXPECT_TRUE(settings().get() == c.expected);
        ASSERT_NE(panel->getMusicLabel(), nullptr);
        EXPECT_EQ(panel->getMusicLabel()->getString(), std::to_string(c.expected.musicVolume));
        EXPECT_EQ(panel->getEffectsLabel()->getString(), std::to_string(c.expected.effectsVolume));
    }
}

TEST_F(LayerSettingsTest, ChangesAreKeptInTheFileAndComeBack) {
    // The process id in the name keeps test runs at the same time out of each other's files.
    std::string dir = std::filesystem::temp_directory_path() /
                      ("quobo-settings-panel-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = dir + "/settings.json";
    // A file left by an earlier run would change the starting values; the 90 expected below counts
    // down from the default of 100.
    std::filesystem::remove(path);
    ASSERT_TRUE(settings().open(path));
    {
        eng::RefPtr<LayerSettings> panel(LayerSettings::create(*context));
        panel->press(Control::MUSIC_DOWN);
        panel->press(Control::AIM_GUIDE);
        panel->press(Control::SPEED);
    }
    // Drops the values held in memory, so the ones checked after the file is opened again can only
    // have come from it.
    settings().openInMemory();
    ASSERT_TRUE(settings().open(path));
    EXPECT_EQ(settings().get().musicVolume, 90);
    EXPECT_TRUE(settings().get().aimGuide);
    EXPECT_EQ(settings().get().defaultSpeed, 2);
    // A new panel shows what the file holds.
    eng::RefPtr<LayerSettings> again(LayerSettings::create(*context));
    EXPECT_EQ(again->getMusicLabel()->getString(), "90");
    std::filesystem::remove_all(dir);
}

TEST_F(LayerSettingsTest, VolumesReachTheAudioPlayerAndReducedMotionThinsBursts) {
    // Connects the store to the audio player and the particle share. It has to come before the
    // presses, whose effects are checked there.
    SettingsEffects::follow(settings());
    eng::RefPtr<LayerSettings> panel(LayerSettings::create(*context));
    panel->press(Control::MUSIC_DOWN);
    panel->press(Control::EFFECTS_DOWN);
    panel->press(Control::EFFECTS_DOWN);
    // The store counts in percent and the player from 0 to 1: one step down is 90, or 0.9, and two
    // steps are 80, or 0.8.
    EXPECT_FLOAT_EQ(audio->getMusicVolume(), 0.9f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.8f);
    EXPECT_FLOAT_EQ(eng::ParticleBurst::getParticleShare(), 1.0f);
    panel->press(Control::REDUCED_MOTION);
    EXPECT_FLOAT_EQ(eng::ParticleBurst::getParticleShare(), SettingsEffects::REDUCED_PARTICLES);
    panel->press(Control::REDUCED_MOTION);
    EXPECT_FLOAT_EQ(eng::ParticleBurst::getParticleShare(), 1.0f);
    // The game's own sound switch keeps its rule: the volumes leave it alone.
    EXPECT_TRUE(context->audio().musicOn());
    EXPECT_TRUE(context->audio().effectsOn());
}

}  // namespace
