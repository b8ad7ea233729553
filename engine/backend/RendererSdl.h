// The SDL2 renderer: textured, colour-modulated triangles with alpha blending, on a window or
// off-screen.
#pragma once

#include "engine/backend/Renderer.h"
#include "engine/backend/RendererSoftware.h"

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
/// SDL's own software driver fills triangles pixel by pixel through general code that costs
/// several times what a frame may; where SDL has no other driver, the frame is drawn by a
/// RendererSoftware instead (textures, targets and all) and SDL only shows it: each present
/// puts its pixels on the window through one streaming texture.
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
    /// `ownPixels` false keeps SDL's own filling on its software driver (the anchor the
    /// benchmarks compare with).
    static std::unique_ptr<RendererSdl> createOffscreen(int width, int height,
                                                        bool ownPixels = true);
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
    int verticesThisFrame() const override {
        return canvas_ ? canvas_->verticesThisFrame() : vertices_;
    }
    /// Draw calls of the frame shown by the last present.
    int lastFrameDrawCalls() const { return lastDrawCalls_; }

    /// Whether present() copies the frame for readFrame. On by default off-screen; on a window
    /// it costs a read-back per frame, so it is off until a caller wants screenshots.
    void setKeepFrames(bool keep) {
        keepFrames_ = keep;
        if (canvas_) canvas_->setKeepFrames(keep);
    }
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
    /// True when every triangle of `vertices` (frame pixels, texture coordinates of a
    /// `width` x `height` picture) lays its picture one texel to one pixel, upright and
    /// unmirrored, texel centres on pixel centres: there filtering picks each texel as it is.
    static bool texelsOnPixels(const SDL_Vertex* vertices, size_t count, int width, int height);
    /// Whether the frame is drawn by the processor (see the class note) rather than by SDL.
    bool isDrawingOwnPixels() const { return canvas_ != nullptr; }
    /// Draws what was gathered and waits until the frame's pixels are done (drivers may queue
    /// work). For benchmarks that time frames without reading them back.
    void finish();

private:
    RendererSdl();
    bool initialise(const std::string& title, int x, int y, int width, int height, bool offscreen,
                    bool ownPixels);
    /// The window-sized streaming texture a drawn-by-processor frame is shown through.
    bool makeShownTexture();
    void applyClip();
    /// Draws the gathered triangles, if any.
    void flush();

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
        bool opaque;           // every texel fully covers what is under it
        bool nearest = false;  // sampled texel by texel rather than filtered
    };
    std::unordered_map<TextureId, TextureEntry> textures_;
    TextureId nextId_ = 1;
    TextureId target_ = 0;
    Viewport viewport_;

    struct Scratch;
    std::unique_ptr<Scratch> scratch_;    // gathered vertices, converted to frame pixels
    TextureEntry* batchEntry_ = nullptr;  // what the gathered vertices sample (null: none)
    /// Where a batch lays its picture texel on pixel and covers everything under it, the driver
    /// is told it need neither filter nor blend: the pixels are the same, and a driver that
    /// rasterises on the processor spends most of a frame on exactly those two.
    void chooseSampling(TextureEntry& entry, const std::vector<SDL_Vertex>& vertices);
    bool batching_ = true;
    std::unique_ptr<RendererSoftware> canvas_;  // the frame when drawn by the processor
    SDL_Texture* shown_ = nullptr;              // and what shows it on a window
    Image lastFrame_;
    int drawCalls_ = 0;
    int lastDrawCalls_ = 0;
    int vertices_ = 0;
};

}  // namespace eng
