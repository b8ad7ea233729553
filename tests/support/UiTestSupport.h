// Fixture for widget and reader tests: a throw-away assets root with generated pictures and fonts.
#pragma once

#include "engine/base/FileUtils.h"
#include "engine/scene/Texture2D.h"

#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ui_test {

/// A valid RGBA PNG of one colour (stored, uncompressed deflate blocks).
inline std::string makePng(int width, int height) {
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
    };
    auto crc = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        std::string body = std::string(type, 4) + data;
        out += body;
        be32(out, crc(body));
    };
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < width; ++x) raw += std::string("\xC0\x80\x40\xFF", 4);
    }
    std::string z = "\x78\x01";
    size_t pos = 0;
    do {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z += raw.substr(pos, n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    be32(ihdr, static_cast<uint32_t>(width));
    be32(ihdr, static_cast<uint32_t>(height));
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

/// The test font "fonts/t.fnt" (line height 20, page "fonts/t.png" of 64 x 64):
/// '0' 10x14 at offset (1, 3) advancing 12; '1' 8x14 at (0, 3) advancing 9; 'W' 16x14 advancing
/// only 14; ' ' no picture, advancing 6; U+00E9 8x16 at (0, 1) advancing 8.
inline const char* testFont() {
    return "info face=\"Test\" size=20\n"
           "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
           "page id=0 file=\"t.png\"\n"
           "chars count=5\n"
           "char id=48 x=0 y=0 width=10 height=14 xoffset=1 yoffset=3 xadvance=12 page=0\n"
           "char id=49 x=10 y=0 width=8 height=14 xoffset=0 yoffset=3 xadvance=9 page=0\n"
           "char id=87 x=20 y=0 width=16 height=14 xoffset=0 yoffset=3 xadvance=14 page=0\n"
           "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=6 page=0\n"
           "char id=233 x=40 y=0 width=8 height=16 xoffset=0 yoffset=1 xadvance=8 page=0\n";
}

/// A fresh director with its assets root in a temporary folder that the test fills.
class UiTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        char pattern[] = "/tmp/quobo-ui-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        ASSERT_TRUE(eng::FileUtils::getInstance().setAssetsRoot(root_));
        // The picture cache is keyed by name; names here must not meet those of other tests.
        eng::TextureCache::getInstance().removeAllTextures();
    }

    void TearDown() override {
        EngineTest::TearDown();
        eng::TextureCache::getInstance().removeAllTextures();
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    void writeFile(const std::string& name, const std::string& content) {
        std::filesystem::path path = std::filesystem::path(root_) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    void writePng(const std::string& name, int width, int height) {
        writeFile(name, makePng(width, height));
    }
    void writeTestFont() {
        writeFile("fonts/t.fnt", testFont());
        writePng("fonts/t.png", 64, 64);
    }

    std::string root_;
};

}  // namespace ui_test
