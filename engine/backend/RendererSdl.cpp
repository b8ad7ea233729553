// The SDL2 renderer.
#include "engine/backend/RendererSdl.h"

#include "engine/backend/DirectRendering.h"
#include "engine/base/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace eng {

namespace {

bool everyTexelOpaque(const Image& image) {
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < pixels; ++i) {
        if (image.rgba[i * 4 + 3] != 255) return false;
    }
    return true;
}

}  // namespace

struct RendererSdl::Scratch {
    std::vector<SDL_Vertex> vertices;
};

RendererSdl::RendererSdl() : scratch_(std::make_unique<Scratch>()) {}

std::unique_ptr<RendererSdl> RendererSdl::createWindowed(const std::string& title, int x, int y,
                                                         int width, int height) {
    std::unique_ptr<RendererSdl> renderer(new RendererSdl());
    if (!renderer->initialise(title, x, y, width, height, false, true)) return nullptr;
    return renderer;
}

std::unique_ptr<RendererSdl> RendererSdl::createOffscreen(int width, int height, bool ownPixels) {
    std::unique_ptr<RendererSdl> renderer(new RendererSdl());
    if (!renderer->initialise("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                              true, ownPixels)) {
        return nullptr;
    }
    renderer->setKeepFrames(true);
    return renderer;
}

bool RendererSdl::initialise(const std::string& title, int x, int y, int width, int height,
                             bool offscreen, bool ownPixels) {
    offscreen_ = offscreen;
    if (width <= 0 || height <= 0) {
        log("renderer: refused a %dx%d frame", width, height);
        return false;
    }
    // Without a display an off-screen frame still needs a video driver; the software one
    // needs nothing. An explicit SDL_VIDEODRIVER always wins over this default.
    bool pickDummy = offscreen && !SDL_WasInit(SDL_INIT_VIDEO) && !std::getenv("SDL_VIDEODRIVER");
    if (pickDummy) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (pickDummy) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) {
        log("renderer: no video: %s", SDL_GetError());
        return false;
    }
    videoStarted_ = true;
    // Batching is only on by default when SDL picks the driver itself.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    Uint32 flags =
        offscreen ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    window_ = SDL_CreateWindow(offscreen ? "offscreen" : title.c_str(), x, y, width, height, flags);
    if (!window_) {
        log("renderer: cannot create a %dx%d window: %s", width, height, SDL_GetError());
        return false;
    }
    if (!offscreen && ownPixels && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) &&
        glOnlyOnProcessor(window_)) {
        // Where GL would be rasterised by the processor anyway, our own drawing is the quicker
        // of the two: no GL driver to load before the first frame (a fifth of a second), and a
        // fraction of the processor time per frame. Its frame goes to the X server as it is,
        // not through a GL texture SDL would otherwise make for the window's surface. A render
        // driver the player names is kept.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        log("renderer: cannot create a renderer: %s", SDL_GetError());
        return false;
    }
    if (offscreen) {
        frameWidth_ = width;
        frameHeight_ = height;
    } else {
        updateFrameSize();
    }
    if (ownPixels && driverName() == "software") {
        canvas_ = std::make_unique<RendererSoftware>(frameWidth_, frameHeight_);
        canvas_->setKeepFrames(keepFrames_);
        return offscreen || makeShownTexture();
    }
    if (offscreen) {
        frameTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                          SDL_TEXTUREACCESS_TARGET, width, height);
        if (!frameTexture_) {
            log("renderer: cannot create a %dx%d off-screen frame: %s", width, height,
                SDL_GetError());
            return false;
        }
    }
    setRenderTarget(0, viewport_);
    return true;
}

bool RendererSdl::makeShownTexture() {
    if (shown_) SDL_DestroyTexture(shown_);
    shown_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                               frameWidth_, frameHeight_);
    if (!shown_) {
        log("renderer: cannot create a %dx%d frame to show: %s", frameWidth_, frameHeight_,
            SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(shown_, SDL_BLENDMODE_NONE);
    return true;
}

RendererSdl::~RendererSdl() {
    scratch_->vertices.clear();  // never drawn: the frame goes with the renderer
    canvas_.reset();
    if (shown_) SDL_DestroyTexture(shown_);
    for (auto& entry : textures_) SDL_DestroyTexture(entry.second.texture);
    textures_.clear();
    if (frameTexture_) SDL_DestroyTexture(frameTexture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool RendererSdl::updateFrameSize() {
    if (offscreen_ || !renderer_) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    bool changed = w != frameWidth_ || h != frameHeight_;
    frameWidth_ = w;
    frameHeight_ = h;
    if (changed && canvas_) {
        canvas_->resize(w, h);
        makeShownTexture();
    }
    return changed;
}

std::string RendererSdl::driverName() const {
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
    return info.name ? info.name : "";
}

TextureId RendererSdl::createTexture(const Image& image) {
    if (canvas_) return canvas_->createTexture(image);
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        log("renderer: refused a %dx%d image with %zu bytes", image.width, image.height,
            image.rgba.size());
        return 0;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture || SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4) != 0) {
        log("renderer: cannot upload a %dx%d texture: %s", image.width, image.height,
            SDL_GetError());
        if (texture) SDL_DestroyTexture(texture);
        return 0;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    TextureId id = nextId_++;
    textures_[id] = {texture, image.width, image.height, false, everyTexelOpaque(image)};
    return id;
}

void RendererSdl::destroyTexture(TextureId texture) {
    if (canvas_) return canvas_->destroyTexture(texture);
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    if (&it->second == batchEntry_) flush();
    if (texture == target_) setRenderTarget(0, viewport_);
    SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
}

TextureId RendererSdl::createRenderTarget(int width, int height) {
    if (canvas_) return canvas_->createRenderTarget(width, height);
    if (width <= 0 || height <= 0) {
        log("renderer: refused a %dx%d render target", width, height);
        return 0;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) {
        log("renderer: cannot create a %dx%d render target: %s", width, height, SDL_GetError());
        return 0;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    TextureId id = nextId_++;
    textures_[id] = {texture, width, height, true, false};
    return id;
}

void RendererSdl::setRenderTarget(TextureId target, const Viewport& viewport) {
    if (canvas_) return canvas_->setRenderTarget(target, viewport);
    flush();
    SDL_Texture* texture = frameTexture_;  // null on a window: its back buffer
    if (target != 0) {
        auto it = textures_.find(target);
        if (it == textures_.end() || !it->second.target) {
            log("renderer: %u is not a render target; drawing to the frame", target);
            target = 0;
        } else {
            texture = it->second.texture;
        }
    }
    target_ = target;
    viewport_ = viewport;
    SDL_SetRenderTarget(renderer_, texture);
    applyClip();
}

void RendererSdl::applyClip() {
    if (target_ != 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // The director centres the design area, so the bar on the right mirrors the one on the left.
    SDL_Rect area;
    area.x = static_cast<int>(std::lround(viewport_.offsetX));
    area.y = static_cast<int>(std::lround(viewport_.offsetY));
    area.w = frameWidth_ - 2 * area.x;
    area.h = static_cast<int>(std::lround(viewport_.designHeight * viewport_.scale));
    if (area.w <= 0 || area.h <= 0) area = {0, 0, frameWidth_, frameHeight_};
    SDL_RenderSetClipRect(renderer_, &area);
}

void RendererSdl::clear(const Color4B& color) {
    if (canvas_) return canvas_->clear(color);
    flush();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    if (target_ != 0) {
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderClear(renderer_);
        return;
    }
    // Clearing ignores the clip: the whole frame goes black (the bars), then the design area
    // takes the clear colour.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!(color.r == 0 && color.g == 0 && color.b == 0 && color.a == 255)) {
        SDL_Rect area;
        SDL_RenderGetClipRect(renderer_, &area);
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(renderer_, &area);
    }
}

void RendererSdl::drawTriangles(TextureId texture, const Vertex* vertices, int count) {
    if (canvas_) return canvas_->drawTriangles(texture, vertices, count);
    count -= count % 3;
    if (!vertices || count <= 0) return;
    TextureEntry* entry = nullptr;
    if (texture != 0) {
        auto it = textures_.find(texture);
        // A texture that is gone would show as a white block; drawing nothing is kinder.
        if (it == textures_.end()) return;
        entry = &it->second;
    }
    std::vector<SDL_Vertex>& out = scratch_->vertices;
    if (!out.empty() && entry != batchEntry_) flush();
    batchEntry_ = entry;
    size_t first = out.size();
    out.resize(first + static_cast<size_t>(count));
    const Viewport& vp = viewport_;
    for (int i = 0; i < count; ++i) {
        const Vertex& in = vertices[i];
        SDL_Vertex& v = out[first + static_cast<size_t>(i)];
        v.position.x = vp.offsetX + in.x * vp.scale;
        v.position.y = vp.rowsFromBottom ? vp.offsetY + in.y * vp.scale
                                         : vp.offsetY + (vp.designHeight - in.y) * vp.scale;
        v.color = {in.color.r, in.color.g, in.color.b, in.color.a};
        v.tex_coord.x = in.u;
        v.tex_coord.y = in.v;
    }
    vertices_ += count;
    if (!batching_) flush();
}

int RendererSdl::drawCallsThisFrame() const {
    if (canvas_) return canvas_->drawCallsThisFrame();
    return drawCalls_ + (scratch_->vertices.empty() ? 0 : 1);
}

void RendererSdl::flush() {
    std::vector<SDL_Vertex>& out = scratch_->vertices;
    if (out.empty()) return;
    if (batchEntry_) {
        chooseSampling(*batchEntry_, out);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer_, batchEntry_ ? batchEntry_->texture : nullptr, out.data(),
                       static_cast<int>(out.size()), nullptr, 0);
    ++drawCalls_;
    out.clear();
    batchEntry_ = nullptr;
}

bool RendererSdl::texelsOnPixels(const SDL_Vertex* vertices, size_t count, int width, int height) {
    constexpr float SNAP = 1.0f / 256.0f;
    auto offBy = [width, height](const SDL_Vertex& v) {
        return SDL_FPoint{v.position.x - v.tex_coord.x * static_cast<float>(width),
                          v.position.y - v.tex_coord.y * static_cast<float>(height)};
    };
    for (size_t i = 0; i + 2 < count; i += 3) {
        const SDL_FPoint shift = offBy(vertices[i]);
        if (std::fabs(shift.x - std::round(shift.x)) > SNAP ||
            std::fabs(shift.y - std::round(shift.y)) > SNAP) {
            return false;
        }
        for (size_t k = i + 1; k < i + 3; ++k) {
            const SDL_FPoint other = offBy(vertices[k]);
            if (std::fabs(other.x - shift.x) > SNAP || std::fabs(other.y - shift.y) > SNAP)
                return false;
        }
    }
    return true;
}

void RendererSdl::chooseSampling(TextureEntry& entry, const std::vector<SDL_Vertex>& vertices) {
    const bool nearest =
        texelsOnPixels(vertices.data(), vertices.size(), entry.width, entry.height);
    if (nearest != entry.nearest) {
        // The filter is the texture's own, not the draw's: draws already queued with the old
        // one go first.
        SDL_RenderFlush(renderer_);
        SDL_SetTextureScaleMode(entry.texture,
                                nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        entry.nearest = nearest;
    }
    bool covers = entry.opaque;
    for (size_t i = 0; covers && i < vertices.size(); ++i) covers = vertices[i].color.a == 255;
    // The blend mode is taken with each draw as it is queued.
    SDL_SetTextureBlendMode(entry.texture, covers ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

void RendererSdl::setBatching(bool batching) {
    flush();
    batching_ = batching;
    if (canvas_) canvas_->setBatching(batching);
}

void RendererSdl::finish() {
    if (canvas_) return;  // drawn as soon as asked
    flush();
    // Reading a pixel back makes the driver finish every command queued before it.
    uint8_t pixel[4];
    SDL_Rect one = {0, 0, 1, 1};
    SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, pixel, 4);
}

void RendererSdl::present() {
    if (canvas_) {
        canvas_->present();
        lastDrawCalls_ = canvas_->lastFrameDrawCalls();
        if (!offscreen_ && shown_) {
            SDL_UpdateTexture(shown_, nullptr, canvas_->framePixels(), frameWidth_ * 4);
            SDL_RenderCopy(renderer_, shown_, nullptr, nullptr);
            SDL_RenderPresent(renderer_);
        }
        return;
    }
    flush();
    if (keepFrames_) {
        // Read from the frame itself: a window's back buffer is undefined after presenting.
        if (target_ != 0) setRenderTarget(0, viewport_);
        lastFrame_.width = frameWidth_;
        lastFrame_.height = frameHeight_;
        lastFrame_.rgba.resize(static_cast<size_t>(frameWidth_) * frameHeight_ * 4);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, lastFrame_.rgba.data(),
                                 frameWidth_ * 4) != 0) {
            log("renderer: cannot read the frame back: %s", SDL_GetError());
            lastFrame_ = Image();
        }
    }
    if (!offscreen_) SDL_RenderPresent(renderer_);
    lastDrawCalls_ = drawCalls_;
    drawCalls_ = 0;
    vertices_ = 0;
}

bool RendererSdl::readFrame(Image& out) {
    if (canvas_) return canvas_->readFrame(out);
    if (lastFrame_.empty()) return false;
    out = lastFrame_;
    return true;
}

}  // namespace eng
