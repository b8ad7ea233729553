// The drawing seam: the scene graph emits textured triangles in design points; a backend draws
// them.
#pragma once

#include "engine/base/Types.h"

#include <cstdint>
#include <vector>

namespace eng {

/// Opaque texture handle of a renderer; 0 means none (draw untextured).
using TextureId = uint32_t;

/// Decoded RGBA8 pixels, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    /// The pixel at (x, y), y counted from the top row.
    Color4B pixel(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

/// One corner of a triangle: position in design points (y up), texture coordinates (0..1,
/// v down the image) and a colour that multiplies the texture (premultiplication is the
/// renderer's business).
struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    Color4B color;
};

/// Where design points land in the current target: pixel = offset + point * scale, with y
/// flipped so design y up becomes target rows down.
struct Viewport {
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float designHeight = 0.0f;
    /// Rows counted from the bottom instead (row = offsetY + y * scale): render targets keep
    /// their picture bottom-up, so a sprite of one is shown flipped vertically to stand upright.
    bool rowsFromBottom = false;
};

/// The renderers: RendererGles2 draws every GPU screen (a phone's surface in the host's context,
/// a JVM host's or the desktop's window through RendererSdl, the browser's WebGL, and frames
/// never shown through EGL); RendererSoftware draws the same pictures with the processor (the
/// reference, and a window's frames where GL would only be rasterised by the processor);
/// RendererHeadless draws nothing. Every renderer that draws keeps to one contract:
/// - createTexture: an RGBA8 picture (rows top to bottom), straight (not premultiplied) alpha,
///   sampled with linear filtering and clamped edges, any size up to the device's limit.
/// - createRenderTarget / setRenderTarget: a picture that can be drawn into, through a viewport
///   that maps design points to pixels as `Viewport` says (offset, uniform scale, y up, rows
///   from the bottom for targets); target 0 is the frame.
/// - clear and drawTriangles: the texture (or white for 0) multiplied by the vertex colour,
///   blended source alpha over one minus source alpha (alpha: one over one minus source alpha),
///   triangles in the order given; drawing to the frame is clipped to the design area and
///   clearing the frame turns the letterbox bars around it black.
/// - present: ends the frame and, when keeping frames, keeps its pixels for readFrame.
/// - frameWidth / frameHeight: the frame's size from its last change.
/// Texture ids are the renderer's own and stay valid for its life, across a lost GPU context.
class Renderer {
public:
    virtual ~Renderer() = default;

    /// Uploads pixels; returns 0 (and logs) on failure.
    virtual TextureId createTexture(const Image& image) = 0;
    /// False for a renderer that never looks at pixels: createTexture then takes an image with
    /// only its size set, and pictures are never decoded for it.
    virtual bool needsPixels() const { return true; }
    virtual void destroyTexture(TextureId texture) = 0;
    /// A texture that can be drawn into with setRenderTarget; 0 on failure.
    virtual TextureId createRenderTarget(int width, int height) = 0;

    /// Directs drawing to a render target (0 = the frame) with the given viewport.
    virtual void setRenderTarget(TextureId target, const Viewport& viewport) = 0;
    virtual void clear(const Color4B& color) = 0;
    /// `count` vertices, three per triangle.
    virtual void drawTriangles(TextureId texture, const Vertex* vertices, int count) = 0;
    /// Shows the frame (windowed backends) and keeps it for readFrame.
    virtual void present() = 0;
    /// The last presented frame's pixels; false when the backend keeps none.
    virtual bool readFrame(Image& out) = 0;

    /// The frame's size in pixels.
    virtual int frameWidth() const = 0;
    virtual int frameHeight() const = 0;
    /// Draw calls since the last present (for tests and benchmarks).
    virtual int drawCallsThisFrame() const { return 0; }
    /// Vertices drawn since the last present.
    virtual int verticesThisFrame() const { return 0; }
    /// Times the texture drawn from changed since the last present (a GPU's texture binds).
    virtual int textureBindsThisFrame() const { return 0; }
};

}  // namespace eng
