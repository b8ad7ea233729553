// Dialog scenes.
#include "common/DialogScene.h"

#include "engine/scene/Node.h"

DialogScene* DialogScene::create(PanelName name) {
    auto* scene = new DialogScene();
    scene->name_ = name;
    return eng::createWith(scene, scene->init());
}
