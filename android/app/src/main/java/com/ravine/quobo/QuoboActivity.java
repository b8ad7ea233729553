// The Android activity: a GL surface whose render thread is the game's main thread. Everything
// it calls is in GameLib and SdkManager, which are compiled and tested on the desktop JVM.
package com.ravine.quobo;

import android.app.Activity;
import android.content.res.AssetManager;
import android.opengl.GLSurfaceView;
import android.os.Bundle;
import android.view.MotionEvent;

import com.ravine.quobo.sdk.SdkManager;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

public final class QuoboActivity extends Activity implements GLSurfaceView.Renderer {
    private static final float DESIGN_WIDTH = 540f;
    private static final float DESIGN_HEIGHT = 960f;

    private GLSurfaceView view;
    private volatile int surfaceWidth = 1;
    private volatile int surfaceHeight = 1;
    private boolean started = false;  // render thread only

    @Override
    protected void onCreate(Bundle saved) {
        super.onCreate(saved);
        view = new GLSurfaceView(this);
        view.setEGLContextClientVersion(2);
        view.setEGLConfigChooser(8, 8, 8, 8, 24, 8);
        view.setPreserveEGLContextOnPause(true);
        view.setRenderer(this);
        setContentView(view);
    }

    // --- the render thread: every GameLib call happens here ---------------------------------

    @Override
    public void onSurfaceCreated(GL10 unused, EGLConfig config) {
        // A new context has none of the old one's textures: the running game makes them again
        // at its next frame, and the round goes on where it was.
        if (started) GameLib.surfaceLost();
    }

    @Override
    public void onSurfaceChanged(GL10 unused, int width, int height) {
        surfaceWidth = width;
        surfaceHeight = height;
        if (started) {
            GameLib.resize(width, height);
            return;
        }
        // Only now does the surface know its size: the game starts on it.
        File assets = new File(getFilesDir(), "quobo-assets");
        unpack(getAssets(), "quobo", assets);
        started = GameLib.start(width, height, assets.getPath(), getFilesDir().getPath(), false);
    }

    @Override
    public void onDrawFrame(GL10 unused) {
        if (!started) return;
        GameLib.frame();
        SdkManager.frame();
        if (SdkManager.exitCalled()) {
            GameLib.stop();
            started = false;
            runOnUiThread(this::finish);
        }
    }

    // --- the UI thread hands everything over to the render thread ---------------------------

    @Override
    public boolean onTouchEvent(MotionEvent event) {
        int phase;
        switch (event.getActionMasked()) {
            case MotionEvent.ACTION_DOWN: phase = GameLib.TOUCH_BEGAN; break;
            case MotionEvent.ACTION_MOVE: phase = GameLib.TOUCH_MOVED; break;
            case MotionEvent.ACTION_UP: phase = GameLib.TOUCH_ENDED; break;
            case MotionEvent.ACTION_CANCEL: phase = GameLib.TOUCH_CANCELLED; break;
            default: return true;  // the game plays with one finger
        }
        // Pixels (y down) to design points (y up) through the show-all letterbox.
        float scale = Math.min(surfaceWidth / DESIGN_WIDTH, surfaceHeight / DESIGN_HEIGHT);
        float x = (event.getX() - (surfaceWidth - DESIGN_WIDTH * scale) / 2) / scale;
        float y = (surfaceHeight - event.getY() - (surfaceHeight - DESIGN_HEIGHT * scale) / 2)
                  / scale;
        int id = event.getPointerId(0);
        view.queueEvent(() -> { if (started) GameLib.touch(phase, id, x, y); });
        return true;
    }

    @Override
    public void onBackPressed() {
        // The game decides: on the menu it asks the SDK for the exit question.
        view.queueEvent(() -> { if (started) GameLib.key(GameLib.KEY_BACK); });
    }

    @Override
    protected void onPause() {
        view.queueEvent(() -> { if (started) GameLib.background(); });
        view.onPause();
        super.onPause();
    }

    @Override
    protected void onResume() {
        super.onResume();
        view.onResume();
        view.queueEvent(() -> { if (started) GameLib.foreground(); });
    }

    @Override
    protected void onDestroy() {
        view.queueEvent(() -> {
            if (started) GameLib.stop();
            started = false;
        });
        super.onDestroy();
    }

    // The library reads files, so the packaged assets are copied out once per install.
    private static void unpack(AssetManager manager, String from, File to) {
        try {
            String[] names = manager.list(from);
            if (names != null && names.length > 0) {
                to.mkdirs();
                for (String name : names) unpack(manager, from + "/" + name, new File(to, name));
                return;
            }
            if (to.exists()) return;
            // Written aside and renamed, so a copy cut short is never taken for a whole file.
            File part = new File(to.getPath() + ".part");
            try (InputStream in = manager.open(from); OutputStream out = new FileOutputStream(part)) {
                byte[] buffer = new byte[1 << 16];
                for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
            }
            if (!part.renameTo(to)) throw new IOException("cannot rename " + part);
        } catch (IOException e) {
            throw new IllegalStateException("cannot unpack " + from, e);
        }
    }
}
