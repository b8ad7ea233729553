// The platform SDK as the embedded-JVM bridge tests see it: records every call, answers on demand.
package com.ravine.quobo.sdk;

public final class SdkManager {
    private SdkManager() {}

    /** Every call so far, in order, as "name(arg);". */
    public static String calls = "";
    /** What sendVideoInfo, fbShare and googlePlayRank return. */
    public static int answer = 7;
    /** When set, sendVideoInfo answers at once through GetVideoResult with this result. */
    public static int answerVideoWith = -1;
    /** When set, the next call of a recording method throws. */
    public static boolean throwNext = false;

    // The library's exports, bound by the tests.
    public static native int GetVideoResult(int id, int result);
    public static native void exitGameCallBack();

    private static void record(String call) {
        calls += call + ";";
        if (throwNext) {
            throwNext = false;
            throw new IllegalStateException("asked to fail in " + call);
        }
    }

    public static int sendVideoInfo(int id) {
        record("sendVideoInfo(" + id + ")");
        if (answerVideoWith >= 0) return GetVideoResult(id, answerVideoWith);
        return answer;
    }

    public static void openUrl(int index) { record("openUrl(" + index + ")"); }

    public static void exitGame() { record("exitGame()"); }

    public static int fbShare(int level) {
        record("fbShare(" + level + ")");
        return answer;
    }

    public static int googlePlayRank(int level) {
        record("googlePlayRank(" + level + ")");
        return answer;
    }

    public static void googleBannerAds() { record("googleBannerAds()"); }

    public static void removeBannerAds() { record("removeBannerAds()"); }

    /** The exit dialog was confirmed. */
    public static void confirmExit() {
        record("confirmExit()");
        exitGameCallBack();
    }

    /** Sums two ints: a call with more than one argument. */
    public static int add(int a, int b) { return a + b; }

    /** Forgets the record and the answers. */
    public static void reset() {
        calls = "";
        answer = 7;
        answerVideoWith = -1;
        throwNext = false;
    }
}
