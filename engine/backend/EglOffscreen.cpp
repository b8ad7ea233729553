// The window-less OpenGL ES 2 context.
#include "engine/backend/EglOffscreen.h"

#include "engine/base/Log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstring>
#include <map>
#include <mutex>

namespace eng {
namespace {

bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        bool starts = at == list || at[-1] == ' ';
        bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

// Mesa's surfaceless platform needs no display server at all; elsewhere the default display.
EGLDisplay openDisplay(bool& surfaceless) {
    surfaceless = false;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            // The platform entry point takes the native display as a pointer: a null one is
            // the default display (EGL_DEFAULT_DISPLAY is an integer where the native display
            // type is one, as in a browser's EGL).
            EGLDisplay display =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, nullptr, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
                surfaceless = true;
                return display;
            }
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
    return EGL_NO_DISPLAY;
}

// Contexts alive on each display: the last one to go terminates the display, which ends the
// threads the driver started for it (a software rasteriser's among them) before the process
// does, instead of leaving them running into its exit.
std::mutex displaysLock;
std::map<EGLDisplay, int>& displayUsers() {
    static std::map<EGLDisplay, int> users;
    return users;
}

void holdDisplay(EGLDisplay display) {
    std::lock_guard<std::mutex> hold(displaysLock);
    ++displayUsers()[display];
}

void releaseDisplay(EGLDisplay display) {
    std::lock_guard<std::mutex> hold(displaysLock);
    auto it = displayUsers().find(display);
    if (it == displayUsers().end() || --it->second > 0) return;
    displayUsers().erase(it);
    eglTerminate(display);
    eglReleaseThread();
}

}  // namespace

std::unique_ptr<EglOffscreen> EglOffscreen::create() {
    std::unique_ptr<EglOffscreen> context(new EglOffscreen());
    bool surfaceless = false;
    EGLDisplay display = openDisplay(surfaceless);
    if (display == EGL_NO_DISPLAY) {
        log("egl: no display to draw off-screen with (error 0x%x)", eglGetError());
        return nullptr;
    }
    context->display_ = display;
    holdDisplay(display);
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_ES2_BIT,
                             EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(display, wanted, &config, 1, &found) || found < 1) {
        log("egl: no OpenGL ES 2 configuration (error 0x%x)", eglGetError());
        return nullptr;
    }
    context->config_ = config;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log("egl: no OpenGL ES (error 0x%x)", eglGetError());
        return nullptr;
    }
    // Without the surfaceless platform a context may still need a surface to be current.
    if (!surfaceless ||
        !hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        EGLSurface surface = eglCreatePbufferSurface(display, config, size);
        if (surface == EGL_NO_SURFACE) {
            log("egl: cannot make a pbuffer (error 0x%x)", eglGetError());
            return nullptr;
        }
        context->surface_ = surface;
    }
    if (!context->makeContext()) return nullptr;
    return context;
}

bool EglOffscreen::makeContext() {
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context =
        eglCreateContext(display_, static_cast<EGLConfig>(config_), EGL_NO_CONTEXT, version);
    if (context == EGL_NO_CONTEXT) {
        log("egl: cannot make an OpenGL ES 2 context (error 0x%x)", eglGetError());
        return false;
    }
    context_ = context;
    return makeCurrent();
}

bool EglOffscreen::makeCurrent() {
    // Asked at every turn a renderer touches GL: already current is the usual answer.
    if (context_ && eglGetCurrentContext() == static_cast<EGLContext>(context_)) return true;
    EGLSurface surface = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
    if (!eglMakeCurrent(display_, surface, surface, static_cast<EGLContext>(context_))) {
        log("egl: cannot make the context current (error 0x%x)", eglGetError());
        return false;
    }
    return true;
}

void EglOffscreen::destroyContext() {
    if (!context_) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, static_cast<EGLContext>(context_));
    context_ = nullptr;
}

bool EglOffscreen::recreate() {
    destroyContext();
    return makeContext();
}

EglOffscreen::~EglOffscreen() {
    if (!display_) return;
    destroyContext();
    if (surface_) eglDestroySurface(display_, static_cast<EGLSurface>(surface_));
    releaseDisplay(display_);
}

}  // namespace eng
