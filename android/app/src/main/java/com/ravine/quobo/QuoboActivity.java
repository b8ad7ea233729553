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
        // A new context has none of the old one's textures: the game starts afresh on it.
        if (started) GameLib.stop();
        File assets = new File(getFilesDir(), "quobo-assets");
        unpack(getAssets(), "quobo", assets);
        started = GameLib.start(surfaceWidth, surfaceHeight, assets.getPath(),
                                getFilesDir().getPath(), false);
    }

    @Override
    public void onSurfaceChanged(GL10 unused, int width, int height) {
        surfaceWidth = width;
        surfaceHeight = height;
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
        // Every finger goes with its own id: the game tells the aiming finger from the others,
        // and a button keeps the finger that pressed it.
        switch (event.getActionMasked()) {
            case MotionEvent.ACTION_DOWN:
            case MotionEvent.ACTION_POINTER_DOWN:
                sendTouch(GameLib.TOUCH_BEGAN, event, event.getActionIndex());
                break;
            case MotionEvent.ACTION_UP:
            case MotionEvent.ACTION_POINTER_UP:
                sendTouch(GameLib.TOUCH_ENDED, event, event.getActionIndex());
                break;
            case MotionEvent.ACTION_MOVE:
                // One move event carries every finger that is down.
                for (int i = 0; i < event.getPointerCount(); ++i) {
                    sendTouch(GameLib.TOUCH_MOVED, event, i);
                }
                break;
            case MotionEvent.ACTION_CANCEL:
                for (int i = 0; i < event.getPointerCount(); ++i) {
                    sendTouch(GameLib.TOUCH_CANCELLED, event, i);
                }
                break;
            default:
                break;
        }
        return true;
    }

    // Hands pointer `index` of `event` to the render thread, in design points.
    private void sendTouch(int phase, MotionEvent event, int index) {
        // Pixels (y down) to design points (y up) through the show-all letterbox.
        float scale = Math.min(surfaceWidth / DESIGN_WIDTH, surfaceHeight / DESIGN_HEIGHT);
        float x = (event.getX(index) - (surfaceWidth - DESIGN_WIDTH * scale) / 2) / scale;
        float y = (surfaceHeight - event.getY(index) - (surfaceHeight - DESIGN_HEIGHT * scale) / 2)
                  / scale;
        int id = event.getPointerId(index);
        view.queueEvent(() -> { if (started) GameLib.touch(phase, id, x, y); });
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
