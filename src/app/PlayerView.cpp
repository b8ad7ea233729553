// What a program playing the game sees besides the snapshot.
#include "app/PlayerView.h"

#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

#include "app/GameScene.h"
#include "menu/LayerMenu.h"
#include "menu/LayerStore.h"
#include "objects/ObjTags.h"
#include "ui/ReviveOfferFrame.h"

namespace {

// The world-space middle of the first visible widget tagged `tag` inside a visible `Panel` of
// the running scene: where a player sees that button.
template <typename Panel>
std::optional<eng::Vec2> findButton(int tag) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return std::nullopt;
    std::optional<eng::Vec2> found;
    // A std::function, because the lambda has to call itself by name. The walk goes depth first,
    // each node before its children.
    std::function<void(eng::Node*, bool)> walk = [&](eng::Node* node, bool inPanel) {
        // A hidden node ends its whole branch, so a visible button under a hidden parent is not
        // reported. Once found is set, the remaining siblings return here at once.
        if (found || !node || !node->isVisible()) return;
        // inPanel is a copy for each call: it stays true for everything below the panel and does
        // not leak to the panel's siblings.
        inPanel = inPanel || dynamic_cast<Panel*>(node) != nullptr;
        if (inPanel && node->getTag() == tag && dynamic_cast<eng::ui::Widget*>(node)) {
            const eng::Size& size = node->getContentSize();
            // The point is in the node's own space, measured from its bottom left corner: a 100 by
            // 40 button gives (50, 20) before the conversion to world space.
            found = node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
            return;
        }
        for (eng::Node* child : node->getChildren()) walk(child, inPanel);
    };
    walk(scene, false);
    return found;
}

}  // namespace

std::optional<eng::Vec2> PlayerView::buttonPlace(Button button) {
    switch (button) {
        case Button::MENU_PLAY:
            return findButton<LayerMenu>(LayerMenu::TAG_PLAY);
        case Button::REVIVE_WATCH:
            return findButton<ReviveOfferFrame>(ReviveOfferFrame::TAG_WATCH);
        case Button::STORE_CLOSE:
            return findButton<LayerStore>(LayerStore::TAG_CLOSE);
    }
    return std::nullopt;
}

bool PlayerView::castThroughField(const eng::Vec2& from, const eng::Vec2& to,
                                  const std::function<bool(const FieldHit&)>& visit) {
    // The cast gives null both for no running scene and for a scene of another type, so both cases
    // end in the false below.
    auto* round = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
    const eng::PhysicsWorld* world = round ? round->getPhysicsWorld() : nullptr;
    if (!world || !visit) return false;
    world->rayCast(from, to, [&](const eng::PhysicsRayCastInfo& hit) {
        eng::Node* node = hit.shape->getBody() ? hit.shape->getBody()->getNode() : nullptr;
        // True tells the ray cast to go on, so a shape without a node does not cut the line short.
        if (!node) return true;
        const int tag = node->getTag();
        if (tag != TAG_BLOCK && tag != TAG_WALL) return true;
        FieldHit seen;
        seen.isBlock = tag == TAG_BLOCK;
        // For a wall blockAt keeps its default value, so it means something only when isBlock is
        // set.
        if (seen.isBlock) seen.blockAt = node->getPosition();
        seen.point = hit.point;
        seen.normal = hit.normal;
        seen.fraction = hit.fraction;
        return visit(seen);
    });
    // True says that the field was searched, even if the line met nothing or the visitor stopped
    // early.
    return true;
}
