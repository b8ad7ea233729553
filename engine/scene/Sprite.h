// A node that draws one picture (a texture or a rectangle of one) at its content size.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"

#include <string>

namespace eng {

class Sprite : public Node {
public:
    /// An empty sprite: no picture, no size.
    static Sprite* create();
    /// A sprite of the whole asset picture; null (logged) when the picture cannot be loaded.
    static Sprite* create(const std::string& imageName);
    static Sprite* createWithTexture(Texture2D* texture);
    /// Part of a texture, `rect` in pixels from the picture's top-left corner.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    bool init() override;
    virtual bool initWithFile(const std::string& imageName);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    /// Which part of the texture is drawn; also sets the content size.
    void setTextureRect(const Rect& rect, bool rotated = false);
    const Rect& getTextureRect() const { return textureRect_; }
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
              const Color3B& color) override;

public:
    Sprite();

private:
    RefPtr<Texture2D> texture_;
    Rect textureRect_;
    bool rotated_ = false;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

/// Emits the two triangles of a textured quad covering `size` in node space.
void drawTexturedQuad(Renderer& renderer, const AffineTransform& world, const Size& size,
                      TextureId texture, float u0, float v0, float u1, float v1,
                      const Color4B& color, bool rotatedUv = false);

}  // namespace eng
