// The library on a real JVM, as a host drives it: loaded by name, started headless, played by
// touches, answered by the SDK through its natives, sent to the background, ended and started
// again, its sound pulled after every frame as an audio track would. Exits with 1 on the first
// failed check.
//
// Usage: java -Djava.library.path=DIR -cp quobo.jar:test.jar GameLibJvmTest ASSETS DATA_DIR
import com.ravine.quobo.GameLib;
import com.ravine.quobo.sdk.SdkManager;

import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

public final class GameLibJvmTest {
    // Where the game's buttons are, in design points.
    static final float[] PLAY = {270, 460};
    static final float[] DOUBLE_SKILL = {490, 40};
    // The double skill's first cooldown: 30 s of frames after the round starts.
    static final int COOLDOWN_FRAMES = 1800;
    static final int VIDEO_DOUBLE_SKILL = 13;
    static final int VIDEO_LOTTERY = 11;
    static final int LOTTERY_COINS = 5;
    // The answers a second thread gives, and how many it gives per game frame at most, so that
    // they fall among many frames and requests.
    static final int ANSWERS = 10_000;
    static final int ANSWERS_PER_FRAME = 5;

    static int checks = 0;

    static void check(boolean ok, String what) {
        ++checks;
        if (!ok) throw new AssertionError(what);
    }

    // A 60th of a second of sound, pulled after each frame as a host's audio track would.
    static final int AUDIO_FRAMES = GameLib.AUDIO_RATE / 60;
    static final short[] pcm = new short[2 * AUDIO_FRAMES];
    static int loudestSample = 0;
    static long samplesPulled = 0;
    static long clippedSamples = 0;

    // Pulls a 60th of a second; {rms, peak} as shares of full scale, and whether the two sides
    // are the same sample for sample (every effect of the game plays in the centre).
    static double[] pull() {
        java.util.Arrays.fill(pcm, (short) 12345);
        int frames = GameLib.audio(pcm);
        check(frames == AUDIO_FRAMES, "a running game fills the buffer: " + frames);
        double sum = 0;
        int peak = 0;
        boolean centred = true;
        for (int i = 0; i < pcm.length; ++i) {
            int s = pcm[i];
            sum += (double) s * s;
            peak = Math.max(peak, Math.abs(s));
            if (s >= 32767 || s <= -32767) ++clippedSamples;
            if (i % 2 == 1 && pcm[i] != pcm[i - 1]) centred = false;
        }
        samplesPulled += pcm.length;
        loudestSample = Math.max(loudestSample, peak);
        return new double[] {Math.sqrt(sum / pcm.length) / 32767, peak / 32767.0, centred ? 1 : 0};
    }

    static String level(double[] l) {
        return String.format("rms %.3f, peak %.3f", l[0], l[1]);
    }

    // What the bricks (kinds 0 to 4) have still to take: their hit counts, a broken one counting
    // 1000 less. It drops when a ball hits a brick, whichever way the hit goes.
    static int bricksLeft() {
        Matcher m = Pattern.compile("\"hitNum\":(-?[0-9]+),\"isUsed\":[a-z]+,\"kind\":([0-9]+),"
                                    + "\"state\":([0-9]+)").matcher(GameLib.snapshot());
        int sum = 0;
        while (m.find()) {
            if (Integer.parseInt(m.group(2)) > 4) continue;
            sum += Integer.parseInt(m.group(1)) - (m.group(3).equals("1") ? 1000 : 0);
        }
        return sum;
    }

    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            GameLib.frame();
            SdkManager.frame();
            if (GameLib.snapshot() != null) pull();
        }
    }

    static void tap(float[] at) {
        GameLib.touch(GameLib.TOUCH_BEGAN, 0, at[0], at[1]);
        GameLib.touch(GameLib.TOUCH_ENDED, 0, at[0], at[1]);
    }

    // A top-level value of the snapshot (every key read here is unique in it).
    static String field(String json, String key) {
        Matcher m = Pattern.compile("\"" + key + "\":(\"[^\"]*\"|[-0-9.e]+|true|false)").matcher(json);
        if (!m.find()) throw new AssertionError("no " + key + " in " + json);
        return m.group(1).replace("\"", "");
    }

    static String state(String key) { return field(GameLib.snapshot(), key); }

    static int number(String key) { return (int) Double.parseDouble(state(key)); }

    static long count(String call) {
        List<String> calls = SdkManager.calls();
        return calls.stream().filter(call::equals).count();
    }

    // Runs frames until the shot in flight has come down and the turn ended (or gives up).
    static void untilTurnEnds(int level) {
        for (int i = 0; i < 1200 && number("curLevel") != level; ++i) frames(1);
    }

    // One touch of a finger order: the phase, the finger's id, where.
    static final class Touch {
        final int phase;
        final int finger;
        final float[] at;

        Touch(int phase, int finger, float[] at) {
            this.phase = phase;
            this.finger = finger;
            this.at = at;
        }
    }

    static Touch down(int finger, float[] at) { return new Touch(GameLib.TOUCH_BEGAN, finger, at); }

    static Touch move(int finger, float[] at) { return new Touch(GameLib.TOUCH_MOVED, finger, at); }

    static Touch up(int finger, float[] at) { return new Touch(GameLib.TOUCH_ENDED, finger, at); }

    static Touch cancel(int finger, float[] at) {
        return new Touch(GameLib.TOUCH_CANCELLED, finger, at);
    }

    // A finger order, and the touch after which the shot is in flight (-1: never).
    static final class FingerOrder {
        final String what;
        final Touch[] touches;
        final int firesAfter;

        FingerOrder(String what, int firesAfter, Touch... touches) {
            this.what = what;
            this.touches = touches;
            this.firesAfter = firesAfter;
        }
    }

    // Where the fingers go: the first pulls down and to the left (a shot up and to the right);
    // the others drag the other way, or would shoot on their own.
    static final float[] AIM_FROM = {270, 500};
    static final float[] AIM_TO = {230, 400};
    static final float[] OTHER_FROM = {150, 650};
    static final float[] OTHER_TO = {400, 520};

    // Runs frames until a shot may be aimed: nothing in flight, the launch unlocked.
    static void untilAimable() {
        for (int i = 0; i < 1200; ++i) {
            if (state("isStartGame").equals("false") && Double.parseDouble(state("launchLock")) == 0)
                return;
            frames(1);
        }
        throw new AssertionError("the round never let a shot be aimed: " + GameLib.snapshot());
    }

    // The round aims with the first finger down and ignores the others until it lifts; the ids
    // are a phone's: any numbers, the first finger not always 0.
    static void fingerOrders() {
        final int a = 0;
        final int b = 1;
        FingerOrder[] orders = {
            new FingerOrder("one finger", 2, down(a, AIM_FROM), move(a, AIM_TO), up(a, AIM_TO)),
            new FingerOrder("a second finger taps while the first aims", 4, down(a, AIM_FROM),
                            move(a, AIM_TO), down(b, OTHER_FROM), up(b, OTHER_FROM),
                            up(a, AIM_TO)),
            new FingerOrder("the first lifts first, the second last", 3, down(a, AIM_FROM),
                            move(a, AIM_TO), down(b, OTHER_FROM), up(a, AIM_TO),
                            move(b, OTHER_TO), up(b, OTHER_TO)),
            new FingerOrder("the second drags and lifts while the first holds still", -1,
                            down(a, AIM_FROM), down(b, AIM_FROM), move(b, AIM_TO),
                            up(b, AIM_TO), up(a, AIM_FROM)),
            new FingerOrder("a still first lifts, then the second drags and lifts", -1,
                            down(a, AIM_FROM), down(b, AIM_FROM), up(a, AIM_FROM),
                            move(b, AIM_TO), up(b, AIM_TO)),
            new FingerOrder("the first down is finger 5, the second finger 0", 4,
                            down(5, AIM_FROM), down(0, OTHER_FROM), move(5, AIM_TO),
                            move(0, OTHER_TO), up(5, AIM_TO), up(0, OTHER_TO)),
            new FingerOrder("a finger down after the first lifted aims", 4, down(a, OTHER_FROM),
                            up(a, OTHER_FROM), down(b, AIM_FROM), move(b, AIM_TO),
                            up(b, AIM_TO)),
            new FingerOrder("a cancelled first finger: the next one aims", 5, down(a, AIM_FROM),
                            move(a, AIM_TO), cancel(a, AIM_TO), down(b, AIM_FROM),
                            move(b, AIM_TO), up(b, AIM_TO)),
        };
        String oneFingerAim = null;
        for (FingerOrder order : orders) {
            untilAimable();
            int level = number("curLevel");
            for (int i = 0; i < order.touches.length; ++i) {
                Touch t = order.touches[i];
                GameLib.touch(t.phase, t.finger, t.at[0], t.at[1]);
                frames(1);
                boolean flying = state("isStartGame").equals("true");
                check(flying == (order.firesAfter >= 0 && i >= order.firesAfter),
                      order.what + ": after touch " + i + " the shot is "
                          + (flying ? "" : "not ") + "in flight");
            }
            if (order.firesAfter < 0) continue;
            // Every shot here is the first finger's pull, whatever the others did.
            String aim = state("launchAngle");
            if (oneFingerAim == null) oneFingerAim = aim;
            check(aim.equals(oneFingerAim), order.what + ": shot at " + aim + ", one finger's at "
                                                + oneFingerAim);
            untilTurnEnds(level + 1);
            check(number("curLevel") == level + 1, order.what + ": the turn ended");
        }
    }

    // Runs `work` on a thread of its own and waits for it.
    static void onAnotherThread(Runnable work) {
        Thread other = new Thread(work);
        other.start();
        join(other);
    }

    static void join(Thread thread) {
        try {
            thread.join();
        } catch (InterruptedException e) {
            throw new AssertionError("interrupted");
        }
    }

    // Called in a round whose double skill can be asked for (no charge, no cooldown, the bridge
    // free): another thread drives the game, then answers 10,000 times while frames run.
    static void answersFromAnotherThread() {
        // Every call off the game's thread is refused: nothing ticks, asks or changes.
        int frame = number("frame");
        long asked = count("sendVideoInfo(" + VIDEO_DOUBLE_SKILL + ")");
        String[] seen = {"not called"};
        onAnotherThread(() -> {
            GameLib.frame();
            tap(DOUBLE_SKILL);
            GameLib.key(GameLib.KEY_BACK);
            GameLib.background();
            seen[0] = GameLib.snapshot();
            GameLib.stop();
        });
        check(seen[0] == null, "no snapshot off the game's thread");
        check(number("frame") == frame, "no frame off the game's thread");
        check(count("sendVideoInfo(" + VIDEO_DOUBLE_SKILL + ")") == asked, "no tap either");
        frames(1);
        check(number("frame") == frame + 1, "neither stopped nor sent away: " + GameLib.snapshot());

        // The stand-in stays silent: the answers come from the other thread only. They pay the
        // lottery's coins, whatever was asked for, so that the rewards can be counted.
        SdkManager.answerVideos(SdkManager.NO_ANSWER, 0);
        int coins = number("coins");
        AtomicInteger framesRun = new AtomicInteger();
        AtomicBoolean answered = new AtomicBoolean();
        Thread sdk = new Thread(() -> {
            for (int i = 0; i < ANSWERS; ++i) {
                while (framesRun.get() < i / ANSWERS_PER_FRAME) Thread.onSpinWait();
                SdkManager.GetVideoResult(VIDEO_LOTTERY, 1);
            }
            answered.set(true);
        });
        sdk.start();
        int ran = 0;
        while (!answered.get()) {
            // A tap while a request waits is dropped by the game and asks nothing.
            tap(DOUBLE_SKILL);
            frames(1);
            framesRun.incrementAndGet();
            ++ran;
        }
        join(sdk);
        frames(1);  // the last answers handed in
        long requests = count("sendVideoInfo(" + VIDEO_DOUBLE_SKILL + ")") - asked;
        int rewards = (number("coins") - coins) / LOTTERY_COINS;
        boolean waiting = state("busy").equals("true");
        System.out.println("answers from another thread: " + ANSWERS + " answers over " + ran
                           + " frames, " + requests + " requests, " + rewards + " rewarded"
                           + (waiting ? ", the last one still waiting" : ""));
        check(requests > 1, "the game asked again and again: " + requests);
        check(rewards <= requests, rewards + " rewards for " + requests + " requests");
        check(rewards == requests - (waiting ? 1 : 0),
              "every request answered was rewarded once: " + rewards + " of " + requests);
        check(number("doubleSkillNum") == 0, "a lottery answer gives no charge");
        // A not-watched answer on the game's own thread is applied at once and frees the bridge.
        if (waiting) SdkManager.GetVideoResult(VIDEO_DOUBLE_SKILL, 0);
        check(state("busy").equals("false"), "the bridge is free again");
    }

    public static void main(String[] args) {
        if (args.length != 2) {
            System.err.println("usage: GameLibJvmTest ASSETS DATA_DIR");
            System.exit(2);
        }
        String assets = args[0];
        String data = args[1];
        System.loadLibrary("quobo");
        try {
            run(assets, data);
        } catch (AssertionError failure) {
            System.err.println("FAILED after " + checks + " checks: " + failure.getMessage());
            GameLib.stop();
            System.exit(1);
        }
        System.out.printf("sound: %d samples pulled, loudest %.3f of full scale, %d clipped%n",
                          samplesPulled, loudestSample / 32767.0, clippedSamples);
        System.out.println("passed: " + checks + " checks");
    }

    static void run(String assets, String data) {
        // Before start nothing runs, and nothing breaks.
        GameLib.frame();
        GameLib.touch(GameLib.TOUCH_BEGAN, 0, 10, 10);
        GameLib.key(GameLib.KEY_BACK);
        check(GameLib.snapshot() == null, "no snapshot before start");
        check(GameLib.audio(pcm) == 0, "no sound before start");
        check(GameLib.audio(new short[0]) == 0 && GameLib.audio(null) == 0, "nothing to fill");
        check(!GameLib.start(540, 960, assets + "/no-such-folder", data, true),
              "a missing assets folder is refused");

        check(GameLib.start(540, 960, assets, data, true), "starts headless");
        check(!GameLib.start(540, 960, assets, data, true), "a second start is refused");
        String first = GameLib.snapshot();
        int startLevel = number("curLevel");
        frames(10);
        check(state("scene").equals("menu"), "opens on the menu: " + GameLib.snapshot());
        check(number("frame") == 10, "ten frames ticked: " + GameLib.snapshot());
        check(count("removeBannerAds()") == 1, "the menu hid the banner: " + SdkManager.calls());
        // Headless, the host still gets the sound: the menu's tune.
        double[] tune = pull();
        check(tune[0] > 0.02, "the menu's tune is heard: " + level(tune));
        System.out.println("menu tune: " + level(tune));

        // Background stops the clock and silences the sound; foreground starts both again.
        GameLib.background();
        frames(30);
        check(number("frame") == 10, "no tick in the background: " + GameLib.snapshot());
        check(pull()[1] == 0, "silent in the background");
        GameLib.foreground();
        frames(5);
        check(number("frame") == 15, "ticks again in front: " + GameLib.snapshot());
        check(pull()[0] > 0.02, "the tune goes on in front");

        // PLAY, then one shot: pull down and to the left, release, wait for the turn. The shot is
        // low (27 degrees): it crosses the whole field as it rises, so it meets a brick whatever
        // the rows the round drew.
        tap(PLAY);
        frames(120);
        check(state("scene").equals("game"), "PLAY opens a round: " + GameLib.snapshot());
        check(count("googleBannerAds()") == 1, "the round showed the banner");
        int roundStart = number("frame");
        GameLib.touch(GameLib.TOUCH_BEGAN, 0, 270, 500);
        for (int i = 1; i <= 4; ++i) {
            frames(1);
            GameLib.touch(GameLib.TOUCH_MOVED, 0, 270 - 20 * i, 500 - 10 * i);
        }
        frames(1);
        double[] beforeShot = pull();
        check(beforeShot[1] == 0, "the round is quiet before the shot: " + level(beforeShot));
        GameLib.touch(GameLib.TOUCH_ENDED, 0, 190, 460);
        frames(2);
        check(state("isStartGame").equals("true"), "the shot is in flight: " + GameLib.snapshot());
        // The first brick hit is heard in the sound pulled after its frame, in the centre; the
        // background silences it at once and the foreground lets it go on.
        int toGo = bricksLeft();
        boolean heard = false;
        for (int i = 0; i < 600 && !heard; ++i) {
            GameLib.frame();
            SdkManager.frame();
            double[] now = pull();
            if (bricksLeft() >= toGo) continue;
            // The hit sits at about the tune's loudness, a little quieter at some starts.
            check(now[1] > 0.1 && now[1] < 0.98, "the brick's hit is heard: " + level(now));
            check(now[2] == 1, "the hit plays in the centre");
            System.out.println("brick hit: " + level(now));
            heard = true;
            GameLib.background();
            for (int k = 0; k < 3; ++k) check(pull()[1] == 0, "silent in the background");
            GameLib.foreground();
            check(pull()[1] > 0, "the hit goes on in front");
        }
        check(heard, "a brick was hit: " + GameLib.snapshot());
        untilTurnEnds(startLevel + 1);
        check(number("curLevel") == startLevel + 1, "the turn ended: " + GameLib.snapshot());
        check(state("isStartGame").equals("false"), "nothing in flight after the turn");

        // The back key does nothing in a round.
        GameLib.key(GameLib.KEY_BACK);
        frames(2);
        check(count("exitGame()") == 0, "back in a round asks nothing: " + SdkManager.calls());

        // A round in the background: its frames (and so its timers) stand still.
        int before = number("frame");
        GameLib.background();
        frames(60);
        check(number("frame") == before, "the round's clock stops in the background");
        GameLib.foreground();

        // The double skill: a tap during the cooldown asks for nothing.
        tap(DOUBLE_SKILL);
        frames(1);
        check(count("sendVideoInfo(13)") == 0, "no video during the cooldown");
        frames(roundStart + COOLDOWN_FRAMES + 2 - number("frame"));
        check(number("doubleSkillNum") == 0, "no charge yet");

        // A video that is not watched grants nothing and frees the bridge.
        SdkManager.answerVideos(0, 3);
        tap(DOUBLE_SKILL);
        check(count("sendVideoInfo(" + VIDEO_DOUBLE_SKILL + ")") == 1,
              "the tap asks the SDK for video 13: " + SdkManager.calls());
        frames(5);
        check(SdkManager.pendingVideoCount() == 0, "the failure was answered");
        check(number("doubleSkillNum") == 0, "a failure grants nothing: " + GameLib.snapshot());

        answersFromAnotherThread();

        // The bridge is free again: the next tap reaches the SDK; while it waits, taps are dropped.
        long asked = count("sendVideoInfo(13)");
        SdkManager.answerVideos(1, 20);
        tap(DOUBLE_SKILL);
        check(count("sendVideoInfo(13)") == asked + 1,
              "after a failure the next request goes through");
        frames(5);
        tap(DOUBLE_SKILL);
        check(count("sendVideoInfo(13)") == asked + 1, "a request while one waits is dropped");
        frames(10);
        check(number("doubleSkillNum") == 0, "no reward before the answer");
        frames(10);
        check(SdkManager.pendingVideoCount() == 0, "the video was answered");
        check(number("doubleSkillNum") == 1, "watched to the end: one charge: " + GameLib.snapshot());

        fingerOrders();

        // The SDK confirms an exit: the loop ends, frames tick no more, and the game stops.
        int coinsSaved = number("coins");
        int maxSaved = number("maxLevel");
        SdkManager.exitGameCallBack();
        int ended = number("frame");
        frames(10);
        check(number("frame") == ended, "no frame after the exit callback");
        GameLib.stop();
        check(GameLib.snapshot() == null, "no snapshot after stop");
        check(GameLib.audio(pcm) == 0, "no sound after stop");
        GameLib.stop();

        // Start again: afresh, with what was saved.
        SdkManager.reset();
        check(GameLib.start(540, 960, assets, data, true), "starts again after stop");
        check(number("frame") == 0 && state("scene").equals(field(first, "scene")),
              "a fresh start opens where the first did: " + GameLib.snapshot());
        check(number("curLevel") == startLevel, "the run-time level starts over");
        check(number("doubleSkillNum") == 1 && number("coins") == coinsSaved
                  && number("maxLevel") == maxSaved,
              "saved progress is read again: " + GameLib.snapshot());
        frames(10);
        check(number("frame") == 10 && state("scene").equals("menu"), "the new run ticks");

        // An exit question answered no: the game plays on.
        SdkManager.confirmExits(false);
        GameLib.key(GameLib.KEY_BACK);
        frames(3);
        check(count("exitGame()") == 1 && !SdkManager.exitCalled(), "a no keeps the game");
        check(number("frame") == 13, "the game plays on after a no");
        SdkManager.reset();

        // Back on the menu asks for the exit; the SDK confirms at its next frame.
        GameLib.key(GameLib.KEY_BACK);
        check(count("exitGame()") == 1, "back on the menu asks to exit: " + SdkManager.calls());
        check(!SdkManager.exitCalled(), "the answer waits for the next frame");
        frames(1);
        check(SdkManager.exitCalled(), "the SDK said it ended the game");
        int last = number("frame");
        frames(5);
        check(number("frame") == last, "the confirmed exit ended the loop");
        GameLib.stop();

        check(clippedSamples == 0, "no sample ever clips: " + clippedSamples + " at full scale");
    }
}
