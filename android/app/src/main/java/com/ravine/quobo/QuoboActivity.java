// The Android activity: a GL surface whose render thread is the game's main thread, and an audio
// track on a thread of its own that plays what GameLib.audio mixes. Everything it calls is in
// GameLib (compiled and tested on the desktop JVM), the app's SdkManager, and the plain-Java
// AssetFolder and GameStop (tested on the desktop JVM too).
package com.ravine.quobo;

import android.app.Activity;
import android.content.pm.PackageInfo;
import android.content.pm.PackageManager;
import android.content.res.AssetManager;
import android.media.AudioAttributes;
import android.media.AudioFormat;
import android.media.AudioManager;
import android.media.AudioTrack;
import android.os.Build;
import android.opengl.GLSurfaceView;
import android.os.Bundle;
import android.util.Log;
import android.view.MotionEvent;
import android.widget.Toast;

import com.ravine.quobo.sdk.SdkManager;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

public final class QuoboActivity extends Activity implements GLSurfaceView.Renderer {
    private static final float DESIGN_WIDTH = 540f;
    private static final float DESIGN_HEIGHT = 960f;
    // How long onDestroy waits for the render thread to take the stop: it is idle (paused) then,
    // so this only bounds a frame that hangs, well inside the system's patience with the UI.
    private static final long STOP_WAIT_MS = 2000;

    private GLSurfaceView view;
    private volatile int surfaceWidth = 1;
    private volatile int surfaceHeight = 1;
    // The render thread's, and the UI thread's once that thread has ended (see GameStop).
    private volatile boolean started = false;
    private AssetFolder assets = null;  // render thread only
    private final GameStop stopOnDestroy = new GameStop(() -> {
        if (started) {
            // On the render thread this changes nothing; run by the UI thread it is only ever
            // run once the render thread has ended (GameStop), so nothing races it.
            GameLib.takeOverGameThread();
            GameLib.stop();
        }
        started = false;
    });
    private SoundThread sound;  // UI thread only

    @Override
    protected void onCreate(Bundle saved) {
        super.onCreate(saved);
        // A relaunch in the same process starts with nothing of the last run's SDK state. No ad
        // network is built in: an adapter for one is handed over here.
        SdkManager.attach(this, null);
        view = new GLSurfaceView(this) {
            @Override
            protected void onDetachedFromWindow() {
                super.onDetachedFromWindow();  // returns once the render thread has ended
                stopOnDestroy.runIfAsked();
            }
        };
        view.setEGLContextClientVersion(2);
        view.setEGLConfigChooser(8, 8, 8, 8, 24, 8);
        view.setPreserveEGLContextOnPause(true);
        view.setRenderer(this);
        setContentView(view);
        // The volume keys set the game's loudness, not the ringer's.
        setVolumeControlStream(AudioManager.STREAM_MUSIC);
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
        File folder = unpackedAssets();
        if (folder == null) return;
        started = GameLib.start(width, height, folder.getPath(), getFilesDir().getPath(), false);
    }

    @Override
    public void onDrawFrame(GL10 unused) {
        if (!started) return;
        GameLib.frame();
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
        // The track stops with the activity; the game's mix stays where it was for the next one.
        if (sound != null) sound.finish();
        sound = null;
        super.onPause();
    }

    @Override
    protected void onResume() {
        super.onResume();
        view.onResume();
        view.queueEvent(() -> { if (started) GameLib.foreground(); });
        sound = new SoundThread();
        sound.start();
    }

    @Override
    protected void onDestroy() {
        // The render thread is paused but alive here and takes queued work; if it ends first,
        // the view runs the stop as it leaves its window (onDetachedFromWindow above).
        stopOnDestroy.ask();
        view.queueEvent(stopOnDestroy::runIfAsked);
        if (!stopOnDestroy.awaitRun(STOP_WAIT_MS)) {
            Log.w("quobo", "activity: the render thread did not take the stop; it runs at the end");
        }
        SdkManager.detach(this);
        super.onDestroy();
    }

    // --- the sound: an audio track fed from its own thread --------------------------------------

    /**
     * Pulls the game's mix and writes it to a streaming audio track. The track's blocking write
     * paces the loop, so it pulls exactly as fast as the track plays. GameLib.audio is the one
     * call made off the render thread; it never waits on a frame.
     */
    private static final class SoundThread extends Thread {
        // About 23 ms of sound per pull: short enough for a hit to be heard when it happens.
        private static final int FRAMES_PER_PULL = 1024;
        private volatile boolean running = true;

        SoundThread() {
            super("quobo-sound");
        }

        void finish() {
            running = false;
            interrupt();
            try {
                join(1000);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }

        @Override
        public void run() {
            android.os.Process.setThreadPriority(android.os.Process.THREAD_PRIORITY_AUDIO);
            // Two pulls' worth at least, so one pull is written while the other plays.
            int least = AudioTrack.getMinBufferSize(GameLib.AUDIO_RATE,
                                                    AudioFormat.CHANNEL_OUT_STEREO,
                                                    AudioFormat.ENCODING_PCM_16BIT);
            int bytes = Math.max(least, 2 * (2 * 2 * FRAMES_PER_PULL));
            AudioTrack track;
            try {
                track = makeTrack(bytes);
            } catch (IllegalArgumentException | UnsupportedOperationException e) {
                android.util.Log.i("quobo", "sound: no audio track (" + e.getMessage() + ")");
                return;
            }
            if (track.getState() != AudioTrack.STATE_INITIALIZED) {
                android.util.Log.i("quobo", "sound: the audio track did not start");
                track.release();
                return;
            }
            short[] pcm = new short[2 * FRAMES_PER_PULL];
            track.play();
            while (running) {
                // Before the game starts (and after it stops) the track plays silence.
                if (GameLib.audio(pcm) == 0) java.util.Arrays.fill(pcm, (short) 0);
                if (track.write(pcm, 0, pcm.length) < 0) break;
            }
            track.pause();
            track.flush();
            track.release();
        }

        @SuppressWarnings("deprecation")  // the one constructor there is below API level 23
        private static AudioTrack makeTrack(int bytes) {
            if (Build.VERSION.SDK_INT >= 23) {
                AudioAttributes game = new AudioAttributes.Builder()
                    .setUsage(AudioAttributes.USAGE_GAME)
                    .setContentType(AudioAttributes.CONTENT_TYPE_SONIFICATION)
                    .build();
                return new AudioTrack.Builder()
                    .setAudioAttributes(game)
                    .setAudioFormat(new AudioFormat.Builder()
                                        .setSampleRate(GameLib.AUDIO_RATE)
                                        .setEncoding(AudioFormat.ENCODING_PCM_16BIT)
                                        .setChannelMask(AudioFormat.CHANNEL_OUT_STEREO)
                                        .build())
                    .setBufferSizeInBytes(bytes)
                    .setTransferMode(AudioTrack.MODE_STREAM)
                    .build();
            }
            return new AudioTrack(AudioManager.STREAM_MUSIC, GameLib.AUDIO_RATE,
                                  AudioFormat.CHANNEL_OUT_STEREO, AudioFormat.ENCODING_PCM_16BIT,
                                  bytes, AudioTrack.MODE_STREAM);
        }
    }

    // The library reads files, so the packaged assets are copied to a folder on the first start
    // and after each update of the app (render thread). Null, with a notice, when they cannot be.
    private File unpackedAssets() {
        if (assets == null) {
            AssetManager manager = getAssets();
            assets = new AssetFolder(new AssetFolder.Source() {
                @Override
                public String[] list(String path) throws IOException { return manager.list(path); }

                @Override
                public InputStream open(String path) throws IOException {
                    return manager.open(path);
                }
            }, "quobo", new File(getFilesDir(), "quobo-assets"));
        }
        try {
            if (assets.update(installedVersion())) Log.i("quobo", "activity: assets unpacked");
            return assets.folder();
        } catch (IOException e) {
            Log.e("quobo", "activity: cannot unpack the assets", e);
            runOnUiThread(() -> Toast.makeText(this, R.string.no_space, Toast.LENGTH_LONG).show());
            return null;
        }
    }

    // Changes with every install of the app, a reinstall of the same version included.
    private String installedVersion() {
        try {
            PackageInfo info = getPackageManager().getPackageInfo(getPackageName(), 0);
            return info.versionName + " " + info.lastUpdateTime;
        } catch (PackageManager.NameNotFoundException e) {
            return "unknown";  // never for the app itself
        }
    }
}
