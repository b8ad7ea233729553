// The game's native library as its host application sees it.
package com.ravine.quobo;

/**
 * The whole interface between a host (the Android activity, or a program on a desktop JVM) and
 * the game in {@code libquobo.so}.
 *
 * <p>Threads: every method but {@link #audio} must be called on one and the same thread, the
 * game's main thread (on Android the GL surface's render thread); {@code audio} is for the
 * host's audio thread. The game calls {@code SdkManager} from that
 * thread, and {@code SdkManager.GetVideoResult} and {@code SdkManager.exitGameCallBack} must be
 * called back on it too; nothing in the library locks.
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
     *     mixed all the same, for {@link #audio})
     * @return false (with a line in the log) when it is running already or cannot start
     */
    public static native boolean start(int width, int height, String assetsDir, String dataDir,
                                       boolean headless);

    /** One frame: one tick of the game, unless it is in the background or has ended. */
    public static native void frame();

    /**
     * One touch phase of finger {@code id}, in design points (540 x 960, origin bottom left).
     *
     * @param phase 0 began, 1 moved, 2 ended, 3 cancelled
     */
    public static native void touch(int phase, int id, float x, float y);

    /** A key pressed and released; {@link #KEY_BACK} is the game's back key. */
    public static native void key(int code);

    /** The application went to the background: the frame loop stops and the sound falls silent. */
    public static native void background();

    /** The application came back: the frame loop runs again, the sound goes on. */
    public static native void foreground();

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

    /** Ends the game and frees what it holds. */
    public static native void stop();
}
