// The opening every panel's button handler shares: which phases reach the handler and what sounds.
#include "engine/ui/Button.h"

#include "common/LayerBase.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Phase = eng::ui::Widget::TouchEventType;

// A panel whose handler records the buttons that reach it; tag 9 has its own press sound.
class RecordingPanel : public LayerBase {
public:
    using LayerBase::LayerBase;
    static RecordingPanel* create(GameContext& context) {
        auto* panel = new RecordingPanel(context);
        return eng::createWith(panel, panel->init());
    }
    // Passes every phase on to releasedButton, which returns the widget only for a release. The
    // press sound is played inside that same call, so a press is heard although nothing is
    // recorded.
    void touchEvent(eng::Ref* sender, Phase type) {
        if (eng::ui::Widget* button = releasedButton(sender, type)) released.push_back(button);
    }
    // Tag 9 replaces the shared sound instead of adding to it; the other tags fall through to the
    // base class.
    void playPressSound(int tag) override {
        if (tag == 9) {
            context().audio().playEffect(EFFECT_PRIZE);
        } else {
            LayerBase::playPressSound(tag);
        }
    }
    std::vector<eng::ui::Widget*> released;
};

class LayerBaseTest : public testing_support::GameTest {
protected:
    // Keeps only the effect calls, in order, so other audio calls do not count. Comparing the
    // whole list also catches a sound played twice.
    std::vector<std::string> effects() const {
        std::vector<std::string> files;
        for (const eng::AudioCall& c : audio->calls())
            if (c.what == "playEffect") files.push_back(c.path);
        return files;
    }
};

TEST_F(LayerBaseTest, OnlyAReleaseReachesTheHandlerAndOnlyAPressSounds) {
    struct Case {
        const char* name;
        int tag;
        Phase phase;
        bool reaches;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"press", 1, Phase::BEGAN, false, {"music/02pop3.mp3"}},
        {"press of a button with its own sound", 9, Phase::BEGAN, false, {"music/13wow.mp3"}},
        {"move", 1, Phase::MOVED, false, {}},
        {"release", 1, Phase::ENDED, true, {}},
        {"cancel", 1, Phase::CANCELED, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new panel for each row starts with an empty released list; the RefPtr holds it until
        // the end of the turn.
        eng::RefPtr<RecordingPanel> panel(RecordingPanel::create(*context));
        eng::ui::Button* button = eng::ui::Button::create();
        ASSERT_NE(button, nullptr);
        button->setTag(c.tag);
        // Cleared after the panel and button are made, so only what touchEvent plays is counted.
        audio->clearCalls();
        panel->touchEvent(button, c.phase);
        // Comparing whole lists means the handler was reached exactly once, and with this very
        // button.
        EXPECT_EQ(panel->released, c.reaches ? std::vector<eng::ui::Widget*>{button}
                                             : std::vector<eng::ui::Widget*>{});
        EXPECT_EQ(effects(), c.sounds);
    }
}

TEST_F(LayerBaseTest, ASenderThatIsNoWidgetNeitherSoundsNorReachesTheHandler) {
    eng::RefPtr<RecordingPanel> panel(RecordingPanel::create(*context));
    eng::Node* plain = eng::Node::create();
    audio->clearCalls();
    // These are the two phases that have an effect with a real button, a sound and a release, so
    // the silence here comes from the sender and not from the phase.
    for (Phase phase : {Phase::BEGAN, Phase::ENDED}) {
        panel->touchEvent(plain, phase);
        panel->touchEvent(nullptr, phase);
    }
    EXPECT_TRUE(panel->released.empty());
    EXPECT_TRUE(effects().empty());
}

}  // namespace
