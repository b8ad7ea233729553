// The one answer a rewarded-video request gets, however often an ad SDK reports its outcome.
package com.ravine.quobo.sdk;

/**
 * Handed to the {@link AdProvider} with each request. Ad SDKs report a video through several
 * callbacks (closed, rewarded, failed), in either order and on any thread; the game must hear
 * exactly one result per request, since a second "watched" would pay the reward twice and a
 * missing one leaves the game waiting for good. The first report wins; later ones are ignored.
 *
 * <p>Plain Java, so the desktop JVM tests it.
 */
public final class VideoAnswer {
    /** Where the result goes: {@code SdkManager.GetVideoResult} in the app. */
    public interface Sink {
        void answer(int id, int result);
    }

    /** The result the game reads as "watched to the end"; anything else is "not watched". */
    public static final int WATCHED = 1;
    public static final int NOT_WATCHED = 0;

    private final int id;
    private final Sink sink;
    private boolean answered = false;

    public VideoAnswer(int id, Sink sink) {
        this.id = id;
        this.sink = sink;
    }

    /** The video id the game asked for. */
    public int id() {
        return id;
    }

    /** The video ran to the end: the reward is due. Returns false when already answered. */
    public boolean watched() {
        return answer(WATCHED);
    }

    /**
     * Skipped, failed to load, closed early or unavailable. Returns false when already answered.
     */
    public boolean notWatched() {
        return answer(NOT_WATCHED);
    }

    /** Whether a result was given already. */
    public synchronized boolean isAnswered() {
        return answered;
    }

    private boolean answer(int result) {
        synchronized (this) {
            if (answered)
                return false;
            answered = true;
        }
        // Outside the lock: the sink calls into the game, which must not wait on an ad callback.
        sink.answer(id, result);
        return true;
    }
}
