// The frame loop.
#include "engine/backend/RunLoop.h"

#include "engine/anim/ArmatureDataManager.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/backend/Backend.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"

namespace eng {

long runFrames(Backend& backend, long maxFrames) {
    Director* director = Director::getInstance();
    long frames = 0;
    while (maxFrames < 0 || frames < maxFrames) {
        if (director->isEnded() || !backend.pollEvents()) break;
        float delta = backend.frameDelta();
        // The tick advances the simulated clock itself, once, so seeded runs stay in step
        // with the frames actually ticked.
        if (director->isAnimating()) director->mainLoop(delta);
        ++frames;
        if (director->isEnded()) break;
        backend.waitForNextFrame();
    }
    return frames;
}

void shutDownEngine() {
    Director* director = Director::getInstance();
    director->reset();
    // Frames and animations point at textures of this renderer: a later run has another.
    ArmatureDataManager::getInstance()->removeAll();
    SpriteFrameCache::getInstance().removeSpriteFrames();
    TextureCache::getInstance().removeAllTextures();
    AutoreleasePool::getInstance().clear();
    LabelTTF::purgeFontCache();
    if (AudioPlayer* audio = director->getAudioPlayer()) audio->end();
    director->setRenderer(nullptr);
    director->setAudioPlayer(nullptr);
    director->setKeyValueStore(nullptr);
}

}  // namespace eng
