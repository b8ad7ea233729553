// The picture cache: asset pictures are PNG files of a sane size, and nothing else is decoded.
#include "engine/backend/RendererHeadless.h"
#include "engine/backend/RendererSoftware.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"

#include "support/UiTestSupport.h"

#include <SDL2/SDL.h>  // tests get no SDL include path
#include <gtest/gtest.h>

#include <string>

namespace {

// A 2 x 2 picture in the Windows bitmap format, as SDL writes it.
std::string bitmapFile() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    std::string bytes;
    if (!surface) return bytes;
    SDL_FillRect(surface, nullptr, 0xFF00FF00u);
    char buffer[4096];
    SDL_RWops* rw = SDL_RWFromMem(buffer, sizeof buffer);
    if (rw && SDL_SaveBMP_RW(surface, rw, 0) == 0) {
        bytes.assign(buffer, static_cast<size_t>(SDL_RWtell(rw)));
    }
    if (rw) SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    return bytes;
}

// A 1 x 1 GIF.
std::string gifFile() {
    const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 1,   0,    1, 0, 0x80, 0,
                                   0,   0,   0,   0,   255, 255, 255, ',',  0, 0, 0,    0,
                                   1,   0,   1,   0,   0,   2,   2,   0x44, 1, 0, ';'};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A valid PNG whose header claims `width` x `height`, with only one row of pixels behind it.
std::string pngClaiming(uint32_t width, uint32_t height) {
    std::string png = ui_test::makePng(1, 1);
    // The IHDR payload starts after the signature (8), the length (4) and the type (4); the
    // chunk's check sum no longer matches, which a size check must not need to look at.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
        png[20 + i] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
    }
    return png;
}

class TextureCacheTest : public ui_test::UiTest {
protected:
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::TextureCache::getInstance().removeAllTextures();
        eng::AutoreleasePool::getInstance().clear();
        eng::Director::getInstance()->setRenderer(nullptr);
        renderer_.reset();
        UiTest::TearDown();
    }
    void install(std::unique_ptr<eng::Renderer> renderer) {
        renderer_ = std::move(renderer);
        eng::Director::getInstance()->setRenderer(renderer_.get());
        eng::Director::getInstance()->setFrameSize(540, 960);
    }
    // One frame showing only a sprite of the asset picture `name`.
    void drawOnly(const std::string& name) {
        eng::Scene* scene = eng::Scene::create();
        eng::Sprite* sprite = eng::Sprite::create(name);
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(100, 100);
        scene->addChild(sprite);
        eng::Director::getInstance()->runWithScene(scene);
        eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
    }
    std::unique_ptr<eng::Renderer> renderer_;
};

TEST_F(TextureCacheTest, PicturesAreDecodedWhenFirstDrawn) {
    auto software = std::make_unique<eng::RendererSoftware>(540, 960);
    eng::RendererSoftware* raw = software.get();
    install(std::move(software));
    writeFile("pictures/good.png", ui_test::makePng(3, 2));
    // A sane header (the signature and the whole first chunk) with no pixel data behind it.
    writeFile("pictures/cut.png", ui_test::makePng(3, 2).substr(0, 33));

    eng::LogCapture log;
    eng::Texture2D* good = eng::TextureCache::getInstance().addImage("pictures/good.png");
    eng::Texture2D* cut = eng::TextureCache::getInstance().addImage("pictures/cut.png");
    ASSERT_NE(good, nullptr);
    ASSERT_NE(cut, nullptr) << "only the header is read before the first draw";
    EXPECT_TRUE(good->isDeferred());
    EXPECT_EQ(cut->getContentSize(), eng::Size(3, 2)) << "sizes come from the header";
    EXPECT_TRUE(log.lines().empty());

    drawOnly("pictures/good.png");
    EXPECT_FALSE(good->isDeferred());
    EXPECT_NE(good->getId(), 0u);
    EXPECT_EQ(raw->lastFrameDrawCalls(), 1);

    drawOnly("pictures/cut.png");
    EXPECT_EQ(raw->lastFrameDrawCalls(), 0) << "a picture that cannot be decoded draws nothing";
    EXPECT_EQ(cut->getId(), 0u);
    ASSERT_EQ(log.lines().size(), 1u) << "logged once, not on every frame";
    EXPECT_NE(log.lines()[0].find("pictures/cut.png"), std::string::npos) << log.lines()[0];
    eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(TextureCacheTest, ARendererWithoutPixelsGetsTheSizeOnly) {
    auto headless = std::make_unique<eng::RendererHeadless>();
    eng::RendererHeadless* raw = headless.get();
    install(std::move(headless));
    // Its pixels are never decoded, so even a picture cut short after its header draws.
    writeFile("pictures/cut.png", ui_test::makePng(5, 4).substr(0, 33));
    drawOnly("pictures/cut.png");
    eng::Texture2D* texture = eng::TextureCache::getInstance().addImage("pictures/cut.png");
    int w = 0, h = 0;
    ASSERT_TRUE(raw->textureSize(texture->getId(), w, h));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 4);
}

TEST_F(TextureCacheTest, DecodingUpFrontRefusesWhatCannotBeDecoded) {
    install(std::make_unique<eng::RendererHeadless>());
    writeFile("pictures/cut.png", ui_test::makePng(3, 2).substr(0, 33));
    eng::TextureCache::getInstance().setDecodeOnFirstUse(false);
    eng::LogCapture log;
    eng::Texture2D* texture = eng::TextureCache::getInstance().addImage("pictures/cut.png");
    eng::TextureCache::getInstance().setDecodeOnFirstUse(true);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(TextureCacheTest, OnlyPngPicturesOfASaneSizeAreLoaded) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;  // in the one log line; null: the picture loads
    };
    const Case cases[] = {
        {"pictures/good.png", ui_test::makePng(3, 2), nullptr},
        {"pictures/bitmap.png", bitmapFile(), "not a PNG"},
        {"pictures/any.gif", gifFile(), "not a PNG"},
        {"pictures/any.ppm", std::string("P6\n1 1\n255\n\x10\x20\x30", 14), "not a PNG"},
        {"pictures/huge.png", pngClaiming(100000, 100000), "too large"},
        {"pictures/wide.png", pngClaiming(70000, 1), "too large"},
        {"pictures/empty.png", pngClaiming(0, 5), "no pixels"},
        {"pictures/short.png", std::string("\x89PNG\r\n\x1a\n", 8), "not a PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        writeFile(c.name, c.bytes);
        eng::LogCapture log;
        eng::Texture2D* texture = eng::TextureCache::getInstance().addImage(c.name);
        if (!c.reason) {
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->getPixelsWide(), 3);
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        EXPECT_EQ(texture, nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.name), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
    }
}

}  // namespace
