// The kept round through the library on a real JVM, in two runs of their own. "play" opens the
// menu, presses PLAY and shoots whenever the round is at rest, printing the state after every
// frame until the harness kills the JVM (tests/jni/RoundKillJvm.sh); "continue" starts again on
// the same data folder, prints the menu's state, presses PLAY and prints every frame until the
// round shows, then stops. scripts/round-kill-check.py judges the two outputs.
//
// Usage: java -Djava.library.path=DIR -cp quobo.jar:test.jar GameLibRoundKillTest play|continue
//        ASSETS DATA_DIR
import com.ravine.quobo.GameLib;
import com.ravine.quobo.sdk.SdkManager;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;

public final class GameLibRoundKillTest {
    static final float[] PLAY = {270, 460};
    static final int SHOTS = 12;
    // A line per frame, each on its way out before the next frame: a kill loses none of them.
    static final PrintStream out = new PrintStream(new FileOutputStream(FileDescriptor.out), true);

    static String frame() {
        GameLib.frame();
        SdkManager.frame();
        return GameLib.snapshot();
    }

    static boolean has(String state, String field) { return state.contains(field); }

    static void fail(String what) {
        System.err.println("FAILED: " + what);
        GameLib.stop();
        System.exit(1);
    }

    static void pressPlay() {
        GameLib.touch(GameLib.TOUCH_BEGAN, 0, PLAY[0], PLAY[1]);
        GameLib.touch(GameLib.TOUCH_ENDED, 0, PLAY[0], PLAY[1]);
    }

    public static void main(String[] args) {
        System.loadLibrary("quobo");
        if (!GameLib.start(540, 960, args[1], args[2], true)) fail("starts headless");
        for (int i = 0; i < 2; ++i) frame();
        String state = GameLib.snapshot();
        if (!has(state, "\"scene\":\"menu\"")) fail("opens on the menu: " + state);
        if (args[0].equals("continue")) out.println(state);
        pressPlay();
        if (args[0].equals("continue")) {
            for (int i = 0; i < 200 && !has(state, "\"scene\":\"game\""); ++i) {
                state = frame();
                out.println(state);
            }
            GameLib.stop();
            return;
        }
        // Shots fanned left and right, one as soon as the round lets the player aim again; after
        // the last the round waits at rest for the kill.
        for (int shot = 0;;) {
            state = frame();
            out.println(state);
            boolean resting = has(state, "\"isStartGame\":false") && has(state, "\"launchLock\":0.0");
            if (!resting || shot == SHOTS) continue;
            ++shot;
            float x = 150 + (shot * 37) % 240;
            GameLib.touch(GameLib.TOUCH_BEGAN, 0, 270, 500);
            out.println(frame());
            GameLib.touch(GameLib.TOUCH_MOVED, 0, x, 380);
            out.println(frame());
            GameLib.touch(GameLib.TOUCH_ENDED, 0, x, 380);
        }
    }
}
