// The menu scene's rank panel: an empty full-screen panel that pops in and out.
#pragma once

#include "common/LayerBase.h"

class LayerRank : public LayerBase {
public:
    PanelName panelName() const override { return PanelName::RANK; }
    static LayerRank* create();
    bool init() override;

    /// Shown it pops in; hidden it pops out and ends invisible. It takes no touches.
    void setShowHide(bool show) override;
    void refreshData() override {}
};
