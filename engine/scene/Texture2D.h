// A picture uploaded to the renderer, and the cache that loads pictures by asset name.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Renderer.h"

#include <map>
#include <string>
#include <vector>

namespace eng {

class Texture2D : public Ref {
public:
    /// Uploads the image through the director's renderer (size only when there is none).
    static Texture2D* create(const Image& image);
    /// Wraps an existing renderer texture (render targets); takes ownership of the id.
    static Texture2D* createWithId(TextureId id, int width, int height);
    /// A picture of `width` x `height` (read from its file's header) whose file bytes are
    /// decoded and uploaded only when it is first drawn. Starting the game builds many screens
    /// that stay hidden, so most pictures are never decoded at all. `name` names it in logs.
    static Texture2D* createDeferred(const std::string& name, std::vector<unsigned char> bytes,
                                     int width, int height);
    ~Texture2D() override;

    /// The renderer's texture, decoding and uploading a deferred picture first; 0 when there is
    /// no renderer yet, or the picture could not be decoded (logged once).
    TextureId getId() const;
    /// True until a deferred picture has been decoded (or found undecodable).
    bool isDeferred() const { return !bytes_.empty(); }
    /// Size in pixels, which is also its size in points.
    Size getContentSize() const {
        return Size(static_cast<float>(width_), static_cast<float>(height_));
    }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }

private:
    Texture2D() = default;
    void upload() const;

    mutable TextureId id_ = 0;
    int width_ = 0;
    int height_ = 0;
    // A deferred picture's file until it is uploaded.
    mutable std::vector<unsigned char> bytes_;
    std::string name_;
};

/// Loads PNG pictures by asset name once and keeps them for the process.
class TextureCache {
public:
    /// One per process: every sprite of a picture shares its one texture, decoded once.
    static TextureCache& getInstance();
    /// The texture of an asset picture, or null (logged) when missing or when its header is not
    /// a PNG of a sane size. Its pixels are decoded when it is first drawn.
    Texture2D* addImage(const std::string& name);
    /// Decodes an asset picture to RGBA without uploading it; false (logged) on failure.
    static bool loadImage(const std::string& name, Image& out);
    /// Drops every cached texture (the renderer changed, or tests start afresh).
    void removeAllTextures();
    /// Whether pictures wait for their first draw to be decoded (the default); off, addImage
    /// decodes and uploads at once (benchmarks compare the two, tests check they draw alike).
    void setDecodeOnFirstUse(bool deferred) { deferred_ = deferred; }

private:
    bool deferred_ = true;
    std::map<std::string, RefPtr<Texture2D>> textures_;
};

}  // namespace eng
