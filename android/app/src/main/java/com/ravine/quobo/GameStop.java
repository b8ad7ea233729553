// The stop the activity asks for as it is destroyed: run once, on the game's thread if it still
// runs.
package com.ravine.quobo;

/**
 * The activity asks on its UI thread and queues the stop to the game's thread (the GL surface's
 * render thread). That thread takes queued work while paused, and it is still there when the
 * activity's onDestroy runs (the view leaves its window, which ends the thread, only after), so
 * the activity waits a moment for it there. Should the thread end before it took the work, the
 * activity runs the stop itself once the thread has ended, when nothing can race it. Either way
 * it runs exactly once.
 *
 * <p>Plain Java, so the desktop JVM tests it.
 */
final class GameStop {
    private final Runnable stop;
    private boolean asked = false;
    private boolean ran = false;

    /** @param stop what stopping is (ends the game and frees what it holds) */
    GameStop(Runnable stop) {
        this.stop = stop;
    }

    /** Asks for the stop; it runs at the next {@link #runIfAsked}. */
    synchronized void ask() {
        asked = true;
    }

    /**
     * Runs the stop if it was asked for and has not run yet, on the calling thread.
     *
     * @return true when this call ran it
     */
    synchronized boolean runIfAsked() {
        if (!asked || ran)
            return false;
        ran = true;
        notifyAll();
        stop.run();
        return true;
    }

    /**
     * Waits at most {@code millis} for the stop to have run (0: only looks).
     *
     * @return whether it has run
     */
    synchronized boolean awaitRun(long millis) {
        long end = System.nanoTime() + millis * 1_000_000L;
        boolean interrupted = false;
        try {
            for (long left = millis; !ran && left > 0;
                 left = (end - System.nanoTime()) / 1_000_000L) {
                try {
                    wait(left);
                } catch (InterruptedException e) {
                    interrupted = true;
                }
            }
        } finally {
            if (interrupted)
                Thread.currentThread().interrupt();
        }
        return ran;
    }
}
