// The desktop's pause key in a real round: it is the pause button, no more and no less.
#include "engine/director/Director.h"
#include "engine/ui/Widget.h"

#include "DesktopApp.h"
#include "game/GameRun.h"
#include "support/HudTest.h"
#include "ui/LayerData.h"
#include "ui/ReviveOfferFrame.h"

#include <gtest/gtest.h>

namespace {

using testing_support::HudTest;

class PauseKeyTest : public HudTest {
protected:
    static size_t stackSize() { return eng::Director::getInstance()->getSceneStackSize(); }

    eng::ui::Widget* pauseButton() const {
        // 1000 is the pause button's tag in the HUD's layout file.
        return hud->uiRoot ? dynamic_cast<eng::ui::Widget*>(hud->uiRoot->getChildByTag(1000))
                           : nullptr;
    }
};

TEST_F(PauseKeyTest, OpensThePauseDialogLikeItsButtonAndOnlyOnce) {
    pauseRunningRound();
    frames(30);
    ASSERT_EQ(stackSize(), 2u) << "the dialog is pushed over the round";
    eng::Scene* dialog = running();
    EXPECT_NE(dialog, game);
    // Pressed again over the dialog: the round is not running, so nothing more opens.
    pauseRunningRound();
    frames(2);
    EXPECT_EQ(stackSize(), 2u);
    EXPECT_EQ(running(), dialog);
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
                 ReviveOfferFrame* offer = ReviveOfferFrame::create();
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
    eng::Director::getInstance()->runWithScene(MenuScene::createScene());
    frames(1);
    eng::Scene* menu = running();
    pauseRunningRound();
    frames(2);
    EXPECT_EQ(running(), menu);
    EXPECT_EQ(stackSize(), 1u);
}

}  // namespace
