// The platform SDK on a desktop JVM: no adverts, videos, sharing or leaderboard to show, so it
// records what the game asks for and answers the way a host tells it to.
package com.ravine.quobo.sdk;

import java.util.ArrayList;
import java.util.List;

/**
 * Every method the game calls by name, with the names and signatures it looks up, and the two
 * natives through which the SDK answers the game.
 *
 * <p>Threads: the game calls the methods here on its own thread (see {@code GameLib}), and this
 * stand-in keeps all its state on that thread: its answers wait for {@link #frame}, which the
 * host calls after each {@code GameLib.frame()}. The two natives themselves may be called from
 * any thread, as a real SDK answering on its UI thread does: from another thread the library
 * queues the answer and applies it on the game's thread at its next frame, exactly once.
 */
public final class SdkManager {
    private SdkManager() {}

    /** A video result that is never delivered: the game stays waiting for it. */
    public static final int NO_ANSWER = Integer.MIN_VALUE;

    private static final class Pending {
        final int id;
        final int result;
        int framesLeft;

        Pending(int id, int result, int framesLeft) {
            this.id = id;
            this.result = result;
            this.framesLeft = framesLeft;
        }
    }

    private static final List<String> calls = new ArrayList<>();
    private static final List<Pending> pendingVideos = new ArrayList<>();
    private static int videoResult = 0;
    private static int videoFrames = 0;
    private static boolean confirmExits = true;
    private static boolean exitPending = false;
    private static boolean exitCalled = false;

    // --- the answers (exported by libquobo.so under their standard JNI names) ---------------

    /**
     * The outcome of video {@code id}: 1 watched to the end, anything else not. Only the first
     * answer to the request waiting counts. Any thread; returns 1.
     */
    public static native int GetVideoResult(int id, int result);

    /** The exit was confirmed: the game ends its loop. Any thread. */
    public static native void exitGameCallBack();

    // --- what the game calls -----------------------------------------------------------------

    /** Asks for rewarded video {@code id}; 1 when an answer will come, 0 when none will. */
    public static int sendVideoInfo(int id) {
        record("sendVideoInfo(" + id + ")");
        if (videoResult == NO_ANSWER) return 0;
        pendingVideos.add(new Pending(id, videoResult, videoFrames));
        return 1;
    }

    /** Would open the external page {@code index}. */
    public static void openUrl(int index) { record("openUrl(" + index + ")"); }

    /** Would show the exit question; when exits are confirmed, the game is told to end. */
    public static void exitGame() {
        record("exitGame()");
        if (confirmExits) exitPending = true;
    }

    /** Would share {@code level}. Returns 1. */
    public static int fbShare(int level) {
        record("fbShare(" + level + ")");
        return 1;
    }

    /** Would submit {@code level} to the leaderboard. Returns 1. */
    public static int googlePlayRank(int level) {
        record("googlePlayRank(" + level + ")");
        return 1;
    }

    /** Would show the advertising banner. */
    public static void googleBannerAds() { record("googleBannerAds()"); }

    /** Would hide the advertising banner. */
    public static void removeBannerAds() { record("removeBannerAds()"); }

    // --- what the host controls --------------------------------------------------------------

    /**
     * How later video requests end: {@code result} (1 watched, another value not, or
     * {@link #NO_ANSWER}) delivered after {@code afterFrames} calls of {@link #frame}
     * (0: at the next one). At first every video ends not watched at the next frame.
     */
    public static void answerVideos(int result, int afterFrames) {
        videoResult = result;
        videoFrames = Math.max(0, afterFrames);
    }

    /** Whether an exit question is answered yes (at the next frame). Yes at first. */
    public static void confirmExits(boolean yes) { confirmExits = yes; }

    /** Delivers the answers that are due; the host calls it after every game frame. */
    public static void frame() {
        List<Pending> due = new ArrayList<>();
        for (Pending pending : pendingVideos) {
            if (pending.framesLeft-- <= 0) due.add(pending);
        }
        pendingVideos.removeAll(due);
        for (Pending pending : due) GetVideoResult(pending.id, pending.result);
        if (exitPending) {
            exitPending = false;
            exitCalled = true;
            exitGameCallBack();
        }
    }

    /** True once {@link #frame} told the game to end: the host may close now. */
    public static boolean exitCalled() { return exitCalled; }

    /** The game's calls so far, in order, as "name(arguments)". */
    public static List<String> calls() { return new ArrayList<>(calls); }

    /** Video requests waiting for their answer. */
    public static int pendingVideoCount() { return pendingVideos.size(); }

    /** Forgets the calls and pending answers; answers as at first. */
    public static void reset() {
        calls.clear();
        pendingVideos.clear();
        videoResult = 0;
        videoFrames = 0;
        confirmExits = true;
        exitPending = false;
        exitCalled = false;
    }

    private static void record(String call) { calls.add(call); }
}
