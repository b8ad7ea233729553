// Off-screen render targets.
#include "engine/scene/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/NodeServices.h"
#include "engine/scene/Scene.h"

namespace eng {

// Makes a texture the renderer can draw into and shows it through a flipped child sprite. Drawing
// follows a fixed order: begin() or beginWithClear() points the renderer at the texture,
// visitNode() draws trees into it, and end() points the renderer back at the frame; renderScene()
// runs that order for one scene. The drawing_ flag ties the steps together, so visitNode() and
// end() do nothing outside a begun drawing.
RenderTexture* RenderTexture::create(int width, int height) {
    auto* texture = new RenderTexture();
    return eng::createWith(texture, texture->initWithSize(width, height));
}

RenderTexture* RenderTexture::renderScene(Scene* scene, int width, int height) {
    RenderTexture* texture = create(width, height);
    if (!texture) return nullptr;
    if (scene) {
        texture->begin();
        texture->visitNode(scene);
        texture->end();
    }
    return texture;
}

bool RenderTexture::initWithSize(int width, int height) {
    if (!Node::init()) return false;
    if (width <= 0 || height <= 0) {
        log("render texture: refused a %dx%d texture", width, height);
        return false;
    }
    TextureId id = 0;
    // Having no renderer is not a failure: the id stays 0, the node still gets its size and
    // sprite, and the drawing calls skip the target.
    if (Renderer* renderer = NodeServices::rendererInUse()) {
        id = renderer->createRenderTarget(width, height);
        if (id == 0) {
            log("render texture: the renderer cannot make a %dx%d target", width, height);
            return false;
        }
    }
    width_ = width;
    height_ = height;
    texture_ = Texture2D::createWithId(id, width, height);
    sprite_ = Sprite::createWithTexture(texture_.get());
    if (!sprite_) return false;
    sprite_->setFlippedY(true);
    addChild(sprite_);
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    sprite_->setPosition(width * 0.5f, height * 0.5f);
    return true;
}

void RenderTexture::begin() { beginWithClear(Color4B(0, 0, 0, 0)); }

void RenderTexture::beginWithClear(const Color4B& color) {
    Renderer* renderer = NodeServices::rendererInUse();
    // Set before the early return, so isDrawing() and end() behave the same when there is nothing
    // to draw into.
    drawing_ = true;
    if (!renderer || texture_->getId() == 0) return;
    Viewport oneToOne;
    oneToOne.scale = 1.0f;
    oneToOne.offsetX = 0.0f;
    oneToOne.offsetY = 0.0f;
    oneToOne.designHeight = static_cast<float>(height_);
    oneToOne.rowsFromBottom = true;
    renderer->setRenderTarget(texture_->getId(), oneToOne);
    renderer->clear(color);
}

void RenderTexture::visitNode(Node* node) {
    Renderer* renderer = NodeServices::rendererInUse();
    if (!node || !drawing_ || !renderer || texture_->getId() == 0) return;
    node->visit(*renderer, DrawState{});
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    NodeServices* services = NodeServices::installed();
    if (Renderer* renderer = services ? services->renderer() : nullptr) {
        // Target 0 is the frame. An earlier render texture is not restored, so one begin/end pair
        // must not be placed inside another.
        renderer->setRenderTarget(0, services->frameViewport());
    }
}

}  // namespace eng
