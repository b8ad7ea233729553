// A sprite showing text in a system font, drawn white and tinted by the node's colour.
#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Sprite.h"

#include <string>

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

/// Text rendered with SDL2_ttf into a texture (one picture pixel per point). Without dimensions
/// the content size is the text's own size; with a width the text wraps at word boundaries to
/// it, and with a height the block is placed in it by the vertical alignment. Lines ("\n") are
/// placed by the horizontal alignment. Works without video (headless).
class LabelTTF : public Sprite {
public:
    /// `fontName` goes through the FontRegistry; `fontSize` in points. Null (one log line) when
    /// the font cannot be opened.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size(),
                            TextHAlignment hAlign = TextHAlignment::CENTER,
                            TextVAlignment vAlign = TextVAlignment::TOP);
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign);

    /// Re-renders the text (nothing happens when it is unchanged).
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }
    const Size& getDimensions() const { return dimensions_; }
    void setDimensions(const Size& dimensions);
    void setHorizontalAlignment(TextHAlignment align);
    void setVerticalAlignment(TextVAlignment align);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    /// Closes every cached font (at shutdown, or when fonts change under tests); labels that
    /// render again reopen theirs.
    static void purgeFontCache();

public:
    LabelTTF() = default;

private:
    bool render();

    std::string text_;
    std::string fontName_;
    std::string fontPath_;
    float fontSize_ = 0.0f;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::CENTER;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
};

}  // namespace eng
