// Per-frame updates (in scheduling order), interval timers and one-shots, pausable per target.
#pragma once

#include "engine/scene/NodeServices.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace eng {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = NodeServices::REPEAT_FOREVER;

    /// Calls target->update(dt) every tick; a target is scheduled at most once.
    void scheduleUpdate(Node* target, bool paused);
    void unscheduleUpdate(Node* target);

    /// Runs `callback` every `interval` seconds (0 = every tick), `repeat` more times after the
    /// first (REPEAT_FOREVER for ever; 0 for a one-shot), first after `delay` seconds.
    /// Entries made during a tick start counting at the next tick, so a one-shot with delay 0
    /// runs at the next tick, never inside the call that scheduled it. An existing key of the
    /// same target only gets the new interval.
    void schedule(const Callback& callback, Node* target, float interval, unsigned repeat,
                  float delay, bool paused, const std::string& key);
    void unschedule(const std::string& key, Node* target);
    bool isScheduled(const std::string& key, const Node* target) const;
    void unscheduleAllForTarget(Node* target);
    void unscheduleAll();

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    /// One tick: updates in scheduling order, then timers in scheduling order.
    void update(float dt);
    /// Multiplies every dt (slow motion for tools); 1 by default.
    void setTimeScale(float scale) { timeScale_ = scale; }

private:
    struct UpdateEntry {
        Node* target;
        bool removed;
    };
    struct Timer {
        Node* target;
        std::string key;
        Callback callback;
        float interval;
        unsigned repeat;
        float delay;
        double elapsed;
        unsigned timesRun;
        bool useDelay;
        bool removed;
        bool fresh;  // made during the current tick
    };

    std::vector<UpdateEntry> updates_;
    std::vector<Timer> timers_;
    std::unordered_set<const Node*> paused_;
    bool inTick_ = false;
    float timeScale_ = 1.0f;
};

}  // namespace eng
