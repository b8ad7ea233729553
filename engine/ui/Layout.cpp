// Widget container.
#include "engine/ui/Layout.h"

#include "engine/render/Renderer.h"

namespace eng {
namespace ui {

// Fills the layout's content rectangle with one tinted colour, sent to the renderer as two
// triangles in world space.
Layout::Layout() = default;

Layout* Layout::create() { return createNode<Layout>(); }

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0.0f, 0.0f));
    return true;
}

void Layout::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
                  const Color3B& color) {
    // The two opacities multiply and round down: 128 with 128 gives 64, while 1 with 254 gives 0
    // and draws nothing.
    unsigned alpha = static_cast<unsigned>(backgroundOpacity_) * opacity / 255;
    if (alpha == 0) return;
    const Size& s = getContentSize();
    Color4B c(static_cast<uint8_t>(backgroundColor_.r * color.r / 255),
              static_cast<uint8_t>(backgroundColor_.g * color.g / 255),
              static_cast<uint8_t>(backgroundColor_.b * color.b / 255),
              static_cast<uint8_t>(alpha));
    // Each corner is transformed on its own, so a rotated or skewed layout keeps its true outline.
    Vec2 p0 = world.apply({0, 0}), p1 = world.apply({s.width, 0});
    Vec2 p2 = world.apply({s.width, s.height}), p3 = world.apply({0, s.height});
    // Both triangles share the diagonal p0 to p2 and wind the same way.
    Vertex v[6] = {{p0.x, p0.y, 0, 0, c}, {p1.x, p1.y, 0, 0, c}, {p2.x, p2.y, 0, 0, c},
                   {p0.x, p0.y, 0, 0, c}, {p2.x, p2.y, 0, 0, c}, {p3.x, p3.y, 0, 0, c}};
    renderer.drawTriangles(0, v, 6);
}

}  // namespace ui
}  // namespace eng
