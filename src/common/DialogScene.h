// A scene pushed over the running one for a dialog or page, carrying the dialog's name.
#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

#include "common/PanelName.h"

class DialogScene : public eng::Scene {
public:
    /// An empty scene for the dialog `name`; null when it cannot be made.
    static DialogScene* create(PanelName name);
    /// A scene for the dialog `name` that shows a still picture of `below` (the scene it is
    /// pushed over, which is paused beneath it) under a full-screen `veil`; the dialog's own
    /// content goes on top at z-order 0 or more. `below` may be null: the veil alone.
    static DialogScene* createOver(PanelName name, eng::Scene* below, const eng::Color4B& veil);
    PanelName panelName() const { return name_; }

private:
    PanelName name_ = PanelName::NONE;
};
