// A plain widget container, optionally filled with one colour.
#pragma once

#include "engine/ui/Widget.h"

namespace eng {
namespace ui {

/// Anchor (0, 0), touch disabled: it holds other widgets and, with a background colour,
/// fills its content rectangle (drawn with the layout's own opacity and colour tint).
class Layout : public Widget {
public:
    static Layout* create();
    bool init() override;

    void setBackGroundColor(const Color3B& color) { backgroundColor_ = color; }
    const Color3B& getBackGroundColor() const { return backgroundColor_; }
    /// 0 (the default) draws no background.
    void setBackGroundColorOpacity(uint8_t opacity) { backgroundOpacity_ = opacity; }
    uint8_t getBackGroundColorOpacity() const { return backgroundOpacity_; }

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
              const Color3B& color) override;

public:
    Layout();

private:
    Color3B backgroundColor_;
    uint8_t backgroundOpacity_ = 0;
};

}  // namespace ui
}  // namespace eng
