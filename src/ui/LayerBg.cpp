// The round's backdrop.
#include "ui/LayerBg.h"

#include "engine/ui/SceneReader.h"

LayerBg* LayerBg::create(GameContext& context) {
    auto* layer = new LayerBg(context);
    return eng::createWith(layer, layer->init());
}

bool LayerBg::init() {
    if (!LayerBase::init()) return false;
    initData();
    initView();
    return true;
}

void LayerBg::initView() {
    // A missing or broken backdrop is logged by the reader; the round plays on a bare field.
    if (eng::Node* backdrop = eng::ui::SceneReader::getInstance()->createNodeWithSceneFile(
            "publish/01gameScene.json")) {
        addChild(backdrop, 0);
    }
}
