// Test fixture for the two shops: a real menu scene, a shop opened over it, drags and taps.
#pragma once

#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

#include "menu/LayerBuy.h"
#include "menu/LayerBuyHero.h"
#include "menu/LayerShopBase.h"
#include "menu/MenuScene.h"
#include "support/GameTest.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

class ShopTest : public GameTest {
protected:
    /// Builds and runs a menu scene (its shops hidden) and lets one frame pass.
    void buildMenu() {
        menu = MenuScene::createScene(*context);
        ASSERT_NE(menu, nullptr);
        eng::Director::getInstance()->runWithScene(menu);
        frames(1);
        ASSERT_NE(menu->getBuyLayer(), nullptr);
        ASSERT_NE(menu->getBuyHeroLayer(), nullptr);
    }

    /// Opens a shop as the main menu does and lets its first frame centre an item.
    void open(LayerShopBase* shop) {
        shop->setShowHide(true);
        frames(1);
    }

    static std::string text(const eng::LabelAtlas* label) {
        return label ? label->getString() : "<no label>";
    }

    /// Where a node's position lies on the screen.
    static eng::Vec2 onScreen(const eng::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    }

    /// Press and release on a node, a frame after each.
    void tap(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        eng::Vec2 at = onScreen(node);
        touch(eng::TouchPhase::Began, at.x, at.y);
        frames(1);
        touch(eng::TouchPhase::Ended, at.x, at.y);
        frames(1);
    }

    static eng::ui::Widget* widget(const LayerShopBase* shop, int tag) {
        return dynamic_cast<eng::ui::Widget*>(
            shop->getUiRoot() ? shop->getUiRoot()->getChildByTag(tag) : nullptr);
    }

    /// A drag along the carousel made of `moves` touch moves of `step` points each.
    void dragBy(float step, int moves, float x = 270, float y = 480) {
        touch(eng::TouchPhase::Began, x, y);
        for (int i = 1; i <= moves; ++i) {
            frames(1);
            touch(eng::TouchPhase::Moved, x + step * i, y);
        }
        frames(1);
        touch(eng::TouchPhase::Ended, x + step * moves, y);
        frames(1);
    }

    /// Scrolls a shown shop to `offset` in separate drags of at most 300 points, each in one
    /// move and inside the screen.
    void scrollTo(const LayerShopBase* shop, float offset) {
        float left = offset - shop->getScrollOffset();
        while (left != 0) {
            float step = left > 300 ? 300 : (left < -300 ? -300 : left);
            float x = step < 0 ? 500.0f : 40.0f;
            touch(eng::TouchPhase::Began, x, 480);
            frames(1);
            touch(eng::TouchPhase::Moved, x + step, 480);
            frames(1);
            touch(eng::TouchPhase::Ended, x + step, 480);
            frames(1);
            left -= step;
        }
    }

    /// The scroll offset that puts item `index` in the centre window (at the start, item 0).
    static float centring(int index) { return -90.0f - 180.0f * index; }

    /// The floating tips currently on a shop.
    static int tipsOn(const LayerShopBase* shop, const std::string& message) {
        int count = 0;
        for (const eng::Node* child : shop->getChildren()) {
            auto* tip = dynamic_cast<const eng::LabelBMFont*>(child);
            if (tip && tip->getString() == message) ++count;
        }
        return count;
    }

    MenuScene* menu = nullptr;
};

}  // namespace testing_support
