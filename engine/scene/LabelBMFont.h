// Bitmap-font text: glyphs cut from one page picture laid out by a plain-text .fnt description.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

/// A line of text drawn with a bitmap font. The content size is the laid-out text (the widest
/// line by the number of lines times the font's line height); the anchor is (0.5, 0.5).
/// Characters the font lacks are skipped; '\n' starts a new line.
class LabelBMFont : public Node {
public:
    /// A label showing `text` in the font `fntFile` (an asset name); null (logged) when the
    /// font or its page picture is missing or malformed.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile);
    /// A label without a font: it keeps its text but draws nothing and has no size until a
    /// font is set.
    static LabelBMFont* create();

    bool init() override;
    bool initWithString(const std::string& text, const std::string& fntFile);

    /// Switches to another font; false (logged, the old font kept) when it cannot be loaded.
    bool setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return fntFile_; }
    /// Sets the text (UTF-8) and lays it out again.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    /// The font's line height in points (0 without a font).
    float getLineHeight() const;

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
              const Color3B& color) override;

    /// The parsed font description (defined in the source).
    struct FontData;

public:
    LabelBMFont();

private:
    /// One glyph placed in node space, with its picture rectangle as texture coordinates.
    struct PlacedGlyph {
        float x, y, width, height;
        float u0, v0, u1, v1;
    };

    void layout();

    std::shared_ptr<const FontData> font_;
    RefPtr<Texture2D> texture_;
    std::string fntFile_;
    std::string text_;
    std::vector<PlacedGlyph> glyphs_;
};

}  // namespace eng
