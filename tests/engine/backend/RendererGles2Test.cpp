// The OpenGL ES 2 renderer against the processor's: the same calls must give the same pixels, on
// Mesa's llvmpipe without a display; and pictures sharing atlas pages must go out in few draws.
#include "engine/backend/RendererGles2.h"
#include "engine/backend/RendererSoftware.h"
#include "engine/base/Log.h"

#include "support/FrameDifference.h"
#include "support/PixelViewport.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using eng::Color4B;
using eng::Image;
using eng::Renderer;
using eng::RendererGles2;
using eng::RendererSoftware;
using eng::TextureId;
using eng::Vertex;

constexpr Color4B WHITE{255, 255, 255, 255};
constexpr Color4B BLACK{0, 0, 0, 255};
constexpr Color4B UNDER{10, 60, 200, 255};
constexpr Color4B CLEAR{0, 0, 0, 0};

using test_pictures::pattern;
using testing_support::designViewport;

// The design area centred in the frame at the largest scale that fits, as the director sets it.
eng::Viewport letterbox(int frameWidth, int frameHeight, float designWidth, float designHeight) {
    eng::Viewport vp;
    vp.designHeight = designHeight;
    vp.scale = std::min(frameWidth / designWidth, frameHeight / designHeight);
    vp.offsetX = (frameWidth - designWidth * vp.scale) * 0.5f;
    vp.offsetY = (frameHeight - designHeight * vp.scale) * 0.5f;
    return vp;
}

// A picture that changes slowly from texel to texel (a lit ball, a backdrop), with a soft
// see-through rim: what filtering between texels may blend without changing the picture.
Image smooth(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
            double fx = (x + 0.5) / width, fy = (y + 0.5) / height;
            double rim = std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy));
            p[0] = static_cast<uint8_t>(40 + 200 * fx);
            p[1] = static_cast<uint8_t>(220 - 180 * fy);
            p[2] = static_cast<uint8_t>(90 + 100 * fx * fy);
            p[3] = static_cast<uint8_t>(std::min(255.0, 60 + rim * 4 * 255));
        }
    }
    return image;
}

// Quads as the scene graph sends them: two triangles, v down the picture.
struct Painter {
    Renderer& r;

    TextureId picture(const Image& image) {
        TextureId id = r.createTexture(image);
        EXPECT_NE(id, 0u);
        return id;
    }
    // The picture with its lower left corner at (x, y), `w` x `h` points; `upsideDown` swaps
    // its rows, as a sprite showing a render target does.
    void quad(TextureId texture, float x, float y, float w, float h, Color4B colour = WHITE,
              bool upsideDown = false) {
        float bottomV = upsideDown ? 0.0f : 1.0f, topV = 1.0f - bottomV;
        Vertex a{x, y, 0, bottomV, colour}, b{x + w, y, 1, bottomV, colour};
        Vertex c{x + w, y + h, 1, topV, colour}, d{x, y + h, 0, topV, colour};
        Vertex quad[] = {a, b, c, a, c, d};
        r.drawTriangles(texture, quad, 6);
    }
    // Untextured, one colour a corner (lower left, lower right, upper right, upper left).
    void colours(float x, float y, float w, float h, Color4B ll, Color4B lr, Color4B ur,
                 Color4B ul) {
        Vertex a{x, y, 0, 0, ll}, b{x + w, y, 0, 0, lr}, c{x + w, y + h, 0, 0, ur};
        Vertex d{x, y + h, 0, 0, ul};
        Vertex quad[] = {a, b, c, a, c, d};
        r.drawTriangles(0, quad, 6);
    }
    // The picture `w` x `h` points turned by `degrees` about its centre (cx, cy).
    void turned(TextureId texture, float cx, float cy, float w, float h, double degrees) {
        double cs = std::cos(degrees * M_PI / 180.0), sn = std::sin(degrees * M_PI / 180.0);
        auto corner = [&](float dx, float dy, float u, float v) {
            return Vertex{static_cast<float>(cx + dx * cs - dy * sn),
                          static_cast<float>(cy + dx * sn + dy * cs), u, v, WHITE};
        };
        Vertex a = corner(-w / 2, -h / 2, 0, 1), b = corner(w / 2, -h / 2, 1, 1);
        Vertex c = corner(w / 2, h / 2, 1, 0), d = corner(-w / 2, h / 2, 0, 0);
        Vertex quad[] = {a, b, c, a, c, d};
        r.drawTriangles(texture, quad, 6);
    }
};

struct Probe {
    int x, y;  // pixel, rows from the top
    Color4B colour;
};

struct DrawingCase {
    const char* name;
    int width, height;
    std::function<void(Painter&)> draw;
    // Every channel of every pixel within this of the reference. Pictures magnified or turned
    // are filtered by both, in different arithmetic.
    int tolerance;
    // What the reference must show, so a case cannot pass by both renderers drawing nothing.
    std::vector<Probe> probes;
};

void PrintTo(const DrawingCase& c, std::ostream* os) { *os << c.name; }

std::unique_ptr<RendererGles2> glRenderer(int width, int height) {
    std::unique_ptr<RendererGles2> gl = RendererGles2::createOffscreen(width, height);
    // CTest runs these on Mesa's llvmpipe: no OpenGL ES through EGL is a broken machine.
    EXPECT_NE(gl, nullptr) << "no OpenGL ES 2 context through EGL";
    return gl;
}

Image drawnBy(Renderer& r, const DrawingCase& c) {
    Painter painter{r};
    c.draw(painter);
    r.present();
    Image frame;
    EXPECT_TRUE(r.readFrame(frame));
    return frame;
}

class RendererGles2Drawing : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(RendererGles2Drawing, DrawsWhatTheProcessorDraws) {
    const DrawingCase& c = GetParam();
    RendererSoftware software(c.width, c.height);
    Image reference = drawnBy(software, c);
    for (const Probe& p : c.probes) {
        Color4B got = reference.pixel(p.x, p.y);
        auto close = [](int a, int b) { return std::abs(a - b) <= 8; };
        EXPECT_TRUE(close(got.r, p.colour.r) && close(got.g, p.colour.g) &&
                    close(got.b, p.colour.b) && close(got.a, p.colour.a))
            << "reference at (" << p.x << ", " << p.y << ") is " << int(got.r) << ", " << int(got.g)
            << ", " << int(got.b) << ", " << int(got.a);
    }
    std::unique_ptr<RendererGles2> gl = glRenderer(c.width, c.height);
    ASSERT_NE(gl, nullptr);
    Image frame = drawnBy(*gl, c);
    testing_support::FrameDifference d =
        testing_support::compareFrames(reference, frame, c.tolerance);
    EXPECT_EQ(d.pixelsOff, 0) << d;
}

const DrawingCase DRAWINGS[] = {
    {"SolidPicture",
     120,
     100,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(100));
         p.r.clear(UNDER);
         p.quad(p.picture(pattern(40, 30, true)), 30, 40, 40, 30);
     },
     1,
     {{5, 5, UNDER}, {30, 59, {29, 230, 87, 255}}}},
    {"SeeThroughPicture",
     120,
     100,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(100));
         p.r.clear(UNDER);
         p.quad(p.picture(pattern(40, 30, false)), 30, 40, 40, 30);
     },
     1,
     {{30, 45, UNDER}}},
    {"TintedPicture",
     120,
     100,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(100));
         p.r.clear(UNDER);
         p.quad(p.picture(pattern(40, 30, true)), 30, 40, 40, 30, {200, 120, 40, 255});
     },
     1,
     {}},
    {"FadedPicture",
     120,
     100,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(100));
         p.r.clear(UNDER);
         p.quad(p.picture(pattern(40, 30, false)), 30, 40, 40, 30, {255, 255, 255, 128});
         p.quad(p.picture(smooth(30, 30)), 60, 10, 30, 30, {90, 255, 160, 200});
     },
     1,
     {}},
    {"ColouredLayers",
     120,
     100,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(100));
         p.r.clear(BLACK);
         p.colours(0, 0, 120, 100, UNDER, UNDER, UNDER, UNDER);
         const Color4B veil{0, 0, 0, 160}, warm{250, 120, 20, 255};
         p.colours(10, 10, 60, 50, warm, warm, warm, warm);
         p.colours(40, 30, 70, 60, veil, veil, veil, veil);
     },
     1,
     {{20, 80, {250, 120, 20, 255}}, {100, 40, {4, 22, 74, 255}}, {5, 5, UNDER}}},
    {"ColoursBetweenCorners",
     120,
     100,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(100));
         p.r.clear(UNDER);
         p.colours(10, 10, 100, 80, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128},
                   {255, 255, 255, 40});
     },
     2,
     {}},
    {"PictureBetweenPixels",
     120,
     100,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(100));
         p.r.clear(UNDER);
         p.quad(p.picture(smooth(40, 30)), 30.3f, 39.8f, 40, 30);
     },
     // The processor lays a picture at its own size on whole pixels, sharp; the GPU filters it
     // by the fraction it sits off them, which moves the rim's alpha ramp a little.
     8,
     {}},
    {"MagnifiedPicture",
     160,
     140,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(140));
         p.r.clear(UNDER);
         p.quad(p.picture(pattern(16, 12, true)), 10, 10, 48, 36);
         p.quad(p.picture(pattern(10, 10, false)), 70, 20, 75, 110);
     },
     3,
     {}},
    {"ShrunkToHalf",
     120,
     100,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(100));
         p.r.clear(UNDER);
         p.quad(p.picture(smooth(80, 60)), 20, 20, 40, 30);
     },
     3,
     {}},
    {"ShrunkToAnEighth",
     120,
     100,
     [](Painter& p) {
         // A ball's picture of 200 texels drawn 24 pixels wide, upright and turned: sampled
         // from the picture itself, every pixel would take four of the 70 texels it covers.
         p.r.setRenderTarget(0, designViewport(100));
         p.r.clear(UNDER);
         TextureId ball = p.picture(pattern(200, 200, false));
         p.quad(ball, 10.4f, 20.7f, 24, 24);
         p.turned(ball, 80, 50, 25, 25, 20);
         p.quad(ball, 40, 70, 60, 20);
     },
     6,
     {}},
    {"TurnedPicture",
     160,
     160,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(160));
         p.r.clear(UNDER);
         p.turned(p.picture(smooth(50, 40)), 80, 80, 75, 60, 30);
     },
     4,
     {{80, 80, {140, 130, 115, 255}}}},
    {"LetterboxOnAWideFrame",
     160,
     100,
     [](Painter& p) {
         // A 100 x 100 design area, bars of 30 on each side; drawing over its edges stops there.
         p.r.setRenderTarget(0, letterbox(160, 100, 100, 100));
         p.r.clear(UNDER);
         const Color4B warm{250, 120, 20, 255};
         p.colours(-40, 20, 180, 30, warm, warm, warm, warm);
         p.quad(p.picture(pattern(30, 30, true)), 85, 60, 30, 30);
     },
     0,
     {{10, 60, BLACK}, {150, 60, BLACK}, {31, 60, {250, 120, 20, 255}}, {50, 10, UNDER}}},
    {"LetterboxOnATallFrame",
     100,
     200,
     [](Painter& p) {
         // 90 x 160 design points at 1.11 pixels a point: bars of 11.1 rows above and below.
         p.r.setRenderTarget(0, letterbox(100, 200, 90, 160));
         p.r.clear(UNDER);
         const Color4B warm{250, 120, 20, 255};
         p.colours(10, -20, 30, 200, warm, warm, warm, warm);
         p.quad(p.picture(smooth(20, 20)), 50, 150, 30, 30);
     },
     4,
     {{20, 5, BLACK}, {20, 195, BLACK}, {20, 12, {250, 120, 20, 255}}, {80, 100, UNDER}}},
    {"RenderTargetShownUpright",
     120,
     100,
     [](Painter& p) {
         TextureId target = p.r.createRenderTarget(60, 50);
         ASSERT_NE(target, 0u);
         eng::Viewport up = designViewport(50);
         up.rowsFromBottom = true;
         p.r.setRenderTarget(target, up);
         p.r.clear(CLEAR);
         const Color4B red{255, 0, 0, 255}, veil{0, 0, 0, 128};
         p.colours(0, 0, 60, 10, red, red, red, red);  // the target's bottom rows
         p.quad(p.picture(pattern(30, 20, false)), 5, 20, 30, 20);
         p.colours(20, 0, 20, 50, veil, veil, veil, veil);
         p.r.setRenderTarget(0, designViewport(100));
         p.r.clear(UNDER);
         p.quad(target, 40, 30, 60, 50, WHITE, true);
     },
     1,
     {{45, 65, {255, 0, 0, 255}}, {45, 25, UNDER}, {5, 5, UNDER}}},
    {"AtlasPlaceTakenByAnotherPicture",
     120,
     120,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(120));
         p.r.clear(UNDER);
         const Color4B red{255, 0, 0, 255}, green{0, 200, 0, 255};
         TextureId gone = p.picture(test_pictures::solidImage(20, 20, red));
         p.quad(gone, 90, 90, 20, 20);
         p.r.present();
         // A smaller picture in its place, magnified so filtering reaches its every edge: no
         // red of the picture before may show round it.
         p.r.setRenderTarget(0, designViewport(120));
         p.r.clear(UNDER);
         p.quad(gone, 90, 90, 20, 20);
         p.r.destroyTexture(gone);
         TextureId after = p.picture(test_pictures::solidImage(12, 12, green));
         p.quad(after, 10, 10, 72, 72);
         p.quad(gone, 40, 90, 20, 20);  // gone: nothing
     },
     1,
     {{100, 20, {255, 0, 0, 255}}, {12, 100, {0, 200, 0, 255}}, {50, 20, UNDER}}},
    {"ManyPicturesAndColoursInOneRun",
     200,
     120,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(120));
         p.r.clear(UNDER);
         std::vector<TextureId> pictures;
         for (int i = 0; i < 6; ++i)
             pictures.push_back(p.picture(pattern(10 + 3 * i, 9 + i, i % 2)));
         for (int i = 0; i < 6; ++i) {
             Color4B band{static_cast<uint8_t>(40 * i), 200, 90, 255};
             p.colours(30.0f * i, 0, 30, 10, band, band, band, band);
             p.quad(pictures[static_cast<size_t>(i)], 30.0f * i, 20, 10.0f + 3 * i, 9.0f + i);
             p.quad(pictures[static_cast<size_t>(5 - i)], 30.0f * i, 60, 20, 40);
         }
     },
     3,
     {}},
    {"PictureOfItsOwnTexture",
     640,
     340,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(340));
         p.r.clear(UNDER);
         p.quad(p.picture(pattern(600, 300, false)), 20, 20, 600, 300);
         p.quad(p.picture(pattern(30, 20, true)), 0, 0, 30, 20);
     },
     1,
     {}},
    {"PictureWiderThanAPage",
     2200,
     60,
     [](Painter& p) {
         p.r.setRenderTarget(0, designViewport(60));
         p.r.clear(UNDER);
         p.quad(p.picture(pattern(2100, 40, true)), 50, 10, 2100, 40);
     },
     1,
     {}},
    {"RenderTargetWiderThanAPage",
     2200,
     60,
     [](Painter& p) {
         TextureId target = p.r.createRenderTarget(2100, 40);
         ASSERT_NE(target, 0u);
         eng::Viewport up = designViewport(40);
         up.rowsFromBottom = true;
         p.r.setRenderTarget(target, up);
         p.r.clear({250, 120, 20, 255});
         p.quad(p.picture(pattern(40, 30, false)), 2000, 5, 40, 30);
         p.r.setRenderTarget(0, designViewport(60));
         p.r.clear(UNDER);
         p.quad(target, 50, 10, 2100, 40, WHITE, true);
     },
     1,
     {{60, 30, {250, 120, 20, 255}}, {10, 30, UNDER}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RendererGles2Drawing, ::testing::ValuesIn(DRAWINGS),
                         [](const ::testing::TestParamInfo<DrawingCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(RendererGles2Input, WhatCannotBeMadeIsRefusedWithOneLineAndNoId) {
    std::unique_ptr<RendererGles2> gl = glRenderer(64, 64);
    ASSERT_NE(gl, nullptr);
    Image shortImage;
    shortImage.width = shortImage.height = 4;
    shortImage.rgba.resize(10);
    const struct {
        const char* what;
        std::function<TextureId()> make;
    } refusals[] = {
        {"an empty image", [&] { return gl->createTexture(Image()); }},
        {"too few bytes", [&] { return gl->createTexture(shortImage); }},
        {"a target without width", [&] { return gl->createRenderTarget(0, 8); }},
        {"a target of negative height", [&] { return gl->createRenderTarget(8, -3); }},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        eng::LogCapture log;
        EXPECT_EQ(refusal.make(), 0u);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // Nothing half made is left behind: no page was filled for them.
    EXPECT_EQ(gl->pageCount(), 0);
}

// Sprites of many small pictures (the balls, bricks, digits of a round) share a page, so a run of
// them is one draw call whatever picture each shows; a render target or a picture of its own
// costs what it breaks.
class RendererGles2Batching : public ::testing::Test {
protected:
    void SetUp() override {
        gl = glRenderer(200, 200);
        ASSERT_NE(gl, nullptr);
        for (int i = 0; i < 6; ++i) {
            small.push_back(gl->createTexture(pattern(8 + 5 * i, 12 + 2 * i, i % 2 == 0)));
            ASSERT_NE(small.back(), 0u);
        }
        ASSERT_EQ(gl->pageCount(), 1) << "small pictures share one page";
    }

    void start() {
        gl->setRenderTarget(0, designViewport(200));
        gl->clear(UNDER);
    }
    void smallRun(float y) {
        Painter p{*gl};
        for (size_t i = 0; i < small.size(); ++i) {
            p.quad(small[i], 30.0f * i, y, 8.0f + 5 * i, 12.0f + 2 * i);
            const Color4B band{200, 40, 40, 255};
            p.colours(30.0f * i, y + 22, 20, 4, band, band, band, band);
        }
    }

    std::unique_ptr<RendererGles2> gl;
    std::vector<TextureId> small;
};

TEST_F(RendererGles2Batching, ARunOfSmallPicturesAndColoursIsOneDrawCall) {
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        start();
        smallRun(10);
        smallRun(100);
        gl->present();
        EXPECT_EQ(gl->lastFrameDrawCalls(), 1);
        EXPECT_LE(gl->lastFrameTextureBinds(), 1);
    }
    gl->setBatching(false);
    start();
    smallRun(10);
    gl->present();
    EXPECT_EQ(gl->lastFrameDrawCalls(), 12) << "unbatched: a call a quad";
}

TEST_F(RendererGles2Batching, ARenderTargetOrAPictureOfItsOwnCostsItsOwnDraws) {
    TextureId target = gl->createRenderTarget(50, 50);
    ASSERT_NE(target, 0u);
    TextureId backdrop = gl->createTexture(smooth(540, 960));
    ASSERT_NE(backdrop, 0u);
    EXPECT_EQ(gl->pageCount(), 3) << "the page, the target, the backdrop of its own";
    Painter p{*gl};

    start();
    smallRun(10);  // 1
    eng::Viewport up = designViewport(50);
    up.rowsFromBottom = true;
    gl->setRenderTarget(target, up);
    gl->clear(CLEAR);
    smallRun(0);  // 2: into the target
    gl->setRenderTarget(0, designViewport(200));
    smallRun(60);                                  // 3
    p.quad(target, 10, 100, 50, 50, WHITE, true);  // 4
    p.quad(backdrop, -100, 0, 600, 1000);          // 5
    smallRun(180);                                 // 6
    gl->present();
    EXPECT_EQ(gl->lastFrameDrawCalls(), 6);
    EXPECT_GE(gl->lastFrameTextureBinds(), 4);

    // Drawn at a third of its size, the backdrop is sampled from a halving made in the page,
    // so it joins the run of small pictures (after the frame that made the halving).
    for (int frame = 0; frame < 2; ++frame) {
        start();
        smallRun(10);
        p.quad(backdrop, 0, 150, 200, 30);
        smallRun(100);
        gl->present();
    }
    EXPECT_EQ(gl->lastFrameDrawCalls(), 1);
}

TEST_F(RendererGles2Batching, PicturesGoneGiveTheirPlaceToNewOnesAndPagesAreShared) {
    // Many small pictures fill one page before another is made; destroyed ones make room.
    // A page of 2048 holds about a thousand pictures of 60 x 60 (with their borders).
    std::vector<TextureId> more;
    for (int i = 0; i < 600; ++i) more.push_back(gl->createTexture(pattern(60, 60, true)));
    EXPECT_EQ(gl->pageCount(), 1);
    for (TextureId id : more) gl->destroyTexture(id);
    for (int i = 0; i < 600; ++i) ASSERT_NE(gl->createTexture(pattern(60, 60, false)), 0u);
    EXPECT_EQ(gl->pageCount(), 1) << "the new ones take the places of the gone";
    // Own textures come and go with their picture.
    TextureId big = gl->createTexture(smooth(1025, 20));
    EXPECT_EQ(gl->pageCount(), 2);
    gl->destroyTexture(big);
    EXPECT_EQ(gl->pageCount(), 1);
}

}  // namespace
