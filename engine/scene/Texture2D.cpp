// Textures and the picture cache.
#include "engine/scene/Texture2D.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"

#include <SDL_image.h>

namespace eng {

Texture2D* Texture2D::create(const Image& image) {
    auto* texture = new Texture2D();
    texture->width_ = image.width;
    texture->height_ = image.height;
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        texture->id_ = renderer->createTexture(image);
    }
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithId(TextureId id, int width, int height) {
    auto* texture = new Texture2D();
    texture->id_ = id;
    texture->width_ = width;
    texture->height_ = height;
    texture->autorelease();
    return texture;
}

Texture2D::~Texture2D() {
    if (id_ == 0) return;
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->destroyTexture(id_);
}

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

bool TextureCache::loadImage(const std::string& name, Image& out) {
    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance().readBytes(name, bytes)) {
        log("texture: missing picture '%s'", name.c_str());
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        log("texture: cannot decode picture '%s': %s", name.c_str(), IMG_GetError());
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        log("texture: cannot convert picture '%s': %s", name.c_str(), SDL_GetError());
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row =
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(row, row + static_cast<size_t>(rgba->w) * 4,
                  out.rgba.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second.get();
    Image image;
    if (!loadImage(name, image)) return nullptr;
    Texture2D* texture = Texture2D::create(image);
    textures_[name] = texture;
    return texture;
}

void TextureCache::removeAllTextures() { textures_.clear(); }

}  // namespace eng
