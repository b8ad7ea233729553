// The menu scene's about panel.
#include "menu/LayerAbout.h"

#include "common/NodeTool.h"

// Makes a panel that is set visible before its pop-in starts, while hiding leaves it to
// popOutAndHide to make it invisible at the end.
LayerAbout* LayerAbout::create(GameContext& context, MenuScene* scene) {
    auto* panel = new LayerAbout(context);
    panel->menuScene_ = scene;
    return eng::createWith(panel, panel->init());
}

bool LayerAbout::init() { return initPanel(); }

void LayerAbout::setShowHide(bool show) {
    if (show) {
        setVisible(true);
        NodeTool::scaleSize(this);
    } else {
        NodeTool::popOutAndHide(this);
    }
}
