// Layers: full-screen containers (their corner at their position), and solid-colour layers.
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class Layer : public Node {
public:
    static Layer* create();
    /// Takes the visible size, anchor (0.5, 0.5) and places its corner at its position.
    bool init() override;

public:
    Layer() = default;
};

/// A rectangle of one colour; its colour and opacity are the node's.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
              const Color3B& color) override;

public:
    LayerColor() = default;
};

}  // namespace eng
