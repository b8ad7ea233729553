// The Android activity: a GL surface whose render thread is the game's main thread, and an audio
// track on a thread of its own that plays what GameLib.audio mixes. Everything it calls is in
// GameLib and SdkManager, which are compiled and tested on the desktop JVM.
package com.ravine.quobo;

import android.app.Activity;
import android.content.res.AssetManager;
import android.media.AudioAttributes;
import android.media.AudioFormat;
import android.media.AudioManager;
import android.media.AudioTrack;
import android.os.Build;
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
    private SoundThread sound;  // UI thread only

    @Override
    protected void onCreate(Bundle saved) {
        super.onCreate(saved);
        view = new GLSurfaceView(this);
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
        view.queueEvent(() -> {
            if (started) GameLib.stop();
            started = false;
        });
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
