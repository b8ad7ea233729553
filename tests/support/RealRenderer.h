// Test helper: draw real pixels with the processor's renderer for a while, then go back to
// headless.
#pragma once

#include "engine/anim/ArmatureDataManager.h"
#include "engine/backend/RendererSoftware.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"

#include "app/AppDelegate.h"
#include "ui/ReviveOfferFrame.h"

#include <memory>

namespace testing_support {

/// Textures belong to the renderer that made them, so everything holding them (scenes, sheets,
/// animations, the picture cache) is dropped on the way in and again on the way out.
class RealRenderer {
public:
    explicit RealRenderer(eng::Renderer* headless, int width = 540, int height = 960)
        : headless_(headless), drawer_(std::make_unique<eng::RendererSoftware>(width, height)) {
        if (!drawer_) return;
        dropRendererResources();
        eng::Director::getInstance()->setRenderer(drawer_.get());
    }
    ~RealRenderer() {
        if (!drawer_) return;
        dropRendererResources();
        eng::Director::getInstance()->setRenderer(headless_);
    }
    RealRenderer(const RealRenderer&) = delete;
    RealRenderer& operator=(const RealRenderer&) = delete;

    explicit operator bool() const { return drawer_ != nullptr; }
    eng::RendererSoftware* get() const { return drawer_.get(); }

    static void dropRendererResources() {
        eng::Director::getInstance()->reset();
        // A reset forgets the design area; the game's scenes are laid out for theirs.
        AppDelegate::setDesignArea();
        // Animation descriptions stay registered with their frames, or both go.
        eng::ArmatureDataManager::getInstance()->removeAll();
        eng::SpriteFrameCache::getInstance().removeSpriteFrames();
        eng::TextureCache::getInstance().removeAllTextures();
        eng::AutoreleasePool::getInstance().clear();
    }

private:
    eng::Renderer* headless_;
    std::unique_ptr<eng::RendererSoftware> drawer_;
};

}  // namespace testing_support
