// Fuzz target: sprite sheets (property lists of frames) over a real sheet picture.
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::scratchRoot();
    fuzz::writeAsset("fuzz/input.plist", data, size);
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
    frames.removeSpriteFrames();
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    if (frames.addSpriteFramesWithFile("fuzz/input.plist", "tishiAnimation/tishiAnimation0.png")) {
        // The real sheet's frame names, so a sheet that keeps them is drawn as well.
        for (const char* name : {"tishi_hand.png", "tishi_trail.png"}) {
            if (eng::Sprite* sprite = frames.createSprite(name)) scene->addChild(sprite);
        }
        fuzz::frames(1);
    }
    director->reset();
    frames.removeSpriteFrames();
    return 0;
}
