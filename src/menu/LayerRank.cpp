// The menu scene's rank panel.
#include "menu/LayerRank.h"

#include "common/NodeTool.h"

// Showing makes the panel visible before the pop-in scale starts; hiding leaves visibility to the
// pop-out, so the panel stays seen while it shrinks.
LayerRank* LayerRank::create(GameContext& context) {
    auto* panel = new LayerRank(context);
    return eng::createWith(panel, panel->init());
}

bool LayerRank::init() { return initPanel(); }

void LayerRank::setShowHide(bool show) {
    if (show) {
        setVisible(true);
        NodeTool::scaleSize(this);
    } else {
        NodeTool::popOutAndHide(this);
    }
}
