// The window's renderer on SDL2.
#include "engine/backend/RendererSdl.h"

#include "engine/backend/DirectRendering.h"
#include "engine/base/Log.h"

#include <SDL.h>

#include <cstring>

namespace eng {

std::unique_ptr<RendererSdl> RendererSdl::createWindowed(const std::string& title, int x, int y,
                                                         int width, int height,
                                                         WindowDrawing drawing) {
    std::unique_ptr<RendererSdl> renderer(new RendererSdl());
    if (!renderer->initialise(title, x, y, width, height, drawing)) return nullptr;
    return renderer;
}

bool RendererSdl::initialise(const std::string& title, int x, int y, int width, int height,
                             WindowDrawing drawing) {
    if (width <= 0 || height <= 0) {
        log("renderer: refused a %dx%d window", width, height);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("renderer: no video: %s", SDL_GetError());
        return false;
    }
    videoStarted_ = true;
    if (drawing == WindowDrawing::AUTOMATIC && onProcessorOnly()) {
        // GL here would be rasterised by the processor: our own filler costs a fraction of that
        // a frame, and the first frame need not wait for a GL driver to load.
        drawing = WindowDrawing::SOFTWARE;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (drawing != WindowDrawing::SOFTWARE) {
        // An ES context made through EGL: the same entry points as a phone's, and the only way
        // some X11 drivers hand out ES at all.
        SDL_SetHint("SDL_VIDEO_X11_FORCE_EGL", "1");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        flags |= SDL_WINDOW_OPENGL;
    }
    window_ = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (!window_ && drawing == WindowDrawing::AUTOMATIC) {
        flags &= ~static_cast<Uint32>(SDL_WINDOW_OPENGL);
        drawing = WindowDrawing::SOFTWARE;
        window_ = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    }
    if (!window_) {
        log("renderer: cannot create a %dx%d window: %s", width, height, SDL_GetError());
        return false;
    }
    if (drawing != WindowDrawing::SOFTWARE && startGles()) return true;
    if (drawing == WindowDrawing::GLES) return false;
    return startSoftware();
}

bool RendererSdl::onProcessorOnly() {
    // Only an X server can say so (elsewhere GL is the platform's own, a browser's WebGL
    // included), and only through a window: a hidden one without GL, so asking loads no driver.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                         SDL_WINDOW_HIDDEN);
    if (!probe) return false;
    bool onProcessor = glOnlyOnProcessor(probe);
    SDL_DestroyWindow(probe);
    return onProcessor;
}

bool RendererSdl::startGles() {
    SDL_GLContext context = SDL_GL_CreateContext(window_);
    if (!context) {
        log("renderer: no OpenGL ES 2 context for the window: %s", SDL_GetError());
        return false;
    }
    glContext_ = context;
    // Shown frames wait for the display rather than tear; where the driver cannot, the
    // backend's own pacing is all there is.
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    gles_ = RendererGles2::create(w, h);
    if (!gles_) {
        SDL_GL_DeleteContext(context);
        glContext_ = nullptr;
        return false;
    }
    gles_->setKeepFrames(false);
    drawer_ = gles_.get();
    return true;
}

namespace {

/// The filler's order for a window surface it can draw into as it is: 4 bytes a pixel, rows
/// without gaps, memory that needs no lock. False for any other surface.
bool orderForSurface(const SDL_Surface* surface, RendererSoftware::PixelOrder& order) {
    if (!surface || !surface->pixels || SDL_MUSTLOCK(surface) || surface->pitch != surface->w * 4)
        return false;
    switch (surface->format->format) {
        case SDL_PIXELFORMAT_ARGB8888:
        case SDL_PIXELFORMAT_RGB888:  // blue, green, red, then alpha or nothing, in memory
            order = RendererSoftware::PixelOrder::BGRA;
            return true;
        case SDL_PIXELFORMAT_ABGR8888:
        case SDL_PIXELFORMAT_BGR888:
            order = RendererSoftware::PixelOrder::RGBA;
            return true;
        default:
            return false;
    }
}

}  // namespace

bool RendererSdl::startSoftware() {
    // The window's surface as plain memory, never through a GL texture SDL would make for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        log("renderer: the window has no surface to draw on: %s", SDL_GetError());
        return false;
    }
    // In the surface's own order the filler draws straight into it and a frame is shown as it
    // is; otherwise it draws in memory of its own and present() converts the frame over.
    RendererSoftware::PixelOrder order = RendererSoftware::PixelOrder::RGBA;
    orderForSurface(surface, order);
    canvas_ = std::make_unique<RendererSoftware>(surface->w, surface->h, order);
    canvas_->setKeepFrames(false);
    drawer_ = canvas_.get();
    lendSurface(surface);
    return true;
}

void RendererSdl::lendSurface(SDL_Surface* surface) {
    lentPixels_ = nullptr;
    RendererSoftware::PixelOrder order;
    if (orderForSurface(surface, order) && order == canvas_->pixelOrder() &&
        surface->w == canvas_->frameWidth() && surface->h == canvas_->frameHeight() &&
        canvas_->drawFrameInto(static_cast<uint8_t*>(surface->pixels), surface->w, surface->h)) {
        lentPixels_ = surface->pixels;
    } else if (canvas_->drawsIntoLentMemory()) {
        // Memory SDL may free: the filler goes back to its own.
        canvas_->resize(canvas_->frameWidth(), canvas_->frameHeight());
    }
}

RendererSdl::~RendererSdl() {
    gles_.reset();
    canvas_.reset();
    if (glContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void RendererSdl::setKeepFrames(bool keep) {
    if (gles_) gles_->setKeepFrames(keep);
    if (canvas_) canvas_->setKeepFrames(keep);
}

bool RendererSdl::updateFrameSize() {
    int w = 0, h = 0;
    if (gles_) {
        SDL_GL_GetDrawableSize(window_, &w, &h);
    } else if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
        w = surface->w;
        h = surface->h;
    }
    if (w <= 0 || h <= 0 || (w == frameWidth() && h == frameHeight())) return false;
    if (gles_) gles_->resize(w, h);
    if (canvas_) {
        canvas_->resize(w, h);
        lendSurface(SDL_GetWindowSurface(window_));
    }
    return true;
}

std::string RendererSdl::driverName() const {
    if (gles_) return "OpenGL ES 2 on " + gles_->driverName();
    return "the game's own filler";
}

void RendererSdl::present() {
    drawer_->present();
    if (gles_) {
        SDL_GL_SwapWindow(window_);
        return;
    }
    // A surface is the window's until the next resize: asked for afresh every frame. Asking
    // may free the one the frame was drawn into (after a resize): that frame is not shown,
    // and the filler is given the new surface, or its own memory, before it draws again.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    const bool drawnThere =
        surface && lentPixels_ && surface->pixels == lentPixels_ && canvas_->drawsIntoLentMemory();
    if (!drawnThere && canvas_->drawsIntoLentMemory()) {
        lendSurface(surface);
        return;
    }
    if (!surface || surface->w != canvas_->frameWidth() || surface->h != canvas_->frameHeight())
        return;
    if (!drawnThere) {
        SDL_ConvertPixels(surface->w, surface->h,
                          canvas_->pixelOrder() == RendererSoftware::PixelOrder::BGRA
                              ? SDL_PIXELFORMAT_BGRA32
                              : SDL_PIXELFORMAT_RGBA32,
                          canvas_->framePixels(), surface->w * 4, surface->format->format,
                          surface->pixels, surface->pitch);
    }
    SDL_UpdateWindowSurface(window_);
}

}  // namespace eng
