// The save notice: a tip-styled plate near the top of the screen, on the director's overlay.
#include "ui/SaveBanner.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/director/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

#include <algorithm>

namespace {

// The floating tip's face, colour and plate, so the notice reads as the game's own.
constexpr const char* BANNER_FONT = "fonts/hud.fnt";
constexpr const char* BANNER_PLATE = "panel/toast.png";
// Added to the text's width in full but to its height by half, so the plate reaches further at the
// sides.
constexpr float BANNER_PADDING = 48.0f;
// Below the top bar of the screen, where no button is.
constexpr float BANNER_FROM_TOP = 200.0f;
constexpr float FADE_SECONDS = 0.5f;

using SaveState = eng::KeyValueStore::SaveState;

}  // namespace

// An empty answer means no notice. Only SAVING depends on atStart: it is news after a failure, not
// at launch.
std::string SaveBanner::textFor(SaveState state, bool atStart) {
    switch (state) {
        case SaveState::SAVING:
            return atStart ? "" : "Progress is saved again";
        case SaveState::FAILING:
            return "Progress cannot be saved:\nis the disk full?";
        case SaveState::NOT_SAVING:
            return "Progress cannot be saved\nin this run";
        case SaveState::FOLDER_IN_USE:
            return "Another copy is running:\nprogress is not saved";
    }
    return "";
}

// The present state is shown first, with the launch wording; later changes come through the
// listener, which captures nothing and so needs no banner object to stay alive.
void SaveBanner::follow(eng::KeyValueStore* store) {
    if (!store) return;
    std::string now = textFor(store->getSaveState(), true);
    if (!now.empty()) show(now);
    store->setSaveStateListener([](SaveState state) {
        std::string text = textFor(state, false);
        if (!text.empty()) show(text);
    });
}

void SaveBanner::show(const std::string& text) {
    eng::Director* director = eng::Director::getInstance();
    eng::Node* overlay = director->getOverlay();
    if (!overlay) {
        overlay = eng::Node::create();
        director->setOverlay(overlay);
    }
    // Taking the old notice off first keeps a single child under the tag.
    overlay->removeChildByTag(TAG_BANNER);
    eng::LabelBMFont* label = eng::LabelBMFont::create(text, BANNER_FONT);
    if (!label) return;
    eng::Size visible = director->getVisibleSize();
    label->setColor(eng::Color3B::yellow());
    label->setPosition(visible.width / 2, visible.height - BANNER_FROM_TOP);
    // Lets the fade reach the plate, which is the label's child.
    label->setCascadeOpacityEnabled(true);
    if (eng::Sprite* plate = eng::Sprite::create(BANNER_PLATE)) {
        eng::Size words = label->getContentSize();
        eng::Size pill = plate->getContentSize();
        // A child's position counts from its parent's lower left corner, so half the text's size
        // centres the plate.
        plate->setPosition(words.width / 2, words.height / 2);
        // Guards the division. Words 400 wide on a plate 200 wide give 448 / 200 = 2.24; short
        // words leave the scale at 1, so the plate never shrinks.
        if (pill.width > 0)
            plate->setScaleX(std::max(1.0f, (words.width + BANNER_PADDING) / pill.width));
        if (pill.height > 0)
            plate->setScaleY(std::max(1.0f, (words.height + BANNER_PADDING / 2) / pill.height));
        // The negative z order puts the plate behind the words.
        label->addChild(plate, -1);
    }
    overlay->addChild(label, 0, TAG_BANNER);
    // Waits 4 seconds, fades for half a second, then removes the label, which would otherwise stay
    // on the overlay unseen.
    label->runAction(
        eng::Sequence::create({eng::DelayTime::create(SHOWN_SECONDS),
                               eng::FadeOut::create(FADE_SECONDS), eng::RemoveSelf::create()}));
}
