// The library on a real JVM with a window of its own, as a desktop host opens it: it draws
// through OpenGL ES 2 (QUOBO_RENDERER=gles on a virtual display, which has no card to choose),
// plays a round and stops. Exits with 1 on the first failed check.
//
// Usage: java -Djava.library.path=DIR -cp quobo.jar:test.jar GameLibWindowTest ASSETS DATA_DIR
import com.ravine.quobo.GameLib;
import com.ravine.quobo.sdk.SdkManager;

import java.util.regex.Matcher;
import java.util.regex.Pattern;

public final class GameLibWindowTest {
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            GameLib.frame();
            SdkManager.frame();
        }
    }

    static String scene() {
        Matcher m = Pattern.compile("\"scene\":\"([a-z]*)\"").matcher(GameLib.snapshot());
        return m.find() ? m.group(1) : "";
    }

    static void check(boolean ok, String what) {
        if (ok) return;
        System.err.println("FAILED: " + what);
        GameLib.stop();
        System.exit(1);
    }

    public static void main(String[] args) {
        System.loadLibrary("quobo");
        check(GameLib.start(270, 480, args[0], args[1], false), "starts with a window");
        // A window sizes itself: the host's resize is for surfaces it owns.
        GameLib.resize(1000, 1000);
        frames(30);
        check(scene().equals("menu"), "opens on the menu: " + GameLib.snapshot());
        // Real frame times: wait for the fade into the round as a player would.
        GameLib.touch(GameLib.TOUCH_BEGAN, 0, 270, 460);
        GameLib.touch(GameLib.TOUCH_ENDED, 0, 270, 460);
        for (int i = 0; i < 600 && !scene().equals("game"); ++i) frames(1);
        check(scene().equals("game"), "PLAY opens a round: " + GameLib.snapshot());
        GameLib.stop();
        System.out.println("passed: drew a window");
    }
}
