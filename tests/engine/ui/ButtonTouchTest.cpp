// Buttons through the real touch dispatcher: phases, pictures while held, disabled, hidden,
// swallowing.
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"

#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Type = eng::ui::Widget::TouchEventType;
using eng::TouchPhase;
using eng::Vec2;

// This is also where the button is placed. Its 100 x 40 picture is centred on the point, so the
// box runs from 200 - 50 to 200 + 50 and from 300 - 20 to 300 + 20. The edge cases below spell
// these bounds out as literals and must change along with it.
const Vec2 INSIDE(200, 300);  // the button covers x 150..250, y 280..320
const Vec2 INSIDE_TOO(240, 315);
const Vec2 OUTSIDE(400, 600);

// Each test sends touches through the director's dispatcher and then compares what the callbacks
// wrote down. `heard` collects the phases the button reports, and `below` what a listener at the
// bottom of the scene received. Dispatching is synchronous, so the lists can be read right after a
// touch without running a frame.
class ButtonTouchTest : public ui_test::UiTest {
protected:
    // The pictures must be on disk before the button is created, because `create` returns null
    // when one of them cannot be loaded. A fatal failure here makes gtest skip the test body, so
    // tests use `button` without checking it.
    void SetUp() override {
        UiTest::SetUp();
        writePng("ui/btn.png", 100, 40);
        writePng("ui/btn_down.png", 100, 40);
        writePng("ui/btn_off.png", 100, 40);
        scene = runEmptyScene();
        button = eng::ui::Button::create("ui/btn.png", "ui/btn_down.png", "ui/btn_off.png");
        ASSERT_NE(button, nullptr);
        button->setPosition(INSIDE);
        button->setTag(1000);
        record(button, heard);
        scene->addChild(button, 1);
    }

    // The vector is held by reference and must outlive every touch the widget can still receive.
    // The widget is captured only to check that the callback names it as the sender.
    static void record(eng::ui::Widget* widget, std::vector<Type>& into) {
        widget->addTouchEventListener([widget, &into](eng::Ref* sender, Type type) {
            EXPECT_EQ(sender, widget);
            into.push_back(type);
        });
    }

    // A listener under everything that claims every touch, to see what the button lets through.
    std::vector<std::string>& listenBelow() {
        // The floor node sits at z -10 and the listener takes its priority from the scene graph,
        // so the button at z 1 is asked first. Returning true from the began handler is what makes
        // the ended phase arrive here as well.
        auto* l = eng::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            below.push_back("began");
            return true;
        };
        l->onTouchEnded = [this](eng::Touch*, eng::Event*) { below.push_back("ended"); };
        eng::Node* floor = eng::Node::create();
        scene->addChild(floor, -10);
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            l, floor);
        return below;
    }

    // The id tells fingers apart. A press and its release must carry the same id to count as one
    // touch.
    void touch(TouchPhase phase, const Vec2& at, int id = 1) {
        eng::Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, id, at);
    }
    void tap(const Vec2& at) {
        touch(TouchPhase::Began, at);
        touch(TouchPhase::Ended, at);
    }
    // Null means the button shows nothing. Otherwise the result can be compared by pointer with
    // `picture`, since the texture cache hands out one texture per name.
    eng::Texture2D* shownPicture() const {
        eng::Sprite* shown = button->getShownRenderer();
        return shown ? shown->getTexture() : nullptr;
    }
    eng::Texture2D* picture(const char* name) const {
        return eng::TextureCache::getInstance().addImage(name);
    }

    // Plain pointers that own nothing: the scene keeps the button alive. A test that takes it out
    // and needs it afterwards has to retain it first.
    eng::Scene* scene = nullptr;
    eng::ui::Button* button = nullptr;
    std::vector<Type> heard;
    std::vector<std::string> below;
};

TEST_F(ButtonTouchTest, PhasesReachTheCallback) {
    struct Case {
        const char* name;
        std::vector<std::pair<TouchPhase, Vec2>> touches;
        std::vector<Type> expected;
    };
    // Where the finger is released decides between ENDED and CANCELED, and leaving in between does
    // no harm. A touch that began outside is never reported, even if it slides in. The edges
    // belong to the button: (150, 280) and (250, 320) are opposite corners and both count, while x
    // 251 is already outside.
    const std::vector<Case> cases = {
        {"tap inside",
         {{TouchPhase::Began, INSIDE}, {TouchPhase::Ended, INSIDE}},
         {Type::BEGAN, Type::ENDED}},
        {"drag within",
         {{TouchPhase::Began, INSIDE},
          {TouchPhase::Moved, INSIDE_TOO},
          {TouchPhase::Ended, INSIDE_TOO}},
         {Type::BEGAN, Type::MOVED, Type::ENDED}},
        {"released outside",
         {{TouchPhase::Began, INSIDE}, {TouchPhase::Moved, OUTSIDE}, {TouchPhase::Ended, OUTSIDE}},
         {Type::BEGAN, Type::MOVED, Type::CANCELED}},
        {"left and came back",
         {{TouchPhase::Began, INSIDE},
          {TouchPhase::Moved, OUTSIDE},
          {TouchPhase::Moved, INSIDE},
          {TouchPhase::Ended, INSIDE}},
         {Type::BEGAN, Type::MOVED, Type::MOVED, Type::ENDED}},
        {"cancelled by the platform",
         {{TouchPhase::Began, INSIDE}, {TouchPhase::Cancelled, INSIDE}},
         {Type::BEGAN, Type::CANCELED}},
        {"began outside, slid in",
         {{TouchPhase::Began, OUTSIDE}, {TouchPhase::Moved, INSIDE}, {TouchPhase::Ended, INSIDE}},
         {}},
        {"on the edge",
         {{TouchPhase::Began, Vec2(150, 280)}, {TouchPhase::Ended, Vec2(250, 320)}},
         {Type::BEGAN, Type::ENDED}},
        {"just past the edge",
         {{TouchPhase::Began, Vec2(251, 300)}, {TouchPhase::Ended, INSIDE}},
         {}},
    };
    // The cases share one button, so `heard` is emptied for each. Every sequence ends with Ended
    // or Cancelled, which leaves no finger held for the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        for (const auto& [phase, at] : c.touches) touch(phase, at);
        EXPECT_EQ(heard, c.expected);
        EXPECT_FALSE(button->isHighlighted());
    }
}

TEST_F(ButtonTouchTest, ASecondFingerOnAHeldButtonChangesNothing) {
    listenBelow();
    touch(TouchPhase::Began, INSIDE, 1);
    touch(TouchPhase::Began, INSIDE_TOO, 2);
    // Finger 2 is lifted outside on purpose. If the button followed it, the press of finger 1
    // would be cancelled and its highlight lost.
    touch(TouchPhase::Ended, OUTSIDE, 2);  // would cancel the press if it were heard
    EXPECT_TRUE(button->isHighlighted());
    touch(TouchPhase::Ended, INSIDE, 1);
    EXPECT_EQ(heard, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
    // The second finger was on the button: nothing below heard it.
    EXPECT_TRUE(below.empty());
}

TEST_F(ButtonTouchTest, PressedPictureWhileHeldInside) {
    EXPECT_EQ(shownPicture(), picture("ui/btn.png"));
    touch(TouchPhase::Began, INSIDE);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(shownPicture(), picture("ui/btn_down.png"));
    // The finger is still down here. Only the look goes back to normal, and returning to the
    // button in the next step highlights it again.
    touch(TouchPhase::Moved, OUTSIDE);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(shownPicture(), picture("ui/btn.png"));
    touch(TouchPhase::Moved, INSIDE);
    EXPECT_TRUE(button->isHighlighted());
    touch(TouchPhase::Ended, INSIDE);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(shownPicture(), picture("ui/btn.png"));
}

TEST_F(ButtonTouchTest, WithoutPressedPictureTheButtonGrowsWhileHeld) {
    eng::ui::Button* plain = eng::ui::Button::create("ui/btn.png");
    ASSERT_NE(plain, nullptr);
    // At (400, 100) this button covers x 350..450 and y 80..120, clear of the fixture's own
    // button, so only it can take the touch.
    plain->setPosition(400, 100);
    scene->addChild(plain, 2);
    touch(TouchPhase::Began, Vec2(400, 100));
    ASSERT_NE(plain->getShownRenderer(), nullptr);
    EXPECT_FLOAT_EQ(plain->getShownRenderer()->getScale(), 1.1f);
    // The hit area stays the picture's own size while it is drawn larger.
    EXPECT_EQ(plain->getContentSize(), eng::Size(100, 40));
    touch(TouchPhase::Ended, Vec2(400, 100));
    EXPECT_FLOAT_EQ(plain->getShownRenderer()->getScale(), 1.0f);
}

TEST_F(ButtonTouchTest, DisabledButtonIsSilentAndLetsTheTouchThrough) {
    listenBelow();
    button->setEnabled(false);
    EXPECT_EQ(shownPicture(), picture("ui/btn_off.png"));
    // The disabled button does not claim the touch, so the floor listener gets both phases. After
    // enabling, the same tap is claimed and `below` stays empty.
    tap(INSIDE);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(below, (std::vector<std::string>{"began", "ended"}));

    button->setEnabled(true);
    EXPECT_EQ(shownPicture(), picture("ui/btn.png"));
    below.clear();
    tap(INSIDE);
    EXPECT_EQ(heard, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
    EXPECT_TRUE(below.empty());
}

TEST_F(ButtonTouchTest, DisabledWhileHeldDoesNotActOnRelease) {
    touch(TouchPhase::Began, INSIDE);
    button->setEnabled(false);
    // The list is compared only after the release, so the test does not fix whether the cancel
    // comes on disabling or on release. It does fix that there is exactly one and no ENDED.
    touch(TouchPhase::Ended, INSIDE);
    EXPECT_EQ(heard, (std::vector<Type>{Type::BEGAN, Type::CANCELED}));
}

TEST_F(ButtonTouchTest, NotBrightShowsTheDisabledPictureButStillWorks) {
    button->setBright(false);
    EXPECT_FALSE(button->isBright());
    EXPECT_EQ(shownPicture(), picture("ui/btn_off.png"));
    touch(TouchPhase::Began, INSIDE);
    // Even while held, a button that is not bright keeps the disabled picture instead of the
    // pressed one. Brightness changes the look only, and the phases still arrive.
    EXPECT_EQ(shownPicture(), picture("ui/btn_off.png"));
    touch(TouchPhase::Ended, INSIDE);
    EXPECT_EQ(heard, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
    button->setBright(true);
    EXPECT_EQ(shownPicture(), picture("ui/btn.png"));
}

TEST_F(ButtonTouchTest, ClaimedTouchesAreSwallowed) {
    listenBelow();
    // A second button under the first, covering the same spot.
    std::vector<Type> underHeard;
    // Three takers are now stacked on this spot: the fixture's button at z 1, this one at z 0 and
    // the floor at z -10.
    eng::ui::Button* under = eng::ui::Button::create("ui/btn.png");
    under->setPosition(INSIDE);
    record(under, underHeard);
    scene->addChild(under, 0);

    tap(INSIDE);
    EXPECT_EQ(heard, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
    EXPECT_TRUE(underHeard.empty());
    EXPECT_TRUE(below.empty());

    // This point misses both buttons. It proves that the floor listener works, so the empty
    // `below` before it really came from swallowing.
    tap(OUTSIDE);
    EXPECT_EQ(below, (std::vector<std::string>{"began", "ended"}));

    // Without swallowing the touch also reaches what lies below.
    heard.clear();
    below.clear();
    button->setSwallowTouches(false);
    tap(INSIDE);
    EXPECT_EQ(heard, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
    EXPECT_EQ(underHeard, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
}

TEST_F(ButtonTouchTest, HiddenButtonOrHiddenAncestorTakesNoTouch) {
    listenBelow();
    button->setVisible(false);
    tap(INSIDE);
    EXPECT_TRUE(heard.empty());
    // Two entries are the began and ended of one tap, which went past the hidden button to the
    // floor.
    EXPECT_EQ(below.size(), 2u);
    button->setVisible(true);

    // The same button inside a hidden panel.
    eng::ui::Layout* panel = eng::ui::Layout::create();
    // Leaving the parent gives up the parent's reference. The extra one keeps the button alive
    // until the panel holds it, and is then given back.
    button->retain();
    button->removeFromParent();
    panel->addChild(button);
    button->release();
    scene->addChild(panel, 1);
    panel->setVisible(false);
    below.clear();
    tap(INSIDE);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(below.size(), 2u);

    // The button itself was visible all along inside the panel, so only the panel's flag blocked
    // it. This tap also shows that it still takes touches after moving to a new parent.
    panel->setVisible(true);
    tap(INSIDE);
    EXPECT_EQ(heard, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
}

TEST_F(ButtonTouchTest, HitTestFollowsTheTransformsOfItsAncestors) {
    // A panel at (300, 500), scaled 2 and turned a quarter clockwise: the button's 100 x 40
    // picture becomes 80 wide and 200 tall in the world, centred at (300, 500).
    eng::ui::Layout* panel = eng::ui::Layout::create();
    panel->setPosition(300, 500);
    panel->setScale(2.0f);
    panel->setRotation(90.0f);
    eng::ui::Button* turned = eng::ui::Button::create("ui/btn.png");
    std::vector<Type> turnedHeard;
    record(turned, turnedHeard);
    panel->addChild(turned);
    scene->addChild(panel, 5);

    struct Case {
        Vec2 at;
        bool hit;
    };
    // The hit area is x 260..340 and y 400..600. (300, 595) would miss without the turn, as the
    // box would then reach only up to y 540, and (390, 500) would wrongly hit, since x would run
    // to 400.
    const Case cases[] = {{{300, 500}, true},  {{300, 595}, true},  {{335, 405}, true},
                          {{345, 500}, false}, {{300, 605}, false}, {{390, 500}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        // The direct test and a real tap must agree on every point.
        EXPECT_EQ(turned->hitTest(c.at), c.hit);
        turnedHeard.clear();
        tap(c.at);
        EXPECT_EQ(!turnedHeard.empty(), c.hit);
    }
}

TEST_F(ButtonTouchTest, ACallbackMayRemoveItsOwnButton) {
    // The way a pop-up closes itself from its own button.
    button->addTouchEventListener([this](eng::Ref*, Type type) {
        // This listener replaces the one set in `SetUp`. If both were called, each phase would
        // appear twice in `heard`.
        heard.push_back(type);
        if (type == Type::ENDED) button->removeFromParent();
    });
    tap(INSIDE);
    frames(1);  // drains the pool: the button is gone
    EXPECT_EQ(heard, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
    // `button` must not be used from here on. The tap lands on the empty spot, and the count stays
    // at 2.
    tap(INSIDE);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ButtonTouchTest, ButtonGoneWhileHeldHearsNoMore) {
    button->addTouchEventListener([this](eng::Ref*, Type type) {
        heard.push_back(type);
        if (type == Type::BEGAN) button->removeFromParent();
    });
    touch(TouchPhase::Began, INSIDE);
    frames(1);
    // The finger is still down, but its button has left the scene. Not even a CANCELED is reported
    // for the broken press.
    touch(TouchPhase::Moved, INSIDE_TOO);
    touch(TouchPhase::Ended, INSIDE_TOO);
    EXPECT_EQ(heard, (std::vector<Type>{Type::BEGAN}));
}

TEST_F(ButtonTouchTest, ButtonAddedAgainAfterRemovalTakesTouchesAgain) {
    button->retain();
    button->removeFromParent();  // cleans up: its listener is dropped
    tap(INSIDE);
    EXPECT_TRUE(heard.empty());
    // Adding the button back makes it listen again, and the callback set in `SetUp` is still in
    // place. The scene must hold it before the extra reference is released.
    scene->addChild(button, 1);
    button->release();
    tap(INSIDE);
    EXPECT_EQ(heard, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
}

TEST_F(ButtonTouchTest, ColouringTintsThePictures) {
    button->setColor(eng::Color3B(100, 100, 100));
    ASSERT_NE(button->getShownRenderer(), nullptr);
    // The displayed values are read from the sprite being drawn, not from the button, so this
    // shows that colour and opacity are passed down to the picture.
    EXPECT_EQ(button->getShownRenderer()->getDisplayedColor(), eng::Color3B(100, 100, 100));
    button->setOpacity(128);
    EXPECT_EQ(button->getShownRenderer()->getDisplayedOpacity(), 128);
}

TEST_F(ButtonTouchTest, PicturesThatCannotBeLoaded) {
    eng::LogCapture log;
    EXPECT_EQ(eng::ui::Button::create("ui/none.png"), nullptr);
    EXPECT_TRUE(log.contains("ui/none.png"));
    // Leaving the pressed picture out is allowed, but naming one that cannot be loaded fails the
    // whole button.
    EXPECT_EQ(eng::ui::Button::create("ui/btn.png", "ui/none_down.png"), nullptr);
    EXPECT_EQ(eng::ui::ImageView::create("ui/none.png"), nullptr);
    // Widgets that only show pictures take no touch unless asked.
    eng::ui::ImageView* image = eng::ui::ImageView::create("ui/btn.png");
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isTouchEnabled());
    EXPECT_EQ(image->getContentSize(), eng::Size(100, 40));
}

}  // namespace
