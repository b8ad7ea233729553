// System-font text labels.
#include "engine/scene/LabelTTF.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FontRegistry.h"
#include "engine/scene/Texture2D.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace eng {
namespace {

// Opened fonts by (file, pixel size): labels are re-rendered often and opening parses the file.
struct FontCache {
    ~FontCache() { closeAll(); }
    void closeAll() {
        // Fonts are closed before TTF_Quit, since they must not outlive the library.
        for (auto& entry : fonts) TTF_CloseFont(entry.second);
        fonts.clear();
        // The library is shut down only if openFont started it; if it was already running, it is
        // left running.
        if (startedTtf) {
            TTF_Quit();
            startedTtf = false;
        }
    }

    // The cache owns these fonts and keeps them until closeAll; callers borrow the pointers and
    // must not close them.
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    bool startedTtf = false;
};

// Built on first use, and destroyed at program exit, which closes the remaining fonts.
FontCache& fontCache() {
    static FontCache cache;
    return cache;
}

// Rounds to the nearest whole pixel, at least 1: 11.5 gives 12, and 0.3 gives 1 rather than 0.
int pixelSize(float fontSize) { return std::max(1, static_cast<int>(std::lround(fontSize))); }

TTF_Font* openFont(const std::string& path, int size) {
    FontCache& cache = fontCache();
    auto key = std::make_pair(path, size);
    auto it = cache.fonts.find(key);
    if (it != cache.fonts.end()) return it->second;
    // Checked on each cache miss, not just once, so the library starts again after closeAll has
    // shut it down.
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            log("label: cannot start the font renderer: %s", TTF_GetError());
            return nullptr;
        }
        cache.startedTtf = true;
    }
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
    // Failures are not remembered: a file that could not be opened is tried again on the next
    // call.
    if (font) cache.fonts[key] = font;
    return font;
}

int textWidth(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    // 0 also stands for a failed measurement, which wrapParagraph then takes as text that fits.
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Byte length of the UTF-8 sequence starting with `lead`.
size_t utf8Length(unsigned char lead) {
    // Tested from the highest lead byte down: 0xE2 fails the first test and gives 3. A stray
    // continuation byte (0x80 to 0xBF) counts as 1, so the caller still moves forward.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Breaks one paragraph into lines no wider than `width`: at spaces, and inside a word only when
// the word alone is too wide.
void wrapParagraph(TTF_Font* font, const std::string& paragraph, int width,
                   std::vector<std::string>& lines) {
    std::string line;
    size_t pos = 0;
    // The `<=` lets an empty paragraph, or one ending in a space, through for its last, empty
    // word; the loop ends at the break below.
    while (pos <= paragraph.size()) {
        size_t space = paragraph.find(' ', pos);
        std::string word =
            paragraph.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
        // An empty line takes the word without a space before it, so spaces at the start of a
        // paragraph are dropped.
        std::string candidate = line.empty() ? word : line + " " + word;
        if (textWidth(font, candidate) <= width) {
            line = candidate;
        } else {
            if (!line.empty()) lines.push_back(line);
            line.clear();
            // The word alone may still not fit: cut it by characters.
            std::string piece;
            // This also handles a word that fits on a line of its own: nothing is pushed and
            // `piece` ends up as the whole word. With characters 40 wide and a width of 100,
            // "aaaaa" pushes "aa" twice and leaves "a".
            for (size_t i = 0; i < word.size();) {
                size_t n =
                    std::min(utf8Length(static_cast<unsigned char>(word[i])), word.size() - i);
                std::string next = piece + word.substr(i, n);
                // The first character is accepted even when it is wider than the box; otherwise a
                // blank line would be pushed before it.
                if (!piece.empty() && textWidth(font, next) > width) {
                    lines.push_back(piece);
                    piece = word.substr(i, n);
                } else {
                    piece = next;
                }
                i += n;
            }
            // The remainder stays open as the current line, so the next word may still join it.
            line = piece;
        }
        if (space == std::string::npos) break;
        pos = space + 1;
    }
    // Pushed even when empty, so a blank paragraph keeps its line and the list is never left
    // empty.
    lines.push_back(line);
}

// Lays `src` (a rendered line, any format) onto the white RGBA canvas at (x, y), combining alpha.
void blitLine(SDL_Surface* src, Image& canvas, int x, int y) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return;
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row) {
        int cy = y + row;
        // Text larger than its box gets a negative or too large position; rows and columns outside
        // the canvas are cut off here.
        if (cy < 0 || cy >= canvas.height) continue;
        const auto* in =
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(row) * rgba->pitch;
        for (int col = 0; col < rgba->w; ++col) {
            int cx = x + col;
            if (cx < 0 || cx >= canvas.width) continue;
            // Only the alpha is taken: the canvas is white already, and the glyph shapes lie in
            // the alpha alone.
            uint8_t a = in[col * 4 + 3];
            uint8_t& out = canvas.rgba[(static_cast<size_t>(cy) * canvas.width + cx) * 4 + 3];
            // Keeps the coverage of lines that overlap. For a = 128 over out = 100: 128 + 100 *
            // 127 / 255 = 177. The sum never passes 255.
            out = static_cast<uint8_t>(a + out * (255 - a) / 255);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
}

}  // namespace

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* label = new LabelTTF();
    return eng::createWith(
        label, label->initWithString(text, fontName, fontSize, dimensions, hAlign, vAlign));
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlign,
                              TextVAlignment vAlign) {
    if (!Sprite::init()) return false;
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    // The name is resolved once here and render() uses the stored path, so mapping the name to
    // another file later does not by itself change this label.
    fontPath_ = FontRegistry::getInstance().pathFor(fontName);
    // Opening the font here also puts it in the cache, where render() finds it.
    if (!openFont(fontPath_, pixelSize(fontSize_))) {
        log("label: cannot open font '%s' (file '%s')", fontName.c_str(), fontPath_.c_str());
        return false;
    }
    return render();
}

void LabelTTF::setString(const std::string& text) {
    // Rendering builds a new texture, so setting the same text again costs only this comparison.
    if (text == text_) return;
    text_ = text;
    render();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    render();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment align) {
    if (align == hAlign_) return;
    hAlign_ = align;
    render();
}

void LabelTTF::setVerticalAlignment(TextVAlignment align) {
    if (align == vAlign_) return;
    vAlign_ = align;
    render();
}

bool LabelTTF::render() {
    TTF_Font* font = openFont(fontPath_, pixelSize(fontSize_));
    // Returns before the texture or its rectangle is touched, so an earlier picture stays in
    // place.
    if (!font) {
        log("label: cannot open font '%s' (file '%s')", fontName_.c_str(), fontPath_.c_str());
        return false;
    }
    // Rounded down so that lines stay within the box; a width below 1 becomes 0, which turns
    // wrapping off.
    int wrapWidth = static_cast<int>(std::floor(dimensions_.width));
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        // Each '\n' ends a paragraph, wrapped on its own: "a\n\nb" gives three lines, the middle
        // one empty.
        size_t end = text_.find('\n', start);
        std::string paragraph = text_.substr(start, end == std::string::npos ? end : end - start);
        if (wrapWidth > 0) {
            wrapParagraph(font, paragraph, wrapWidth, lines);
        } else {
            lines.push_back(paragraph);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }

    int lineSkip = TTF_FontLineSkip(font);
    // The last line counts with its full height, not the line skip: three lines with a skip of 20
    // and a height of 18 take 2 * 20 + 18 = 58.
    int blockHeight = lineSkip * static_cast<int>(lines.size() - 1) + TTF_FontHeight(font);
    int blockWidth = 0;
    for (const std::string& line : lines) blockWidth = std::max(blockWidth, textWidth(font, line));
    int width = wrapWidth > 0 ? wrapWidth : blockWidth;
    int height =
        dimensions_.height > 0 ? static_cast<int>(std::ceil(dimensions_.height)) : blockHeight;

    // Nothing to draw, so no texture is made, but the rectangle keeps the box size, or the height
    // of the text lines where no height was given.
    if (text_.empty() || blockWidth == 0 || width <= 0 || height <= 0) {
        setTexture(nullptr);
        setTextureRect(
            Rect(0, 0, static_cast<float>(std::max(width, 0)), static_cast<float>(height)));
        return true;
    }

    Image canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    // Transparent pixels stay white rather than black: the renderer filters straight alpha
    // linearly, and black neighbours would darken the glyph edges.
    for (size_t i = 3; i < canvas.rgba.size(); i += 4) canvas.rgba[i] = 0;

    int top = 0;
    // In a box 100 high, a block of 58 starts at 21 when centred and at 42 at the bottom. A block
    // taller than the box gives a negative start and is clipped by blitLine.
    if (vAlign_ == TextVAlignment::CENTER) top = (height - blockHeight) / 2;
    if (vAlign_ == TextVAlignment::BOTTOM) top = height - blockHeight;
    // The renderer multiplies the texture by the vertex colour, so white glyphs can take on any
    // colour without being rendered again.
    const SDL_Color white = {255, 255, 255, 255};
    for (size_t i = 0; i < lines.size(); ++i) {
        // Empty lines are not rendered but keep their place, because the row position below comes
        // from the index `i`.
        if (lines[i].empty()) continue;
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white);
        if (!surface) {
            log("label: cannot render '%s': %s", lines[i].c_str(), TTF_GetError());
            // A line that fails leaves a gap; the others are still drawn in their places.
            continue;
        }
        int x = 0;
        if (hAlign_ == TextHAlignment::CENTER) x = (width - surface->w) / 2;
        if (hAlign_ == TextHAlignment::RIGHT) x = width - surface->w;
        blitLine(surface, canvas, x, top + static_cast<int>(i) * lineSkip);
        SDL_FreeSurface(surface);
    }

    Texture2D* texture = Texture2D::create(canvas);
    setTexture(texture);
    setTextureRect(Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    return true;
}

// Labels hold a path rather than a font pointer, so existing ones keep their pictures and open the
// font again at their next render.
void LabelTTF::purgeFontCache() { fontCache().closeAll(); }

}  // namespace eng
