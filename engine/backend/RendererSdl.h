// The window's renderer on SDL2: an OpenGL ES 2 context drawn by RendererGles2, or the game's own
// filler shown on the window's surface.
#pragma once

#include "engine/backend/RendererGles2.h"
#include "engine/backend/RendererSoftware.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Window;

namespace eng {

/// What draws a window's frames.
enum class WindowDrawing {
    /// The GPU where the display reaches a graphics card, else the game's own filler (GL there
    /// would be rasterised by the processor anyway, at several times the filler's cost).
    AUTOMATIC,
    /// The game's own filler, whatever the display.
    SOFTWARE,
    /// OpenGL ES 2, whatever the display.
    GLES,
};

/// A resizable window and what draws into it. With the GPU the window holds an OpenGL ES 2
/// context (on X11 made through EGL, a browser's WebGL on the web) and a RendererGles2 draws
/// into its back buffer; present() swaps it. With the filler a RendererSoftware draws the frame
/// straight into the window's surface where it can (a surface of 4 bytes a pixel in either
/// order, as X11 and most displays give), and present() only shows it; elsewhere it draws in
/// memory of its own and present() converts it onto the surface. Either way the frame is the
/// window's drawable in pixels (denser than its size in points on a high-density screen), and
/// everything else is the drawing renderer's: this class only hands calls on.
class RendererSdl : public Renderer {
public:
    /// A window of `width` x `height` (window units) at `x`, `y` (SDL's centred or undefined
    /// positions allowed) drawn as `drawing` says; null (one log line) when SDL has no video or
    /// the window or its drawing cannot be made. A GPU asked for by name that cannot be had is
    /// a failure; the automatic choice falls back to the filler.
    static std::unique_ptr<RendererSdl> createWindowed(
        const std::string& title, int x, int y, int width, int height,
        WindowDrawing drawing = WindowDrawing::AUTOMATIC);
    ~RendererSdl() override;
    RendererSdl(const RendererSdl&) = delete;
    RendererSdl& operator=(const RendererSdl&) = delete;

    TextureId createTexture(const Image& image) override { return drawer_->createTexture(image); }
    void destroyTexture(TextureId texture) override { drawer_->destroyTexture(texture); }
    TextureId createRenderTarget(int width, int height) override {
        return drawer_->createRenderTarget(width, height);
    }
    void setRenderTarget(TextureId target, const Viewport& viewport) override {
        drawer_->setRenderTarget(target, viewport);
    }
    void clear(const Color4B& color) override { drawer_->clear(color); }
    void drawTriangles(TextureId texture, const Vertex* vertices, int count) override {
        drawer_->drawTriangles(texture, vertices, count);
    }
    /// Finishes the frame (kept for readFrame when keeping frames) and shows it.
    void present() override;
    bool readFrame(Image& out) override { return drawer_->readFrame(out); }
    int frameWidth() const override { return drawer_->frameWidth(); }
    int frameHeight() const override { return drawer_->frameHeight(); }
    int drawCallsThisFrame() const override { return drawer_->drawCallsThisFrame(); }
    int verticesThisFrame() const override { return drawer_->verticesThisFrame(); }
    int textureBindsThisFrame() const override { return drawer_->textureBindsThisFrame(); }

    /// Whether present() keeps the frame for readFrame: off by default, since on the GPU it
    /// costs a read-back a frame; on once a caller wants screenshots.
    void setKeepFrames(bool keep);
    /// Rereads the window's drawable size (after a resize); true when it changed.
    bool updateFrameSize();
    /// The window; owned by the renderer.
    SDL_Window* getWindow() const { return window_; }
    /// What draws, for the log: the GL driver's name, or the filler's.
    std::string driverName() const;
    /// The window's GL context lost every object and was given back (a browser's WebGL): the
    /// GPU renderer forgets its GL names and makes them again at the next frame. Nothing to do
    /// for the filler.
    void contextLost() {
        if (gles_) gles_->contextLost();
    }
    /// Whether the frame is drawn by the processor rather than by a GPU.
    bool isDrawingOwnPixels() const { return canvas_ != nullptr; }

private:
    RendererSdl() = default;
    bool initialise(const std::string& title, int x, int y, int width, int height,
                    WindowDrawing drawing);
    /// Whether GL on this display could only be rasterised by the processor.
    static bool onProcessorOnly();
    bool startGles();
    bool startSoftware();
    /// Lets the filler draw straight into `surface` when it can (its order, size and layout),
    /// or gives it back memory of its own.
    void lendSurface(SDL_Surface* surface);

    SDL_Window* window_ = nullptr;
    void* glContext_ = nullptr;  // SDL_GLContext
    bool videoStarted_ = false;
    std::unique_ptr<RendererGles2> gles_;
    std::unique_ptr<RendererSoftware> canvas_;
    Renderer* drawer_ = nullptr;  // whichever of the two draws
    void* lentPixels_ = nullptr;  // the window surface's memory the filler draws into, if any
};

}  // namespace eng
