// The settings panel: volumes, aim guide, speed, colour-blind mode and reduced motion.
#pragma once

#include "engine/ui/Widget.h"

#include "common/LayerBase.h"

#include <map>

namespace eng {
class LabelAtlas;
class Scene;
namespace ui {
class Button;
}  // namespace ui
}  // namespace eng

/// Shown in a dialog of its own pushed over the menu or the pause dialog, with a still of what
/// it covers behind a veil. Every change is written to the settings store at once; the close
/// button and the back key pop the dialog.
class LayerSettings : public LayerBase {
public:
    using LayerBase::LayerBase;

    enum class Control {
        MUSIC_DOWN = 1,
        MUSIC_UP,
        EFFECTS_DOWN,
        EFFECTS_UP,
        AIM_GUIDE,
        SPEED,
        COLOUR_BLIND,
        REDUCED_MOTION,
        CLOSE,
    };
    /// A volume button moves the volume this many percent.
    static constexpr int VOLUME_STEP = 10;

    PanelName panelName() const override { return PanelName::SETTINGS; }

    /// Pushes the settings dialog over the running scene. Nothing (false) while a scene change
    /// waits, so a second tap in the same frame gap cannot stack a second one.
    static bool open(GameContext& context);
    /// The dialog scene with the panel in it, not pushed (tests).
    static eng::Scene* createDialog(GameContext& context);

    static LayerSettings* create(GameContext& context);
    bool init() override;
    void initView() override;
    void registerTouch() override;
    /// Shows the store's values.
    void refreshData() override;

    /// What a tap on `control` does.
    void press(Control control);
    eng::ui::Button* getControl(Control control) const;
    /// The number a volume row shows (tests).
    eng::LabelAtlas* getMusicLabel() const { return musicLabel_; }
    eng::LabelAtlas* getEffectsLabel() const { return effectsLabel_; }

private:
    void addControl(Control control, const char* picture, const eng::Vec2& at);
    void showSwitch(Control control, bool on);
    /// Pops the dialog the panel is in, when it is the one showing.
    void close();

    std::map<Control, eng::ui::Button*> controls_;  // children
    eng::LabelAtlas* musicLabel_ = nullptr;
    eng::LabelAtlas* effectsLabel_ = nullptr;
};
