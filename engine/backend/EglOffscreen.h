// An OpenGL ES 2 context on EGL with no window, for frames that are never shown.
#pragma once

#include <memory>

namespace eng {

/// A context made current on the creating thread, drawing nowhere until a framebuffer object
/// is bound: Mesa's surfaceless platform where there is one (no display, no X server), else the
/// default display with a 1 x 1 pbuffer.
class EglOffscreen {
public:
    /// Null (one log line) when EGL or OpenGL ES 2 cannot be had.
    static std::unique_ptr<EglOffscreen> create();
    ~EglOffscreen();
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;

    /// Makes the context current on the calling thread; false (logged) on failure.
    bool makeCurrent();
    /// Destroys the context (every GL name in it goes) and makes a new one current.
    bool recreate();

private:
    EglOffscreen() = default;
    bool makeContext();
    void destroyContext();

    void* display_ = nullptr;
    void* config_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
};

}  // namespace eng
