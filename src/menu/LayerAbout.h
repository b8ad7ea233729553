// The menu scene's panel LayerAbout: an empty full-screen panel that pops in and out.
#pragma once

#include "common/LayerBase.h"

class GameContext;
class MenuScene;

class LayerAbout : public LayerBase {
public:
    using LayerBase::LayerBase;

    PanelName panelName() const override { return PanelName::ABOUT; }
    static LayerAbout* create(GameContext& context, MenuScene* scene);
    bool init() override;

    /// Shown it pops in; hidden it pops out and ends invisible. It takes no touches.
    void setShowHide(bool show) override;
    void refreshData() override {}

protected:
    MenuScene* menuScene_ = nullptr;
};
