// The renderer that draws nothing.
#include "engine/backend/RendererHeadless.h"

#include "engine/base/Log.h"

namespace eng {

// Keeps the books of a renderer without drawing: a map from ids to sizes, the current target with
// its viewport, and running counts of draw calls and vertices. present moves the running counts to
// the last-frame ones and starts again from zero. A frame side of zero or less becomes 1.
RendererHeadless::RendererHeadless(int width, int height)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1) {}

TextureId RendererHeadless::createTexture(const Image& image) {
    if (image.empty()) {
        log("renderer: refused an empty %dx%d image", image.width, image.height);
        return 0;
    }
    // Textures and render targets draw ids from one counter that starts at 1, so 0 stays free to
    // mean none or the frame.
    TextureId id = nextId_++;
    textures_[id] = {image.width, image.height, false};
    return id;
}

void RendererHeadless::destroyTexture(TextureId texture) {
    textures_.erase(texture);
    // Drawing falls back to the frame, so the current target does not name an erased id.
    if (texture == target_) target_ = 0;
}

TextureId RendererHeadless::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("renderer: refused a %dx%d render target", width, height);
        return 0;
    }
    TextureId id = nextId_++;
    textures_[id] = {width, height, true};
    return id;
}

void RendererHeadless::setRenderTarget(TextureId target, const Viewport& viewport) {
    auto it = textures_.find(target);
    // 0 is the frame and has no map entry, so it is let through before the lookup result counts.
    if (target != 0 && (it == textures_.end() || !it->second.target)) {
        log("renderer: %u is not a render target; drawing to the frame", target);
        target = 0;
    }
    target_ = target;
    viewport_ = viewport;
}

void RendererHeadless::clear(const Color4B& color) { (void)color; }

void RendererHeadless::drawTriangles(TextureId texture, const Vertex* vertices, int count) {
    (void)texture;
    if (!vertices || count < 3) return;
    ++drawCalls_;
    // Leftover vertices that make no whole triangle are not counted: 7 vertices add 6.
    vertices_ += count - count % 3;
}

void RendererHeadless::present() {
    lastDrawCalls_ = drawCalls_;
    lastVertices_ = vertices_;
    drawCalls_ = 0;
    vertices_ = 0;
    ++presented_;
}

bool RendererHeadless::readFrame(Image& out) {
    (void)out;
    return false;
}

bool RendererHeadless::textureSize(TextureId texture, int& width, int& height) const {
    auto it = textures_.find(texture);
    // An unknown id leaves `width` and `height` untouched.
    if (it == textures_.end()) return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

}  // namespace eng
