// A renderer passed through, counting the texture binds a GPU would make for what it is sent:
// for renderers that bind nothing themselves (the software one), so their figures stand beside
// the GPU renderers'.
#pragma once

#include "engine/render/Renderer.h"

#include <memory>

/// Forwards everything to the renderer it wraps; a textured draw whose texture differs from the
/// last draw's counts as a bind (the last texture drawn carries over from frame to frame, as a
/// GPU's bound texture does).
class TextureBindCounter : public eng::Renderer {
public:
    explicit TextureBindCounter(std::unique_ptr<eng::Renderer> drawer)
        : drawer_(std::move(drawer)) {}

    eng::TextureId createTexture(const eng::Image& image) override {
        return drawer_->createTexture(image);
    }
    bool needsPixels() const override { return drawer_->needsPixels(); }
    void destroyTexture(eng::TextureId texture) override;
    eng::TextureId createRenderTarget(int width, int height) override {
        return drawer_->createRenderTarget(width, height);
    }
    void setRenderTarget(eng::TextureId target, const eng::Viewport& viewport) override {
        drawer_->setRenderTarget(target, viewport);
    }
    void clear(const eng::Color4B& color) override { drawer_->clear(color); }
    void drawTriangles(eng::TextureId texture, const eng::Vertex* vertices, int count) override;
    void present() override;
    bool readFrame(eng::Image& out) override { return drawer_->readFrame(out); }
    int frameWidth() const override { return drawer_->frameWidth(); }
    int frameHeight() const override { return drawer_->frameHeight(); }
    int drawCallsThisFrame() const override { return drawer_->drawCallsThisFrame(); }
    int verticesThisFrame() const override { return drawer_->verticesThisFrame(); }
    int textureBindsThisFrame() const override { return binds_; }

    /// Binds of the frame the last present showed.
    int lastFrameTextureBinds() const { return lastBinds_; }

private:
    std::unique_ptr<eng::Renderer> drawer_;
    eng::TextureId lastDrawn_ = 0;
    int binds_ = 0;
    int lastBinds_ = 0;
};
