// SDL's renderer drawing the frame with SDL_RenderGeometry, off-screen: the benches' anchor.
#include "SdlGeometryDrawer.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <string>

// Draws frames with SDL's OpenGL renderer into an off-screen texture, gathering triangles so that
// neighbouring draws of one texture share a geometry call. drawTriangles turns vertices into frame
// pixels and appends them here; flush picks the texture's filter and blending, sends the batch and
// empties it. At most one batch is pending, and changing target, clearing, finishing and
// presenting flush it first, which keeps the drawing order. A drawer is usable only once open has
// succeeded, which create sees to. present closes the frame's counts and, when frames are kept,
// reads back the picture that readFrame hands out.
struct SdlGeometryDrawer::Gathered {
    std::vector<SDL_Vertex> vertices;  // in frame pixels
};

namespace {

// Reads width times height alpha bytes without a bounds check, so the caller must first know that
// rgba holds them, as createTexture does.
bool everyTexelOpaque(const eng::Image& image) {
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < pixels; ++i) {
        if (image.rgba[i * 4 + 3] != 255) return false;
    }
    return true;
}

// Whether every triangle lays its picture one texel to one pixel, upright, texel centres on
// pixel centres: there filtering picks each texel as it is.
bool texelsOnPixels(const std::vector<SDL_Vertex>& vertices, int width, int height) {
    // The slack, in pixels, absorbs float rounding. A picture 24 wide with u 0 at x 100 and u 1 at
    // x 124 is off by 100 at both ends and passes; moved to x 100.5 it is half a pixel from a
    // whole shift and fails.
    constexpr float SNAP = 1.0f / 256.0f;
    auto offBy = [width, height](const SDL_Vertex& v) {
        return SDL_FPoint{v.position.x - v.tex_coord.x * static_cast<float>(width),
                          v.position.y - v.tex_coord.y * static_cast<float>(height)};
    };
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        const SDL_FPoint shift = offBy(vertices[i]);
        if (std::fabs(shift.x - std::round(shift.x)) > SNAP ||
            std::fabs(shift.y - std::round(shift.y)) > SNAP) {
            return false;
        }
        // Equal shifts at all three corners rule out scaling and turning: 24 texels stretched over
        // x 100 to 148 give shifts of 100 and 124. Triangles are not compared with each other, so
        // sprites at different places can all pass.
        for (size_t k = i + 1; k < i + 3; ++k) {
            const SDL_FPoint other = offBy(vertices[k]);
            if (std::fabs(other.x - shift.x) > SNAP || std::fabs(other.y - shift.y) > SNAP) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<SdlGeometryDrawer> SdlGeometryDrawer::create(int width, int height) {
    std::unique_ptr<SdlGeometryDrawer> drawer(new SdlGeometryDrawer());
    // Needed before open, whose setRenderTarget call flushes and so reads the gathered vertices.
    drawer->gathered_ = std::make_unique<Gathered>();
    // On failure the drawer is destroyed on return, and its destructor releases whatever open had
    // already made.
    if (!drawer->open(width, height)) return nullptr;
    return drawer;
}

bool SdlGeometryDrawer::open(int width, int height) {
    // Asked above SDL_VIDEODRIVER, which tests and benches set to dummy (it has no GL).
    const char* const video = "offscreen";
    const char* const driver = "opengl";
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, video, SDL_HINT_OVERRIDE);
    videoStarted_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // If video was already running, SDL_InitSubSystem succeeds and keeps the driver in use
    // whatever the hint says, so the name is checked too.
    const char* started = SDL_GetCurrentVideoDriver();
    if (!videoStarted_ || !started || std::string(started) != video) {
        std::fprintf(stderr, "SDL drawer: no %s video driver: %s\n", video, SDL_GetError());
        return false;
    }
    // SDL leaves its own batching off when a render driver is asked for by name, as is done below,
    // unless this hint turns it on.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    window_ = SDL_CreateWindow("offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                               height, SDL_WINDOW_HIDDEN);
    if (window_) {
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, driver, SDL_HINT_OVERRIDE);
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
    SDL_RendererInfo info;
    // SDL can fall back to another render driver when the hinted one does not start; its timings
    // would then pass for OpenGL's, so the name must match.
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name ||
        std::string(info.name) != driver) {
        std::fprintf(stderr, "SDL drawer: no %s render driver: %s\n", driver, SDL_GetError());
        return false;
    }
    width_ = width;
    height_ = height;
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width,
                               height);
    if (!frame_) {
        std::fprintf(stderr, "SDL drawer: no %dx%d frame: %s\n", width, height, SDL_GetError());
        return false;
    }
    // Makes frame_ the current target. It comes after width_ and height_ are set because applyClip
    // works from them.
    setRenderTarget(0, viewport_);
    return true;
}

SdlGeometryDrawer::~SdlGeometryDrawer() {
    // Order matters: destroying the renderer frees its textures too, so they go first, then the
    // renderer, its window and last the video subsystem.
    for (auto& entry : textures_) SDL_DestroyTexture(entry.second.texture);
    if (frame_) SDL_DestroyTexture(frame_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

eng::TextureId SdlGeometryDrawer::createTexture(const eng::Image& image) {
    // The upload reads height rows of width * 4 bytes, so an image with fewer is refused. The 0
    // returned is never a texture's id: drawTriangles takes it as plain colour.
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        return 0;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture || SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4) != 0) {
        std::fprintf(stderr, "SDL drawer: cannot upload a %dx%d texture: %s\n", image.width,
                     image.height, SDL_GetError());
        if (texture) SDL_DestroyTexture(texture);
        return 0;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    eng::TextureId id = nextId_++;
    // The last field, nearest, must agree with the linear mode just set, since chooseSampling
    // changes the mode only when the field differs.
    textures_[id] = {texture, image.width, image.height, false, everyTexelOpaque(image), false};
    return id;
}

void SdlGeometryDrawer::destroyTexture(eng::TextureId texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    // The pending batch points at this entry, so it is drawn before the entry and its texture go.
    if (&it->second == batchEntry_) flush();
    if (texture == target_) setRenderTarget(0, viewport_);
    // A later texture could be given the same address and its first bind would go uncounted.
    if (it->second.texture == lastDrawn_) lastDrawn_ = nullptr;
    SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
}

eng::TextureId SdlGeometryDrawer::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) return 0;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    eng::TextureId id = nextId_++;
    // Never marked opaque, as what is drawn into a target may leave any alpha; it is therefore
    // always blended.
    textures_[id] = {texture, width, height, true, false, false};
    return id;
}

void SdlGeometryDrawer::setRenderTarget(eng::TextureId target, const eng::Viewport& viewport) {
    // Gathered vertices were placed with the old viewport and belong to the old target, so they go
    // out before either changes.
    flush();
    SDL_Texture* texture = frame_;
    if (target != 0) {
        auto it = textures_.find(target);
        // An unknown id, or a texture not made as a target, falls back to the frame; target_ then
        // becomes 0 so that applyClip and clear treat it as the frame.
        if (it == textures_.end() || !it->second.target) {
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

void SdlGeometryDrawer::applyClip() {
    if (target_ != 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // The design area is centred, so the bar on the right mirrors the one on the left.
    SDL_Rect area;
    area.x = static_cast<int>(std::lround(viewport_.offsetX));
    area.y = static_cast<int>(std::lround(viewport_.offsetY));
    // With a frame 600 wide and offsetX 30 the area is 540 wide.
    area.w = width_ - 2 * area.x;
    area.h = static_cast<int>(std::lround(viewport_.designHeight * viewport_.scale));
    // A viewport with no design height or scale gives an empty area; the whole frame is used
    // instead of clipping everything away.
    if (area.w <= 0 || area.h <= 0) area = {0, 0, width_, height_};
    SDL_RenderSetClipRect(renderer_, &area);
}

void SdlGeometryDrawer::clear(const eng::Color4B& color) {
    flush();
    // SDL_RenderFillRect obeys this mode, so the colour replaces what is there, alpha included,
    // rather than mixing with it.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    if (target_ != 0) {
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderClear(renderer_);
        return;
    }
    // Clearing ignores the clip: the whole frame goes black (the bars), then the design area
    // takes the colour.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!(color.r == 0 && color.g == 0 && color.b == 0 && color.a == 255)) {
        SDL_Rect area;
        // The design area is the clip rectangle that applyClip last set.
        SDL_RenderGetClipRect(renderer_, &area);
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(renderer_, &area);
    }
}

void SdlGeometryDrawer::drawTriangles(eng::TextureId texture, const eng::Vertex* vertices,
                                      int count) {
    // Drops an unfinished triangle: 7 vertices draw as 6.
    count -= count % 3;
    if (!vertices || count <= 0) return;
    Entry* entry = nullptr;
    if (texture != 0) {
        auto it = textures_.find(texture);
        if (it == textures_.end()) return;
        entry = &it->second;
    }
    std::vector<SDL_Vertex>& out = gathered_->vertices;
    // A batch holds one texture. The flush must precede the assignment below, as it draws with the
    // old batchEntry_ and then nulls it.
    if (!out.empty() && entry != batchEntry_) flush();
    batchEntry_ = entry;
    size_t first = out.size();
    out.resize(first + static_cast<size_t>(count));
    const eng::Viewport& vp = viewport_;
    for (int i = 0; i < count; ++i) {
        const eng::Vertex& in = vertices[i];
        SDL_Vertex& v = out[first + static_cast<size_t>(i)];
        v.position.x = vp.offsetX + in.x * vp.scale;
        // SDL's y grows downwards. With design height 960, scale 0.5 and no offset, y 960 lands on
        // row 0 and y 0 on row 480; with rowsFromBottom set, y 0 lands on row 0 unflipped.
        v.position.y = vp.rowsFromBottom ? vp.offsetY + in.y * vp.scale
                                         : vp.offsetY + (vp.designHeight - in.y) * vp.scale;
        v.color = {in.color.r, in.color.g, in.color.b, in.color.a};
        v.tex_coord.x = in.u;
        v.tex_coord.y = in.v;
    }
    vertices_ += count;
    if (!batching_) flush();
}

int SdlGeometryDrawer::drawCallsThisFrame() const {
    // The pending batch will become exactly one call, so it is counted ahead of its flush.
    return drawCalls_ + (gathered_->vertices.empty() ? 0 : 1);
}

void SdlGeometryDrawer::chooseSampling(Entry& entry) {
    const std::vector<SDL_Vertex>& vertices = gathered_->vertices;
    // One filter serves the whole batch: a single triangle off the pixel grid makes all of it
    // linear.
    const bool nearest = texelsOnPixels(vertices, entry.width, entry.height);
    if (nearest != entry.nearest) {
        // The filter is the texture's, not the draw's: draws queued with the old one go first.
        SDL_RenderFlush(renderer_);
        SDL_SetTextureScaleMode(entry.texture,
                                nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        entry.nearest = nearest;
    }
    // Blending is dropped only where it could not change the result: every texel opaque and every
    // vertex at alpha 255.
    bool covers = entry.opaque;
    for (size_t i = 0; covers && i < vertices.size(); ++i) covers = vertices[i].color.a == 255;
    SDL_SetTextureBlendMode(entry.texture, covers ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

void SdlGeometryDrawer::flush() {
    std::vector<SDL_Vertex>& out = gathered_->vertices;
    if (out.empty()) return;
    SDL_Texture* texture = batchEntry_ ? batchEntry_->texture : nullptr;
    if (batchEntry_) {
        chooseSampling(*batchEntry_);
    } else {
        // Geometry without a texture blends by the renderer's draw mode, which clear leaves at
        // none.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer_, texture, out.data(), static_cast<int>(out.size()), nullptr, 0);
    ++drawCalls_;
    // Counts changes of texture, not draws: batches of A, A, B, A make three binds. A plain colour
    // batch resets lastDrawn_, so the next textured one counts again.
    if (texture && texture != lastDrawn_) ++binds_;
    lastDrawn_ = texture;
    out.clear();
    batchEntry_ = nullptr;
}

void SdlGeometryDrawer::setBatching(bool batching) {
    flush();
    batching_ = batching;
}

void SdlGeometryDrawer::finish() {
    flush();
    // Reading a pixel back makes the driver finish every command queued before it.
    uint8_t pixel[4];
    SDL_Rect one = {0, 0, 1, 1};
    SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, pixel, 4);
}

void SdlGeometryDrawer::present() {
    flush();
    if (keepFrames_) {
        // SDL reads pixels from the current target, so the frame must be selected before the read.
        if (target_ != 0) setRenderTarget(0, viewport_);
        lastFrame_.width = width_;
        lastFrame_.height = height_;
        lastFrame_.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, lastFrame_.rgba.data(),
                                 width_ * 4) != 0) {
            // Emptied after a failed read, so readFrame returns false instead of handing out a
            // partial picture.
            lastFrame_ = eng::Image();
        }
    }
    // Taken after the flush above, so the frame's last batch is included.
    lastDrawCalls_ = drawCalls_;
    lastBinds_ = binds_;
    drawCalls_ = 0;
    binds_ = 0;
    vertices_ = 0;
}

bool SdlGeometryDrawer::readFrame(eng::Image& out) {
    if (lastFrame_.empty()) return false;
    out = lastFrame_;
    return true;
}
