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

#include <utility>

namespace eng {
namespace {

// Each pass checks for an end, polls events, reads the frame time and ticks the director; the
// result tells the caller whether a frame ran and whether it was the last. The looping and the
// single-frame entry points share this step, so both follow the same batch rule, held in a
// function-local static. Shutdown clears that rule along with the caches.
enum class Frame { NONE, RAN, RAN_LAST };

FrameBatch& frameBatch() {
    static FrameBatch batch;
    return batch;
}

Frame tickOnce(Backend& backend) {
    Director* director = Director::getInstance();
    // An ended director returns before events are polled.
    if (director->isEnded() || !backend.pollEvents()) return Frame::NONE;
    float delta = backend.frameDelta();
    // The tick advances the simulated clock itself, once, so seeded runs stay in step
    // with the frames actually ticked.
    if (director->isAnimating()) {
        if (!frameBatch()) {
            director->mainLoop(delta);
        } else {
            director->tickWithoutDraw(delta);
            // Counting starts at 1 because one tick has already run: a rule that is true for 1 and
            // 2 and false for 3 gives three ticks and one draw. A tick that stops or ends the
            // director also ends the batch.
            for (int run = 1; frameBatch()(run) && director->isAnimating() && !director->isEnded();
                 ++run) {
                director->tickWithoutDraw(delta);
            }
            director->drawScene();
        }
    }
    return director->isEnded() ? Frame::RAN_LAST : Frame::RAN;
}

}  // namespace

void setFrameBatch(FrameBatch batch) { frameBatch() = std::move(batch); }

long runFrames(Backend& backend, long maxFrames) {
    long frames = 0;
    while (maxFrames < 0 || frames < maxFrames) {
        Frame frame = tickOnce(backend);
        if (frame == Frame::NONE) break;
        ++frames;
        // The ending frame is counted but not waited for.
        if (frame == Frame::RAN_LAST) break;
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
    // Unhooked only after the scenes and caches are dropped, since their textures belong to this
    // renderer.
    director->setRenderer(nullptr);
    director->setAudioPlayer(nullptr);
    director->setKeyValueStore(nullptr);
    frameBatch() = nullptr;
}

bool runOneFrame(Backend& backend) { return tickOnce(backend) == Frame::RAN; }

}  // namespace eng
