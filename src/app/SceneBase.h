// Base of the game's two scenes: a scene with its own physics world and the refresh hook.
#pragma once

#include "engine/scene/Scene.h"

class SceneBase : public eng::Scene {
public:
    /// Saved data changed (a rewarded video paid out): redraw every panel.
    virtual void refreshData() {}
};
