// 2D value types shared by the whole engine: points, sizes, rectangles and colours.
#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

/// A point or vector in design points (floats, y up).
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison without a tolerance: values reached through different arithmetic can differ
    // in the last bit and compare unequal.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    /// The unit vector in this direction; the zero vector stays zero.
    Vec2 normalized() const {
        // The length is taken once and tested before dividing, which avoids 0/0. For (3, 4) it is
        // 5, giving (0.6, 0.8).
        float len = length();
        return len > 0.0f ? Vec2(x / len, y / len) : Vec2();
    }
};

// An extent in the same units as Vec2, empty by default. Negative values are stored as given.
struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const {
        return width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
};

// The origin is the corner with the smallest x and y, the lower left with y up, as long as the
// size is not negative.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    // Derived from the origin on each call, so moving the origin moves the far edge too: x 10 and
    // width 5 give 15.
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    bool containsPoint(const Vec2& p) const {
        // All four edges count as inside: Rect(0, 0, 10, 10) contains (10, 10), and two rectangles
        // sharing an edge both contain the points on it. An empty size still contains its origin;
        // a negative one contains nothing.
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
};

/// An 8-bit RGB colour (the tint of a node).
struct Color3B {
    // White by default.
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t ar, uint8_t ag, uint8_t ab) : r(ar), g(ag), b(ab) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
    static constexpr Color3B yellow() { return {255, 255, 0}; }
};

/// An 8-bit RGBA colour.
struct Color4B {
    // Opaque white by default, since alpha starts at 255 too.
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t ar, uint8_t ag, uint8_t ab, uint8_t aa)
        : r(ar), g(ag), b(ab), a(aa) {}
    constexpr bool operator==(const Color4B& o) const {
        // Alpha takes part, so two colours that differ only in opacity are unequal.
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
};

}  // namespace eng
