// Pictures made in code for the renderer tests: one colour, or a texel pattern that shows a texel
// out of place.
#pragma once

#include "engine/base/Types.h"
#include "engine/render/Renderer.h"

#include <cstddef>
#include <cstdint>

namespace test_pictures {

/// An image of one colour.
inline eng::Image solidImage(int width, int height, const eng::Color4B& color) {
    eng::Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = color.r;
        image.rgba[i + 1] = color.g;
        image.rgba[i + 2] = color.b;
        image.rgba[i + 3] = color.a;
    }
    return image;
}

/// A picture whose every texel differs from its neighbours, with see-through columns when not
/// opaque, so a texel drawn in the wrong place or blended the wrong way shows.
inline eng::Image pattern(int width, int height, bool opaque) {
    eng::Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>((x / 3 + y / 5) % 2 ? 230 : 20);
            p[2] = static_cast<uint8_t>(y * 3);
            p[3] = static_cast<uint8_t>(opaque ? 255 : (x % 7 == 0 ? 0 : x % 7 == 1 ? 90 : 255));
        }
    }
    return image;
}

}  // namespace test_pictures
