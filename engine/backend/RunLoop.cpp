// The frame loop.
#include "engine/backend/RunLoop.h"

#include "engine/backend/Backend.h"
#include "engine/director/Director.h"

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

}  // namespace eng
