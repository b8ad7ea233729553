// The game as a host application drives it: start, frames, input, lifecycle, state, stop.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace eng {
class AudioMixer;
class AudioPlayer;
class Backend;
class KeyValueStore;
}  // namespace eng
class AppDelegate;

/// One running game in the process (the engine's director is process-wide, so there is at most
/// one). Every call but `audio` must come on the same thread, the game's main thread: the thread
/// that calls `start` runs the frames, receives input and the SDK's answers, and calls `stop`.
class GameHost {
public:
    struct Options {
        int width = 540;  ///< the surface in pixels
        int height = 960;
        std::string assetsDir;  ///< the assets root
        std::string dataDir;    ///< where saved progress lives ("progress.db" in it)
        /// No window: frames take a fixed 1/60 s and draw nothing. The sound is mixed either
        /// way, for the host to pull through `audio`.
        bool headless = true;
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
    /// One frame: input pending in the window, then one tick unless the frame loop is stopped
    /// (background) or ended (the SDK confirmed the exit). Nothing when not running.
    void frame();
    /// One touch phase: 0 began, 1 moved, 2 ended, 3 cancelled; `x`, `y` in design points,
    /// origin bottom left. Another phase is logged and ignored.
    void touch(int phase, int id, float x, float y);
    /// A key pressed and released (KEY_BACK is the game's back key).
    void key(int code);
    /// The application went to the background / came back: the frame loop stops / starts, and
    /// the sound falls silent where it is / goes on from there.
    void background();
    void foreground();
    /// Writes `frames` frames of the game's sound to `pcm` (interleaved 16-bit stereo at
    /// 44,100 Hz) and returns how many it wrote: all of them while the game runs (silence where
    /// nothing plays, and in the background), 0 when it does not run. The one call that may come
    /// from another thread, the host's audio thread: it touches nothing of the game.
    int audio(int16_t* pcm, int frames);
    /// The game's state as one JSON line; "" when not running.
    std::string snapshot() const;
    /// Ends the game and frees everything it holds; `start` may follow. Nothing when not running.
    void stop();

    bool isRunning() const { return running_; }
    /// True once the game ended its loop (the SDK's exit callback); frames do nothing then.
    bool hasEnded() const;

private:
    std::unique_ptr<AppDelegate> app_;
    std::unique_ptr<eng::Backend> backend_;
    std::unique_ptr<eng::AudioPlayer> audio_;
    std::unique_ptr<eng::KeyValueStore> store_;
    bool running_ = false;
    // What `audio` pulls from, apart from the game so the audio thread never sees it change.
    std::mutex mixerLock_;
    std::shared_ptr<eng::AudioMixer> mixer_;
};
