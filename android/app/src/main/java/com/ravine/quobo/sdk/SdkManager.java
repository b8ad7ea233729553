// The platform SDK on an Android phone: the exit question as a dialog, rewarded videos and the
// banner through an ad SDK's adapter when the app has one, sharing and pages through intents.
package com.ravine.quobo.sdk;

import android.app.Activity;
import android.app.AlertDialog;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.net.Uri;
import android.os.Handler;
import android.os.Looper;
import android.util.Log;
import android.widget.Toast;
import com.ravine.quobo.R;

/**
 * Every method the game calls by name, with the names and signatures it looks up, and the two
 * natives through which the SDK answers the game.
 *
 * <p>Threads: the game calls in on its own thread (the GL surface's render thread) and never
 * waits for the UI: each call only posts its work to the UI thread and returns. Answers go back
 * through {@link #GetVideoResult} and {@link #exitGameCallBack} from the UI thread, or from
 * whatever thread an ad SDK reports on; the library queues them to the game's next frame.
 *
 * <p>Lifecycle: {@link #attach} when the activity is created forgets everything of an earlier
 * run in the same process (an exit already answered, a dialog, an ad adapter), so a relaunch
 * after an exit starts a game that stays; {@link #detach} when it is destroyed.
 */
public final class SdkManager {
    private SdkManager() {}

    private static final String TAG = "quobo";
    private static final Handler ui = new Handler(Looper.getMainLooper());

    // Written on the UI thread, read on the game's thread.
    private static volatile Activity activity = null;
    private static volatile AdProvider ads = null;
    private static volatile boolean exitCalled = false;
    // UI thread only.
    private static AlertDialog exitQuestion = null;

    // --- the answers (exported by libquobo.so under their standard JNI names) ---------------

    /** The outcome of video {@code id}: 1 watched to the end, anything else not. Returns 1. */
    public static native int GetVideoResult(int id, int result);

    /** The exit was confirmed: the game ends its loop. */
    public static native void exitGameCallBack();

    // --- the activity ------------------------------------------------------------------------

    /**
     * The activity {@code host} was created (UI thread): it is where dialogs, notices and
     * intents go from now on, with {@code provider} (null: none) serving videos and the banner.
     */
    public static void attach(Activity host, AdProvider provider) {
        // An earlier activity's dialog went with it in its detach.
        exitQuestion = null;
        activity = host;
        ads = provider;
        exitCalled = false;
    }

    /** The activity {@code host} is being destroyed (UI thread). */
    public static void detach(Activity host) {
        if (activity != host)
            return; // a newer activity has attached already
        dismissExitQuestion();
        activity = null;
        ads = null;
    }

    /** True once the player confirmed the exit question: the activity may close. */
    public static boolean exitCalled() {
        return exitCalled;
    }

    // --- what the game calls -----------------------------------------------------------------

    /** Asks for rewarded video {@code id}; 1: an answer will come (always, watched or not). */
    public static int sendVideoInfo(int id) {
        Activity host = activity;
        AdProvider provider = ads;
        VideoAnswer answer = new VideoAnswer(id, SdkManager::GetVideoResult);
        ui.post(() -> {
            if (!isCurrent(host)) {
                answer.notWatched();
                return;
            }
            if (provider == null) {
                Toast.makeText(host, R.string.no_video, Toast.LENGTH_SHORT).show();
                answer.notWatched();
                return;
            }
            try {
                provider.showRewardedVideo(host, answer);
            } catch (RuntimeException e) {
                Log.w(TAG, "sdk: the ad provider failed to show video " + id, e);
                answer.notWatched();
            }
        });
        return 1;
    }

    /** Opens the external page {@code index} (0: more games) in whatever app views it. */
    public static void openUrl(int index) {
        Activity host = activity;
        ui.post(() -> {
            if (!isCurrent(host))
                return;
            if (index != 0) {
                Log.w(TAG, "sdk: no page for link " + index);
                return;
            }
            view(host, host.getString(R.string.more_games_url, host.getPackageName()));
        });
    }

    /** Asks the player whether to leave; "yes" ends the game through exitGameCallBack. */
    public static void exitGame() {
        Activity host = activity;
        ui.post(() -> {
            if (!isCurrent(host) || exitCalled)
                return;
            if (exitQuestion != null && exitQuestion.isShowing())
                return; // one at a time
            exitQuestion = new AlertDialog.Builder(host)
                               .setMessage(R.string.exit_question)
                               .setPositiveButton(R.string.exit_yes,
                                   (dialog, which) -> {
                                       exitCalled = true;
                                       exitGameCallBack();
                                   })
                               .setNegativeButton(R.string.exit_no, null)
                               .setCancelable(true) // the back key or a tap outside: stay
                               .create();
            exitQuestion.setOnDismissListener(dialog -> exitQuestion = null);
            exitQuestion.show();
        });
    }

    /** Shares {@code level} through Android's share sheet. Returns 1. */
    public static int fbShare(int level) {
        Activity host = activity;
        ui.post(() -> {
            if (isCurrent(host))
                share(host, host.getString(R.string.share_text, level));
        });
        return 1;
    }

    /**
     * Shows the leaderboard for best level {@code level}: the page named by the
     * {@code leaderboard_url} resource when the app sets one ("{level}" in it becomes the
     * level), otherwise the best level goes out through the share sheet as a challenge.
     * Returns 1.
     */
    public static int googlePlayRank(int level) {
        Activity host = activity;
        ui.post(() -> {
            if (!isCurrent(host))
                return;
            String page = host.getString(R.string.leaderboard_url);
            if (!page.isEmpty()) {
                view(host, page.replace("{level}", Integer.toString(level)));
            } else {
                share(host, host.getString(R.string.rank_text, level));
            }
        });
        return 1;
    }

    /** Shows the advertising banner, when an ad adapter is installed. */
    public static void googleBannerAds() {
        onBanner(AdProvider::showBanner, "show");
    }

    /** Hides the advertising banner, when an ad adapter is installed. */
    public static void removeBannerAds() {
        onBanner(AdProvider::hideBanner, "hide");
    }

    /** What the banner calls do to the ad adapter with the activity showing the game. */
    private interface BannerChange {
        void apply(AdProvider provider, Activity host);
    }

    // On the UI thread, for the activity current now; an adapter's failure is only logged.
    private static void onBanner(BannerChange change, String verb) {
        Activity host = activity;
        AdProvider provider = ads;
        ui.post(() -> {
            if (provider == null || !isCurrent(host))
                return;
            try {
                change.apply(provider, host);
            } catch (RuntimeException e) {
                Log.w(TAG, "sdk: the ad provider failed to " + verb + " the banner", e);
            }
        });
    }

    // --- on the UI thread ----------------------------------------------------------------------

    // A call posted for an activity that has since gone (or been replaced) does nothing there.
    private static boolean isCurrent(Activity host) {
        return host != null && host == activity && !host.isFinishing();
    }

    private static void dismissExitQuestion() {
        if (exitQuestion != null) {
            exitQuestion.setOnDismissListener(null);
            if (exitQuestion.isShowing())
                exitQuestion.dismiss();
            exitQuestion = null;
        }
    }

    private static void share(Activity host, String text) {
        Intent send =
            new Intent(Intent.ACTION_SEND).setType("text/plain").putExtra(Intent.EXTRA_TEXT, text);
        start(host, Intent.createChooser(send, host.getString(R.string.share_title)));
    }

    private static void view(Activity host, String uri) {
        start(host, new Intent(Intent.ACTION_VIEW, Uri.parse(uri)));
    }

    private static void start(Activity host, Intent intent) {
        try {
            host.startActivity(intent);
        } catch (ActivityNotFoundException e) {
            Log.w(TAG, "sdk: nothing on this phone handles " + intent);
            Toast.makeText(host, R.string.no_app, Toast.LENGTH_SHORT).show();
        }
    }
}
