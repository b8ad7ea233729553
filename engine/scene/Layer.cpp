// Layers and colour layers.
#include "engine/scene/Layer.h"

#include "engine/render/Renderer.h"
#include "engine/scene/NodeServices.h"

namespace eng {
// Builds nodes sized to the visible area, and rectangles of one colour. Both LayerColor create
// functions and its init end in initWithColor, which runs Layer::init first for the anchor
// settings and then replaces the size and stores the colour as the node's own colour and opacity.
// Drawing takes its look from the arguments, so a tint from cascading parents is already in it.
Layer* Layer::create() { return createNode<Layer>(); }

bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(NodeServices::visibleSizeInUse());
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size size = NodeServices::visibleSizeInUse();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    return eng::createWith(layer, layer->initWithColor(color, width, height));
}

// Black with zero opacity: draw returns early for it until the opacity is raised.
bool LayerColor::init() {
    Size size = NodeServices::visibleSizeInUse();
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

// The corners are taken to world space here, then joined as two triangles, p0-p1-p2 and p0-p2-p3,
// sharing a diagonal.
void LayerColor::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
                      const Color3B& color) {
    if (opacity == 0) return;
    const Size& s = getContentSize();
    Color4B c(color.r, color.g, color.b, opacity);
    Vec2 p0 = world.apply({0, 0}), p1 = world.apply({s.width, 0});
    Vec2 p2 = world.apply({s.width, s.height}), p3 = world.apply({0, s.height});
    Vertex v[6] = {{p0.x, p0.y, 0, 0, c}, {p1.x, p1.y, 0, 0, c}, {p2.x, p2.y, 0, 0, c},
                   {p0.x, p0.y, 0, 0, c}, {p2.x, p2.y, 0, 0, c}, {p3.x, p3.y, 0, 0, c}};
    renderer.drawTriangles(0, v, 6);
}

}  // namespace eng
