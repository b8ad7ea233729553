// The game's own thread, and the work other threads hand over to it.
#pragma once

#include <cstddef>
#include <functional>

namespace eng {

/// The game's state belongs to one thread. A host whose other threads talk to the game (an SDK
/// answering on its own thread) binds the game's thread as it starts the game; work handed in
/// from any other thread then waits here until the game's thread runs it between two frames.
/// Process-wide, like the director whose state the work touches.
class GameThread {
public:
    /// Makes the calling thread the game's and drops the work queued for an earlier one.
    static void bindToCurrentThread();
    /// Forgets the game's thread and drops the queue: every thread counts as the game's again.
    static void unbind();
    /// True on the game's thread, and on every thread while none is bound (a program with one
    /// thread never binds). Safe from any thread.
    static bool isCurrent();

    /// Runs `task` at once when called on the game's thread; from another thread it is queued
    /// for the next `runQueued`. Safe from any thread.
    static void perform(std::function<void()> task);
    /// Runs the queued work in the order it came, each task once; work queued meanwhile waits
    /// for the next call. Returns the tasks run. Call it on the game's thread only.
    static size_t runQueued();
    /// Drops the queued work without running it (a game stopped: it was meant for that run).
    static void dropQueued();
    /// The tasks waiting. Safe from any thread.
    static size_t queuedCount();
};

}  // namespace eng
