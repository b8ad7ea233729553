// The rank and about panels: empty full-screen panels that pop in and out and take no touches.
#include "engine/bridge/JavaBridge.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Widget.h"

#include "menu/LayerAbout.h"
#include "menu/LayerMenu.h"
#include "menu/LayerRank.h"
#include "menu/MenuScene.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the rank and about panels through the base type they share, running the same steps on
// both from one table. Three tests build the whole menu with buildMenu and take the panels from
// it; the last creates them directly in a bare scene. The animation tests advance time by whole
// frames with run, then read scale, opacity and visibility, so the order of showing, waiting and
// checking matters.
class SmallPanelsTest : public testing_support::GameTest {
protected:
    void TearDown() override {
        // The share test registers a handler that refers to a local variable of its body, which is
        // gone by now. Clearing the registry before the base class tears down keeps that handler
        // from being called.
        eng::JavaBridgeRegistry::getInstance().unregisterAll();
        GameTest::TearDown();
    }

    // Called by the tests instead of SetUp, which lets the share test register its handler before
    // the menu exists and lets the last test run a scene of its own.
    void buildMenu() {
        menu = MenuScene::createScene(*context);
        ASSERT_NE(menu, nullptr);
        eng::Director::getInstance()->runWithScene(menu);
        frames(1);
    }

    /// Frames of 1/60 s covering `seconds`.
    void run(float seconds) { frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    struct Panel {
        const char* what;
        // Takes the scene as an argument because the table is filled when the fixture is
        // constructed, before there is a menu to ask.
        std::function<LayerBase*(MenuScene*)> get;
    };
    const std::vector<Panel> panels = {
        {"rank", [](MenuScene* m) -> LayerBase* { return m->getRankLayer(); }},
        {"about", [](MenuScene* m) -> LayerBase* { return m->getAboutLayer(); }},
    };

    MenuScene* menu = nullptr;
};

TEST_F(SmallPanelsTest, StartHiddenOverTheMenuEmptyAndFullScreen) {
    buildMenu();
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.what);
        LayerBase* panel = p.get(menu);
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(panel->getParent(), menu);
        EXPECT_EQ(panel->getLocalZOrder(), 12);
        EXPECT_EQ(panel->getContentSize(), eng::Size(540, 960));
        EXPECT_EQ(panel->getChildrenCount(), 0u) << "they draw nothing of their own";
        // Refreshing must not add children either, so the count is checked again afterwards.
        panel->refreshData();
        EXPECT_EQ(panel->getChildrenCount(), 0u);
    }
}

TEST_F(SmallPanelsTest, ShowingPopsInAndHidingPopsOutThenHides) {
    buildMenu();
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.what);
        LayerBase* panel = p.get(menu);
        ASSERT_NE(panel, nullptr);

        panel->setShowHide(true);
        EXPECT_TRUE(panel->isVisible());
        // Read before a frame has run, so the starting scale must be set by the call itself and
        // not by the first step of the animation.
        EXPECT_FLOAT_EQ(panel->getScaleX(), 0.5f) << "starts at half size";
        // 0.2 seconds are 12 frames, which brings the scale to its peak; the 6 frames after the
        // next checks bring it back to normal size.
        run(0.2f);
        EXPECT_NEAR(panel->getScaleX(), 1.1f, 0.01f) << "overshoots";
        EXPECT_EQ(panel->getOpacity(), 255);
        run(0.1f);
        EXPECT_NEAR(panel->getScaleX(), 1.0f, 0.01f) << "settles";

        panel->setShowHide(false);
        EXPECT_TRUE(panel->isVisible()) << "still visible while it shrinks";
        run(0.2f);
        // One frame beyond the shrinking time, so that the step that hides the panel has run too.
        frames(1);
        EXPECT_FALSE(panel->isVisible());
        // The panel rests at the same half size from which showing starts.
        EXPECT_NEAR(panel->getScaleX(), 0.5f, 0.01f);
        EXPECT_EQ(panel->getOpacity(), 0);
        EXPECT_EQ(panel->getParent(), menu) << "hidden, not removed";

        // Shown again after it was hidden: visible at once and fading back in.
        panel->setShowHide(true);
        EXPECT_TRUE(panel->isVisible());
        run(0.3f);
        // Hiding left the opacity at 0, so a panel that came back without fading in would be
        // visible but fully transparent.
        EXPECT_EQ(panel->getOpacity(), 255);
        EXPECT_NEAR(panel->getScaleX(), 1.0f, 0.01f);
    }
}

TEST_F(SmallPanelsTest, AShownPanelTakesNoTouchesSoTheMenuStillAnswers) {
    int shares = 0;
    // Stands in for the platform's share call and counts how often it is reached, which tells
    // whether a tap got through to the menu's button.
    eng::JavaBridgeRegistry::getInstance().registerMethod(
        PlatformBridge::SDK_CLASS, "fbShare", "(I)I",
        [&](const std::vector<int>&) { return ++shares; });
    buildMenu();
    LayerMenu* main = menu->getMenuLayer();
    ASSERT_NE(main, nullptr);
    auto* share = eng::ui::findChildByTag<eng::ui::Widget>(main->getUiRoot(), LayerMenu::TAG_SHARE);
    ASSERT_NE(share, nullptr);
    // A node's position is given in its parent's space, so the parent does the conversion to the
    // world point to touch.
    eng::Vec2 at = share->getParent()->convertToWorldSpace(share->getPosition());
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.what);
        // Panels are not hidden again between rounds, so the second round taps through both.
        p.get(menu)->setShowHide(true);
        run(0.3f);
        // Comparing with the count before the tap keeps the check independent of earlier rounds.
        int before = shares;
        touch(eng::TouchPhase::Began, at.x, at.y);
        touch(eng::TouchPhase::Ended, at.x, at.y);
        EXPECT_EQ(shares, before + 1);
    }
}

TEST_F(SmallPanelsTest, BuiltOnTheirOwnTheyWorkWithoutAScene) {
    LayerRank* rank = LayerRank::create(*context);
    LayerAbout* about = LayerAbout::create(*context, nullptr);
    ASSERT_NE(rank, nullptr);
    ASSERT_NE(about, nullptr);
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(rank);
    scene->addChild(about);
    eng::Director::getInstance()->runWithScene(scene);
    for (LayerBase* panel : std::initializer_list<LayerBase*>{rank, about}) {
        // Hiding comes first, on a panel that was never shown by call, and must still end hidden;
        // showing it afterwards must work from that state.
        panel->setShowHide(false);
        run(0.3f);
        EXPECT_FALSE(panel->isVisible());
        panel->setShowHide(true);
        run(0.3f);
        EXPECT_TRUE(panel->isVisible());
    }
}

}  // namespace
