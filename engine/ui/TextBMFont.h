// A widget showing text in a bitmap font.
#pragma once

#include "engine/ui/Widget.h"

#include <string>

namespace eng {

class LabelBMFont;

namespace ui {

/// Its content size is the laid-out text's; the text is kept even while no font is loaded.
class TextBMFont : public Widget {
public:
    static TextBMFont* create();
    /// Null when the font cannot be loaded (logged).
    static TextBMFont* create(const std::string& text, const std::string& fntFile);

    bool init() override;
    /// False (logged, the old font kept) when the font cannot be loaded.
    bool setFntFile(const std::string& fntFile);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    LabelBMFont* getRenderer() const { return renderer_; }

public:
    TextBMFont();

private:
    void fitToText();

    LabelBMFont* renderer_ = nullptr;  // child, not owned
    std::string text_;
};

}  // namespace ui
}  // namespace eng
