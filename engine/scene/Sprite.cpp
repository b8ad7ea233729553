// Sprites.
#include "engine/scene/Sprite.h"

#include "engine/render/Renderer.h"

namespace eng {

// Shows a rectangle of a texture as a quad. The factories and init methods lead to
// initWithTexture(), which stores the texture and passes the rectangle to setTextureRect(), and
// that also sets the node's content size. draw() turns the rectangle into texture coordinates and
// hands them to drawTexturedQuad(), which works out the corners in the world and sends two
// triangles to the renderer.
Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite* Sprite::create() { return createNode<Sprite>(); }

Sprite* Sprite::create(const std::string& imageName) {
    auto* sprite = new Sprite();
    return eng::createWith(sprite, sprite->initWithFile(imageName));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    // Checked here because the size is read from the texture before initWithTexture() could reject
    // a null.
    if (!texture) return nullptr;
    Size s = texture->getContentSize();
    return createWithTexture(texture, Rect(0, 0, s.width, s.height));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* sprite = new Sprite();
    return eng::createWith(sprite, sprite->initWithTexture(texture, rect, rotated));
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& imageName) {
    Texture2D* texture = TextureCache::getInstance().addImage(imageName);
    if (!texture) return false;
    Size s = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, s.width, s.height), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture || !init()) return false;
    texture_ = texture;
    setTextureRect(rect, rotated);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    texture_ = texture;
    // Only a sprite whose rectangle is still empty takes the whole picture. One that has a
    // rectangle keeps it, and its content size, when the texture is swapped.
    if (texture && textureRect_.size == Size()) {
        Size s = texture->getContentSize();
        setTextureRect(Rect(0, 0, s.width, s.height));
    }
}

void Sprite::setTextureRect(const Rect& rect, bool rotated) {
    textureRect_ = rect;
    rotated_ = rotated;
    setContentSize(rect.size);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
                  const Color3B& color) {
    // Returning before getId() means that a fully transparent sprite does not cause its picture to
    // be decoded.
    if (!texture_ || opacity == 0) return;
    float tw = static_cast<float>(texture_->getPixelsWide());
    float th = static_cast<float>(texture_->getPixelsHigh());
    if (tw <= 0 || th <= 0) return;
    // The first draw of a picture decodes it; one that cannot be shown draws nothing rather
    // than an untextured block.
    TextureId id = texture_->getId();
    if (id == 0) return;
    // A rotated sheet frame is stored turned 90 degrees clockwise; its stored size is swapped.
    float rw = rotated_ ? textureRect_.size.height : textureRect_.size.width;
    float rh = rotated_ ? textureRect_.size.width : textureRect_.size.height;
    // Coordinates are fractions of the whole texture. A 30x50 frame stored turned takes up 50x30;
    // at (20, 10) in a 200x100 sheet it spans u 0.1 to 0.35 and v 0.1 to 0.4.
    float u0 = textureRect_.origin.x / tw, v0 = textureRect_.origin.y / th;
    float u1 = (textureRect_.origin.x + rw) / tw, v1 = (textureRect_.origin.y + rh) / th;
    if (flippedX_) std::swap(u0, u1);
    if (flippedY_) std::swap(v0, v1);
    // The quad takes the content size, not the rectangle's, so a content size changed after
    // setTextureRect() stretches the picture.
    drawTexturedQuad(renderer, world, getContentSize(), id, u0, v0, u1, v1,
                     Color4B(color.r, color.g, color.b, opacity), rotated_);
}

// The corners are transformed one by one, so a rotated or skewed world transform works too. v0 is
// the top of the picture and goes to the quad's upper corners.
void drawTexturedQuad(Renderer& renderer, const AffineTransform& world, const Size& size,
                      TextureId texture, float u0, float v0, float u1, float v1,
                      const Color4B& color, bool rotatedUv) {
    Vec2 bl = world.apply({0, 0}), br = world.apply({size.width, 0});
    Vec2 tr = world.apply({size.width, size.height}), tl = world.apply({0, size.height});
    // Texture corners for the quad's bottom-left, bottom-right, top-right, top-left.
    float uv[4][2] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    if (rotatedUv) {
        // Stored turned clockwise: the frame's top-left is the stored top-right.
        float r[4][2] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
        std::copy(&r[0][0], &r[0][0] + 8, &uv[0][0]);
    }
    // Two triangles that share the diagonal from bottom-left to top-right, hence those two corners
    // appear twice.
    Vertex v[6] = {
        {bl.x, bl.y, uv[0][0], uv[0][1], color}, {br.x, br.y, uv[1][0], uv[1][1], color},
        {tr.x, tr.y, uv[2][0], uv[2][1], color}, {bl.x, bl.y, uv[0][0], uv[0][1], color},
        {tr.x, tr.y, uv[2][0], uv[2][1], color}, {tl.x, tl.y, uv[3][0], uv[3][1], color}};
    renderer.drawTriangles(texture, v, 6);
}

}  // namespace eng
