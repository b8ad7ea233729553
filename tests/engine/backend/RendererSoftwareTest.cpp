// The processor's renderer on its own: which pixels a triangle fills, what it puts in them,
// the frame's clip and bars, and what it does with input it cannot draw.
#include "engine/backend/RendererSoftware.h"
#include "engine/base/Log.h"

#include "support/PixelViewport.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using eng::Color4B;
using eng::Image;
using eng::RendererSoftware;
using eng::Vertex;

constexpr Color4B WHITE{255, 255, 255, 255};
constexpr Color4B BLACK{0, 0, 0, 255};

using test_pictures::pattern;
using testing_support::designViewport;

Image frameOf(RendererSoftware& r) {
    r.present();
    Image frame;
    EXPECT_TRUE(r.readFrame(frame));
    return frame;
}

// A quad with corners `a`, `b`, `c`, `d` (in order round it) as two triangles sharing a-c.
void addQuad(std::vector<Vertex>& out, const Vertex& a, const Vertex& b, const Vertex& c,
             const Vertex& d) {
    out.insert(out.end(), {a, b, c, a, c, d});
}

// x / 255 rounded, as blending is defined.
int div255(int x) { return (x + 127) / 255; }

// A grid of quads sharing their edges, turned and shifted, drawn at half alpha over black:
// a pixel filled once is 128, twice 191, never 0. Every pixel must be 0 or 128, and every
// pixel whose centre lies well inside the grid 128.
struct TilingCase {
    const char* name;
    double originX, originY;  // first corner
    double cell;              // side of a cell
    double degrees;           // turn of the grid
};

void PrintTo(const TilingCase& c, std::ostream* os) { *os << c.name; }

class TilingTest : public ::testing::TestWithParam<TilingCase> {};

TEST_P(TilingTest, EveryPixelInsideIsFilledExactlyOnce) {
    const TilingCase& c = GetParam();
    RendererSoftware r(200, 200);
    r.setRenderTarget(0, designViewport(200));
    r.clear(BLACK);
    const int cells = 6;
    double cs = std::cos(c.degrees * M_PI / 180.0), sn = std::sin(c.degrees * M_PI / 180.0);
    auto corner = [&](int i, int j) {
        double x = i * c.cell, y = j * c.cell;
        Vertex v;
        v.x = static_cast<float>(c.originX + x * cs - y * sn);
        v.y = static_cast<float>(c.originY + x * sn + y * cs);
        v.color = {255, 255, 255, 128};
        return v;
    };
    std::vector<Vertex> vertices;
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            addQuad(vertices, corner(i, j), corner(i + 1, j), corner(i + 1, j + 1),
                    corner(i, j + 1));
        }
    }
    r.drawTriangles(0, vertices.data(), static_cast<int>(vertices.size()));
    Image frame = frameOf(r);
    int twice = 0, holes = 0, filled = 0;
    for (int row = 0; row < 200; ++row) {
        for (int col = 0; col < 200; ++col) {
            int red = frame.pixel(col, row).r;
            if (red != 0 && red != 128) ++twice;
            // The pixel centre in design points (y up), back in the grid's own frame.
            double px = col + 0.5 - c.originX, py = (200 - row - 0.5) - c.originY;
            double gx = px * cs + py * sn, gy = -px * sn + py * cs;
            double side = cells * c.cell;
            bool inside = gx > 0.01 && gy > 0.01 && gx < side - 0.01 && gy < side - 0.01;
            if (inside && red != 128) ++holes;
            if (red == 128) ++filled;
        }
    }
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(holes, 0);
    double area = cells * c.cell * cells * c.cell;
    EXPECT_NEAR(filled, area, 4 * cells * c.cell + 4);  // within a pixel of the outline
}

INSTANTIATE_TEST_SUITE_P(Grids, TilingTest,
                         ::testing::Values(TilingCase{"WholePixels", 20, 20, 25, 0},
                                           TilingCase{"BetweenPixels", 20.37, 19.81, 23.3, 0},
                                           TilingCase{"OnPixelCentres", 20.5, 20.5, 24, 0},
                                           TilingCase{"Turned", 100, 15, 21.7, 33},
                                           TilingCase{"TurnedALittle", 30.2, 25.9, 22.1, 1.5},
                                           TilingCase{"OnItsCorner", 100, 10, 22, 45},
                                           TilingCase{"Thin", 10.25, 30.75, 3.3, 17}),
                         [](const ::testing::TestParamInfo<TilingCase>& param) {
                             return std::string(param.param.name);
                         });

// What a picture at its own size puts in each pixel: its texel times the colour, blended over
// what was there.
struct TexelCase {
    const char* name;
    bool opaque;
    float x, y;     // the picture's lower left corner in design points
    bool mirrored;  // drawn with its columns reversed
    Color4B colour;
};

void PrintTo(const TexelCase& c, std::ostream* os) { *os << c.name; }

class TexelTest : public ::testing::TestWithParam<TexelCase> {};

TEST_P(TexelTest, APictureAtItsOwnSizeShowsEachTexelOnce) {
    const TexelCase& c = GetParam();
    const int w = 40, h = 30;
    const Color4B under{10, 60, 200, 255};
    RendererSoftware r(120, 100);
    r.setRenderTarget(0, designViewport(100));
    r.clear(under);
    Image picture = pattern(w, h, c.opaque);
    eng::TextureId texture = r.createTexture(picture);
    ASSERT_NE(texture, 0u);
    float u0 = c.mirrored ? 1.0f : 0.0f, u1 = 1.0f - u0;
    Vertex a{c.x, c.y, u0, 1, c.colour}, b{c.x + w, c.y, u1, 1, c.colour};
    Vertex d{c.x + w, c.y + h, u1, 0, c.colour}, e{c.x, c.y + h, u0, 0, c.colour};
    std::vector<Vertex> quad;
    addQuad(quad, a, b, d, e);
    r.drawTriangles(texture, quad.data(), 6);
    Image frame = frameOf(r);

    // The picture lands on whole pixels: its left column on the pixel whose centre is
    // nearest its left edge's first texel centre.
    int left = static_cast<int>(std::floor(c.x + 0.5f));
    int top = 100 - static_cast<int>(std::floor(c.y + 0.5f)) - h;
    int wrong = 0;
    for (int ty = 0; ty < h; ++ty) {
        for (int tx = 0; tx < w; ++tx) {
            Color4B t = picture.pixel(c.mirrored ? w - 1 - tx : tx, ty);
            int sr = div255(t.r * c.colour.r), sg = div255(t.g * c.colour.g);
            int sb = div255(t.b * c.colour.b), sa = div255(t.a * c.colour.a);
            Color4B want{static_cast<uint8_t>(div255(sr * sa + under.r * (255 - sa))),
                         static_cast<uint8_t>(div255(sg * sa + under.g * (255 - sa))),
                         static_cast<uint8_t>(div255(sb * sa + under.b * (255 - sa))), 255};
            Color4B got = frame.pixel(left + tx, top + ty);
            auto off = [](int p, int q) { return std::abs(p - q) > 1; };
            if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || got.a != 255) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // Nothing beyond the picture.
    EXPECT_EQ(frame.pixel(left - 1, top + 5).b, under.b);
    EXPECT_EQ(frame.pixel(left + w, top + 5).b, under.b);
    EXPECT_EQ(frame.pixel(left + 5, top - 1).b, under.b);
    EXPECT_EQ(frame.pixel(left + 5, top + h).b, under.b);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, TexelTest,
    ::testing::Values(TexelCase{"OpaqueOnWholePixels", true, 30, 40, false, WHITE},
                      TexelCase{"SeeThroughOnWholePixels", false, 30, 40, false, WHITE},
                      TexelCase{"OpaqueBetweenPixels", true, 30.3f, 39.8f, false, WHITE},
                      TexelCase{"Mirrored", false, 31, 41, true, WHITE},
                      TexelCase{"Tinted", true, 30, 40, false, {200, 120, 40, 255}},
                      TexelCase{"Faded", false, 30, 40, false, {255, 255, 255, 128}}),
    [](const ::testing::TestParamInfo<TexelCase>& param) { return std::string(param.param.name); });

TEST(RendererSoftwareFiltering, AStretchedPictureBlendsBetweenItsTexels) {
    // Black and white texels stretched over 100 pixels: a ramp between them, each end clamped
    // to its own texel.
    RendererSoftware r(100, 20);
    r.setRenderTarget(0, designViewport(20));
    r.clear(BLACK);
    Image two;
    two.width = 2;
    two.height = 1;
    two.rgba = {0, 0, 0, 255, 255, 255, 255, 255};
    eng::TextureId texture = r.createTexture(two);
    std::vector<Vertex> quad;
    addQuad(quad, {0, 0, 0, 1, WHITE}, {100, 0, 1, 1, WHITE}, {100, 20, 1, 0, WHITE},
            {0, 20, 0, 0, WHITE});
    r.drawTriangles(texture, quad.data(), 6);
    Image frame = frameOf(r);
    EXPECT_EQ(frame.pixel(5, 10).r, 0);
    EXPECT_EQ(frame.pixel(95, 10).r, 255);
    EXPECT_NEAR(frame.pixel(50, 10).r, 128, 4);
    for (int x = 1; x < 100; ++x) EXPECT_GE(frame.pixel(x, 10).r, frame.pixel(x - 1, 10).r);
}

TEST(RendererSoftwareFiltering, AShrunkPictureShowsTheMeanOfWhatItCovers) {
    // A checkerboard of single texels drawn at about an eighth of its size: every pixel covers as
    // much black as white, so it is grey, not a sample of one or the other.
    const int side = 256;
    Image board;
    board.width = board.height = side;
    board.rgba.resize(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t v = (x + y) % 2 ? 255 : 0;
            uint8_t* p = &board.rgba[(static_cast<size_t>(y) * side + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
    RendererSoftware r(64, 64);
    r.setRenderTarget(0, designViewport(64));
    r.clear(BLACK);
    eng::TextureId texture = r.createTexture(board);
    std::vector<Vertex> quad;
    // Not a whole number of texels a pixel, so the pixel centres fall all over the texels.
    addQuad(quad, {10.3f, 10.7f, 0, 1, WHITE}, {43.55f, 10.7f, 1, 1, WHITE},
            {43.55f, 43.95f, 1, 0, WHITE}, {10.3f, 43.95f, 0, 0, WHITE});
    r.drawTriangles(texture, quad.data(), 6);
    Image frame = frameOf(r);
    for (int y = 24; y < 50; ++y) {
        for (int x = 13; x < 40; ++x) ASSERT_NEAR(frame.pixel(x, y).r, 128, 8) << x << ", " << y;
    }
}

TEST(RendererSoftwareFrame, TheBarsStayBlackAndTargetsAreNotClipped) {
    // A 300 x 200 frame showing a 100 x 200 design area centred: bars of 100 on each side.
    RendererSoftware r(300, 200);
    eng::Viewport vp = designViewport(200);
    vp.offsetX = 100;
    r.setRenderTarget(0, vp);
    r.clear({40, 80, 120, 255});
    std::vector<Vertex> wide;
    addQuad(wide, {-50, 50, 0, 0, WHITE}, {150, 50, 0, 0, WHITE}, {150, 150, 0, 0, WHITE},
            {-50, 150, 0, 0, WHITE});
    r.drawTriangles(0, wide.data(), 6);
    Image frame = frameOf(r);
    EXPECT_EQ(frame.pixel(50, 100).r, 0);  // left bar: neither cleared nor drawn on
    EXPECT_EQ(frame.pixel(250, 100).r, 0);
    EXPECT_EQ(frame.pixel(150, 100).r, 255);  // drawn
    EXPECT_EQ(frame.pixel(150, 20).b, 120);   // cleared

    // A render target keeps its rows from the bottom and takes the whole of what is drawn.
    eng::TextureId target = r.createRenderTarget(50, 40);
    ASSERT_NE(target, 0u);
    eng::Viewport up;
    up.rowsFromBottom = true;
    r.setRenderTarget(target, up);
    r.clear({0, 0, 0, 0});
    std::vector<Vertex> low;
    addQuad(low, {0, 0, 0, 0, {255, 0, 0, 255}}, {50, 0, 0, 0, {255, 0, 0, 255}},
            {50, 10, 0, 0, {255, 0, 0, 255}}, {0, 10, 0, 0, {255, 0, 0, 255}});
    r.drawTriangles(0, low.data(), 6);
    r.drawTriangles(target, low.data(), 6);  // into itself: nothing
    // Shown upright on the frame: design y 0 of the target is its bottom.
    r.setRenderTarget(0, vp);
    r.clear(BLACK);
    std::vector<Vertex> shown;
    addQuad(shown, {0, 0, 0, 0, WHITE}, {50, 0, 1, 0, WHITE}, {50, 40, 1, 1, WHITE},
            {0, 40, 0, 1, WHITE});  // flipped, as a sprite of a render target is
    r.drawTriangles(target, shown.data(), 6);
    Image withTarget = frameOf(r);
    // The picture's bottom rows (frame rows just above 200) are red, its top stays clear.
    EXPECT_EQ(withTarget.pixel(125, 195).r, 255);
    EXPECT_EQ(withTarget.pixel(125, 165).r, 0);
}

TEST(RendererSoftwareInput, WhatCannotBeDrawnIsRefusedOrSkipped) {
    RendererSoftware r(64, 64);
    r.setRenderTarget(0, designViewport(64));
    r.clear(BLACK);
    eng::LogCapture log;
    EXPECT_EQ(r.createTexture(Image()), 0u);
    Image shortImage;
    shortImage.width = shortImage.height = 4;
    shortImage.rgba.resize(10);
    EXPECT_EQ(r.createTexture(shortImage), 0u);
    EXPECT_EQ(r.createRenderTarget(0, 8), 0u);
    EXPECT_EQ(log.lines().size(), 3u);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Vertex bad[] = {{nan, 0, 0, 0, WHITE},   {64, 0, 0, 0, WHITE},   {0, 64, 0, 0, WHITE},
                    {-inf, 0, 0, 0, WHITE},  {inf, 0, 0, 0, WHITE},  {0, 64, 0, 0, WHITE},
                    {-3e7f, 0, 0, 0, WHITE}, {3e7f, 0, 0, 0, WHITE}, {0, 3e7f, 0, 0, WHITE},
                    {0, 0, 0, 0, WHITE},     {64, 64, 0, 0, WHITE},  {32, 32, 0, 0, WHITE}};
    r.drawTriangles(0, bad, 12);  // unreadable, far out, and one with no area
    eng::TextureId gone = r.createTexture(pattern(4, 4, true));
    r.destroyTexture(gone);
    Vertex whole[] = {
        {0, 0, 0, 0, WHITE}, {64, 0, 1, 0, WHITE}, {0, 64, 0, 1, WHITE}, {64, 64, 1, 1, WHITE}};
    r.drawTriangles(gone, whole, 3);  // a texture that is gone
    r.drawTriangles(0, whole, 2);     // not a whole triangle
    Image frame = frameOf(r);
    for (size_t i = 0; i < frame.rgba.size(); i += 4) {
        ASSERT_EQ(frame.rgba[i], 0) << "pixel " << i / 4 << " was drawn";
    }
    // A fourth vertex beyond the last whole triangle is left out; the triangle is drawn.
    r.drawTriangles(0, whole, 4);
    EXPECT_EQ(frameOf(r).pixel(5, 50).r, 255);
}

}  // namespace

namespace {

// Bars, a clear colour, a tinted see-through picture stretched and another shrunk, a render
// target shown on the frame and a shaded triangle: every path a frame's pixels take.
void drawEveryKind(RendererSoftware& r) {
    eng::Viewport vp = designViewport(60);
    vp.offsetX = 10;
    r.setRenderTarget(0, vp);
    r.clear({40, 80, 120, 255});
    eng::TextureId picture = r.createTexture(pattern(24, 16, false));
    std::vector<Vertex> quads;
    addQuad(quads, {2, 3, 0, 1, {200, 120, 40, 200}}, {50, 3, 1, 1, {200, 120, 40, 200}},
            {50, 40, 1, 0, {200, 120, 40, 200}}, {2, 40, 0, 0, {200, 120, 40, 200}});
    addQuad(quads, {30, 30, 0, 1, WHITE}, {37, 30, 1, 1, WHITE}, {37, 35, 1, 0, WHITE},
            {30, 35, 0, 0, WHITE});
    r.drawTriangles(picture, quads.data(), 12);
    eng::TextureId target = r.createRenderTarget(20, 10);
    eng::Viewport up;
    up.rowsFromBottom = true;
    r.setRenderTarget(target, up);
    r.clear({0, 0, 0, 0});
    std::vector<Vertex> red;
    addQuad(red, {0, 0, 0, 0, {255, 0, 0, 255}}, {20, 0, 0, 0, {255, 0, 0, 255}},
            {20, 5, 0, 0, {255, 0, 0, 255}}, {0, 5, 0, 0, {255, 0, 0, 255}});
    r.drawTriangles(0, red.data(), 6);
    r.setRenderTarget(0, vp);
    std::vector<Vertex> shown;
    addQuad(shown, {40, 45, 0, 0, WHITE}, {60, 45, 1, 0, WHITE}, {60, 55, 1, 1, WHITE},
            {40, 55, 0, 1, WHITE});
    r.drawTriangles(target, shown.data(), 6);
    const Vertex shaded[] = {{5, 45, 0, 0, {255, 0, 0, 255}},
                             {30, 58, 0, 0, {0, 255, 0, 128}},
                             {12, 59, 0, 0, {0, 0, 255, 255}}};
    r.drawTriangles(0, shaded, 3);
}

}  // namespace

// A window's surface keeps its pixels in an order of its own; drawn in that order, or straight
// into lent memory, the frame must be the same picture, read back as RGBA, and the memory must
// hold it in the order asked for.
TEST(RendererSoftwareOrder, AFrameInAnotherOrderOrInLentMemoryIsTheSamePicture) {
    const int w = 80, h = 60;
    RendererSoftware plain(w, h);
    drawEveryKind(plain);
    const Image reference = frameOf(plain);
    ASSERT_EQ(reference.rgba.size(), static_cast<size_t>(w) * h * 4);

    struct Case {
        const char* what;
        RendererSoftware::PixelOrder order;
        bool lent;
    };
    const Case cases[] = {
        {"BGRA in its own memory", RendererSoftware::PixelOrder::BGRA, false},
        {"RGBA in lent memory", RendererSoftware::PixelOrder::RGBA, true},
        {"BGRA in lent memory", RendererSoftware::PixelOrder::BGRA, true},
    };
    for (const Case& c : cases) {
        RendererSoftware r(10, 10, c.order);
        std::vector<uint8_t> memory(static_cast<size_t>(w) * h * 4, 0x5A);
        if (c.lent) {
            ASSERT_TRUE(r.drawFrameInto(memory.data(), w, h)) << c.what;
            EXPECT_TRUE(r.drawsIntoLentMemory());
        } else {
            r.resize(w, h);
        }
        drawEveryKind(r);
        const Image frame = frameOf(r);
        ASSERT_EQ(frame.width, w) << c.what;
        ASSERT_EQ(frame.height, h) << c.what;
        EXPECT_EQ(frame.rgba, reference.rgba) << c.what;
        const uint8_t* held = c.lent ? memory.data() : r.framePixels();
        EXPECT_EQ(held, r.framePixels()) << c.what;
        const bool swapped = c.order == RendererSoftware::PixelOrder::BGRA;
        for (size_t i = 0; i < reference.rgba.size(); i += 4) {
            ASSERT_EQ(held[i], reference.rgba[i + (swapped ? 2 : 0)]) << c.what << ", byte " << i;
            ASSERT_EQ(held[i + 1], reference.rgba[i + 1]) << c.what << ", byte " << i;
            ASSERT_EQ(held[i + 2], reference.rgba[i + (swapped ? 0 : 2)])
                << c.what << ", byte " << i;
            ASSERT_EQ(held[i + 3], reference.rgba[i + 3]) << c.what << ", byte " << i;
        }
        if (!c.lent) continue;
        // After a resize the frame is the renderer's own again: the lent memory (which its
        // owner may free) is never touched.
        r.resize(w, h);
        EXPECT_FALSE(r.drawsIntoLentMemory());
        std::fill(memory.begin(), memory.end(), 0x5A);
        drawEveryKind(r);
        EXPECT_EQ(frameOf(r).rgba, reference.rgba) << c.what;
        EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](uint8_t b) { return b == 0x5A; }))
            << c.what;
    }
}

TEST(RendererSoftwareOrder, NoMemoryOrNoSizeIsRefused) {
    eng::setLogSink([](const std::string&) {});
    RendererSoftware r(4, 3);
    uint8_t memory[16] = {};
    EXPECT_FALSE(r.drawFrameInto(nullptr, 4, 3));
    EXPECT_FALSE(r.drawFrameInto(memory, 0, 3));
    EXPECT_FALSE(r.drawsIntoLentMemory());
    EXPECT_EQ(r.frameWidth(), 4);
    EXPECT_EQ(r.frameHeight(), 3);
    eng::setLogSink(nullptr);
}
