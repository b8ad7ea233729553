// A picture uploaded to the renderer, and the cache that loads pictures by asset name.
#pragma once

#include "engine/backend/Renderer.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <map>
#include <string>

namespace eng {

class Texture2D : public Ref {
public:
    /// Uploads the image through the director's renderer (size only when there is none).
    static Texture2D* create(const Image& image);
    /// Wraps an existing renderer texture (render targets); takes ownership of the id.
    static Texture2D* createWithId(TextureId id, int width, int height);
    ~Texture2D() override;

    TextureId getId() const { return id_; }
    /// Size in pixels, which is also its size in points.
    Size getContentSize() const {
        return Size(static_cast<float>(width_), static_cast<float>(height_));
    }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }

private:
    Texture2D() = default;
    TextureId id_ = 0;
    int width_ = 0;
    int height_ = 0;
};

/// Loads PNG pictures by asset name once and keeps them for the process.
class TextureCache {
public:
    static TextureCache& getInstance();
    /// The texture of an asset picture, or null (logged) when missing or malformed.
    Texture2D* addImage(const std::string& name);
    /// Decodes an asset picture to RGBA without uploading it; false (logged) on failure.
    static bool loadImage(const std::string& name, Image& out);
    /// Drops every cached texture (the renderer changed, or tests start afresh).
    void removeAllTextures();

private:
    std::map<std::string, RefPtr<Texture2D>> textures_;
};

}  // namespace eng
