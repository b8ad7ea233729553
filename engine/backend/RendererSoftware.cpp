// The renderer that draws with the processor.
#include "engine/backend/RendererSoftware.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace eng {

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "pixels are read as words whose low byte is red");

constexpr uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// x / 255, rounded; exact over 0..65535, the products of two channels.
inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) --q;
    return q;
}

int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// Coverage is decided on a grid of this many steps per pixel.
constexpr int64_t SUB = 256;
// Corners farther out than this many pixels are refused rather than risk overflow.
constexpr double FAR_OUT = 1 << 20;
// Texture coordinates are stepped in 16.16 fixed point.
constexpr double ONE = 65536.0;
constexpr int32_t ONE_TEXEL = 65536;

// A corner in target pixels, with its texture coordinates in texels (texel i's centre at i).
struct Corner {
    double x, y, u, v;
    Color4B color;
};

// a * X + b * Y + c over subpixel coordinates; a pixel centre is inside where it is >= bias.
struct Edge {
    int64_t a, b, c, bias;
};

// An attribute that changes linearly over the triangle: value = at + dx * (x - x0) + dy * ...
struct Plane {
    double at, dx, dy;
};

// Blends a colour of straight alpha over a pixel: out = (source * a + pixel * (255 - a)) / 255
// for red, green and blue, and a + pixel's alpha * (255 - a) / 255 for alpha (the source's
// alpha taken as 255 there). Two channels at a time, each in a 16-bit lane, rounded.
inline void blendOver(uint32_t& dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 0) return;
    if (a == 255) {
        dst = pack(r, g, b, 255);
        return;
    }
    uint32_t d = dst, keep = 255 - a;
    uint32_t rb = (r | (b << 16)) * a + (d & 0x00FF00FFu) * keep + 0x00800080u;
    uint32_t ga = (g | 0x00FF0000u) * a + ((d >> 8) & 0x00FF00FFu) * keep + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ga = (ga + ((ga >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    dst = rb | ga;
}

// The weighted mean of two pixels, `f` (0..256) of the way from p to q: two channels at a time,
// each in a 16-bit lane of the product.
inline uint32_t lerp(uint32_t p, uint32_t q, uint32_t f) {
    uint32_t g = 256 - f;
    uint32_t rb = ((((p & 0x00FF00FFu) * g + (q & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu);
    uint32_t ga = ((((p >> 8) & 0x00FF00FFu) * g + ((q >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u);
    return rb | ga;
}

// The picture at texel coordinates (u, v) in 16.16, between its four nearest texels, the
// edges clamped.
inline __attribute__((always_inline)) uint32_t sampleLinear(const RendererSoftware::Surface& s,
                                                            int32_t u, int32_t v) {
    int x0 = u >> 16, y0 = v >> 16;
    uint32_t fx = (static_cast<uint32_t>(u) >> 8) & 255, fy = (static_cast<uint32_t>(v) >> 8) & 255;
    int x1 = std::clamp(x0 + 1, 0, s.width - 1), y1 = std::clamp(y0 + 1, 0, s.height - 1);
    x0 = std::clamp(x0, 0, s.width - 1);
    y0 = std::clamp(y0, 0, s.height - 1);
    const uint32_t* row0 = &s.pixels[static_cast<size_t>(y0) * s.width];
    const uint32_t* row1 = &s.pixels[static_cast<size_t>(y1) * s.width];
    return lerp(lerp(row0[x0], row0[x1], fx), lerp(row1[x0], row1[x1], fx), fy);
}

// An attribute in 16.16 fixed point at pixel centres: origin at the centre of pixel (0, 0),
// stepping by perX along a row and perY down a column. Kept in 64 bits so far corners cannot
// overflow it; a row reads it once and then steps in 32 bits.
struct Linear {
    int64_t origin = 0, perX = 0, perY = 0;

    static Linear of(const Plane& p, double x0, double y0) {
        auto fixed = [](double value) {
            return static_cast<int64_t>(std::llround(std::clamp(value, -1e12, 1e12) * ONE));
        };
        return {fixed(p.at + p.dx * (0.5 - x0) + p.dy * (0.5 - y0)), fixed(p.dx), fixed(p.dy)};
    }
    int32_t at(int x, int y) const {
        return static_cast<int32_t>(
            std::clamp<int64_t>(origin + perX * x + perY * y, -(1 << 30), 1 << 30));
    }
};

// Everything a triangle's rows share.
struct TriangleFill {
    const RendererSoftware::Surface* source = nullptr;  // null: untextured
    Linear u, v;
    Linear r, g, b, a;
    bool uniformColour = true;
    Color4B colour;      // when uniform
    bool exact = false;  // one texel a pixel along the picture's rows and columns

    // Pixels [first, last] of the row `y` of `dst`.
    void row(uint32_t* dst, int y, int first, int last) const {
        int count = last - first + 1;
        dst += first;
        if (!source) {
            if (uniformColour) {
                fillUniform(dst, count);
            } else {
                blendInterpolated(
                    dst, count, first, y, [](int32_t, int32_t) { return ~0u; }, 0, 0, 0, 0);
            }
            return;
        }
        int32_t su = u.at(first, y), sv = v.at(first, y);
        int32_t du = static_cast<int32_t>(u.perX), dv = static_cast<int32_t>(v.perX);
        const RendererSoftware::Surface& s = *source;
        if (exact) {
            copyExact(dst, count, (su + ONE_TEXEL / 2) >> 16, (sv + ONE_TEXEL / 2) >> 16,
                      du > 0 ? 1 : -1);
            return;
        }
        if (uniformColour && dv == 0 && blendAlongRow(dst, count, su, sv, du)) return;
        auto sample = [&s](int32_t pu, int32_t pv) { return sampleLinear(s, pu, pv); };
        if (uniformColour) {
            blendUniform(dst, count, sample, su, sv, du, dv);
        } else {
            blendInterpolated(dst, count, first, y, sample, su, sv, du, dv);
        }
    }

    void fillUniform(uint32_t* dst, int count) const {
        if (colour.a == 255) {
            std::fill(dst, dst + count, pack(colour.r, colour.g, colour.b, 255));
            return;
        }
        for (int i = 0; i < count; ++i) blendOver(dst[i], colour.r, colour.g, colour.b, colour.a);
    }

    // Texels taken as they are, `step` (1 or -1) texel a pixel along the picture's row `ty`.
    void copyExact(uint32_t* dst, int count, int tx, int ty, int step) const {
        const RendererSoftware::Surface& s = *source;
        ty = std::clamp(ty, 0, s.height - 1);
        const uint32_t* texels = &s.pixels[static_cast<size_t>(ty) * s.width];
        bool white = colour.r == 255 && colour.g == 255 && colour.b == 255 && colour.a == 255;
        if (step == 1 && tx >= 0 && tx + count <= s.width) {
            // The usual case, a picture drawn as it is: most texels are either opaque or
            // clear, so those two are decided first.
            const uint32_t* from = texels + tx;
            if (!white) {
                for (int i = 0; i < count; ++i) {
                    put(dst[i], from[i], colour.r, colour.g, colour.b, colour.a);
                }
            } else if (s.opaque) {
                std::memcpy(dst, from, static_cast<size_t>(count) * sizeof(uint32_t));
            } else {
                for (int i = 0; i < count; ++i) {
                    uint32_t t = from[i], alpha = t >> 24;
                    if (alpha == 255) {
                        dst[i] = t;
                    } else if (alpha != 0) {
                        blendOver(dst[i], t & 255, (t >> 8) & 255, (t >> 16) & 255, alpha);
                    }
                }
            }
            return;
        }
        for (int i = 0; i < count; ++i, tx += step) {
            uint32_t t = texels[std::clamp(tx, 0, s.width - 1)];
            put(dst[i], t, colour.r, colour.g, colour.b, colour.a);
        }
    }

    // A row along the picture's rows (an upright picture, stretched or shrunk): the two texel
    // rows it passes between are mixed once for each texel column it crosses, then each pixel
    // mixes two neighbours of that. False (nothing drawn) for a row crossing too many columns.
    bool blendAlongRow(uint32_t* dst, int count, int32_t su, int32_t sv, int32_t du) const {
        constexpr int MOST_COLUMNS = 1024;
        const RendererSoftware::Surface& s = *source;
        int32_t end = su + du * (count - 1);
        int low = std::min(su, end) >> 16, high = (std::max(su, end) >> 16) + 1;
        if (high - low >= MOST_COLUMNS) return false;
        int y0 = sv >> 16;
        uint32_t fy = (static_cast<uint32_t>(sv) >> 8) & 255;
        const uint32_t* row0 =
            &s.pixels[static_cast<size_t>(std::clamp(y0, 0, s.height - 1)) * s.width];
        const uint32_t* row1 =
            &s.pixels[static_cast<size_t>(std::clamp(y0 + 1, 0, s.height - 1)) * s.width];
        uint32_t mixed[MOST_COLUMNS + 1];
        for (int k = low; k <= high; ++k) {
            int column = std::clamp(k, 0, s.width - 1);
            mixed[k - low] = lerp(row0[column], row1[column], fy);
        }
        bool white = colour.r == 255 && colour.g == 255 && colour.b == 255 && colour.a == 255;
        int32_t from = su - low * 65536;  // from the first mixed column, never negative
        for (int i = 0; i < count; ++i, from += du) {
            int k = from >> 16;
            uint32_t t = lerp(mixed[k], mixed[k + 1], (static_cast<uint32_t>(from) >> 8) & 255);
            if (white) {
                blendOver(dst[i], t & 255, (t >> 8) & 255, (t >> 16) & 255, t >> 24);
            } else {
                put(dst[i], t, colour.r, colour.g, colour.b, colour.a);
            }
        }
        return true;
    }

    template <typename Sample>
    void blendUniform(uint32_t* dst, int count, const Sample& sample, int32_t su, int32_t sv,
                      int32_t du, int32_t dv) const {
        for (int i = 0; i < count; ++i, su += du, sv += dv) {
            put(dst[i], sample(su, sv), colour.r, colour.g, colour.b, colour.a);
        }
    }

    template <typename Sample>
    void blendInterpolated(uint32_t* dst, int count, int x, int y, const Sample& sample, int32_t su,
                           int32_t sv, int32_t du, int32_t dv) const {
        int32_t cr = r.at(x, y), cg = g.at(x, y), cb = b.at(x, y), ca = a.at(x, y);
        auto step = [](const Linear& l) { return static_cast<int32_t>(l.perX); };
        int32_t dr = step(r), dg = step(g), db = step(b), da = step(a);
        auto channel = [](int32_t c) {
            return static_cast<uint32_t>(std::clamp((c + ONE_TEXEL / 2) >> 16, 0, 255));
        };
        for (int i = 0; i < count; ++i) {
            put(dst[i], sample(su, sv), channel(cr), channel(cg), channel(cb), channel(ca));
            su += du, sv += dv, cr += dr, cg += dg, cb += db, ca += da;
        }
    }

    // A texel times the colour, blended over the pixel.
    static __attribute__((always_inline)) void put(uint32_t& dst, uint32_t t, uint32_t cr,
                                                   uint32_t cg, uint32_t cb, uint32_t ca) {
        uint32_t tr = t & 255, tg = (t >> 8) & 255, tb = (t >> 16) & 255, ta = t >> 24;
        if ((cr & cg & cb & ca) != 255) {
            tr = div255(tr * cr);
            tg = div255(tg * cg);
            tb = div255(tb * cb);
            ta = div255(ta * ca);
        }
        blendOver(dst, tr, tg, tb, ta);
    }
};

// The picture at half the size (rounded up), each texel the mean of the (up to) four beneath
// it, weighted by their alpha so see-through texels lend no colour to the edge.
RendererSoftware::Surface halved(const RendererSoftware::Surface& s) {
    RendererSoftware::Surface h;
    h.width = (s.width + 1) / 2;
    h.height = (s.height + 1) / 2;
    h.opaque = s.opaque;
    h.pixels.resize(static_cast<size_t>(h.width) * h.height);
    for (int y = 0; y < h.height; ++y) {
        for (int x = 0; x < h.width; ++x) {
            uint32_t r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int sy = 2 * y; sy < std::min(2 * y + 2, s.height); ++sy) {
                for (int sx = 2 * x; sx < std::min(2 * x + 2, s.width); ++sx) {
                    uint32_t p = s.pixels[static_cast<size_t>(sy) * s.width + sx];
                    uint32_t pa = p >> 24;
                    r += (p & 255) * pa;
                    g += ((p >> 8) & 255) * pa;
                    b += ((p >> 16) & 255) * pa;
                    a += pa;
                    ++n;
                }
            }
            uint32_t out = 0;
            if (a > 0) out = pack(r / a, g / a, b / a, (a + n / 2) / n);
            h.pixels[static_cast<size_t>(y) * h.width + x] = out;
        }
    }
    return h;
}

// The copy of `s` to sample for a triangle that takes `texelsPerPixel` of it a pixel: the
// halving nearest to one texel a pixel, made on first need.
const RendererSoftware::Surface& levelFor(RendererSoftware::Surface& s, double texelsPerPixel) {
    int level =
        texelsPerPixel >= 1.5 ? static_cast<int>(std::floor(std::log2(texelsPerPixel) + 0.5)) : 0;
    RendererSoftware::Surface* at = &s;
    for (int i = 0; i < level && (at->width > 1 || at->height > 1); ++i) {
        if (static_cast<size_t>(i) >= s.halves.size()) s.halves.push_back(halved(*at));
        at = &s.halves[static_cast<size_t>(i)];
    }
    return *at;
}

// The linear attribute through three corners' values.
Plane planeThrough(const Corner* c, double f0, double f1, double f2) {
    double ex1 = c[1].x - c[0].x, ey1 = c[1].y - c[0].y;
    double ex2 = c[2].x - c[0].x, ey2 = c[2].y - c[0].y;
    double det = ex1 * ey2 - ex2 * ey1;
    if (det == 0.0) return {f0, 0.0, 0.0};
    return {f0, ((f1 - f0) * ey2 - (f2 - f0) * ey1) / det,
            ((f2 - f0) * ex1 - (f1 - f0) * ex2) / det};
}

// Fills the pixels of `target` within `clip` whose centres the triangle covers.
void fillTriangle(RendererSoftware::Surface& target, const RendererSoftware::Clip& clip,
                  RendererSoftware::Surface* source, Corner* c) {
    int64_t xs[3], ys[3];
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(c[i].x) < FAR_OUT && std::fabs(c[i].y) < FAR_OUT)) return;
        xs[i] = std::llround(c[i].x * SUB);
        ys[i] = std::llround(c[i].y * SUB);
    }
    int64_t area = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (ys[1] - ys[0]) * (xs[2] - xs[0]);
    if (area == 0) return;
    if (area < 0) {  // one winding for all, so a shared edge is seen from both sides
        std::swap(c[1], c[2]);
        std::swap(xs[1], xs[2]);
        std::swap(ys[1], ys[2]);
    }
    Edge edges[3];
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        Edge& e = edges[i];
        e.a = -(ys[j] - ys[i]);
        e.b = xs[j] - xs[i];
        e.c = -e.a * xs[i] - e.b * ys[i];
        // A centre exactly on an edge goes to the one of its two triangles for which the edge
        // faces this way.
        e.bias = (e.a > 0 || (e.a == 0 && e.b > 0)) ? 0 : 1;
    }
    int64_t top = std::min({ys[0], ys[1], ys[2]}), bottom = std::max({ys[0], ys[1], ys[2]});
    int64_t firstRow = std::max<int64_t>(ceilDiv(top - SUB / 2, SUB), clip.y0);
    int64_t lastRow = std::min<int64_t>(floorDiv(bottom - SUB / 2, SUB), clip.y1 - 1);
    if (firstRow > lastRow) return;

    TriangleFill fill;
    fill.colour = c[0].color;
    auto same = [](const Color4B& p, const Color4B& q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    };
    fill.uniformColour = same(c[0].color, c[1].color) && same(c[0].color, c[2].color);
    double x0 = c[0].x, y0 = c[0].y;
    if (!fill.uniformColour) {
        fill.r = Linear::of(planeThrough(c, c[0].color.r, c[1].color.r, c[2].color.r), x0, y0);
        fill.g = Linear::of(planeThrough(c, c[0].color.g, c[1].color.g, c[2].color.g), x0, y0);
        fill.b = Linear::of(planeThrough(c, c[0].color.b, c[1].color.b, c[2].color.b), x0, y0);
        fill.a = Linear::of(planeThrough(c, c[0].color.a, c[1].color.a, c[2].color.a), x0, y0);
    }
    if (source) {
        Plane u = planeThrough(c, c[0].u, c[1].u, c[2].u);
        Plane v = planeThrough(c, c[0].v, c[1].v, c[2].v);
        fill.source = source;
        // A picture at its own size, upright (mirrored or not), takes the texel nearest each
        // pixel centre as it is: filtering would only blur it by the fraction of a pixel it
        // sits off the grid, as if drawn on whole pixels.
        auto unit = [](double d) { return std::fabs(std::fabs(d) - 1.0) < 1.0 / ONE; };
        auto none = [](double d) { return std::fabs(d) < 1.0 / ONE; };
        fill.exact = unit(u.dx) && none(u.dy) && none(v.dx) && unit(v.dy);
        if (fill.exact) {
            u.dx = u.dx > 0 ? 1.0 : -1.0;
            v.dy = v.dy > 0 ? 1.0 : -1.0;
            u.dy = v.dx = 0.0;
        } else {
            double across = std::hypot(u.dx, v.dx), down = std::hypot(u.dy, v.dy);
            const RendererSoftware::Surface& level = levelFor(*source, std::max(across, down));
            if (&level != source) {
                // Texel centres of the smaller copy, in its own texels.
                double sx = static_cast<double>(level.width) / source->width;
                double sy = static_cast<double>(level.height) / source->height;
                u = {(u.at + 0.5) * sx - 0.5, u.dx * sx, u.dy * sx};
                v = {(v.at + 0.5) * sy - 0.5, v.dx * sy, v.dy * sy};
                fill.source = &level;
            }
        }
        fill.u = Linear::of(u, x0, y0);
        fill.v = Linear::of(v, x0, y0);
        if (fill.exact) {
            // The two triangles of a quad must agree on the texel of a pixel centre that lies
            // halfway between two: decide on a coarser grid than the planes' rounding.
            fill.u.origin = (fill.u.origin + 128) & ~int64_t{255};
            fill.v.origin = (fill.v.origin + 128) & ~int64_t{255};
        }
    }

    // Each edge bounds a row on one side; the bound moves by a fixed amount a row, so it is
    // stepped as a quotient and remainder instead of divided out on every row.
    struct Bound {
        bool left;     // bounds the first pixel (else the last)
        int64_t q, r;  // the bound's numerator over den: q + r / den
        int64_t stepQ, stepR, den;
    };
    Bound bounds[3];
    int boundCount = 0;
    const Edge* flat[3];
    int flatCount = 0;
    for (const Edge& e : edges) {
        // Inside where a * SUB * x + b * SUB * y + k0 >= 0 (pixel centres at SUB * n + SUB / 2).
        int64_t k0 = e.b * (SUB / 2) + e.c - e.bias + e.a * (SUB / 2);
        if (e.a == 0) {
            flat[flatCount++] = &e;
            continue;
        }
        // a > 0: x >= -(b * SUB * y + k0) / (a * SUB); a < 0: x <= (b * SUB * y + k0) / (-a * SUB).
        Bound& bound = bounds[boundCount++];
        bound.left = e.a > 0;
        bound.den = std::abs(e.a) * SUB;
        int64_t sign = bound.left ? -1 : 1;
        int64_t numerator = sign * (e.b * SUB * firstRow + k0);
        int64_t step = sign * e.b * SUB;
        bound.q = floorDiv(numerator, bound.den);
        bound.r = numerator - bound.q * bound.den;
        bound.stepQ = floorDiv(step, bound.den);
        bound.stepR = step - bound.stepQ * bound.den;
    }

    for (int64_t y = firstRow; y <= lastRow; ++y) {
        int64_t first = clip.x0, last = clip.x1 - 1;
        for (int i = 0; i < boundCount; ++i) {
            Bound& bound = bounds[i];
            if (bound.left) {
                first = std::max(first, bound.q + (bound.r != 0 ? 1 : 0));
            } else {
                last = std::min(last, bound.q);
            }
            bound.q += bound.stepQ;
            bound.r += bound.stepR;
            if (bound.r >= bound.den) {
                bound.r -= bound.den;
                ++bound.q;
            }
        }
        for (int i = 0; i < flatCount; ++i) {
            const Edge& e = *flat[i];
            if (e.b * (SUB * y + SUB / 2) + e.c < e.bias) first = last + 1;
        }
        if (first > last) continue;
        fill.row(&target.pixels[static_cast<size_t>(y) * target.width], static_cast<int>(y),
                 static_cast<int>(first), static_cast<int>(last));
    }
}

// The same pixel with red and blue changed over: RGBA to BGRA and back.
inline uint32_t swapRedBlue(uint32_t p) {
    return (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
}

}  // namespace

RendererSoftware::Pixels& RendererSoftware::Pixels::operator=(const Pixels& other) {
    if (this == &other) return *this;
    if (other.lent_) {
        own_.clear();
        data_ = other.data_;
    } else {
        own_ = other.own_;
        data_ = own_.data();
    }
    size_ = other.size_;
    lent_ = other.lent_;
    return *this;
}

RendererSoftware::Pixels& RendererSoftware::Pixels::operator=(Pixels&& other) noexcept {
    if (this == &other) return *this;
    own_ = std::move(other.own_);
    data_ = other.lent_ ? other.data_ : own_.data();
    size_ = other.size_;
    lent_ = other.lent_;
    other.own_.clear();
    other.data_ = nullptr;
    other.size_ = 0;
    other.lent_ = false;
    return *this;
}

void RendererSoftware::Pixels::assign(size_t count, uint32_t value) {
    own_.assign(count, value);
    data_ = own_.data();
    size_ = count;
    lent_ = false;
}

void RendererSoftware::Pixels::resize(size_t count) {
    if (lent_) own_.assign(data_, data_ + std::min(size_, count));
    own_.resize(count);
    data_ = own_.data();
    size_ = count;
    lent_ = false;
}

void RendererSoftware::Pixels::lend(uint32_t* memory, size_t count) {
    own_.clear();
    own_.shrink_to_fit();
    data_ = memory;
    size_ = count;
    lent_ = true;
}

RendererSoftware::RendererSoftware(int width, int height, PixelOrder order) : order_(order) {
    resize(width, height);
}

void RendererSoftware::resize(int width, int height) {
    frame_.width = std::max(width, 1);
    frame_.height = std::max(height, 1);
    frame_.pixels.assign(static_cast<size_t>(frame_.width) * frame_.height, pack(0, 0, 0, 255));
    frame_.opaque = true;
    if (target_ == 0) setRenderTarget(0, viewport_);
}

bool RendererSoftware::drawFrameInto(uint8_t* memory, int width, int height) {
    if (!memory || width < 1 || height < 1) {
        log("renderer: refused to draw a %dx%d frame into %s memory", width, height,
            memory ? "lent" : "no");
        return false;
    }
    endRun();
    frame_.width = width;
    frame_.height = height;
    // The caller's memory holds whole 4-byte pixels: a window surface's rows are word aligned.
    frame_.pixels.lend(reinterpret_cast<uint32_t*>(memory), static_cast<size_t>(width) * height);
    std::fill(frame_.pixels.begin(), frame_.pixels.end(), pack(0, 0, 0, 255));
    frame_.opaque = true;
    frame_.halves.clear();
    if (target_ == 0) setRenderTarget(0, viewport_);
    return true;
}

const uint8_t* RendererSoftware::framePixels() const {
    return reinterpret_cast<const uint8_t*>(frame_.pixels.data());
}

TextureId RendererSoftware::createTexture(const Image& image) {
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        log("renderer: refused a %dx%d image with %zu bytes", image.width, image.height,
            image.rgba.size());
        return 0;
    }
    Surface surface;
    surface.width = image.width;
    surface.height = image.height;
    surface.pixels.resize(static_cast<size_t>(image.width) * image.height);
    std::memcpy(surface.pixels.data(), image.rgba.data(), surface.pixels.size() * 4);
    if (order_ == PixelOrder::BGRA) {
        for (uint32_t& p : surface.pixels) p = swapRedBlue(p);
    }
    surface.opaque = std::all_of(surface.pixels.begin(), surface.pixels.end(),
                                 [](uint32_t p) { return (p >> 24) == 255; });
    TextureId id = nextId_++;
    textures_.emplace(id, std::move(surface));
    return id;
}

void RendererSoftware::destroyTexture(TextureId texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    if (texture == runTexture_) endRun();
    if (texture == target_) setRenderTarget(0, viewport_);
    textures_.erase(it);
}

TextureId RendererSoftware::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("renderer: refused a %dx%d render target", width, height);
        return 0;
    }
    Surface surface;
    surface.width = width;
    surface.height = height;
    surface.pixels.assign(static_cast<size_t>(width) * height, 0);
    surface.target = true;
    TextureId id = nextId_++;
    textures_.emplace(id, std::move(surface));
    return id;
}

RendererSoftware::Surface& RendererSoftware::currentSurface() {
    if (target_ != 0) {
        auto it = textures_.find(target_);
        if (it != textures_.end()) return it->second;
    }
    return frame_;
}

void RendererSoftware::setRenderTarget(TextureId target, const Viewport& viewport) {
    endRun();
    if (target != 0) {
        auto it = textures_.find(target);
        if (it == textures_.end() || !it->second.target) {
            log("renderer: %u is not a render target; drawing to the frame", target);
            target = 0;
        }
    }
    target_ = target;
    viewport_ = viewport;
    Surface& surface = currentSurface();
    clip_ = {0, 0, surface.width, surface.height};
    if (target_ != 0) return;
    // The director centres the design area, so the bar on the right mirrors the one on the left.
    int x = static_cast<int>(std::lround(viewport_.offsetX));
    int y = static_cast<int>(std::lround(viewport_.offsetY));
    int w = frame_.width - 2 * x;
    int h = static_cast<int>(std::lround(viewport_.designHeight * viewport_.scale));
    if (w > 0 && h > 0) {
        clip_ = {std::max(x, 0), std::max(y, 0), std::min(x + w, frame_.width),
                 std::min(y + h, frame_.height)};
    }
}

void RendererSoftware::clear(const Color4B& color) {
    endRun();
    Surface& surface = currentSurface();
    surface.halves.clear();
    uint32_t fill = order_ == PixelOrder::BGRA ? pack(color.b, color.g, color.r, color.a)
                                               : pack(color.r, color.g, color.b, color.a);
    if (target_ != 0) {
        std::fill(surface.pixels.begin(), surface.pixels.end(), fill);
        return;
    }
    // The design area takes the clear colour, the bars around it go black.
    const uint32_t black = pack(0, 0, 0, 255);
    for (int y = 0; y < surface.height; ++y) {
        uint32_t* row = &surface.pixels[static_cast<size_t>(y) * surface.width];
        if (y < clip_.y0 || y >= clip_.y1) {
            std::fill(row, row + surface.width, black);
            continue;
        }
        std::fill(row, row + clip_.x0, black);
        std::fill(row + clip_.x0, row + clip_.x1, fill);
        std::fill(row + clip_.x1, row + surface.width, black);
    }
}

void RendererSoftware::drawTriangles(TextureId texture, const Vertex* vertices, int count) {
    count -= count % 3;
    if (!vertices || count <= 0) return;
    Surface* source = nullptr;
    if (texture != 0) {
        auto it = textures_.find(texture);
        // A texture that is gone would show as a white block; drawing nothing is kinder.
        if (it == textures_.end()) return;
        source = &it->second;
    }
    if (!batching_ || !runOpen_ || texture != runTexture_) ++drawCalls_;
    runOpen_ = true;
    runTexture_ = texture;
    vertices_ += count;
    Surface& target = currentSurface();
    if (source == &target) return;  // a target cannot be drawn into itself
    target.halves.clear();
    const Viewport& vp = viewport_;
    double tw = source ? source->width : 1, th = source ? source->height : 1;
    for (int i = 0; i < count; i += 3) {
        Corner corners[3];
        for (int k = 0; k < 3; ++k) {
            const Vertex& in = vertices[i + k];
            Corner& c = corners[k];
            c.x = vp.offsetX + static_cast<double>(in.x) * vp.scale;
            c.y = vp.rowsFromBottom ? vp.offsetY + static_cast<double>(in.y) * vp.scale
                                    : vp.offsetY + (vp.designHeight - in.y) * vp.scale;
            c.u = in.u * tw - 0.5;
            c.v = in.v * th - 0.5;
            c.color = in.color;
            // Every step treats the four channels alike, so a frame in the other order is
            // drawn by changing over the colour's red and blue as the pictures' were.
            if (order_ == PixelOrder::BGRA) std::swap(c.color.r, c.color.b);
        }
        fillTriangle(target, clip_, source, corners);
    }
}

void RendererSoftware::present() {
    endRun();
    if (keepFrames_) {
        lastFrame_.width = frame_.width;
        lastFrame_.height = frame_.height;
        lastFrame_.rgba.resize(frame_.pixels.size() * 4);
        if (order_ == PixelOrder::BGRA) {
            uint8_t* out = lastFrame_.rgba.data();
            for (uint32_t p : frame_.pixels) {
                const uint32_t q = swapRedBlue(p);
                std::memcpy(out, &q, 4);
                out += 4;
            }
        } else {
            std::memcpy(lastFrame_.rgba.data(), frame_.pixels.data(), lastFrame_.rgba.size());
        }
    }
    lastDrawCalls_ = drawCalls_;
    drawCalls_ = 0;
    vertices_ = 0;
}

bool RendererSoftware::readFrame(Image& out) {
    if (lastFrame_.empty()) return false;
    out = lastFrame_;
    return true;
}

}  // namespace eng
