// The round's recall button: shown once a shot's last ball has left, it calls every ball home.
#pragma once

#include "engine/scene/Node.h"

namespace eng {
namespace ui {
class Button;
}  // namespace ui
}  // namespace eng

class GameRun;

class GameContext;

class RecallButton : public eng::Node {
public:
    explicit RecallButton(GameContext& context) : context_(context) {}

    static constexpr const char* PICTURE = "ui/recall.png";
    /// Beside the speed button, in the HUD's top band: clear of the field and the level.
    static constexpr float X = 144.0f;
    static constexpr float Y_FROM_TOP = 118.0f;
    static constexpr float SCALE = 0.8f;

    /// The button for `run` (the round's game layer, not retained: both are the round scene's
    /// children).
    static RecallButton* create(GameContext& context, GameRun* run);
    bool init() override;
    /// Shown exactly while the round may recall its balls and is the running scene.
    void update(float dt) override;

    eng::ui::Button* getButton() const { return button_; }

private:
    GameContext& context_;
    GameRun* run_ = nullptr;
    eng::ui::Button* button_ = nullptr;  // child
};
