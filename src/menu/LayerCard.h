// A menu card: a picture centred on the screen with words written on it and a close button.
#pragma once

#include "engine/base/Types.h"
#include "engine/ui/Widget.h"

#include "common/LayerBase.h"

#include <string>

namespace eng {
class GameContext;
class LabelBMFont;
class Ref;
namespace ui {
class Button;
}  // namespace ui
}  // namespace eng

class MenuScene;

/// The statistics and daily cards share this: shown, the card swallows every touch so nothing
/// of the menu beneath reacts; its close button (top left, as every page's back button) hides
/// it. Positions on the card are given in the card picture's own rows, from its top edge.
class LayerCard : public LayerBase {
public:
    using LayerBase::LayerBase;

    static constexpr int TAG_CLOSE = 540000;
    static constexpr const char* FONT = "fonts/hud.fnt";

    void registerTouch() override;
    void setShowHide(bool show) override;
    /// Button sound on press; on release the close button hides the card, other tags go to
    /// `pressed`.
    void touchEvent(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

protected:
    /// Builds the card from `picture` (`cardHeight` tall) and the close button.
    void buildCard(const char* picture, float cardHeight);
    /// The screen height of the card picture's row `fromTop`.
    float rowY(float fromTop) const;
    /// Words in the HUD font at `at`, anchored by `anchor` (0 left, 0.5 centre, 1 right).
    eng::LabelBMFont* addWords(const std::string& text, const eng::Vec2& at, float anchorX,
                               float scale, const eng::Color3B& colour);
    /// A button with `picture` and `tag` at `at`, heard by `touchEvent`.
    eng::ui::Button* addButton(const char* picture, int tag, const eng::Vec2& at);
    virtual void pressed(int tag) { (void)tag; }

    MenuScene* menuScene = nullptr;
    float cardTop = 0.0f;
};
