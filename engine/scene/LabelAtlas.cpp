// Digit-strip labels.
#include "engine/scene/LabelAtlas.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace eng {

// Draws text as a row of equal cells cut from one texture, a cell per byte of the string.
// initWithString() must succeed first, since it supplies the texture and the cell size that
// setString() and draw() work with. setString() only stores the text and sizes the node; draw()
// works out each cell again on every call.
LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile,
                               int itemWidth, int itemHeight, char startCharMap) {
    auto* label = new LabelAtlas();
    return eng::createWith(
        label, label->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap));
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile,
                                int itemWidth, int itemHeight, char startCharMap) {
    // Zero must be refused here because draw() divides by both sizes.
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("label: bad cell size %dx%d for '%s'", itemWidth, itemHeight, charMapFile.c_str());
        return false;
    }
    Texture2D* texture = TextureCache::getInstance().addImage(charMapFile);
    if (!texture) return false;
    texture_ = texture;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startChar_ = startCharMap;
    // Comes last because the content size is computed from the cell size stored just above.
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    setContentSize(
        Size(static_cast<float>(text.size() * itemWidth_), static_cast<float>(itemHeight_)));
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
                      const Color3B& color) {
    if (!texture_ || opacity == 0) return;
    float tw = static_cast<float>(texture_->getPixelsWide());
    float th = static_cast<float>(texture_->getPixelsHigh());
    // A partial cell at the right edge is dropped. A strip narrower than one cell gives 0 columns;
    // every character is then skipped below, before `cell % columns` could divide by zero.
    int columns = texture_->getPixelsWide() / itemWidth_;
    int rows = std::max(1, texture_->getPixelsHigh() / itemHeight_);
    Color4B c(color.r, color.g, color.b, opacity);
    for (size_t i = 0; i < text_.size(); ++i) {
        // With start '0' and 5 columns, '7' is cell 7: column 2, row 1. The casts keep bytes above
        // 127 from turning negative.
        int cell = static_cast<unsigned char>(text_[i]) - static_cast<unsigned char>(startChar_);
        // A character the strip does not hold keeps its place but draws nothing.
        if (cell < 0 || cell >= columns * rows) continue;
        float x = static_cast<float>((cell % columns) * itemWidth_);
        float y = static_cast<float>((cell / columns) * itemHeight_);
        AffineTransform shift;
        shift.tx = static_cast<float>(i * itemWidth_);
        drawTexturedQuad(renderer, world * shift,
                         Size(static_cast<float>(itemWidth_), static_cast<float>(itemHeight_)),
                         texture_->getId(), x / tw, y / th, (x + itemWidth_) / tw,
                         (y + itemHeight_) / th, c);
    }
}

}  // namespace eng
