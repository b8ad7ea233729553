// A renderer that draws nothing: it hands out texture ids and counts what it was asked to draw.
#pragma once

#include "engine/render/Renderer.h"

#include <unordered_map>

namespace eng {

/// The renderer of tests, the simulator and benchmarks. Textures and render targets are ids
/// with a size and no pixels; draw calls and vertices are counted per frame, and the counts of
/// the last presented frame stay readable until the next present.
class RendererHeadless : public Renderer {
public:
    /// A frame of `width` x `height` pixels; 0 x 0 (the default) is a frame not sized yet.
    explicit RendererHeadless(int width = 0, int height = 0);

    /// Needs only the image's size; its pixels may be left empty.
    TextureId createTexture(const Image& image) override;
    bool needsPixels() const override { return false; }
    void destroyTexture(TextureId texture) override;
    TextureId createRenderTarget(int width, int height) override;
    void setRenderTarget(TextureId target, const Viewport& viewport) override;
    void clear(const Color4B& color) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int count) override;
    void present() override;
    /// Always false: no pixels are kept.
    bool readFrame(Image& out) override;

    int frameWidth() const override { return width_; }
    int frameHeight() const override { return height_; }
    int drawCallsThisFrame() const override { return drawCalls_; }
    int verticesThisFrame() const override { return vertices_; }

    /// Counts of the frame shown by the last present.
    int lastFrameDrawCalls() const { return lastDrawCalls_; }
    int lastFrameVertices() const { return lastVertices_; }
    /// Frames presented since construction.
    long presentedFrames() const { return presented_; }
    /// Textures and render targets created and not yet destroyed (leak checks).
    size_t liveTextureCount() const { return textures_.size(); }
    /// The size a live texture was created with; false for an unknown id.
    bool textureSize(TextureId texture, int& width, int& height) const;
    /// The target drawing currently goes to (0 = the frame) and its viewport.
    TextureId currentTarget() const { return target_; }
    const Viewport& currentViewport() const { return viewport_; }

private:
    struct TextureInfo {
        int width;
        int height;
        bool target;
    };

    int width_;
    int height_;
    TextureId nextId_ = 1;
    std::unordered_map<TextureId, TextureInfo> textures_;
    TextureId target_ = 0;
    Viewport viewport_;
    int drawCalls_ = 0;
    int vertices_ = 0;
    int lastDrawCalls_ = 0;
    int lastVertices_ = 0;
    long presented_ = 0;
};

}  // namespace eng
