// The OpenGL ES 2 renderer.
#include "engine/backend/RendererGles2.h"

#include "engine/backend/EglOffscreen.h"
#include "engine/base/Log.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace eng {
namespace {

// Pictures larger than a quarter of a million texels, or longer than half a page, have a texture
// of their own: backdrops and panels, drawn alone, that would fill a page by themselves. Sheets of
// animation frames are smaller and stay in the pages, where they are drawn among the rest.
constexpr int LARGEST_PACKED_AREA = 512 * 512;
constexpr int LARGEST_PACKED_SIDE = 1024;
// Every picture in a page is framed by this many copies of its edge texels.
constexpr int BORDER = 1;
// The white patch untextured triangles sample, at the page's top-left corner (its own border
// included), sampled at its centre.
constexpr int WHITE_SIDE = 4;
// Shelves are this many rows taller than the first picture on them at most, so pictures of
// nearly one height share one.
constexpr int SHELF_SLACK = 8;

const char* const VERTEX_SHADER = R"(#version 100
attribute vec2 position;
attribute vec2 texturePoint;
attribute vec4 colour;
uniform vec4 placing;
varying vec2 sampleAt;
varying vec4 tint;
void main() {
    gl_Position = vec4(position * placing.xy + placing.zw, 0.0, 1.0);
    sampleAt = texturePoint;
    tint = colour;
}
)";

// Texture coordinates inside a 2048-texel page need more than mediump's ten bits.
const char* const FRAGMENT_SHADER = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D picture;
varying vec2 sampleAt;
varying vec4 tint;
void main() {
    gl_FragColor = texture2D(picture, sampleAt) * tint;
}
)";

enum Attribute : GLuint { POSITION = 0, TEXTURE_POINT = 1, COLOUR = 2 };

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char text[512] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        log("renderer: a shader does not compile: %s", text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Copies `width` x `height` RGBA texels into `page` at (x, y), each edge repeated BORDER times
// around them, as clamping would repeat it.
void paste(std::vector<uint8_t>& page, int pageWidth, const uint8_t* rgba, int width, int height,
           int x, int y) {
    for (int row = -BORDER; row < height + BORDER; ++row) {
        const uint8_t* from =
            rgba + static_cast<size_t>(std::clamp(row, 0, height - 1)) * width * 4;
        uint8_t* to = &page[(static_cast<size_t>(y + row) * pageWidth + x) * 4];
        std::memcpy(to, from, static_cast<size_t>(width) * 4);
        for (int k = 1; k <= BORDER; ++k) {
            std::memcpy(to - 4 * k, from, 4);
            std::memcpy(to + (width - 1 + k) * 4, from + (width - 1) * 4, 4);
        }
    }
}

// The picture at half its size (rounded up), each texel the mean of the (up to) four beneath
// it weighted by their alpha, so see-through texels lend no colour to the edge: the copies the
// processor's renderer samples a shrunk picture from, made the same way so both show the same.
std::vector<uint8_t> halved(const uint8_t* rgba, int width, int height, int& halfWidth,
                            int& halfHeight) {
    halfWidth = (width + 1) / 2;
    halfHeight = (height + 1) / 2;
    std::vector<uint8_t> half(static_cast<size_t>(halfWidth) * halfHeight * 4, 0);
    for (int y = 0; y < halfHeight; ++y) {
        for (int x = 0; x < halfWidth; ++x) {
            uint32_t r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int sy = 2 * y; sy < std::min(2 * y + 2, height); ++sy) {
                for (int sx = 2 * x; sx < std::min(2 * x + 2, width); ++sx) {
                    const uint8_t* p = rgba + (static_cast<size_t>(sy) * width + sx) * 4;
                    r += p[0] * uint32_t{p[3]};
                    g += p[1] * uint32_t{p[3]};
                    b += p[2] * uint32_t{p[3]};
                    a += p[3];
                    ++n;
                }
            }
            if (a == 0) continue;
            uint8_t* out = &half[(static_cast<size_t>(y) * halfWidth + x) * 4];
            out[0] = static_cast<uint8_t>(r / a);
            out[1] = static_cast<uint8_t>(g / a);
            out[2] = static_cast<uint8_t>(b / a);
            out[3] = static_cast<uint8_t>((a + n / 2) / n);
        }
    }
    return half;
}

}  // namespace

// GL names, all forgotten together when the context goes.
struct RendererGles2::GlState {
    GLuint program = 0;
    GLint placing = -1;
    GLuint buffer = 0;
    GLuint frameTexture = 0;  // off-screen: the frame drawn into
    GLuint frameBuffer = 0;
    GLint shownFrameBuffer = 0;  // the context's own framebuffer when shown
    GLuint boundTexture = 0;
    // The widest texture the context takes: pictures of their own and targets may use all of
    // it, though a page is kept smaller.
    int largestSide = 0;
    std::string driver;
};

// One GL texture: an atlas page shared by many pictures, a picture of its own, or a target.
struct RendererGles2::Page {
    int width = 0;
    int height = 0;
    bool atlas = false;
    bool target = false;
    std::vector<uint8_t> pixels;  // what GL holds (a target's as last read back), rows as stored
    GLuint texture = 0;
    GLuint frameBuffer = 0;  // targets
    int dirtyFrom = 0;       // rows [dirtyFrom, dirtyTo) not uploaded yet
    int dirtyTo = 0;
    bool drawnInto = false;  // a target drawn since its picture was last read back
    int pictures = 0;        // live pictures in an atlas page
    bool opaque = false;     // a picture of its own whose every texel is solid
    bool nearest = false;    // sampled texel by texel now (pictures of their own only)

    // Rows of the page hold shelves; each has spans of free columns.
    struct Span {
        int x, width;
    };
    struct Shelf {
        int y, height;
        std::vector<Span> free;
    };
    std::vector<Shelf> shelves;
    int shelvesEnd = 0;  // first row below the last shelf

    void markDirty(int from, int to) {
        if (dirtyFrom >= dirtyTo) {
            dirtyFrom = from;
            dirtyTo = to;
        } else {
            dirtyFrom = std::min(dirtyFrom, from);
            dirtyTo = std::max(dirtyTo, to);
        }
    }
};

// Where a texture id's picture lies: its page and its texels there (border excluded).
struct RendererGles2::Entry {
    Page* page = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    int shelf = -1;  // atlas pictures: the shelf holding them
    // The picture at half its size, a quarter, ...: made the first time it is drawn much
    // smaller than it is, so sampling it neither skips texels (the shimmer of a shrunk picture,
    // a ball of 200 texels drawn 24 pixels wide) nor differs from the processor's renderer.
    std::vector<Entry> halves;
};

RendererGles2::RendererGles2(int width, int height)
    : gl_(std::make_unique<GlState>()), frameWidth_(width), frameHeight_(height) {}

std::unique_ptr<RendererGles2> RendererGles2::create(int width, int height) {
    if (width < 1 || height < 1) {
        log("renderer: refused a %dx%d frame", width, height);
        return nullptr;
    }
    std::unique_ptr<RendererGles2> renderer(new RendererGles2(width, height));
    if (!renderer->ensureGl()) return nullptr;
    return renderer;
}

std::unique_ptr<RendererGles2> RendererGles2::createOffscreen(int width, int height) {
    if (width < 1 || height < 1) {
        log("renderer: refused a %dx%d frame", width, height);
        return nullptr;
    }
    std::unique_ptr<EglOffscreen> context = EglOffscreen::create();
    if (!context) return nullptr;
    std::unique_ptr<RendererGles2> renderer(new RendererGles2(width, height));
    renderer->ownContext_ = std::move(context);
    renderer->offscreen_ = true;
    renderer->keepFrames_ = true;
    if (!renderer->ensureGl()) return nullptr;
    return renderer;
}

RendererGles2::~RendererGles2() {
    if (ownContext_) ownContext_->makeCurrent();
    // A host that lost its context has nothing left to delete.
    if (gl_->program != 0) {
        for (auto& page : pages_) {
            if (page->texture) glDeleteTextures(1, &page->texture);
            if (page->frameBuffer) glDeleteFramebuffers(1, &page->frameBuffer);
        }
        if (gl_->frameTexture) glDeleteTextures(1, &gl_->frameTexture);
        if (gl_->frameBuffer) glDeleteFramebuffers(1, &gl_->frameBuffer);
        glDeleteBuffers(1, &gl_->buffer);
        glDeleteProgram(gl_->program);
    }
}

void RendererGles2::useOwnContext() {
    // Off-screen renderers each have a context of their own: whichever draws makes its own
    // current, so two alive at once never draw into each other's.
    if (ownContext_) ownContext_->makeCurrent();
}

bool RendererGles2::ensureGl() {
    if (gl_->program != 0) return true;
    GLuint vertex = compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    if (!vertex || !fragment) return false;
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, POSITION, "position");
    glBindAttribLocation(program, TEXTURE_POINT, "texturePoint");
    glBindAttribLocation(program, COLOUR, "colour");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char text[512] = {};
        glGetProgramInfoLog(program, sizeof text, nullptr, text);
        log("renderer: the shaders do not link: %s", text);
        glDeleteProgram(program);
        return false;
    }
    gl_->program = program;
    gl_->placing = glGetUniformLocation(program, "placing");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "picture"), 0);
    glGenBuffers(1, &gl_->buffer);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->buffer);
    glEnableVertexAttribArray(POSITION);
    glEnableVertexAttribArray(TEXTURE_POINT);
    glEnableVertexAttribArray(COLOUR);
    const auto* none = static_cast<const uint8_t*>(nullptr);
    glVertexAttribPointer(POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                          none + offsetof(GpuVertex, x));
    glVertexAttribPointer(TEXTURE_POINT, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                          none + offsetof(GpuVertex, u));
    glVertexAttribPointer(COLOUR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex),
                          none + offsetof(GpuVertex, r));
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // Pages made in an earlier context keep their size; only new ones follow the new limit.
    if (largest > 0) pageSize_ = std::min(2048, static_cast<int>(largest));
    gl_->largestSide = largest > 0 ? static_cast<int>(largest) : pageSize_;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    gl_->driver = renderer ? renderer : "";
    gl_->boundTexture = 0;

    if (offscreen_) {
        glGenTextures(1, &gl_->frameTexture);
        glBindTexture(GL_TEXTURE_2D, gl_->frameTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frameWidth_, frameHeight_, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &gl_->frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, gl_->frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               gl_->frameTexture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log("renderer: cannot draw into a %dx%d off-screen frame", frameWidth_, frameHeight_);
            return false;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        // A new frame starts black, as a fresh surface does.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &gl_->shownFrameBuffer);
    }
    for (auto& page : pages_) restorePage(*page);
    targetApplied_ = false;
    return true;
}

void RendererGles2::restorePage(Page& page) {
    glGenTextures(1, &page.texture);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    gl_->boundTexture = page.texture;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, page.width, page.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 page.pixels.empty() ? nullptr : page.pixels.data());
    page.dirtyFrom = page.dirtyTo = 0;
    if (page.target) {
        glGenFramebuffers(1, &page.frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, page.frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, page.texture,
                               0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log("renderer: cannot draw into a %dx%d render target", page.width, page.height);
        }
        targetApplied_ = false;
    }
}

void RendererGles2::uploadDirty(Page& page) {
    if (page.dirtyFrom >= page.dirtyTo) return;
    bindPage(&page);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, page.dirtyFrom, page.width, page.dirtyTo - page.dirtyFrom,
                    GL_RGBA, GL_UNSIGNED_BYTE,
                    &page.pixels[static_cast<size_t>(page.dirtyFrom) * page.width * 4]);
    page.dirtyFrom = page.dirtyTo = 0;
}

void RendererGles2::bindPage(Page* page) {
    GLuint texture = page ? page->texture : 0;
    if (texture == gl_->boundTexture) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    gl_->boundTexture = texture;
    ++binds_;
}

RendererGles2::Place RendererGles2::placeInAtlas(int width, int height) {
    const int w = width + 2 * BORDER, h = height + 2 * BORDER;
    for (auto& owned : pages_) {
        Page& page = *owned;
        if (!page.atlas) continue;
        for (size_t s = 0; s < page.shelves.size(); ++s) {
            Page::Shelf& shelf = page.shelves[s];
            if (shelf.height < h || shelf.height > h + SHELF_SLACK) continue;
            for (size_t k = 0; k < shelf.free.size(); ++k) {
                Page::Span& span = shelf.free[k];
                if (span.width < w) continue;
                Place place{&page, static_cast<int>(s), span.x + BORDER, shelf.y + BORDER};
                span.x += w;
                span.width -= w;
                if (span.width == 0) shelf.free.erase(shelf.free.begin() + static_cast<long>(k));
                return place;
            }
        }
        if (page.shelvesEnd + h <= page.height) {
            Page::Shelf shelf;
            shelf.y = page.shelvesEnd;
            shelf.height = h;
            shelf.free.push_back({w, page.width - w});
            page.shelves.push_back(shelf);
            page.shelvesEnd += h;
            return Place{&page, static_cast<int>(page.shelves.size()) - 1, BORDER,
                         shelf.y + BORDER};
        }
    }
    newAtlasPage();
    return placeInAtlas(width, height);
}

RendererGles2::Page* RendererGles2::newAtlasPage() {
    auto page = std::make_unique<Page>();
    page->width = page->height = pageSize_;
    page->atlas = true;
    page->pixels.assign(static_cast<size_t>(pageSize_) * pageSize_ * 4, 0);
    // The first shelf holds the white patch.
    std::vector<uint8_t> white(static_cast<size_t>(WHITE_SIDE) * WHITE_SIDE * 4, 255);
    paste(page->pixels, pageSize_, white.data(), WHITE_SIDE, WHITE_SIDE, BORDER, BORDER);
    Page::Shelf patch;
    patch.y = 0;
    patch.height = WHITE_SIDE + 2 * BORDER;
    patch.free.push_back({WHITE_SIDE + 2 * BORDER, pageSize_ - WHITE_SIDE - 2 * BORDER});
    page->shelves.push_back(patch);
    page->shelvesEnd = patch.height;
    if (gl_->program != 0) restorePage(*page);
    pages_.push_back(std::move(page));
    return pages_.back().get();
}

RendererGles2::Page* RendererGles2::whitePage() {
    if (batchPage_ && batchPage_->atlas) return batchPage_;
    for (auto& page : pages_) {
        if (page->atlas) return page.get();
    }
    return newAtlasPage();
}

TextureId RendererGles2::createTexture(const Image& image) {
    useOwnContext();
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        log("renderer: refused a %dx%d image with %zu bytes", image.width, image.height,
            image.rgba.size());
        return 0;
    }
    if (!ensureGl()) return 0;
    Entry entry = place(image.rgba.data(), image.width, image.height);
    if (!entry.page) return 0;
    TextureId id = nextId_++;
    entries_[id] = entry;
    return id;
}

RendererGles2::Entry RendererGles2::place(const uint8_t* rgba, int width, int height) {
    Entry entry;
    entry.width = width;
    entry.height = height;
    if (width > LARGEST_PACKED_SIDE || height > LARGEST_PACKED_SIDE ||
        width * height > LARGEST_PACKED_AREA) {
        if (width > gl_->largestSide || height > gl_->largestSide) {
            log("renderer: a %dx%d picture is larger than the %d texels a side this GPU takes",
                width, height, gl_->largestSide);
            return entry;
        }
        auto page = std::make_unique<Page>();
        page->width = width;
        page->height = height;
        page->pixels.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
        page->opaque = true;
        for (size_t i = 3; page->opaque && i < page->pixels.size(); i += 4) {
            page->opaque = page->pixels[i] == 255;
        }
        restorePage(*page);
        entry.page = page.get();
        pages_.push_back(std::move(page));
        return entry;
    }
    Place place = placeInAtlas(width, height);
    Page& page = *place.page;
    entry.x = place.x;
    entry.y = place.y;
    // Triangles gathered from this page must not see the new picture's texels in a place
    // that was free (or another picture's) when they were sent.
    if (&page == batchPage_) flush();
    entry.page = &page;
    entry.shelf = place.shelf;
    paste(page.pixels, page.width, rgba, width, height, entry.x, entry.y);
    page.markDirty(entry.y - BORDER, entry.y + height + BORDER);
    ++page.pictures;
    return entry;
}

const RendererGles2::Entry& RendererGles2::levelFor(Entry& entry, double texelsPerPixel) {
    // As the processor's renderer chooses: the halving nearest to one texel a pixel.
    int level =
        texelsPerPixel >= 1.5 ? static_cast<int>(std::floor(std::log2(texelsPerPixel) + 0.5)) : 0;
    if (level == 0 || entry.page->target) return entry;
    for (int i = static_cast<int>(entry.halves.size()); i < level; ++i) {
        const Entry& from = i == 0 ? entry : entry.halves[static_cast<size_t>(i - 1)];
        if (from.width <= 1 && from.height <= 1) break;
        // Its texels as stored in its page, without the border.
        const Page& page = *from.page;
        std::vector<uint8_t> texels(static_cast<size_t>(from.width) * from.height * 4);
        for (int row = 0; row < from.height; ++row) {
            std::memcpy(&texels[static_cast<size_t>(row) * from.width * 4],
                        &page.pixels[(static_cast<size_t>(from.y + row) * page.width + from.x) * 4],
                        static_cast<size_t>(from.width) * 4);
        }
        int width = 0, height = 0;
        std::vector<uint8_t> half = halved(texels.data(), from.width, from.height, width, height);
        Entry made = place(half.data(), width, height);
        if (!made.page) break;
        entry.halves.push_back(made);
    }
    if (entry.halves.empty()) return entry;
    return entry
        .halves[static_cast<size_t>(std::min(level, static_cast<int>(entry.halves.size())) - 1)];
}

void RendererGles2::destroyTexture(TextureId texture) {
    useOwnContext();
    auto it = entries_.find(texture);
    if (it == entries_.end()) return;
    Entry entry = std::move(it->second);
    entries_.erase(it);
    if (texture == target_) setRenderTarget(0, viewport_);
    release(entry);
}

void RendererGles2::release(const Entry& entry) {
    for (const Entry& half : entry.halves) release(half);
    Page* page = entry.page;
    if (page->atlas) {
        // The texels stay until a new picture takes their place, so gathered triangles keep
        // drawing what they were sent with.
        Page::Shelf& shelf = page->shelves[static_cast<size_t>(entry.shelf)];
        Page::Span freed{entry.x - BORDER, entry.width + 2 * BORDER};
        auto at =
            std::lower_bound(shelf.free.begin(), shelf.free.end(), freed,
                             [](const Page::Span& a, const Page::Span& b) { return a.x < b.x; });
        at = shelf.free.insert(at, freed);
        // Joined with free neighbours, so a wider picture fits there later.
        if (at + 1 != shelf.free.end() && at->x + at->width == (at + 1)->x) {
            at->width += (at + 1)->width;
            shelf.free.erase(at + 1);
        }
        if (at != shelf.free.begin() && (at - 1)->x + (at - 1)->width == at->x) {
            (at - 1)->width += at->width;
            shelf.free.erase(at);
        }
        --page->pictures;
        return;
    }
    if (page == batchPage_) flush();
    if (gl_->program != 0) {
        if (page->texture == gl_->boundTexture) gl_->boundTexture = 0;
        if (page->texture) glDeleteTextures(1, &page->texture);
        if (page->frameBuffer) glDeleteFramebuffers(1, &page->frameBuffer);
    }
    pages_.erase(std::find_if(pages_.begin(), pages_.end(),
                              [page](const std::unique_ptr<Page>& p) { return p.get() == page; }));
}

TextureId RendererGles2::createRenderTarget(int width, int height) {
    useOwnContext();
    if (width <= 0 || height <= 0) {
        log("renderer: refused a %dx%d render target", width, height);
        return 0;
    }
    if (!ensureGl()) return 0;
    if (width > gl_->largestSide || height > gl_->largestSide) {
        log("renderer: a %dx%d render target is larger than the %d texels a side this GPU takes",
            width, height, gl_->largestSide);
        return 0;
    }
    auto page = std::make_unique<Page>();
    page->width = width;
    page->height = height;
    page->target = true;
    page->pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    restorePage(*page);
    Entry entry;
    entry.page = page.get();
    entry.width = width;
    entry.height = height;
    pages_.push_back(std::move(page));
    TextureId id = nextId_++;
    entries_[id] = entry;
    return id;
}

RendererGles2::Page* RendererGles2::pageOf(TextureId texture) {
    auto it = entries_.find(texture);
    return it == entries_.end() ? nullptr : it->second.page;
}

void RendererGles2::savePicture(Page& target) {
    // Read back now, while the context still holds it: a lost context takes the picture along.
    if (!target.drawnInto || gl_->program == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target.frameBuffer);
    glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 target.pixels.data());
    target.drawnInto = false;
    targetApplied_ = false;
}

void RendererGles2::setRenderTarget(TextureId target, const Viewport& viewport) {
    useOwnContext();
    flush();
    if (target != 0) {
        Page* page = pageOf(target);
        if (!page || !page->target) {
            log("renderer: %u is not a render target; drawing to the frame", target);
            target = 0;
        }
    }
    if (target_ != target && target_ != 0) {
        if (Page* left = pageOf(target_)) savePicture(*left);
    }
    target_ = target;
    viewport_ = viewport;
    targetApplied_ = false;
}

void RendererGles2::applyTarget() {
    if (targetApplied_) return;
    targetApplied_ = true;
    int width = frameWidth_, height = frameHeight_;
    Page* page = target_ != 0 ? pageOf(target_) : nullptr;
    if (page) {
        glBindFramebuffer(GL_FRAMEBUFFER, page->frameBuffer);
        width = page->width;
        height = page->height;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? gl_->frameBuffer
                                                     : static_cast<GLuint>(gl_->shownFrameBuffer));
    }
    glViewport(0, 0, width, height);
    // pixel x = offset + x * scale; the frame's rows count from the top, GL's from the bottom.
    const Viewport& vp = viewport_;
    float rowsFromBottom =
        vp.rowsFromBottom ? vp.offsetY : height - vp.offsetY - vp.designHeight * vp.scale;
    glUniform4f(gl_->placing, 2.0f * vp.scale / width, 2.0f * vp.scale / height,
                2.0f * vp.offsetX / width - 1.0f, 2.0f * rowsFromBottom / height - 1.0f);
    if (page) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The director centres the design area, so the bar on the right mirrors the one on the left.
    int x = static_cast<int>(std::lround(vp.offsetX));
    int top = static_cast<int>(std::lround(vp.offsetY));
    int w = width - 2 * x;
    int h = static_cast<int>(std::lround(vp.designHeight * vp.scale));
    if (w > 0 && h > 0) {
        int x0 = std::max(x, 0), y0 = std::max(top, 0);
        int x1 = std::min(x + w, width), y1 = std::min(top + h, height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, height - y1, x1 - x0, y1 - y0);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void RendererGles2::clear(const Color4B& color) {
    useOwnContext();
    flush();
    if (!ensureGl()) return;
    applyTarget();
    auto channel = [](uint8_t c) { return static_cast<float>(c) / 255.0f; };
    if (target_ != 0) {
        glClearColor(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
        glClear(GL_COLOR_BUFFER_BIT);
        if (Page* page = pageOf(target_)) page->drawnInto = true;
        return;
    }
    // The whole frame goes black (the bars), then the design area takes the clear colour.
    GLboolean clipped = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (clipped) {
        glEnable(GL_SCISSOR_TEST);
        glClearColor(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void RendererGles2::drawTriangles(TextureId texture, const Vertex* vertices, int count) {
    count -= count % 3;
    if (!vertices || count <= 0) return;
    Entry* entry = nullptr;
    if (texture != 0) {
        auto it = entries_.find(texture);
        // A texture that is gone would show as a white block; drawing nothing is kinder.
        if (it == entries_.end()) return;
        entry = &it->second;
        // A target cannot be drawn into itself.
        if (texture == target_) return;
    }
    for (int t = 0; t < count; t += 3) {
        const Vertex* in = vertices + t;
        const Entry* use = entry;
        if (entry && !entry->page->target) {
            // Texels a pixel along the triangle's steeper direction, as the processor's
            // renderer measures it.
            const float scale = viewport_.scale;
            double ex1 = (in[1].x - in[0].x) * scale, ey1 = (in[1].y - in[0].y) * scale;
            double ex2 = (in[2].x - in[0].x) * scale, ey2 = (in[2].y - in[0].y) * scale;
            double det = ex1 * ey2 - ex2 * ey1;
            if (det != 0.0) {
                auto gradient = [&](double f0, double f1, double f2, double& dx, double& dy) {
                    dx = ((f1 - f0) * ey2 - (f2 - f0) * ey1) / det;
                    dy = ((f2 - f0) * ex1 - (f1 - f0) * ex2) / det;
                };
                double udx, udy, vdx, vdy;
                gradient(in[0].u * entry->width, in[1].u * entry->width, in[2].u * entry->width,
                         udx, udy);
                gradient(in[0].v * entry->height, in[1].v * entry->height, in[2].v * entry->height,
                         vdx, vdy);
                double across = std::hypot(udx, vdx), down = std::hypot(udy, vdy);
                use = &levelFor(*entry, std::max(across, down));
            }
        }
        Page* page = use ? use->page : whitePage();
        if (page != batchPage_) flush();
        batchPage_ = page;
        // Texture coordinates move into the picture's place on its page (the same fraction of
        // a halving as of the picture); untextured triangles take the white patch's centre.
        float scaleU = 0, scaleV = 0, shiftU = 0, shiftV = 0;
        const float pageW = static_cast<float>(page->width);
        const float pageH = static_cast<float>(page->height);
        if (use) {
            scaleU = static_cast<float>(use->width) / pageW;
            scaleV = static_cast<float>(use->height) / pageH;
            shiftU = static_cast<float>(use->x) / pageW;
            shiftV = static_cast<float>(use->y) / pageH;
        } else {
            shiftU = (BORDER + WHITE_SIDE * 0.5f) / pageW;
            shiftV = (BORDER + WHITE_SIDE * 0.5f) / pageH;
        }
        for (int k = 0; k < 3; ++k) {
            GpuVertex out;
            out.x = in[k].x;
            out.y = in[k].y;
            out.u = shiftU + in[k].u * scaleU;
            out.v = shiftV + in[k].v * scaleV;
            out.r = in[k].color.r;
            out.g = in[k].color.g;
            out.b = in[k].color.b;
            out.a = in[k].color.a;
            batch_.push_back(out);
        }
    }
    vertices_ += count;
    if (!batching_) flush();
}

void RendererGles2::flush() {
    if (batch_.empty()) return;
    Page* page = batchPage_;
    batchPage_ = nullptr;
    if (!ensureGl()) {
        batch_.clear();
        return;
    }
    uploadDirty(*page);
    applyTarget();
    bindPage(page);
    // A backdrop laid texel on pixel needs neither filtering nor blending: the pixels are the
    // same, and a GPU that rasterises on the processor spends most of a frame on those two.
    bool exact = !page->atlas && !page->target && texelsOnPixels(*page);
    if (exact != page->nearest) {
        GLint filter = exact ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        page->nearest = exact;
    }
    bool covers = exact && page->opaque;
    for (size_t i = 0; covers && i < batch_.size(); ++i) covers = batch_[i].a == 255;
    if (covers) glDisable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(GpuVertex)),
                 batch_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    if (covers) glEnable(GL_BLEND);
    ++drawCalls_;
    batch_.clear();
    if (target_ != 0) {
        if (Page* target = pageOf(target_)) target->drawnInto = true;
    }
}

bool RendererGles2::texelsOnPixels(const Page& page) const {
    // Where each corner lands in the target's pixels, rows down as texels are.
    const Viewport& vp = viewport_;
    int targetHeight = frameHeight_;
    if (target_ != 0) {
        auto target = entries_.find(target_);
        if (target != entries_.end()) targetHeight = target->second.height;
    }
    auto pixelY = [&vp, targetHeight](float y) {
        float up = vp.rowsFromBottom ? vp.offsetY + y * vp.scale
                                     : targetHeight - vp.offsetY - (vp.designHeight - y) * vp.scale;
        return static_cast<float>(targetHeight) - up;
    };
    constexpr float SNAP = 1.0f / 256.0f;
    const float w = static_cast<float>(page.width), h = static_cast<float>(page.height);
    for (size_t i = 0; i + 2 < batch_.size(); i += 3) {
        float shiftX = 0, shiftY = 0;
        for (size_t k = i; k < i + 3; ++k) {
            const GpuVertex& v = batch_[k];
            float x = vp.offsetX + v.x * vp.scale - v.u * w;
            float y = pixelY(v.y) - v.v * h;
            if (k == i) {
                shiftX = x;
                shiftY = y;
                if (std::fabs(x - std::round(x)) > SNAP || std::fabs(y - std::round(y)) > SNAP)
                    return false;
            } else if (std::fabs(x - shiftX) > SNAP || std::fabs(y - shiftY) > SNAP) {
                return false;
            }
        }
    }
    return true;
}

int RendererGles2::drawCallsThisFrame() const { return drawCalls_ + (batch_.empty() ? 0 : 1); }

void RendererGles2::present() {
    useOwnContext();
    flush();
    if (target_ != 0) {
        if (Page* page = pageOf(target_)) savePicture(*page);
    }
    if (keepFrames_ && ensureGl()) {
        glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? gl_->frameBuffer
                                                     : static_cast<GLuint>(gl_->shownFrameBuffer));
        targetApplied_ = false;
        lastFrame_.width = frameWidth_;
        lastFrame_.height = frameHeight_;
        const size_t rowBytes = static_cast<size_t>(frameWidth_) * 4;
        lastFrame_.rgba.resize(rowBytes * frameHeight_);
        glReadPixels(0, 0, frameWidth_, frameHeight_, GL_RGBA, GL_UNSIGNED_BYTE,
                     lastFrame_.rgba.data());
        // GL's rows count from the bottom; a frame's from the top.
        std::vector<uint8_t> row(rowBytes);
        for (int y = 0; y < frameHeight_ / 2; ++y) {
            uint8_t* a = &lastFrame_.rgba[static_cast<size_t>(y) * rowBytes];
            uint8_t* b = &lastFrame_.rgba[static_cast<size_t>(frameHeight_ - 1 - y) * rowBytes];
            std::memcpy(row.data(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.data(), rowBytes);
        }
    }
    lastDrawCalls_ = drawCalls_;
    lastBinds_ = binds_;
    drawCalls_ = 0;
    binds_ = 0;
    vertices_ = 0;
}

bool RendererGles2::readFrame(Image& out) {
    if (lastFrame_.empty()) return false;
    out = lastFrame_;
    return true;
}

void RendererGles2::resize(int width, int height) {
    if (width < 1 || height < 1 || (width == frameWidth_ && height == frameHeight_)) return;
    flush();
    frameWidth_ = width;
    frameHeight_ = height;
    targetApplied_ = false;
    if (offscreen_ && gl_->frameTexture) {
        glBindTexture(GL_TEXTURE_2D, gl_->frameTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glBindTexture(GL_TEXTURE_2D, gl_->boundTexture);
    }
}

void RendererGles2::contextLost() {
    batch_.clear();
    batchPage_ = nullptr;
    std::string driver = gl_->driver;
    gl_ = std::make_unique<GlState>();
    gl_->driver = driver;
    for (auto& page : pages_) {
        page->texture = 0;
        page->frameBuffer = 0;
        // Drawn into since the last read-back: that much is gone with the context.
        page->drawnInto = false;
    }
    targetApplied_ = false;
}

bool RendererGles2::replaceOwnContext() {
    if (!ownContext_) {
        log("renderer: only an off-screen renderer owns its context");
        return false;
    }
    flush();
    if (target_ != 0) {
        if (Page* page = pageOf(target_)) savePicture(*page);
    }
    contextLost();
    return ownContext_->recreate();
}

void RendererGles2::setBatching(bool batching) {
    flush();
    batching_ = batching;
}

void RendererGles2::finish() {
    useOwnContext();
    flush();
    if (gl_->program != 0) glFinish();
}

std::string RendererGles2::driverName() const { return gl_->driver; }

int RendererGles2::pageCount() const { return static_cast<int>(pages_.size()); }

}  // namespace eng
