// The game's thread and its queue of work handed in from others.
#include "engine/base/GameThread.h"

#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace eng {
namespace {

struct State {
    std::mutex mutex;
    bool bound = false;
    std::thread::id owner;
    std::deque<std::function<void()>> queue;
};

State& state() {
    // Never destroyed: a JVM thread may hand in an answer while the process exits.
    static State* theState = new State();
    return *theState;
}

}  // namespace

void GameThread::bindToCurrentThread() {
    State& s = state();
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.bound = true;
        s.owner = std::this_thread::get_id();
        dropped.swap(s.queue);
    }
    // Destroyed outside the lock: what a task holds may itself hand in work as it goes.
}

void GameThread::unbind() {
    State& s = state();
    std::deque<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.bound = false;
    dropped.swap(s.queue);
}

bool GameThread::isCurrent() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return !s.bound || s.owner == std::this_thread::get_id();
}

void GameThread::perform(std::function<void()> task) {
    if (!task) return;
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.bound && s.owner != std::this_thread::get_id()) {
            s.queue.push_back(std::move(task));
            return;
        }
    }
    task();
}

size_t GameThread::runQueued() {
    State& s = state();
    std::deque<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        due.swap(s.queue);
    }
    // Run without the lock, so that other threads keep handing in work meanwhile.
    for (auto& task : due) task();
    return due.size();
}

void GameThread::dropQueued() {
    State& s = state();
    std::deque<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(s.mutex);
    dropped.swap(s.queue);
}

size_t GameThread::queuedCount() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.queue.size();
}

}  // namespace eng
