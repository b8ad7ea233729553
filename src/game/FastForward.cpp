// Fast-forward.
#include "game/FastForward.h"

#include "engine/director/Director.h"
#include "engine/scene/Scene.h"

#include "data/Settings.h"
#include "game/GameRun.h"

#include <algorithm>

FastForward& FastForward::getInstance() {
    static FastForward instance;
    return instance;
}

bool FastForward::isShotFlying() {
    // A dialog over the round (pause, help) is the running scene then: the round waits.
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return false;
    // Only direct children of the running scene are looked at, and the first round found decides.
    for (eng::Node* child : scene->getChildren()) {
        if (auto* run = dynamic_cast<GameRun*>(child)) {
            return run->isStartGame() && !run->isReviveOfferOpen();
        }
    }
    return false;
}

int FastForward::getChosenSpeed() const {
    return chosen_ != 0 ? chosen_ : Settings::getInstance().get().defaultSpeed;
}

int FastForward::getSpeed() const { return speedWhile(isShotFlying()); }

int FastForward::speedWhile(bool flying) const {
    if (!flying) return 1;
    int speed = getChosenSpeed();
    // A hold only raises the speed: a chosen 4x stays 4x, while 1x becomes 2x.
    if (held_) speed = std::max(speed, heldFrames_ >= HOLD_FRAMES_TO_4X ? 4 : 2);
    return speed;
}

void FastForward::cycleSpeed() {
    if (!isShotFlying()) return;
    chosen_ = Settings::nextSpeed(getChosenSpeed());
}

void FastForward::setHeld(bool held) {
    // A repeated "down" must not restart the count, or a key that repeats would never reach 4x.
    if (held == held_) return;
    held_ = held;
    heldFrames_ = 0;
}

void FastForward::followShot(bool flying) {
    if (!flying) chosen_ = 0;
}

bool FastForward::runAnother(int framesRun) {
    bool flying = isShotFlying();
    followShot(flying);
    // Counted on the first game frame alone, so the hold is timed in shown frames whatever the
    // speed.
    if (framesRun == 1 && held_) ++heldFrames_;
    // At 4x this is true after frames 1, 2 and 3 and false after 4. A landing ends the batch
    // early.
    return flying && framesRun < speedWhile(flying);
}

void FastForward::reset() {
    chosen_ = 0;
    held_ = false;
    heldFrames_ = 0;
}
