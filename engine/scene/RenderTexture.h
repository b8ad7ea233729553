// An off-screen picture that nodes can be drawn into, shown through a sprite.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"

namespace eng {

class Scene;

/// A render target of the director's renderer, `width` x `height` pixels, with one point per
/// pixel. Between begin() and end() every visit draws into it; end() sends drawing back to the
/// frame. The texture holds its picture bottom-up: getSprite() is flipped vertically so it
/// stands upright, and a sprite made from getTexture() must be flipped the same way. With the
/// headless renderer (or none) the texture has the right size and shows nothing.
class RenderTexture : public Node {
public:
    /// Null (logged) when the renderer cannot make a target of that size.
    static RenderTexture* create(int width, int height);
    /// Draws `scene` (its whole tree, as it stands now) into a new render texture.
    static RenderTexture* renderScene(Scene* scene, int width, int height);
    bool initWithSize(int width, int height);

    /// Clears the texture to transparent and directs drawing into it.
    void begin();
    /// Like begin(), clearing to `color` instead.
    void beginWithClear(const Color4B& color);
    /// Draws `node` and its children into the texture (between begin and end), with the node's
    /// own transform from the texture's bottom-left corner.
    void visitNode(Node* node);
    /// Back to drawing into the frame, with the director's viewport.
    void end();
    bool isDrawing() const { return drawing_; }

    /// The sprite that shows the texture upright (a child of this node, at its centre).
    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const { return texture_.get(); }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }

public:
    RenderTexture() = default;

private:
    RefPtr<Texture2D> texture_;
    Sprite* sprite_ = nullptr;  // child
    int width_ = 0;
    int height_ = 0;
    bool drawing_ = false;
};

}  // namespace eng
