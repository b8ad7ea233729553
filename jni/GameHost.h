// The game as a host application drives it: start, frames, input, lifecycle, state, stop.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace eng {
class AudioMixer;
class AudioPlayer;
class Backend;
class BackendHost;
}  // namespace eng
class AppDelegate;
class SaveFolder;

/// One running game in the process (the engine's director is process-wide, so there is at most
/// one). The thread that calls `start` is the game's thread: it runs the frames, receives input
/// and calls `stop`. Any call other than `start` and `audio` made on another thread while the
/// game runs is refused with one log line and does nothing (`snapshot` gives ""). The SDK's
/// answers may come on any thread: they are applied on the game's thread at the start of its
/// next `frame`. `audio` is for the host's audio thread.
class GameHost {
public:
    /// Where the frames go.
    enum class Surface {
        /// Nowhere: no window and no audio device; frames take a fixed 1/60 s.
        NONE,
        /// A window of the game's own (a desktop JVM): an OpenGL ES 2 context on SDL.
        WINDOW,
        /// The OpenGL ES 2 context the host makes current before start and each frame (a
        /// phone's GLSurfaceView): the host swaps after each frame.
        HOST_CONTEXT,
    };

    struct Options {
        int width = 540;  ///< the surface in pixels
        int height = 960;
        std::string assetsDir;  ///< the assets root
        std::string dataDir;    ///< where saved progress lives ("progress.db" in it)
        /// Where the frames go. The sound is mixed whatever it is, for the host to pull
        /// through `audio`.
        Surface surface = Surface::NONE;
        /// With the host's context: every frame takes the director's interval, as a headless
        /// one does, instead of the real time since the last (runs that must repeat exactly).
        bool fixedFrameTime = false;
    };

    /// Android's key codes, as a host passes them on.
    static constexpr int KEY_BACK = 4;
    static constexpr int KEY_SPACE = 62;
    static constexpr int KEY_ENTER = 66;
    static constexpr int KEY_MENU = 82;

    GameHost();
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    /// Starts the game on the menu with the game's state as at the start of the process.
    /// False, with one log line, when it is running already, the options are unusable (no
    /// assets folder, no data folder, a size below 1) or the game cannot launch.
    bool start(const Options& options);
    /// One frame: the SDK's answers handed in from other threads, input pending in the window,
    /// then one tick unless the frame loop is stopped (background) or ended (the SDK confirmed
    /// the exit). Nothing when not running.
    void frame();
    /// One touch phase: 0 began, 1 moved, 2 ended, 3 cancelled; `x`, `y` in design points,
    /// origin bottom left. Another phase is logged and ignored.
    void touch(int phase, int id, float x, float y);
    /// A key pressed and released (KEY_BACK is the game's back key).
    void key(int code);
    /// The application went to the background / came back: a round waiting for a shot is kept
    /// and the frame loop stops / starts, and the sound falls silent where it is / goes on from
    /// there.
    void background();
    void foreground();
    /// The host's surface is now `width` x `height` pixels: the game letterboxes into it at its
    /// pixel density. Sizes below 1 are logged and ignored; a window sizes itself.
    void resize(int width, int height);
    /// The host's GL context is gone (with every texture in it): the next frame, in the context
    /// the host makes current then, makes them all again. Nothing of the game is lost.
    void surfaceLost();
    /// The calling thread becomes the game's. Only for a host whose game thread has ended for
    /// good (a surface's render thread joined) and that must still stop the game from another.
    void takeOverThread();
    /// Writes `frames` frames of the game's sound to `pcm` (interleaved 16-bit stereo at
    /// 44,100 Hz) and returns how many it wrote: all of them while the game runs (silence where
    /// nothing plays, and in the background), 0 when it does not run. The one call that may come
    /// from another thread, the host's audio thread: it touches nothing of the game.
    int audio(int16_t* pcm, int frames);
    /// The game's state as one JSON line; "" when not running.
    std::string snapshot() const;
    /// Ends the game (keeping a round that waits for a shot) and frees everything it holds;
    /// `start` may follow. Nothing when not running.
    void stop();

    /// Safe from any thread.
    bool isRunning() const { return running_; }
    /// True once the game ended its loop (the SDK's exit callback); frames do nothing then.
    bool hasEnded() const;

private:
    /// True on the game's thread; else logs that `call` was refused.
    bool onGameThread(const char* call) const;

    std::unique_ptr<AppDelegate> app_;
    std::unique_ptr<eng::Backend> backend_;
    eng::BackendHost* hostBackend_ = nullptr;  // backend_ when the host owns the surface
    std::unique_ptr<eng::AudioPlayer> audio_;
    std::unique_ptr<SaveFolder> saves_;
    // Read by the refusal checks of calls from other threads.
    std::atomic<bool> running_{false};
    // What `audio` pulls from, apart from the game so the audio thread never sees it change.
    std::mutex mixerLock_;
    std::shared_ptr<eng::AudioMixer> mixer_;
};
