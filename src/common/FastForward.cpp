// Fast-forward.
#include "common/FastForward.h"

#include "data/Settings.h"

#include <algorithm>

// Works out how many game frames a shown frame gets from the shot's chosen speed, the speed
// setting and a hold. A chosen_ of 0 falls back to the setting, and a hold can raise the speed but
// not lower it. The host's calls to runAnother keep the state current, dropping the choice when no
// shot flies and timing the hold.
int FastForward::getChosenSpeed() const {
    return chosen_ != 0 ? chosen_ : settings_.get().defaultSpeed;
}

int FastForward::getSpeed() const { return speedWhile(isShotFlying()); }

int FastForward::speedWhile(bool flying) const {
    if (!flying) return 1;
    int speed = getChosenSpeed();
    if (held_) speed = std::max(speed, heldFrames_ >= HOLD_FRAMES_TO_4X ? 4 : 2);
    return speed;
}

void FastForward::cycleSpeed() {
    if (!isShotFlying()) return;
    chosen_ = Settings::nextSpeed(getChosenSpeed());
}

void FastForward::setHeld(bool held) {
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
    // Counting only at the first game frame makes this a count of shown frames, whatever the
    // speed.
    if (framesRun == 1 && held_) ++heldFrames_;
    // At speed 4 the answers for 1, 2 and 3 are true and for 4 false, so four frames run.
    return flying && framesRun < speedWhile(flying);
}

void FastForward::reset() {
    chosen_ = 0;
    held_ = false;
    heldFrames_ = 0;
}
