// Textures and the picture cache.
#include "engine/scene/Texture2D.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/ImageFile.h"
#include "engine/scene/NodeServices.h"

namespace eng {

// The size is recorded even with no renderer, so layout still works; but the pixels are not kept,
// so such a texture's id stays 0 for good.
Texture2D* Texture2D::create(const Image& image) {
    auto* texture = new Texture2D();
    texture->width_ = image.width;
    texture->height_ = image.height;
    if (Renderer* renderer = NodeServices::rendererInUse()) {
        texture->id_ = renderer->createTexture(image);
    }
    texture->autorelease();
    return texture;
}

// With `bytes_` empty, getId hands this id straight back, and the destructor destroys it.
Texture2D* Texture2D::createWithId(TextureId id, int width, int height) {
    auto* texture = new Texture2D();
    texture->id_ = id;
    texture->width_ = width;
    texture->height_ = height;
    texture->autorelease();
    return texture;
}

// Touches no renderer. Non-empty `bytes_` is the only mark of a deferred picture, and getId relies
// on it to start the upload.
Texture2D* Texture2D::createDeferred(const std::string& name, std::vector<unsigned char> bytes,
                                     int width, int height) {
    auto* texture = new Texture2D();
    texture->width_ = width;
    texture->height_ = height;
    texture->bytes_ = std::move(bytes);
    texture->name_ = name;
    texture->autorelease();
    return texture;
}

// An id of 0 means nothing was ever uploaded, as with a deferred picture that was never drawn.
Texture2D::~Texture2D() {
    if (id_ == 0) return;
    if (Renderer* renderer = NodeServices::rendererInUse()) renderer->destroyTexture(id_);
}

TextureId Texture2D::getId() const {
    if (!bytes_.empty()) upload();
    return id_;
}

// Const because getId is; it changes only the mutable `id_` and `bytes_`. Each path past the
// renderer check empties `bytes_`, so a picture is tried once.
void Texture2D::upload() const {
    Renderer* renderer = NodeServices::rendererInUse();
    if (!renderer) return;  // kept for when there is one
    Image image;
    if (renderer->needsPixels()) {
        std::string error;
        if (!decodePicture(bytes_.data(), bytes_.size(), image, error)) {
            log("texture: cannot decode picture '%s': %s", name_.c_str(), error.c_str());
            // Emptying the bytes while `id_` stays 0 makes later getId calls return 0 without
            // decoding or logging again.
            bytes_ = {};
            return;
        }
        // The header's size has already been given out for layout and texture rectangles, so a
        // picture announced as 64x64 that decodes to 64x32 is refused.
        if (image.width != width_ || image.height != height_) {
            log("texture: picture '%s' is %dx%d, its header said %dx%d", name_.c_str(), image.width,
                image.height, width_, height_);
            bytes_ = {};
            return;
        }
    } else {
        // This renderer takes the size alone, so the decoding is skipped and a broken picture body
        // goes unnoticed here.
        image.width = width_;
        image.height = height_;
    }
    // Swapping with a temporary gives the memory back; clear() may keep the capacity.
    std::vector<unsigned char>().swap(bytes_);
    id_ = renderer->createTexture(image);
}

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

// Bypasses the cache: each call reads and decodes the file again.
bool TextureCache::loadImage(const std::string& name, Image& out) {
    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance().readBytes(name, bytes)) {
        log("texture: missing picture '%s'", name.c_str());
        return false;
    }
    std::string error;
    if (!decodePicture(bytes.data(), bytes.size(), out, error)) {
        log("texture: cannot decode picture '%s': %s", name.c_str(), error.c_str());
        return false;
    }
    return true;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    // Keyed by where the picture is, so another assets root never reuses an old picture.
    std::string key = FileUtils::getInstance().fullPath(name);
    auto it = textures_.find(key);
    // Only successes are stored, so a picture that failed is read, and logged, again on the next
    // call.
    if (it != textures_.end()) return it->second.get();
    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance().readBytes(name, bytes)) {
        log("texture: missing picture '%s'", name.c_str());
        return nullptr;
    }
    int width = 0, height = 0;
    std::string error;
    if (!readPictureSize(bytes.data(), bytes.size(), width, height, error)) {
        log("texture: cannot decode picture '%s': %s", name.c_str(), error.c_str());
        return nullptr;
    }
    Texture2D* texture = nullptr;
    if (deferred_) {
        texture = Texture2D::createDeferred(name, std::move(bytes), width, height);
    } else {
        Image image;
        if (!decodePicture(bytes.data(), bytes.size(), image, error)) {
            log("texture: cannot decode picture '%s': %s", name.c_str(), error.c_str());
            return nullptr;
        }
        texture = Texture2D::create(image);
    }
    // The map's reference keeps the autoreleased texture alive between uses.
    textures_[key] = texture;
    return texture;
}

// Textures still referenced elsewhere live on; the next addImage of that name loads a separate
// one.
void TextureCache::removeAllTextures() { textures_.clear(); }

}  // namespace eng
