// The round's speed button: shown while a shot flies, it steps the shot through 1x, 2x and 4x.
#pragma once

#include "engine/scene/Node.h"

namespace eng {
namespace ui {
class Button;
}  // namespace ui
}  // namespace eng

class GameContext;

class SpeedButton : public eng::Node {
public:
    explicit SpeedButton(GameContext& context) : context_(context) {}

    /// In the HUD's top band, under the pause and help buttons: clear of the field.
    static constexpr float X = 74.0f;
    static constexpr float Y_FROM_TOP = 118.0f;
    static constexpr float SCALE = 0.8f;

    static SpeedButton* create(GameContext& context);
    /// The button's picture for a speed of 1, 2 or 4 (1 for any other).
    static const char* pictureOf(int speed);
    bool init() override;
    /// Follows the shot: hidden unless one flies, and showing the speed it runs at.
    void update(float dt) override;

    eng::ui::Button* getButton() const { return button_; }
    /// The speed the picture shows (1, 2 or 4).
    int getShownSpeed() const { return shown_; }

private:
    GameContext& context_;
    void show(int speed);

    eng::ui::Button* button_ = nullptr;  // child
    int shown_ = 0;
};
