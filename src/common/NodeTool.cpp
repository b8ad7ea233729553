// Shared interface helpers.
#include "common/NodeTool.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/director/Director.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// Builds number labels from fixed tables of digit strips, formats numbers and clocks as text, and
// runs short pop and tip animations on nodes. Both label creators check the index, pick a row from
// their table and hand it to stripLabel, which creates, places and anchors the label. Number
// formatting goes through makeStr. Nothing here keeps state between calls: a created label is
// returned without a parent, while a tip is added to its parent and later removes itself.
struct LabelStrip {
    const char* image;
    int cellWidth;
    int cellHeight;
    // The character in the strip's first cell; the others follow in character-code order, so with
    // '.' the digit 0 sits in the third cell, after '.' and '/'.
    char start;
    eng::Vec2 anchor;
    bool oneDecimal;
};

// The fourteen number styles, by index.
const LabelStrip LABEL_STYLES[NodeTool::LABEL_STYLE_COUNT] = {
    {"effe/combonum.png", 56, 66, '0', {0, 1}, false},
    {"effe/levelnum.png", 44, 60, '0', {0, 1}, false},
    {"number/num0.png", 13, 19, '.', {0, 1}, false},
    {"number/number0.png", 29, 39, '0', {0, 1}, false},
    {"num/number4.png", 45, 62, '0', {0, 1}, false},
    {"qd/SZ_1.png", 20, 24, '0', {0.5f, 0.5f}, false},
    {"qd/SZ_2.png", 20, 24, '0', {0.5f, 0.5f}, false},
    {"number/f007.png", 31, 36, '0', {0, 1}, false},
    {"number/num1.png", 40, 53, '0', {0, 1}, false},
    {"number/num2.png", 20, 27, '0', {0, 1}, false},
    {"number/num3.png", 20, 27, '0', {0, 1}, false},
    {"number/xxxx.png", 15, 20, '.', {0, 1}, false},
    {"number/num_100.png", 20, 30, '0', {0, 1}, false},
    {"number/num0.png", 13, 19, '.', {0, 1}, true},
};

// The three text styles (clock strings), by type.
const LabelStrip TEXT_STYLES[NodeTool::TEXT_STYLE_COUNT] = {
    {"number/shuzi.png", 8, 13, '0', {0, 1}, false},
    {"number/num0112.png", 12, 21, '0', {0, 1}, false},
    {"number/num100.png", 44, 54, '0', {0, 1}, false},
};

// The tip is drawn in the HUD's font on the game's pill, like every other panel.
constexpr const char* TIP_FONT = "fonts/hud.fnt";
constexpr const char* TIP_PLATE = "panel/toast.png";
constexpr float TIP_PADDING = 48.0f;
constexpr float TIP_Y = 250.0f;
constexpr int TIP_Z = 20;

// Pads by choosing the format: 7 gives "07" and 12 gives "12". Expects no negative value, which
// timeStr ensures by clamping its seconds.
std::string twoDigits(int value) { return NodeTool::makeStr(value <= 9 ? "0%d" : "%d", value); }

// A digit-strip label of `strip` showing `text` at `position`; null when the strip is missing.
eng::LabelAtlas* stripLabel(const std::string& text, const LabelStrip& strip,
                            const eng::Vec2& position) {
    eng::LabelAtlas* label =
        eng::LabelAtlas::create(text, strip.image, strip.cellWidth, strip.cellHeight, strip.start);
    if (!label) return nullptr;
    label->setPosition(position);
    label->setAnchorPoint(strip.anchor);
    return label;
}

}  // namespace

eng::LabelAtlas* NodeTool::createLabelAtlas(float value, const eng::Vec2& position, int style) {
    if (style < 0 || style >= LABEL_STYLE_COUNT) return nullptr;
    const LabelStrip& s = LABEL_STYLES[style];
    // The cast drops the fraction, so 7.96 shows as 7, while the one-decimal style rounds it to
    // 8.0.
    std::string text =
        s.oneDecimal ? makeStr("%.1f", value) : makeStr("%d", static_cast<int>(value));
    return stripLabel(text, s, position);
}

eng::LabelAtlas* NodeTool::createLabelAtlasStr(const std::string& text, const eng::Vec2& position,
                                               int type) {
    if (type < 0 || type >= TEXT_STYLE_COUNT) return nullptr;
    return stripLabel(text, TEXT_STYLES[type], position);
}

void NodeTool::refreshNumberText(eng::Node* parent, int tag, int value) {
    if (!parent) return;
    // The cast gives null both for a missing child and for one of another type, so either leaves
    // the display unchanged.
    auto* text = dynamic_cast<eng::ui::TextBMFont*>(parent->getChildByTag(tag));
    if (text) text->setString(makeStr("%d", value));
}

void NodeTool::scaleSize(eng::Node* node) {
    node->setScale(0.5f);
    node->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::ScaleTo::create(0.2f, 1.1f), eng::FadeIn::create(0.2f)}),
         eng::ScaleTo::create(0.1f, 1.0f)}));
}

// Hide runs last so that the fade is seen. The node ends at half scale, transparent and hidden;
// scaleSize brings back scale and opacity but not visibility, so a caller reusing the node must
// show it again.
void NodeTool::popOutAndHide(eng::Node* node) {
    node->setScale(1.0f);
    node->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::ScaleTo::create(0.2f, 0.5f), eng::FadeOut::create(0.2f)}),
         eng::Hide::create()}));
}

void NodeTool::setTip(eng::Node* parent, const std::string& text) {
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    eng::LabelBMFont* label = eng::LabelBMFont::create(text, TIP_FONT);
    if (!label) return;
    label->setColor(eng::Color3B::yellow());
    label->setPosition(visible.width / 2, TIP_Y);
    // The plate is a child of the label, so without this it would stay opaque while the words
    // fade.
    label->setCascadeOpacityEnabled(true);
    if (eng::Sprite* plate = eng::Sprite::create(TIP_PLATE)) {
        eng::Size words = label->getContentSize();
        eng::Size pill = plate->getContentSize();
        plate->setPosition(words.width / 2, words.height / 2);
        // Widens the plate but never narrows it: 300-wide words on a 200-wide pill give (300 + 48)
        // / 200 = 1.74, while 100-wide words give 0.74, raised to 1. The check avoids dividing by
        // zero.
        if (pill.width > 0)
            plate->setScaleX(std::max(1.0f, (words.width + TIP_PADDING) / pill.width));
        label->addChild(plate, -1);
    }
    parent->addChild(label, TIP_Z);
    label->runAction(
        eng::Sequence::create({eng::Spawn::create({eng::MoveBy::create(1.0f, eng::Vec2(0, 200)),
                                                   eng::FadeOut::create(1.0f)}),
                               eng::RemoveSelf::create()}));
}

std::string NodeTool::timeStr(int seconds, int mode) {
    if (seconds < 0) seconds = 0;
    // Hours wrap at a full day: 90061 seconds, one day plus 1:01:01, reads "01:01:01".
    int hours = seconds / 3600 % 24;
    int minutes = seconds / 60 % 60;
    int secs = seconds % 60;
    if (mode == 0) return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(secs);
    // Whole hours are dropped here, so 3725 seconds reads "02:05".
    if (mode == 1) return twoDigits(minutes) + ":" + twoDigits(secs);
    return "";
}

std::string NodeTool::makeStr(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // Writes at most 2047 characters and a closing zero, so cut output is still a valid string.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}
