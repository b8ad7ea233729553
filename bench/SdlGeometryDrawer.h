// The anchor the game's own renderers are measured against: SDL's renderer drawing the frame
// with SDL_RenderGeometry, off-screen, as the game's SDL path drew it before it had its own
// OpenGL ES renderer. Kept here so the anchor stays whatever becomes of that path.
#pragma once

#include "engine/render/Renderer.h"

#include <memory>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

/// A Renderer on SDL's "opengl" render driver, drawing into a target texture of a hidden window
/// of SDL's off-screen video driver (EGL, no display needed). Triangles of one texture sent one
/// after another go out as one geometry call; where a call lays its picture texel on pixel the
/// texture is sampled nearest, and where it covers everything under it, it is not blended (as the
/// game's SDL path did).
class SdlGeometryDrawer : public eng::Renderer {
public:
    /// A frame of `width` x `height` pixels; null (one line on the error stream) when SDL has no
    /// OpenGL off-screen here.
    static std::unique_ptr<SdlGeometryDrawer> create(int width, int height);
    ~SdlGeometryDrawer() override;
    SdlGeometryDrawer(const SdlGeometryDrawer&) = delete;
    SdlGeometryDrawer& operator=(const SdlGeometryDrawer&) = delete;

    eng::TextureId createTexture(const eng::Image& image) override;
    void destroyTexture(eng::TextureId texture) override;
    eng::TextureId createRenderTarget(int width, int height) override;
    void setRenderTarget(eng::TextureId target, const eng::Viewport& viewport) override;
    void clear(const eng::Color4B& color) override;
    void drawTriangles(eng::TextureId texture, const eng::Vertex* vertices, int count) override;
    /// Draws what was gathered and, when keeping frames, reads the frame back.
    void present() override;
    bool readFrame(eng::Image& out) override;
    int frameWidth() const override { return width_; }
    int frameHeight() const override { return height_; }
    int drawCallsThisFrame() const override;
    int verticesThisFrame() const override { return vertices_; }
    int textureBindsThisFrame() const override { return binds_; }

    int lastFrameDrawCalls() const { return lastDrawCalls_; }
    int lastFrameTextureBinds() const { return lastBinds_; }
    /// Whether present() reads the frame back for readFrame (on at first).
    void setKeepFrames(bool keep) { keepFrames_ = keep; }
    /// Off, every drawTriangles is a geometry call of its own.
    void setBatching(bool batching);
    /// Draws what was gathered and waits until the driver has drawn it.
    void finish();

private:
    SdlGeometryDrawer() = default;
    bool open(int width, int height);
    void applyClip();
    void flush();

    struct Entry {
        SDL_Texture* texture;
        int width;
        int height;
        bool target;
        bool opaque;
        bool nearest;
    };
    void chooseSampling(Entry& entry);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_ = nullptr;
    bool videoStarted_ = false;
    int width_ = 0;
    int height_ = 0;
    bool keepFrames_ = true;
    bool batching_ = true;

    std::unordered_map<eng::TextureId, Entry> textures_;
    eng::TextureId nextId_ = 1;
    eng::TextureId target_ = 0;
    eng::Viewport viewport_;

    struct Gathered;
    std::unique_ptr<Gathered> gathered_;
    Entry* batchEntry_ = nullptr;
    // SDL's GL driver binds a texture when a textured draw's differs from the last draw's.
    SDL_Texture* lastDrawn_ = nullptr;

    eng::Image lastFrame_;
    int drawCalls_ = 0;
    int binds_ = 0;
    int vertices_ = 0;
    int lastDrawCalls_ = 0;
    int lastBinds_ = 0;
};
