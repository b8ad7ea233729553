// Dialog scenes.
#include "common/DialogScene.h"

#include "engine/director/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace {

// Both orders are negative so that dialog content at z-order 0 or more is drawn over them, and the
// still has the lower one so that the veil tints it.
constexpr int STILL_Z = -2;
constexpr int VEIL_Z = -1;

}  // namespace

DialogScene* DialogScene::create(PanelName name) {
    auto* scene = new DialogScene();
    scene->name_ = name;
    return eng::createWith(scene, scene->init());
}

DialogScene* DialogScene::createOver(PanelName name, eng::Scene* below, const eng::Color4B& veil) {
    DialogScene* scene = create(name);
    if (!scene) return nullptr;
    eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (below) {
        eng::RenderTexture* still = eng::RenderTexture::renderScene(
            below, static_cast<int>(visible.width), static_cast<int>(visible.height));
        // A still that cannot be made does not fail the dialog: the scene goes on with the veil
        // alone, as it does for a null `below`.
        if (still) {
            if (eng::Sprite* picture = eng::Sprite::createWithTexture(still->getTexture())) {
                picture->setPosition(visible.width * 0.5f, visible.height * 0.5f);
                // The picture comes back from the render target upside down.
                picture->setFlippedY(true);
                scene->addChild(picture, STILL_Z);
            }
        }
    }
    if (auto* layer = eng::LayerColor::create(veil, visible.width, visible.height)) {
        scene->addChild(layer, VEIL_Z);
    }
    // Null comes back only when the scene itself could not be made; a missing picture or veil goes
    // unreported.
    return scene;
}
