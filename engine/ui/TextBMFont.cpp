// Bitmap-font text widget.
#include "engine/ui/TextBMFont.h"

#include "engine/scene/LabelBMFont.h"

namespace eng {
namespace ui {

// Shows text through one bitmap-font label, made in init and kept as a child while its font and
// string change. Both setters finish in fitToText, which copies the label's size to the widget and
// centres the label. They use renderer_ unchecked, so init must have run first.
TextBMFont::TextBMFont() = default;

TextBMFont* TextBMFont::create() { return createNode<TextBMFont>(); }

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    auto* widget = new TextBMFont();
    bool ok = widget->init() && widget->setFntFile(fntFile);
    if (ok) widget->setString(text);
    return createWith(widget, ok);
}

bool TextBMFont::init() {
    if (!Widget::init()) return false;
    renderer_ = LabelBMFont::create();
    addChild(renderer_, -1);
    return true;
}

bool TextBMFont::setFntFile(const std::string& fntFile) {
    if (!renderer_->setFntFile(fntFile)) return false;
    // Applies the kept text again, as it may have been set before this font was loaded.
    renderer_->setString(text_);
    fitToText();
    return true;
}

void TextBMFont::setString(const std::string& text) {
    text_ = text;
    renderer_->setString(text);
    fitToText();
}

void TextBMFont::fitToText() {
    Size size = renderer_->getContentSize();
    setContentSize(size);
    renderer_->setPosition(size.width * 0.5f, size.height * 0.5f);
}

}  // namespace ui
}  // namespace eng
