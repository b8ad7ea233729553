// Bitmap-font text: .fnt parsing, glyph layout and drawing.
#include "engine/scene/LabelBMFont.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace eng {

// Turns a .fnt text and its page picture into a list of placed glyph quads. setFntFile() parses
// the text, loads the picture and only then swaps both in, so a failed change leaves the previous
// font in use. layout() runs after a change of font or text and caches positions and texture
// coordinates, which draw() replays without touching the font data. Positions are in the label's
// own space, with y growing upwards from the bottom of the last line.
struct LabelBMFont::FontData {
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;
        int xoffset = 0, yoffset = 0, xadvance = 0;
    };
    float lineHeight = 0.0f;
    std::string pageFile;  // asset name, already joined with the .fnt's folder
    std::map<unsigned, Glyph> glyphs;
};

namespace {

using FontData = LabelBMFont::FontData;

// One "key=value key="quoted value"" line of the plain-text font layout.
struct FntLine {
    std::string keyword;
    std::map<std::string, std::string> values;

    // Tells an absent key from an unreadable one, which optional keys such as "pages" need.
    bool has(const char* key) const { return values.count(key) != 0; }
    // The whole value must be a number, so "12px" and an empty value fail, and `out` then keeps
    // what the caller put in it. The range limit also rejects values strtol clamped on overflow,
    // and keeps sums such as x + width well inside an int.
    bool getInt(const char* key, int& out) const {
        auto it = values.find(key);
        if (it == values.end() || it->second.empty()) return false;
        char* end = nullptr;
        long v = std::strtol(it->second.c_str(), &end, 10);
        if (*end != '\0' || v < -1000000 || v > 1000000) return false;
        out = static_cast<int>(v);
        return true;
    }
};

// For example, `page id=0 file="a b.png"` gives the keyword "page" and the values id → "0" and
// file → "a b.png". A key without '=' gets an empty value, and a repeated key keeps its last one.
FntLine splitLine(const std::string& line) {
    FntLine out;
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpaces();
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        out.keyword += line[i++];
    }
    // Each pass starts on a non-blank character and consumes at least that one, as part of a key
    // or as '=', so the loop ends.
    while (true) {
        skipSpaces();
        if (i >= line.size()) break;
        std::string key;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') {
            key += line[i++];
        }
        std::string value;
        if (i < line.size() && line[i] == '=') {
            ++i;
            if (i < line.size() && line[i] == '"') {
                ++i;
                while (i < line.size() && line[i] != '"') value += line[i++];
                // Steps over the closing quote. A value whose quote is never closed runs to the
                // end of the line.
                if (i < line.size()) ++i;
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                    value += line[i++];
                }
            }
        }
        if (!key.empty()) out.values[key] = value;
    }
    return out;
}

// Parses the font layout; on failure `error` says why.
std::shared_ptr<FontData> parseFnt(const std::string& text, const std::string& fntFile,
                                   std::string& error) {
    auto font = std::make_shared<FontData>();
    bool haveCommon = false;
    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(lines, raw)) {
        ++lineNo;
        FntLine line = splitLine(raw);
        if (line.keyword == "common") {
            int lineHeight = 0;
            // Stays 1 when the line has no "pages" key, so leaving it out counts as a single page.
            int pages = 1;
            if (!line.getInt("lineHeight", lineHeight) || lineHeight <= 0) {
                error = "line " + std::to_string(lineNo) + ": common has no valid lineHeight";
                return nullptr;
            }
            if (line.has("pages") && (!line.getInt("pages", pages) || pages != 1)) {
                error = "line " + std::to_string(lineNo) + ": only one page is supported";
                return nullptr;
            }
            font->lineHeight = static_cast<float>(lineHeight);
            haveCommon = true;
        } else if (line.keyword == "page") {
            int id = -1;
            auto file = line.values.find("file");
            if (!line.getInt("id", id) || id != 0 || file == line.values.end() ||
                file->second.empty()) {
                error = "line " + std::to_string(lineNo) + ": page needs id=0 and a file";
                return nullptr;
            }
            // The page name is taken relative to the .fnt's own folder, not to the asset root.
            font->pageFile = FileUtils::directoryOf(fntFile) + file->second;
        } else if (line.keyword == "char") {
            int id = 0, page = 0;
            FontData::Glyph g;
            // Offsets and the advance may be negative, but the rectangle in the picture may not. A
            // width or height of 0 is accepted, which lets a blank such as a space carry only its
            // advance. A repeated id replaces the earlier glyph.
            bool ok = line.getInt("id", id) && id >= 0 && line.getInt("x", g.x) &&
                      line.getInt("y", g.y) && line.getInt("width", g.width) &&
                      line.getInt("height", g.height) && line.getInt("xoffset", g.xoffset) &&
                      line.getInt("yoffset", g.yoffset) && line.getInt("xadvance", g.xadvance) &&
                      g.x >= 0 && g.y >= 0 && g.width >= 0 && g.height >= 0;
            if (!ok) {
                error = "line " + std::to_string(lineNo) + ": malformed char";
                return nullptr;
            }
            if (line.has("page") && (!line.getInt("page", page) || page != 0)) {
                error = "line " + std::to_string(lineNo) + ": char on a page other than 0";
                return nullptr;
            }
            font->glyphs[static_cast<unsigned>(id)] = g;
        }
        // info, chars, kerning and unknown lines carry nothing the layout needs.
    }
    // Checked after the loop because the lines may come in any order.
    if (!haveCommon) {
        error = "no common line";
        return nullptr;
    }
    if (font->pageFile.empty()) {
        error = "no page line";
        return nullptr;
    }
    return font;
}

// Decodes one UTF-8 code point at `i` (advancing it); malformed bytes come out one at a time.
unsigned nextCodePoint(const std::string& s, size_t& i) {
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For C3 A9,
    // `extra` is 1, C3 & 1F is 3, and (3 << 6) | 29 gives E9, which is code 233. A sequence cut
    // off by the end of the string falls back to its single byte.
    unsigned c = static_cast<unsigned char>(s[i]);
    size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return c;
    }
    unsigned cp = c & (0x3Fu >> extra);
    for (size_t k = 1; k <= extra; ++k) {
        unsigned cont = static_cast<unsigned char>(s[i + k]);
        if ((cont & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded
            // afresh by the next call.
            ++i;
            return c;
        }
        cp = (cp << 6) | (cont & 0x3F);
    }
    i += extra + 1;
    return cp;
}

}  // namespace

LabelBMFont::LabelBMFont() = default;

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile) {
    auto* label = new LabelBMFont();
    return createWith(label, label->initWithString(text, fntFile));
}

LabelBMFont* LabelBMFont::create() { return createNode<LabelBMFont>(); }

bool LabelBMFont::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return Node::init();
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile) {
    if (!init() || !setFntFile(fntFile)) return false;
    // An empty text returns early in setString(), which is fine because setFntFile() has already
    // run layout().
    setString(text);
    return true;
}

bool LabelBMFont::setFntFile(const std::string& fntFile) {
    // Asked first so that a missing font gives one line, not one per layer below.
    FileUtils& files = FileUtils::getInstance();
    std::string text;
    if (fntFile.empty() || !files.exists(fntFile) || !files.readText(fntFile, text)) {
        log("label: bitmap font '%s' cannot be read", fntFile.c_str());
        return false;
    }
    std::string error;
    std::shared_ptr<FontData> font = parseFnt(text, fntFile, error);
    if (!font) {
        log("label: bitmap font '%s' is malformed (%s)", fntFile.c_str(), error.c_str());
        return false;
    }
    Texture2D* texture = files.exists(font->pageFile)
                             ? TextureCache::getInstance().addImage(font->pageFile)
                             : nullptr;
    if (!texture) {
        log("label: bitmap font '%s' has no page picture '%s'", fntFile.c_str(),
            font->pageFile.c_str());
        return false;
    }
    // Font and texture change together, after every check has passed, because layout() divides the
    // font's glyph rectangles by this texture's size.
    font_ = font;
    texture_ = texture;
    fntFile_ = fntFile;
    // Needed here because setString() skips an unchanged text and so would not place it again with
    // the new font.
    layout();
    return true;
}

void LabelBMFont::setString(const std::string& text) {
    // Panels rewrite their numbers every frame; an unchanged text costs nothing.
    if (text == text_) return;
    text_ = text;
    // Without a font this only sets an empty size; the stored text is laid out once setFntFile()
    // succeeds.
    layout();
}

float LabelBMFont::getLineHeight() const { return font_ ? font_->lineHeight : 0.0f; }

void LabelBMFont::layout() {
    glyphs_.clear();
    if (!font_ || text_.empty()) {
        setContentSize(Size());
        return;
    }
    // The floor of 1 keeps the texture coordinate divisions away from zero.
    const float texW = static_cast<float>(std::max(1, texture_->getPixelsWide()));
    const float texH = static_cast<float>(std::max(1, texture_->getPixelsHigh()));
    const float lineHeight = font_->lineHeight;

    // Lay the glyphs out with the first line's top at y = 0, then lift everything by the
    // total height once the number of lines is known.
    float penX = 0.0f;
    float lineTop = 0.0f;
    float lineWidth = 0.0f;
    float widest = 0.0f;
    int lineCount = 1;
    // Holds the first character without a glyph, so a layout logs at most one line however many
    // are missing. Such characters take no width.
    unsigned missing = 0;
    for (size_t i = 0; i < text_.size();) {
        unsigned code = nextCodePoint(text_, i);
        if (code == '\n') {
            // The finished line's width is folded in before the reset. A newline at the end of the
            // text still adds an empty line to the height.
            widest = std::max(widest, lineWidth);
            penX = 0.0f;
            lineWidth = 0.0f;
            lineTop -= lineHeight;
            ++lineCount;
            continue;
        }
        auto it = font_->glyphs.find(code);
        if (it == font_->glyphs.end()) {
            if (missing == 0) missing = code;
            continue;
        }
        const FontData::Glyph& g = it->second;
        // Blank glyphs make no quad but still move the pen below.
        if (g.width > 0 && g.height > 0) {
            PlacedGlyph placed;
            placed.x = penX + static_cast<float>(g.xoffset);
            // This is the glyph's bottom edge. With line height 20, yoffset 3 and height 12, a
            // one-line text gives -15 here and 5 after the lift, so the glyph's top is at 17, 3
            // below the line's top.
            placed.y = lineTop - static_cast<float>(g.yoffset) - static_cast<float>(g.height);
            placed.width = static_cast<float>(g.width);
            placed.height = static_cast<float>(g.height);
            placed.u0 = static_cast<float>(g.x) / texW;
            placed.v0 = static_cast<float>(g.y) / texH;
            placed.u1 = static_cast<float>(g.x + g.width) / texW;
            placed.v1 = static_cast<float>(g.y + g.height) / texH;
            glyphs_.push_back(placed);
            // A glyph may reach past its advance: at pen 0 with xoffset 1, width 10 and xadvance
            // 9, the line is 11 wide, not 9.
            lineWidth = std::max(lineWidth, placed.x + placed.width);
        }
        penX += static_cast<float>(g.xadvance);
        lineWidth = std::max(lineWidth, penX);
    }
    // The last line has no newline to fold its width in.
    widest = std::max(widest, lineWidth);
    const float height = lineHeight * static_cast<float>(lineCount);
    // With two lines of 20, the first line's top moves from 0 to 40 and the second's from -20 to
    // 20.
    for (PlacedGlyph& g : glyphs_) g.y += height;
    setContentSize(Size(widest, height));
    if (missing != 0) {
        log("label: bitmap font '%s' has no glyph for character %u", fntFile_.c_str(), missing);
    }
}

// Tint and opacity are applied here and not cached, so changing them needs no new layout.
void LabelBMFont::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
                       const Color3B& color) {
    if (!texture_ || glyphs_.empty()) return;
    const Color4B tint(color.r, color.g, color.b, opacity);
    for (const PlacedGlyph& g : glyphs_) {
        AffineTransform offset;
        offset.tx = g.x;
        offset.ty = g.y;
        drawTexturedQuad(renderer, world * offset, Size(g.width, g.height), texture_->getId(), g.u0,
                         g.v0, g.u1, g.v1, tint);
    }
}

}  // namespace eng
