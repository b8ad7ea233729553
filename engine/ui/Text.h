// A widget showing text in a system font.
#pragma once

#include "engine/ui/Widget.h"

#include <string>

namespace eng {

class LabelTTF;

namespace ui {

/// Its content size is the rendered text's. The font name goes through the FontRegistry; the
/// text is white, tinted by the widget's colour.
class Text : public Widget {
public:
    /// A text widget that keeps its text but shows nothing until a font is set.
    static Text* create();
    /// Null when the font cannot be opened (logged).
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);

    bool init() override;
    /// Switches font or size; false (logged, nothing shown) when the font cannot be opened.
    bool setFont(const std::string& fontName, float fontSize);
    void setFontSize(float fontSize) { setFont(fontName_, fontSize); }
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    /// The label drawing the text; null while no font could be opened.
    LabelTTF* getRenderer() const { return renderer_; }

public:
    Text();

private:
    void fitToText();

    LabelTTF* renderer_ = nullptr;  // child, not owned
    std::string text_;
    std::string fontName_;
    float fontSize_ = 0.0f;
};

}  // namespace ui
}  // namespace eng
