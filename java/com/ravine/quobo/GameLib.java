// The game's native library as its host application sees it.
package com.ravine.quobo;

/**
 * The whole interface between a host (the Android activity, or a program on a desktop JVM) and
 * the game in {@code libquobo.so}.
 *
 * <p>Threads: the thread that calls {@link #start} is the game's thread (on Android the GL
 * surface's render thread), and every other method but {@link #audio} (the host's audio
 * thread's) must be called on it. While the game runs, a
 * call from any other thread is refused: it does nothing but write one line to the log
 * ({@link #snapshot} gives null, {@link #start} false). The game calls {@code SdkManager} on its
 * own thread. The SDK's two answers, {@code SdkManager.GetVideoResult} and
 * {@code SdkManager.exitGameCallBack}, may come from any thread (an ad SDK answers on the UI
 * thread): given on the game's thread they are applied at once, given on another they are queued
 * and applied on the game's thread at the start of its next {@link #frame}, each exactly once.
 * Answers still queued when the game stops are dropped. Only the first answer to a video request
 * counts; later ones, and answers when nothing was asked, are ignored.
 *
 * <p>Lifecycle: {@link #start} once, then {@link #frame} once per displayed frame with input in
 * between, {@link #background} and {@link #foreground} as the application leaves and comes back,
 * and {@link #stop} at the end. {@code start} after {@code stop} starts afresh: saved progress is
 * read again and nothing else of the earlier run remains. Calls other than {@code start} do
 * nothing while the game is not running.
 */
public final class GameLib {
    static {
        System.loadLibrary("quobo");
    }

    private GameLib() {}

    /** Touch phases of {@link #touch}. */
    public static final int TOUCH_BEGAN = 0;
    public static final int TOUCH_MOVED = 1;
    public static final int TOUCH_ENDED = 2;
    public static final int TOUCH_CANCELLED = 3;

    /** The back key's code for {@link #key} (Android's KEYCODE_BACK). */
    public static final int KEY_BACK = 4;

    /**
     * Starts the game on its main menu.
     *
     * @param width surface width in pixels
     * @param height surface height in pixels
     * @param assetsDir the folder holding the game's assets
     * @param dataDir the folder for saved progress (made when missing)
     * @param headless true: no window, every frame takes 1/60 s and draws nothing (the sound is
     *     mixed all the same, for {@link #audio});
     *     false: on Android the game draws with OpenGL ES 2 into the context current on the
     *     calling thread (the GLSurfaceView's), on a desktop JVM into a window of its own
     * @return false (with a line in the log) when it is running already or cannot start
     */
    public static native boolean start(int width, int height, String assetsDir, String dataDir,
                                       boolean headless);

    /**
     * One frame: the SDK's answers queued from other threads are applied, then one tick of the
     * game, unless it is in the background or has ended.
     */
    public static native void frame();

    /**
     * One touch phase of finger {@code id}, in design points (540 x 960, origin bottom left).
     *
     * @param phase 0 began, 1 moved, 2 ended, 3 cancelled
     */
    public static native void touch(int phase, int id, float x, float y);

    /** A key pressed and released; {@link #KEY_BACK} is the game's back key. */
    public static native void key(int code);

    /**
     * The application went to the background (where it may be killed): a round waiting for the
     * next shot is kept for the next start, the frame loop stops and the sound falls silent.
     */
    public static native void background();

    /** The application came back: the frame loop runs again, the sound goes on. */
    public static native void foreground();

    /**
     * The surface is now {@code width} x {@code height} pixels (call it from
     * {@code onSurfaceChanged}): the game letterboxes its 540 x 960 design into it at the
     * surface's own pixel density. A window on a desktop sizes itself and ignores it.
     */
    public static native void resize(int width, int height);

    /**
     * The GL context the game drew in is gone with every texture in it (a new
     * {@code onSurfaceCreated} on a running game): the next {@link #frame}, in the context current
     * then, makes them all again. Nothing of the game is lost.
     */
    public static native void surfaceLost();

    /**
     * Makes the calling thread the game's. Only for a host whose game thread has ended for good
     * (a GL surface's render thread that was joined) and that must still {@link #stop} the game:
     * while the old thread lives, calling this would let two threads race in the game.
     */
    public static native void takeOverGameThread();

    /** Frames per second of {@link #audio}'s sound. */
    public static final int AUDIO_RATE = 44100;

    /**
     * The game's sound, mixed: fills {@code pcm} with interleaved 16-bit stereo frames at
     * {@link #AUDIO_RATE} (left, right, left, ...) and moves the sound on by as much. The one
     * method that may be called from another thread, the host's audio thread; it never waits on
     * the game's frames.
     *
     * @param pcm the buffer to fill; a last odd sample is left alone
     * @return the frames written: {@code pcm.length / 2} while the game runs (silence where
     *     nothing plays, and in the background), 0 when it does not run
     */
    public static native int audio(short[] pcm);

    /** The game's state as one line of JSON, or null when it is not running. */
    public static native String snapshot();

    /** Ends the game (a round waiting for the next shot is kept) and frees what it holds. */
    public static native void stop();
}
