// The SDL2 renderer.
#include "engine/backend/RendererSdl.h"

#include "engine/base/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace eng {

// Draws triangles through SDL into a window, an off-screen frame or a render target. drawTriangles
// turns design points into pixels and gathers vertices that share a texture; flush sends them as
// one geometry call. Changing the target, clearing and presenting flush first, so the drawing
// order holds. With the software driver, a large opaque quad that stays still is filled once into
// a texture and then copied from there. present ends the frame, drops copies left idle and
// restarts the counters.
struct RendererSdl::Scratch {
    std::vector<SDL_Vertex> vertices;
};

namespace {

// Copies smaller than this are not worth a texture of their own: the filler is quick on them.
constexpr int MIN_COPIED_PIXELS = 64 * 64;
// Copies kept at most, and frames a copy stays unused before it goes.
constexpr size_t MAX_COPIES = 8;
constexpr long COPY_IDLE_FRAMES = 60;

}  // namespace

// A quad as the filler sees it: corners moved so the rectangle starts at (0, 0), the rectangle
// in the target, and its filled copy once it was drawn on two frames.
struct RendererSdl::CopiedQuad {
    TextureId texture = 0;
    SDL_Vertex quad[6];
    SDL_Rect rect = {0, 0, 0, 0};
    // Null until the quad comes back on a later frame. The entry is copied about as a plain value
    // and has no destructor, so whoever erases it must destroy this texture first.
    SDL_Texture* copy = nullptr;
    // The value of `frame_` when the quad was first seen or last drawn from its copy; both
    // eviction and ageing go by it.
    long lastFrame = 0;
};

RendererSdl::RendererSdl() : scratch_(std::make_unique<Scratch>()) {}

std::unique_ptr<RendererSdl> RendererSdl::createWindowed(const std::string& title, int x, int y,
                                                         int width, int height) {
    std::unique_ptr<RendererSdl> renderer(new RendererSdl());
    // When a step fails halfway, the destructor releases what was already made, since it tests
    // each handle.
    if (!renderer->initialise(title, x, y, width, height, false)) return nullptr;
    return renderer;
}

std::unique_ptr<RendererSdl> RendererSdl::createOffscreen(int width, int height) {
    std::unique_ptr<RendererSdl> renderer(new RendererSdl());
    if (!renderer->initialise("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                              true)) {
        return nullptr;
    }
    // Makes present read each frame back, which is what readFrame hands out.
    renderer->keepFrames_ = true;
    return renderer;
}

bool RendererSdl::initialise(const std::string& title, int x, int y, int width, int height,
                             bool offscreen) {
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
    // The hint matters only while the video system starts; resetting it keeps a window opened
    // later from getting the dummy driver too.
    if (pickDummy) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) {
        log("renderer: no video: %s", SDL_GetError());
        return false;
    }
    // Lets the destructor balance this start with one quit, and skip the quit when the start
    // failed.
    videoStarted_ = true;
    // Batching is only on by default when SDL picks the driver itself.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Textures take this filter when they are created, so it is set before the first one is made;
    // the off-screen frame and the quad copies rely on it.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    Uint32 flags =
        offscreen ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    window_ = SDL_CreateWindow(offscreen ? "offscreen" : title.c_str(), x, y, width, height, flags);
    if (!window_) {
        log("renderer: cannot create a %dx%d window: %s", width, height, SDL_GetError());
        return false;
    }
    // The first choice is a driver that can draw into textures, which render targets need;
    // software rendering is the fallback.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        log("renderer: cannot create a renderer: %s", SDL_GetError());
        return false;
    }
    if (offscreen) {
        frameTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                          SDL_TEXTUREACCESS_TARGET, width, height);
        if (!frameTexture_) {
            log("renderer: cannot create a %dx%d off-screen frame: %s", width, height,
                SDL_GetError());
            return false;
        }
        frameWidth_ = width;
        frameHeight_ = height;
    } else {
        // A window's frame is measured in drawable pixels, which on a dense display can be more
        // than the window size asked for.
        updateFrameSize();
    }
    softwareDriver_ = driverName() == "software";
    // Sets the SDL target and the clip for the first frame; the frame size must be known by now
    // because applyClip uses it.
    setRenderTarget(0, viewport_);
    return true;
}

// Goes from the inside out: textures, then the renderer, then the window, then the video system.
// Destroying an SDL renderer frees its textures, so destroying them after it would touch freed
// memory.
RendererSdl::~RendererSdl() {
    scratch_->vertices.clear();  // never drawn: the frame goes with the renderer
    dropCopies(0);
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
    // A failed query or an empty size keeps the last good frame size and reports no change.
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    bool changed = w != frameWidth_ || h != frameHeight_;
    frameWidth_ = w;
    frameHeight_ = h;
    return changed;
}

std::string RendererSdl::driverName() const {
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
    return info.name ? info.name : "";
}

SDL_Texture* RendererSdl::textureFor(TextureId id) const {
    auto it = textures_.find(id);
    return it == textures_.end() ? nullptr : it->second.texture;
}

TextureId RendererSdl::createTexture(const Image& image) {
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
    bool opaque = true;
    size_t bytes = static_cast<size_t>(image.width) * image.height * 4;
    // Looks at the alpha bytes alone (3, 7, 11 and so on) and stops at the first that is not 255.
    // The answer decides whether drawCopiedQuad may take this texture.
    for (size_t i = 3; i < bytes && opaque; i += 4) opaque = image.rgba[i] == 255;
    TextureId id = nextId_++;
    textures_[id] = {texture, image.width, image.height, false, opaque};
    return id;
}

void RendererSdl::destroyTexture(TextureId texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    // Vertices still waiting refer to this texture, so they must be drawn before it is destroyed.
    if (it->second.texture == batchTexture_) flush();
    // SDL must not be left drawing into a texture that is about to go.
    if (texture == target_) setRenderTarget(0, viewport_);
    dropCopies(texture);
    SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
}

TextureId RendererSdl::createRenderTarget(int width, int height) {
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
    // Marked as a target and not opaque: its picture can change at any draw, so a copied quad of
    // it could go stale.
    textures_[id] = {texture, width, height, true, false};
    return id;
}

void RendererSdl::setRenderTarget(TextureId target, const Viewport& viewport) {
    // The waiting vertices were placed with the old viewport and belong to the old target.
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
    // A render target has no bars, so its whole area may be drawn on.
    if (target_ != 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // The director centres the design area, so the bar on the right mirrors the one on the left.
    SDL_Rect area;
    area.x = static_cast<int>(std::lround(viewport_.offsetX));
    area.y = static_cast<int>(std::lround(viewport_.offsetY));
    // With a frame 1000 pixels wide and an offsetX of 100, the area starts at 100 and is 1000 -
    // 200 = 800 wide.
    area.w = frameWidth_ - 2 * area.x;
    area.h = static_cast<int>(std::lround(viewport_.designHeight * viewport_.scale));
    // A viewport without a design height gives an empty area, and clipping to that would hide
    // everything; the whole frame is used instead.
    if (area.w <= 0 || area.h <= 0) area = {0, 0, frameWidth_, frameHeight_};
    SDL_RenderSetClipRect(renderer_, &area);
}

void RendererSdl::clear(const Color4B& color) {
    flush();
    // The colour replaces what is there, alpha included, instead of being mixed with it.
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
    // Opaque black is already in place, so the second fill is saved.
    if (!(color.r == 0 && color.g == 0 && color.b == 0 && color.a == 255)) {
        SDL_Rect area;
        // This is the design area that applyClip set, or the whole frame where it fell back to
        // that.
        SDL_RenderGetClipRect(renderer_, &area);
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(renderer_, &area);
    }
}

void RendererSdl::drawTriangles(TextureId texture, const Vertex* vertices, int count) {
    count -= count % 3;
    if (!vertices || count <= 0) return;
    SDL_Texture* sdlTexture = nullptr;
    if (texture != 0) {
        sdlTexture = textureFor(texture);
        // A texture that is gone would show as a white block; drawing nothing is kinder.
        if (!sdlTexture) return;
    }
    std::vector<SDL_Vertex>& out = scratch_->vertices;
    // One geometry call takes one texture, so a change of texture sends off what was gathered
    // before.
    if (!out.empty() && sdlTexture != batchTexture_) flush();
    batchTexture_ = sdlTexture;
    size_t first = out.size();
    out.resize(first + static_cast<size_t>(count));
    const Viewport& vp = viewport_;
    for (int i = 0; i < count; ++i) {
        const Vertex& in = vertices[i];
        SDL_Vertex& v = out[first + static_cast<size_t>(i)];
        // With scale 2, offsetY 10 and designHeight 480, a point at y 100 lands on row 10 + 380 *
        // 2 = 770, or on row 10 + 200 = 210 when rows count from the bottom.
        v.position.x = vp.offsetX + in.x * vp.scale;
        v.position.y = vp.rowsFromBottom ? vp.offsetY + in.y * vp.scale
                                         : vp.offsetY + (vp.designHeight - in.y) * vp.scale;
        v.color = {in.color.r, in.color.g, in.color.b, in.color.a};
        v.tex_coord.x = in.u;
        v.tex_coord.y = in.v;
    }
    vertices_ += count;
    // Only a call of exactly six textured vertices is tried as a still quad.
    if (softwareDriver_ && copying_ && count == 6 && texture != 0) {
        SDL_Vertex quad[6];
        std::memcpy(quad, &out[first], sizeof quad);
        // The quad leaves the batch before the attempt: drawCopiedQuad flushes what came earlier,
        // and the quad itself must not be drawn along with that.
        out.resize(first);
        if (drawCopiedQuad(texture, quad)) return;
        out.insert(out.end(), quad, quad + 6);
        batchTexture_ = sdlTexture;  // a copy drawn before flushes what was gathered
    }
    if (!batching_) flush();
}

bool RendererSdl::drawCopiedQuad(TextureId texture, const SDL_Vertex* quad) {
    auto it = textures_.find(texture);
    // A copy replaces the pixels below it, which equals blending only when the texture is opaque
    // throughout. Targets are refused because their contents change.
    if (it == textures_.end() || it->second.target || !it->second.opaque) return false;
    // The filler cuts every corner to whole pixels (toward zero) before filling.
    int xs[6], ys[6];
    for (int i = 0; i < 6; ++i) {
        const SDL_Color& c = quad[i].color;
        const SDL_Color& c0 = quad[0].color;
        // One colour over all corners and full alpha are required: a translucent tint would need
        // blending with the frame.
        if (c.a != 255 || c.r != c0.r || c.g != c0.g || c.b != c0.b) return false;
        xs[i] = static_cast<int>(quad[i].position.x);
        ys[i] = static_cast<int>(quad[i].position.y);
    }
    int left = *std::min_element(xs, xs + 6), right = *std::max_element(xs, xs + 6);
    int top = *std::min_element(ys, ys + 6), bottom = *std::max_element(ys, ys + 6);
    // 64 x 64 = 4096 pixels is just enough; 64 x 63 is left to the triangles.
    if ((right - left) * (bottom - top) < MIN_COPIED_PIXELS) return false;
    // Both triangles must have their corners on the rectangle's and share its diagonal, so
    // together they fill every pixel of it once.
    for (int i = 0; i < 6; ++i) {
        if ((xs[i] != left && xs[i] != right) || (ys[i] != top && ys[i] != bottom)) return false;
    }
    // Gives each corner of the rectangle a bit: top left 1, bottom left 2, top right 4, bottom
    // right 8.
    auto corners = [&](int first) {
        int mask = 0;
        for (int i = first; i < first + 3; ++i)
            mask |= 1 << ((xs[i] == right) * 2 + (ys[i] == bottom));
        return mask;
    };
    int a = corners(0), b = corners(3);
    auto count = [](int mask) { return __builtin_popcount(static_cast<unsigned>(mask)); };
    // Top left, top right and bottom left make 7; top right, bottom left and bottom right make 14.
    // Each has three different corners and 7 | 14 = 15 covers all four. Two equal triangles would
    // give 7 | 7 = 7 and are refused.
    if (count(a) != 3 || count(b) != 3 || (a | b) != 15) return false;

    SDL_Vertex moved[6];
    for (int i = 0; i < 6; ++i) {
        moved[i] = quad[i];
        // Stored from whole pixels, so a quad that shifts without crossing a pixel edge still
        // matches its entry.
        moved[i].position.x = static_cast<float>(xs[i] - left);
        moved[i].position.y = static_cast<float>(ys[i] - top);
    }
    SDL_Rect rect = {left, top, right - left, bottom - top};
    // The match is exact, texture coordinates and tint included. Alpha is left out because it was
    // already found to be 255 on every corner.
    auto same = [&](const CopiedQuad& c) {
        if (c.texture != texture || c.rect.x != rect.x || c.rect.y != rect.y ||
            c.rect.w != rect.w || c.rect.h != rect.h) {
            return false;
        }
        for (int i = 0; i < 6; ++i) {
            const SDL_Vertex& p = c.quad[i];
            const SDL_Vertex& q = moved[i];
            if (p.position.x != q.position.x || p.position.y != q.position.y ||
                p.tex_coord.x != q.tex_coord.x || p.tex_coord.y != q.tex_coord.y ||
                p.color.r != q.color.r || p.color.g != q.color.g || p.color.b != q.color.b) {
                return false;
            }
        }
        return true;
    };
    auto found = std::find_if(copies_.begin(), copies_.end(), same);
    if (found == copies_.end()) {
        // First sight: drawn as triangles, remembered in case it comes back next frame.
        if (copies_.size() >= MAX_COPIES) {
            // The list is full: the entry with the lowest frame number makes room.
            auto oldest = std::min_element(
                copies_.begin(), copies_.end(),
                [](const CopiedQuad& x, const CopiedQuad& y) { return x.lastFrame < y.lastFrame; });
            if (oldest->copy) SDL_DestroyTexture(oldest->copy);
            copies_.erase(oldest);
        }
        CopiedQuad entry;
        entry.texture = texture;
        std::memcpy(entry.quad, moved, sizeof moved);
        entry.rect = rect;
        entry.lastFrame = frame_;
        copies_.push_back(entry);
        return false;
    }
    if (!found->copy) {
        if (found->lastFrame == frame_) return false;  // twice in one frame: not a still picture
        // What was gathered belongs to the current target, so it goes out before the switch to the
        // copy.
        flush();
        SDL_Texture* copy = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                              SDL_TEXTUREACCESS_TARGET, rect.w, rect.h);
        if (!copy) return false;
        // Later draws of the copy then overwrite the frame's pixels without blending.
        SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
        SDL_Texture* source = it->second.texture;
        // The same filler, over nothing and without blending: what it writes into the frame
        // over opaque pixels.
        SDL_SetRenderTarget(renderer_, copy);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderClear(renderer_);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer_, source, moved, 6, nullptr, 0);
        // Ordinary draws of this texture count on blending, so it is put back at once.
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
        // Puts back the target that was current, together with its clip, since both were changed
        // to fill the copy.
        SDL_Texture* target = frameTexture_;
        if (target_ != 0) target = textureFor(target_);
        SDL_SetRenderTarget(renderer_, target);
        applyClip();
        found->copy = copy;
    }
    found->lastFrame = frame_;
    // Earlier triangles must be in the frame before the copy covers them; this matters when the
    // copy already existed and nothing was flushed above.
    flush();
    SDL_RenderCopy(renderer_, found->copy, nullptr, &found->rect);
    ++drawCalls_;
    ++copiedQuads_;
    return true;
}

// Drops the copies made from one texture; 0 stands for all of them, as no texture has that id.
void RendererSdl::dropCopies(TextureId texture) {
    for (auto c = copies_.begin(); c != copies_.end();) {
        if (texture == 0 || c->texture == texture) {
            if (c->copy) SDL_DestroyTexture(c->copy);
            c = copies_.erase(c);
        } else {
            ++c;
        }
    }
}

int RendererSdl::drawCallsThisFrame() const {
    // Vertices still waiting will cost one more call when they are flushed, so they count as one
    // already.
    return drawCalls_ + (scratch_->vertices.empty() ? 0 : 1);
}

void RendererSdl::flush() {
    std::vector<SDL_Vertex>& out = scratch_->vertices;
    if (out.empty()) return;
    // Untextured triangles blend by the renderer's draw mode, which clear leaves switched off;
    // textured ones go by their texture's own mode.
    if (!batchTexture_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, batchTexture_, out.data(), static_cast<int>(out.size()), nullptr,
                       0);
    ++drawCalls_;
    out.clear();
    batchTexture_ = nullptr;
}

void RendererSdl::setCopyingStillQuads(bool copying) {
    // Sends off what was gathered under the old setting before it changes.
    flush();
    copying_ = copying;
    // Nothing looks the copies up while copying is off, so their textures are given back now.
    if (!copying) dropCopies(0);
}

void RendererSdl::setBatching(bool batching) {
    flush();
    // When off, each drawTriangles call sends its vertices at once, except a quad drawn from its
    // copy.
    batching_ = batching;
}

void RendererSdl::finish() {
    flush();
    // Reading a pixel back makes the driver finish every command queued before it.
    uint8_t pixel[4];
    SDL_Rect one = {0, 0, 1, 1};
    // The pixel's value is not used; only the wait for it matters.
    SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, pixel, 4);
}

void RendererSdl::present() {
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
            // An empty image makes readFrame answer false, so a failed read never passes for a
            // picture.
            lastFrame_ = Image();
        }
    }
    if (!offscreen_) SDL_RenderPresent(renderer_);
    ++frame_;
    for (auto c = copies_.begin(); c != copies_.end();) {
        // A quad last drawn on frame 100 survives until the counter reaches 161, the first
        // difference above 60.
        if (frame_ - c->lastFrame > COPY_IDLE_FRAMES) {
            if (c->copy) SDL_DestroyTexture(c->copy);
            c = copies_.erase(c);
        } else {
            ++c;
        }
    }
    // The finished frame's counts are saved before the running ones go back to zero.
    lastDrawCalls_ = drawCalls_;
    lastCopiedQuads_ = copiedQuads_;
    copiedQuads_ = 0;
    drawCalls_ = 0;
    vertices_ = 0;
}

bool RendererSdl::readFrame(Image& out) {
    if (lastFrame_.empty()) return false;
    out = lastFrame_;
    return true;
}

}  // namespace eng
