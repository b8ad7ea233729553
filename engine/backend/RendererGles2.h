// The OpenGL ES 2 renderer: every GPU screen draws through it (a phone's surface, a JVM host's
// window, the desktop window, the browser's WebGL) and so do off-screen frames through EGL.
#pragma once

#include "engine/render/Renderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class EglOffscreen;

/// Draws into whatever OpenGL ES 2 context is current on the calling thread, to the contract of
/// Renderer: textured triangles whose vertex colour multiplies the texture (straight alpha),
/// linear filtering with clamped edges, blending source alpha over one minus source alpha
/// (alpha itself accumulating as one over one minus source alpha), design points mapped through
/// the viewport of the current target; the frame clipped to the design area, its letterbox bars
/// cleared black. GLSL ES 1.00 only, so the same shaders run on WebGL 1 and on a desktop
/// driver's ES context.
///
/// Few draws: pictures are packed into shared atlas pages as they load (each framed by a copy of
/// its own edge texels, so filtering at its border sees what clamping would), and untextured
/// triangles sample a white patch of a page, so consecutive triangles of one page go out as
/// one draw call. Pictures too big for a page, and render targets, have a texture of their own.
///
/// Nothing is lost with the context: every page keeps its pixels in memory, and a render target
/// reads its picture back when drawing into it ends. After contextLost() every GL name is
/// forgotten, and the next call that needs GL makes all of it again in the context then current,
/// under the same texture ids.
class RendererGles2 : public Renderer {
public:
    /// A renderer of the context current now, whose frame is that context's framebuffer of
    /// `width` x `height` pixels (a phone's surface, a window). The caller shows the frame
    /// (swaps buffers) after present(). Null (logged) for a size below 1.
    static std::unique_ptr<RendererGles2> create(int width, int height);
    /// A frame of its own that is never shown: a context on EGL without a window (Mesa's
    /// surfaceless platform, else a small pbuffer) drawing into a framebuffer object, read back
    /// at every present. Works without a display. Null (logged) when there is no EGL with
    /// OpenGL ES 2.
    static std::unique_ptr<RendererGles2> createOffscreen(int width, int height);
    ~RendererGles2() override;
    RendererGles2(const RendererGles2&) = delete;
    RendererGles2& operator=(const RendererGles2&) = delete;

    TextureId createTexture(const Image& image) override;
    void destroyTexture(TextureId texture) override;
    TextureId createRenderTarget(int width, int height) override;
    void setRenderTarget(TextureId target, const Viewport& viewport) override;
    void clear(const Color4B& color) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int count) override;
    /// Draws what was gathered and, when keeping frames, reads the frame back for readFrame.
    void present() override;
    bool readFrame(Image& out) override;

    int frameWidth() const override { return frameWidth_; }
    int frameHeight() const override { return frameHeight_; }
    int drawCallsThisFrame() const override;
    int verticesThisFrame() const override { return vertices_; }
    int textureBindsThisFrame() const override { return binds_; }
    int lastFrameDrawCalls() const { return lastDrawCalls_; }
    int lastFrameTextureBinds() const { return lastBinds_; }

    /// The frame's new size in pixels (the surface or window changed).
    void resize(int width, int height);
    /// The context is gone (a phone's surface destroyed): forget every GL name without touching
    /// GL; the next frame makes everything again in the context current then.
    void contextLost();
    /// Off-screen only: destroys the own context and makes a new one current, as a phone does
    /// when its surface goes and comes back; false (logged) when there is none to make.
    bool replaceOwnContext();
    /// Whether present() reads the frame back for readFrame (on by default off-screen, off on a
    /// shown frame, where it costs a read-back a frame).
    void setKeepFrames(bool keep) { keepFrames_ = keep; }
    /// Whether triangles of one page sent one after another share a draw call (on by default);
    /// off, every drawTriangles is a call of its own (benchmarks compare the two).
    void setBatching(bool batching);
    /// Draws what was gathered and waits until the GPU is done (benchmarks).
    void finish();
    /// The driver's own name for what draws ("llvmpipe ...", a card's name, "WebGL ...").
    std::string driverName() const;
    /// Atlas pages and textures of their own alive now (tests).
    int pageCount() const;

private:
    RendererGles2(int width, int height);
    struct Page;
    struct Entry;
    struct GlState;

    void useOwnContext();
    bool ensureGl();
    void restorePage(Page& page);
    void uploadDirty(Page& page);
    void flush();
    /// Whether every gathered triangle lays `page` one texel to one pixel, upright and
    /// unmirrored, texel corners on pixel corners: there filtering picks each texel as it is.
    bool texelsOnPixels(const Page& page) const;
    void bindPage(Page* page);
    void applyTarget();
    void savePicture(Page& target);
    /// A free place for a picture in an atlas page, a new page made when none has room.
    struct Place {
        Page* page;
        int shelf;
        int x, y;  // the picture's first texel, inside its border
    };
    Place placeInAtlas(int width, int height);
    /// Puts a picture in an atlas page, or in a texture of its own when too big for one; an
    /// entry without a page (logged) when the GPU cannot take it.
    Entry place(const uint8_t* rgba, int width, int height);
    /// Gives back the places of a picture and of its halvings.
    void release(const Entry& entry);
    /// The copy of a picture to sample when it is drawn at `texelsPerPixel`: itself, or a
    /// halving made on first need.
    const Entry& levelFor(Entry& entry, double texelsPerPixel);
    Page* newAtlasPage();
    /// The atlas page untextured triangles sample: the page being gathered when it is one.
    Page* whitePage();
    Page* pageOf(TextureId texture);

    std::unique_ptr<EglOffscreen> ownContext_;
    std::unique_ptr<GlState> gl_;
    std::vector<std::unique_ptr<Page>> pages_;
    std::unordered_map<TextureId, Entry> entries_;
    TextureId nextId_ = 1;
    int pageSize_ = 2048;

    int frameWidth_ = 0;
    int frameHeight_ = 0;
    bool offscreen_ = false;
    bool keepFrames_ = false;
    bool batching_ = true;
    TextureId target_ = 0;
    Viewport viewport_;
    bool targetApplied_ = false;

    struct GpuVertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    std::vector<GpuVertex> batch_;
    Page* batchPage_ = nullptr;

    Image lastFrame_;
    int drawCalls_ = 0;
    int binds_ = 0;
    int vertices_ = 0;
    int lastDrawCalls_ = 0;
    int lastBinds_ = 0;
};

}  // namespace eng
