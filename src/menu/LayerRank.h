// The menu scene's rank panel: an empty full-screen panel that pops in and out.
#pragma once

#include "common/LayerBase.h"

class GameContext;

class LayerRank : public LayerBase {
public:
    using LayerBase::LayerBase;

    PanelName panelName() const override { return PanelName::RANK; }
    static LayerRank* create(GameContext& context);
    bool init() override;

    /// Shown it pops in; hidden it pops out and ends invisible. It takes no touches.
    void setShowHide(bool show) override;
    void refreshData() override {}
};
