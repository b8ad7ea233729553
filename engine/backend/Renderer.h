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

/// The SDL renderer (RendererSdl) covers the desktop, windowed or off-screen. A phone host draws
/// on its own OpenGL ES surface instead, so an OpenGL ES renderer (with a backend around it) is
/// what a drawing Android build still needs. It must provide, on the host's render thread:
/// - createTexture: an RGBA8 upload (rows top to bottom), straight (not premultiplied) alpha,
///   linear filtering, clamped edges; non-power-of-two sizes (GLES 2 allows them when clamped).
/// - createRenderTarget / setRenderTarget: a texture behind a framebuffer object; drawing with a
///   viewport that maps design points to pixels as `Viewport` says (offset, uniform scale, y
///   up, rows from the bottom for targets); target 0 is the surface's default framebuffer.
/// - clear and drawTriangles: a shader that multiplies the texture (or white for 0) by the
///   vertex colour, with the blending of the SDL renderer (source alpha, one minus source
///   alpha); triangles in the order given, batched as the caller sends them.
/// - present: nothing (the surface swaps after the host's frame); readFrame may read the frame
///   back with glReadPixels, rows flipped to top-down, or answer false.
/// - frameWidth / frameHeight: the surface's size from its last change.
/// A context lost while paused takes every texture with it: the host then stops the game and
/// starts it again on the new context (GameLib.start after GameLib.stop loads all afresh).
/// Its backend polls nothing (the host delivers input), takes the real frame time, capped as
/// the SDL backend caps it, and never waits (the surface's vertical sync paces the frames).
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
