// The scheduler.
#include "engine/director/Scheduler.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace eng {
namespace {
// Frame times are floats; a timer due "now" must not slip a frame through rounding.
constexpr double kEpsilon = 1e-6;
}  // namespace

// Looks past removed entries, so a target unscheduled earlier in the same tick gets a new entry at
// the end of the order instead of its old place back.
void Scheduler::scheduleUpdate(Node* target, bool paused) {
    for (const UpdateEntry& e : updates_) {
        if (e.target == target && !e.removed) return;
    }
    updates_.push_back({target, false});
    // The pause set is keyed by target, so this also holds back the target's timers.
    if (paused) paused_.insert(target);
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (UpdateEntry& e : updates_) {
        // Only marks the entry: erasing here would shift the indices update() is walking. The
        // sweep at the end of a tick drops it.
        if (e.target == target) e.removed = true;
    }
}

void Scheduler::schedule(const Callback& callback, Node* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    for (Timer& t : timers_) {
        // On a match the callback, repeat, delay and paused arguments are ignored, and elapsed
        // time is kept.
        if (t.target == target && t.key == key && !t.removed) {
            t.interval = interval;
            return;
        }
    }
    Timer timer{target, key, callback,     interval, repeat, delay,
                0.0,    0,   delay > 0.0f, false,    inTick_};
    timers_.push_back(std::move(timer));
    if (paused) paused_.insert(target);
}

void Scheduler::unschedule(const std::string& key, Node* target) {
    for (Timer& t : timers_) {
        if (t.target == target && t.key == key) t.removed = true;
    }
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return t.target == target && t.key == key && !t.removed;
    });
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    unscheduleUpdate(target);
    for (Timer& t : timers_) {
        if (t.target == target) t.removed = true;
    }
    paused_.erase(target);
}

void Scheduler::unscheduleAll() {
    for (UpdateEntry& e : updates_) e.removed = true;
    for (Timer& t : timers_) t.removed = true;
    paused_.clear();
    // During a tick the vectors must keep their size, since update() still indexes up to counts it
    // took earlier.
    if (!inTick_) {
        updates_.clear();
        timers_.clear();
    }
}

void Scheduler::pauseTarget(Node* target) { paused_.insert(target); }

void Scheduler::resumeTarget(Node* target) { paused_.erase(target); }

bool Scheduler::isTargetPaused(const Node* target) const { return paused_.count(target) != 0; }

void Scheduler::update(float dt) {
    dt *= timeScale_;
    inTick_ = true;

    // Updates scheduled during this tick start at the next one.
    const size_t updateCount = updates_.size();
    // Walks by index because a target's update may schedule others and reallocate the vector.
    for (size_t i = 0; i < updateCount; ++i) {
        if (updates_[i].removed || paused_.count(updates_[i].target)) continue;
        updates_[i].target->update(dt);
    }

    const size_t timerCount = timers_.size();
    for (size_t i = 0; i < timerCount; ++i) {
        // Timers made by the update loop above already fall within timerCount, so `fresh` is what
        // holds them back. Paused timers gain no elapsed time.
        if (timers_[i].removed || timers_[i].fresh || paused_.count(timers_[i].target)) continue;
        timers_[i].elapsed += dt;
        bool fire = false;
        if (timers_[i].useDelay) {
            if (timers_[i].elapsed + kEpsilon >= timers_[i].delay) {
                timers_[i].elapsed -= timers_[i].delay;
                timers_[i].useDelay = false;
                fire = true;
            }
        } else if (timers_[i].elapsed + kEpsilon >= timers_[i].interval) {
            // The surplus carries over, so timers don't drift: interval 0.5 reached at 0.6 leaves
            // 0.1. A timer fires at most once a tick. The max absorbs the tiny negative left when
            // kEpsilon let it fire early.
            timers_[i].elapsed = timers_[i].interval > 0.0f
                                     ? std::max(0.0, timers_[i].elapsed - timers_[i].interval)
                                     : 0.0;
            fire = true;
        }
        if (!fire) continue;
        ++timers_[i].timesRun;
        // With repeat 2 the third run makes timesRun 3 > 2. Marking before the call lets the
        // callback schedule the same key again as a new timer.
        if (timers_[i].repeat != REPEAT_FOREVER && timers_[i].timesRun > timers_[i].repeat) {
            timers_[i].removed = true;
        }
        // The callback may schedule (growing the vector) or unschedule: call a copy.
        Callback callback = timers_[i].callback;
        callback(dt);
    }

    inTick_ = false;
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                  [](const UpdateEntry& e) { return e.removed; }),
                   updates_.end());
    timers_.erase(
        std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.removed; }),
        timers_.end());
    for (Timer& t : timers_) t.fresh = false;
}

}  // namespace eng
