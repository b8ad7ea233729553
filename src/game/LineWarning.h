// The warning before the losing line: the line and the row that would reach it glow while aiming.
#pragma once

#include "engine/scene/Node.h"

namespace eng {
class Sprite;
}

class GameRun;

/// Draws over the field and changes nothing in it. While the player aims and the next row
/// shift would bring a brick down to the losing line, a red glow over that row and over the line
/// pulses gently; with reduced motion on it stays still at the middle of the pulse.
class GameContext;

class LineWarning : public eng::Node {
public:
    explicit LineWarning(GameContext& context) : context_(context) {}

    static constexpr const char* ROW_PICTURE = "ui/warnRow.png";
    static constexpr const char* LINE_PICTURE = "ui/warnLine.png";
    /// One pulse, in seconds, and the glow's opacity at its two ends.
    static constexpr float PULSE_SECONDS = 1.6f;
    static constexpr float LOW_OPACITY = 70.0f;
    static constexpr float HIGH_OPACITY = 200.0f;

    /// A warning for `run` (the round's game layer, not retained: both are the round scene's
    /// children).
    static LineWarning* create(GameContext& context, GameRun* run);
    bool init() override;
    void update(float dt) override;

    /// The glow is up now (tests).
    bool isShown() const;
    const eng::Sprite* getRowGlow() const { return row_; }
    const eng::Sprite* getLineGlow() const { return line_; }
    /// The opacity of a pulse `seconds` in (still: the middle, whatever the time).
    static float opacityAt(float seconds, bool still);

private:
    GameContext& context_;
    bool isAiming() const;
    void show(bool shown);

    GameRun* run_ = nullptr;
    eng::Sprite* row_ = nullptr;   // child
    eng::Sprite* line_ = nullptr;  // child
    float seconds_ = 0.0f;
};
