// What an advertising SDK implements to serve the game's rewarded videos and its banner.
package com.ravine.quobo.sdk;

import android.app.Activity;

/**
 * The seam between {@link SdkManager} and an ad network's SDK: an adapter implementing this is
 * given to {@code SdkManager.attach} by the activity. Every method is called on the UI thread.
 */
public interface AdProvider {
    /**
     * Shows rewarded video {@code answer.id()} over {@code activity}. The provider calls
     * {@code answer.watched()} when the reward is earned and {@code answer.notWatched()} for any
     * other outcome (no fill, load error, closed early), from any thread; only the first call
     * counts. A provider that throws counts as "not watched".
     */
    void showRewardedVideo(Activity activity, VideoAnswer answer);

    /** Shows the advertising banner (at a round's start). */
    void showBanner(Activity activity);

    /** Hides the advertising banner (on the menu). */
    void hideBanner(Activity activity);
}
