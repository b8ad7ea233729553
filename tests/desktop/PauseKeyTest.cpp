// The desktop's pause key in a real round: it is the pause button, and over the pause dialog its
// resume button, no more and no less; Escape closes the pause dialog and the help page.
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/Widget.h"

#include "DesktopApp.h"
#include "common/DialogScene.h"
#include "game/GameRun.h"
#include "support/HudTest.h"
#include "ui/LayerData.h"
#include "ui/LayerSettings.h"
#include "ui/ReviveOfferFrame.h"

#include <gtest/gtest.h>

namespace {

using testing_support::HudTest;

class PauseKeyTest : public HudTest {
protected:
    static size_t stackSize() { return eng::Director::getInstance()->getSceneStackSize(); }

    static void key(eng::KeyCode code) {
        eng::EventDispatcher* keys = eng::Director::getInstance()->getEventDispatcher();
        keys->dispatchKey(code, true);
        keys->dispatchKey(code, false);
    }
    static PanelName panelShown() {
        auto* dialog = dynamic_cast<DialogScene*>(eng::Director::getInstance()->getRunningScene());
        return dialog ? dialog->panelName() : PanelName::NONE;
    }

    eng::ui::Widget* pauseButton() const {
        // 1000 is the pause button's tag in the HUD's layout file.
        return hud->uiRoot ? dynamic_cast<eng::ui::Widget*>(hud->uiRoot->getChildByTag(1000))
                           : nullptr;
    }
};

TEST_F(PauseKeyTest, OpensThePauseDialogLikeItsButtonOnceAndResumesFromIt) {
    // Twice before the dialog shows: the second finds the dialog on its way and opens no other.
    pauseRunningRound();
    pauseRunningRound();
    frames(30);
    ASSERT_EQ(stackSize(), 2u) << "the dialog is pushed over the round";
    EXPECT_EQ(panelShown(), PanelName::PAUSE);
    // Pressed again over the dialog: the round goes on, as with the resume button.
    pauseRunningRound();
    pauseRunningRound();  // and again in the same frame gap: the round itself stays
    frames(2);
    EXPECT_EQ(stackSize(), 1u);
    EXPECT_EQ(running(), game);
    pauseRunningRound();
    frames(30);
    EXPECT_EQ(panelShown(), PanelName::PAUSE) << "and pauses once more";
}

TEST_F(PauseKeyTest, EscapeResumesFromThePauseDialogAndClosesTheHelpPage) {
    struct Case {
        const char* what;
        PanelName panel;
        void (*open)(LayerData* hud);
    };
    const Case cases[] = {
        {"pause dialog", PanelName::PAUSE, [](LayerData*) { pauseRunningRound(); }},
        {"help page", PanelName::HELP, [](LayerData* layer) { layer->stopAboutView(); }},
    };
    for (const Case& c : cases) {
        c.open(hud);
        frames(30);
        ASSERT_EQ(panelShown(), c.panel) << c.what;
        key(eng::KeyCode::SPACE);  // reaches the game's listeners only in tests: answers nothing
        key(eng::KeyCode::OTHER);
        frames(2);
        EXPECT_EQ(panelShown(), c.panel) << c.what;
        key(eng::KeyCode::BACK);
        key(eng::KeyCode::BACK);  // twice in one frame gap: the round stays
        frames(2);
        EXPECT_EQ(stackSize(), 1u) << c.what;
        EXPECT_EQ(running(), game) << c.what;
    }
    // The help page is no pause: the pause key over it does nothing.
    hud->stopAboutView();
    frames(30);
    pauseRunningRound();
    frames(2);
    EXPECT_EQ(panelShown(), PanelName::HELP);
}

TEST_F(PauseKeyTest, EscapeOnTheSettingsOverThePauseDialogClosesOnlyTheSettings) {
    pauseRunningRound();
    frames(30);
    ASSERT_EQ(panelShown(), PanelName::PAUSE);
    ASSERT_TRUE(LayerSettings::open(*context));
    frames(30);
    ASSERT_EQ(stackSize(), 3u);
    pauseRunningRound();  // the pause key over the settings: they are no pause dialog
    frames(2);
    EXPECT_EQ(stackSize(), 3u);
    key(eng::KeyCode::BACK);
    frames(2);
    EXPECT_EQ(panelShown(), PanelName::PAUSE);
    EXPECT_EQ(stackSize(), 2u);
}

TEST_F(PauseKeyTest, DoesNothingWhereThePauseButtonCannotBePressed) {
    // Each case puts something in the button's way (true) and takes it away again (false).
    struct Case {
        const char* what;
        void (*inTheWay)(LayerData* hud, eng::ui::Widget* button, bool on);
    };
    const Case cases[] = {
        {"revive offer open",
         [](LayerData* layer, eng::ui::Widget*, bool on) {
             if (on) {
                 ReviveOfferFrame* offer = ReviveOfferFrame::create(layer->context());
                 layer->addChild(offer, 0, ReviveOfferFrame::TAG_OFFER);
                 offer->addFrameCount();
             } else if (ReviveOfferFrame* offer = layer->getReviveOffer()) {
                 offer->subFrameCount();
                 offer->removeFromParent();
             }
         }},
        {"round over",
         [](LayerData* layer, eng::ui::Widget*, bool on) {
             if (on) {
                 layer->gameOver();
                 return;
             }
             // The HUD's next update opens the offer the round asked for; close it unanswered.
             layer->update(0);
             if (ReviveOfferFrame* offer = layer->getReviveOffer()) {
                 offer->subFrameCount();
                 offer->removeFromParent();
             }
         }},
        {"button hidden", [](LayerData*, eng::ui::Widget* b, bool on) { b->setVisible(!on); }},
        {"button disabled", [](LayerData*, eng::ui::Widget* b, bool on) { b->setEnabled(!on); }},
    };
    eng::ui::Widget* button = pauseButton();
    ASSERT_NE(button, nullptr);
    for (const Case& c : cases) {
        // The key decides at once; the frames after only show what it did, and run with the
        // obstacle gone so the round's own rules (a round that is over ends) stay out of it.
        c.inTheWay(hud, button, true);
        pauseRunningRound();
        c.inTheWay(hud, button, false);
        frames(2);
        EXPECT_EQ(stackSize(), 1u) << c.what;
        EXPECT_EQ(running(), game) << c.what;
    }
    pauseRunningRound();
    frames(30);
    EXPECT_EQ(stackSize(), 2u) << "with nothing in the way the key pauses";
}

TEST_F(PauseKeyTest, DoesNothingOnTheMenu) {
    resetDirector();
    eng::Director::getInstance()->runWithScene(MenuScene::createScene(*context));
    frames(1);
    eng::Scene* menu = running();
    pauseRunningRound();
    frames(2);
    EXPECT_EQ(running(), menu);
    EXPECT_EQ(stackSize(), 1u);
}

}  // namespace
