// A scene pushed over the running one for a dialog or page, carrying the dialog's name.
#pragma once

#include "engine/scene/Scene.h"

#include "common/PanelName.h"

class DialogScene : public eng::Scene {
public:
    /// An empty scene for the dialog `name`; null when it cannot be made.
    static DialogScene* create(PanelName name);
    PanelName panelName() const { return name_; }

private:
    PanelName name_ = PanelName::NONE;
};
