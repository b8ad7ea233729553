// The SDL2 renderer: textured, colour-modulated triangles with alpha blending, on a window or
// off-screen.
#pragma once

#include "engine/backend/Renderer.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Window;

namespace eng {

/// Draws with SDL_RenderGeometry: each vertex colour multiplies its texture, and everything is
/// alpha blended. Design points become pixels through the viewport of the current target, y
/// flipped; drawing to the frame is clipped to the design area, and the letterbox bars around it
/// are cleared black.
///
/// On a window the frame is the window's back buffer. Off-screen the frame is a target texture
/// of a fixed size in a hidden window, which works without a display (SDL_VIDEODRIVER=dummy gives
/// the software renderer, offscreen an OpenGL one through EGL).
///
/// Triangles of the same texture sent one after another are gathered and drawn by one geometry
/// call, in the order given; anything that changes what a draw means (another texture, target or
/// clear, a texture destroyed, the frame presented) draws what was gathered first.
///
/// The software driver fills every triangle pixel by pixel, blending each one, so a big picture
/// redrawn in place frame after frame (the backdrop) would cost most of the frame. A single
/// quad of an opaque picture at full alpha whose corners land on whole pixels as an upright
/// rectangle, drawn at the same place on two frames, is therefore filled once by the same
/// triangle filler into a copy of its own and from then on copied in (rows of pixels, no
/// blending): over opaque pixels the blend is a plain overwrite, so the frame stays the same
/// to the byte.
///
/// Render targets are SDL target textures drawn through the viewport the caller gives (a render
/// texture asks for rows from the bottom, so its picture is stored bottom-up).
class RendererSdl : public Renderer {
public:
    /// A resizable window of `width` x `height` (window units) at `x`, `y` (SDL's centred or
    /// undefined positions allowed) with its renderer; null (one log line) when SDL has no video
    /// or cannot make either.
    static std::unique_ptr<RendererSdl> createWindowed(const std::string& title, int x, int y,
                                                       int width, int height);
    /// A frame of `width` x `height` pixels that is never shown. Uses the dummy video driver
    /// when SDL_VIDEODRIVER is unset and video is not running yet. Null (logged) on failure.
    static std::unique_ptr<RendererSdl> createOffscreen(int width, int height);
    ~RendererSdl() override;
    RendererSdl(const RendererSdl&) = delete;
    RendererSdl& operator=(const RendererSdl&) = delete;

    TextureId createTexture(const Image& image) override;
    void destroyTexture(TextureId texture) override;
    TextureId createRenderTarget(int width, int height) override;
    void setRenderTarget(TextureId target, const Viewport& viewport) override;
    void clear(const Color4B& color) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int count) override;
    /// Keeps the frame's pixels (when keeping frames) and shows the window.
    void present() override;
    /// The pixels of the last presented frame that was kept; false before any.
    bool readFrame(Image& out) override;

    int frameWidth() const override { return frameWidth_; }
    int frameHeight() const override { return frameHeight_; }
    /// Gathered triangles not drawn yet count as the one call they will make.
    int drawCallsThisFrame() const override;
    int verticesThisFrame() const override { return vertices_; }
    /// Draw calls of the frame shown by the last present.
    int lastFrameDrawCalls() const { return lastDrawCalls_; }

    /// Whether present() copies the frame for readFrame. On by default off-screen; on a window
    /// it costs a read-back per frame, so it is off until a caller wants screenshots.
    void setKeepFrames(bool keep) { keepFrames_ = keep; }
    bool isKeepingFrames() const { return keepFrames_; }
    bool isOffscreen() const { return offscreen_; }
    /// Rereads the window's size in pixels (after a resize); true when it changed.
    bool updateFrameSize();
    /// The window (hidden when off-screen); owned by the renderer.
    SDL_Window* getWindow() const { return window_; }
    /// The SDL render driver in use ("software", "opengl", ...).
    std::string driverName() const;
    /// Whether draws of one texture are gathered into one call (on by default); off, every
    /// drawTriangles is a call of its own (benchmarks compare the two).
    void setBatching(bool batching);
    /// Whether still opaque quads are drawn from their filled copies (on by default; only the
    /// software driver makes them). Off, every quad goes through the triangle filler, for
    /// tests and benchmarks that compare the two.
    void setCopyingStillQuads(bool copying);
    /// Still quads drawn from their copies in the frame shown by the last present.
    int lastFrameCopiedQuads() const { return lastCopiedQuads_; }
    /// Draws what was gathered and waits until the frame's pixels are done (drivers may queue
    /// work). For benchmarks that time frames without reading them back.
    void finish();

private:
    RendererSdl();
    bool initialise(const std::string& title, int x, int y, int width, int height, bool offscreen);
    void applyClip();
    /// Draws the gathered triangles, if any.
    void flush();
    SDL_Texture* textureFor(TextureId id) const;
    /// Draws a quad from its copy when it qualifies (see the class note); false when it must go
    /// through the triangle filler.
    bool drawCopiedQuad(TextureId texture, const SDL_Vertex* quad);
    /// Drops the copies of `texture` (0: all).
    void dropCopies(TextureId texture);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frameTexture_ = nullptr;  // the frame when off-screen
    bool videoStarted_ = false;
    bool offscreen_ = false;
    bool keepFrames_ = false;
    int frameWidth_ = 0;
    int frameHeight_ = 0;

    struct TextureEntry {
        SDL_Texture* texture;
        int width;
        int height;
        bool target;
        bool opaque;  // every pixel at full alpha
    };
    std::unordered_map<TextureId, TextureEntry> textures_;
    TextureId nextId_ = 1;
    TextureId target_ = 0;
    Viewport viewport_;

    struct Scratch;
    std::unique_ptr<Scratch> scratch_;     // gathered vertices, converted to frame pixels
    SDL_Texture* batchTexture_ = nullptr;  // what the gathered vertices sample (null: none)
    bool batching_ = true;
    bool softwareDriver_ = false;
    bool copying_ = true;
    int copiedQuads_ = 0;
    int lastCopiedQuads_ = 0;
    struct CopiedQuad;
    std::vector<CopiedQuad> copies_;
    long frame_ = 0;  // presents so far
    Image lastFrame_;
    int drawCalls_ = 0;
    int lastDrawCalls_ = 0;
    int vertices_ = 0;
};

}  // namespace eng
