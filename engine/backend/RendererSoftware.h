// A renderer that draws into pixels in memory with the processor: a window's frames
// where no graphics driver is to be had, and a picture anyone can read back at once.
#pragma once

#include "engine/render/Renderer.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

/// Draws what a graphics driver would, to the same rules (see Renderer): textured triangles
/// whose vertex colour multiplies the texture, sampled with linear filtering and clamped
/// edges, alpha blended (source alpha, one minus source alpha). Design points become pixels
/// through the viewport of the current target, y flipped unless the target keeps its rows from
/// the bottom; drawing to the frame is clipped to the design area and clearing the frame turns
/// the letterbox bars around it black.
///
/// Triangles are filled a row at a time over the pixels whose centres they cover; an edge
/// shared by two triangles belongs to exactly one of them, so a quad made of two fills each
/// of its pixels once. The frame costs what it covers: a picture drawn upright at its own size
/// takes, for each pixel, the texel nearest its centre as it is (it is drawn as if on whole
/// pixels, sharp, where filtering would only blur it by the fraction of a pixel it sits off
/// the grid), and an opaque one at full colour and alpha is copied in row by row.
///
/// Draw calls are counted as a driver that gathers triangles of one texture would make them,
/// so frames compare across renderers.
class RendererSoftware : public Renderer {
public:
    /// The order of a pixel's four bytes in memory, in the frame and in every picture kept.
    enum class PixelOrder {
        RGBA,  ///< red, green, blue, alpha: an Image's
        BGRA,  ///< blue, green, red, alpha (or unused): most windows' own
    };

    /// A frame of `width` x `height` pixels (sizes below 1 are taken as 1), cleared black,
    /// kept in `order`. Pictures come in and frames go out (readFrame) as RGBA whatever the
    /// order; drawing in a window's own order lets the frame be the window's memory.
    RendererSoftware(int width, int height, PixelOrder order = PixelOrder::RGBA);

    TextureId createTexture(const Image& image) override;
    void destroyTexture(TextureId texture) override;
    TextureId createRenderTarget(int width, int height) override;
    void setRenderTarget(TextureId target, const Viewport& viewport) override;
    void clear(const Color4B& color) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int count) override;
    /// Keeps the frame for readFrame when keeping frames; counters restart.
    void present() override;
    bool readFrame(Image& out) override;

    int frameWidth() const override { return frame_.width; }
    int frameHeight() const override { return frame_.height; }
    int drawCallsThisFrame() const override { return drawCalls_; }
    int verticesThisFrame() const override { return vertices_; }
    int lastFrameDrawCalls() const { return lastDrawCalls_; }

    /// The frame as drawn so far: 4 bytes a pixel in the renderer's order, rows top down, no
    /// gaps between rows.
    const uint8_t* framePixels() const;
    PixelOrder pixelOrder() const { return order_; }
    /// A new frame size (after a window resize) in memory of the renderer's own; the frame is
    /// cleared black.
    void resize(int width, int height);
    /// From now on the frame of `width` x `height` pixels is drawn straight into `memory`
    /// (4 bytes a pixel in the renderer's order, rows top down, no gaps), which the caller owns
    /// and keeps until resize() or the renderer's end; it is cleared black. Null memory or a
    /// size below 1 is refused (one log line, false) and the frame stays as it was.
    bool drawFrameInto(uint8_t* memory, int width, int height);
    /// Whether the frame is drawn into memory lent by drawFrameInto.
    bool drawsIntoLentMemory() const { return frame_.pixels.isLent(); }
    /// Whether present() keeps a copy of the frame for readFrame (on by default).
    void setKeepFrames(bool keep) { keepFrames_ = keep; }
    /// Whether draws of one texture in a row count as one call (on by default).
    void setBatching(bool batching) { batching_ = batching; }

    /// A surface's pixels: memory of its own, or (the frame's) memory lent by the caller.
    class Pixels {
    public:
        Pixels() = default;
        Pixels(const Pixels& other) { *this = other; }
        Pixels& operator=(const Pixels& other);
        Pixels(Pixels&& other) noexcept { *this = std::move(other); }
        Pixels& operator=(Pixels&& other) noexcept;

        uint32_t& operator[](size_t i) { return data_[i]; }
        const uint32_t& operator[](size_t i) const { return data_[i]; }
        uint32_t* data() { return data_; }
        const uint32_t* data() const { return data_; }
        size_t size() const { return size_; }
        uint32_t* begin() { return data_; }
        uint32_t* end() { return data_ + size_; }
        const uint32_t* begin() const { return data_; }
        const uint32_t* end() const { return data_ + size_; }
        /// `count` pixels of `value` in memory of its own.
        void assign(size_t count, uint32_t value);
        /// `count` pixels in memory of its own (those kept keep their value).
        void resize(size_t count);
        /// `count` pixels in `memory`, as they are.
        void lend(uint32_t* memory, size_t count);
        bool isLent() const { return lent_; }

    private:
        std::vector<uint32_t> own_;
        uint32_t* data_ = nullptr;
        size_t size_ = 0;
        bool lent_ = false;
    };

    /// Pixels of 4 bytes in the renderer's order.
    struct Surface {
        int width = 0;
        int height = 0;
        Pixels pixels;
        bool opaque = false;  // every pixel at full alpha
        bool target = false;
        /// The picture at half the size, a quarter, ... down to a texel, each texel the mean
        /// of the four beneath it: made the first time the picture is drawn much smaller than
        /// it is, so sampling a small copy neither skips texels (the flicker of a shrunk
        /// picture) nor walks all over memory. Dropped when the picture is drawn into.
        std::vector<Surface> halves;
    };
    /// A pixel-space clip: columns [x0, x1), rows [y0, y1).
    struct Clip {
        int x0, y0, x1, y1;
    };

private:
    Surface& currentSurface();
    void endRun() { runOpen_ = false; }

    PixelOrder order_;
    Surface frame_;
    std::unordered_map<TextureId, Surface> textures_;
    TextureId nextId_ = 1;
    TextureId target_ = 0;
    Viewport viewport_;
    Clip clip_ = {0, 0, 0, 0};
    Image lastFrame_;
    bool keepFrames_ = true;
    bool batching_ = true;
    bool runOpen_ = false;
    TextureId runTexture_ = 0;
    int drawCalls_ = 0;
    int lastDrawCalls_ = 0;
    int vertices_ = 0;
};

}  // namespace eng
