// System-font text widget.
#include "engine/ui/Text.h"

#include "engine/scene/LabelTTF.h"

namespace eng {
namespace ui {

// Draws a string through a child label that is replaced whenever the font or size is set. Both
// setFont and setString end in fitToText, which gives the widget the label's size and centres the
// label in it. Text set while there is no label is kept and goes into the next one setFont makes.
Text::Text() = default;

Text* Text::create() { return createNode<Text>(); }

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    auto* widget = new Text();
    bool ok = widget->init();
    if (ok) {
        widget->text_ = text;
        // Needs text_ already set, since setFont builds the label from it.
        ok = widget->setFont(fontName, fontSize);
    }
    return createWith(widget, ok);
}

bool Text::init() { return Widget::init(); }

bool Text::setFont(const std::string& fontName, float fontSize) {
    fontName_ = fontName;
    fontSize_ = fontSize;
    // The label renders one font at one size; a change makes a new one.
    if (renderer_) {
        renderer_->removeFromParent();
        renderer_ = nullptr;
    }
    renderer_ = LabelTTF::create(text_, fontName, fontSize);
    if (renderer_) addChild(renderer_, -1);
    fitToText();
    return renderer_ != nullptr;
}

void Text::setString(const std::string& text) {
    text_ = text;
    if (renderer_) renderer_->setString(text);
    fitToText();
}

void Text::fitToText() {
    Size size = renderer_ ? renderer_->getContentSize() : Size();
    setContentSize(size);
    // A 100 by 40 label goes to (50, 20).
    if (renderer_) renderer_->setPosition(size.width * 0.5f, size.height * 0.5f);
}

}  // namespace ui
}  // namespace eng
