// The engine's mixer: decoded sounds played on voices, summed into the PCM a device pulls.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace eng {

/// Sums the voices that play into interleaved 16-bit stereo at `RATE`, the one format every
/// output takes (SDL's device on desktop and web, a host's audio track through `GameLib.audio`).
///
/// Threads: `mix` may be called from any thread (a device's or a host's audio thread) while one
/// other thread, the game's, starts, stops and changes voices. They share a short lock: a call
/// holds it for one small block of mixing, never while it waits on anything else, and `mix`
/// touches nothing but the voices. Sound data is only ever released on the game's thread.
class AudioMixer {
public:
    static constexpr int RATE = 44100;
    static constexpr int CHANNELS = 2;
    /// Voices that can sound at once; a start beyond that is dropped.
    static constexpr int VOICES = 32;
    /// Pitches outside this range are taken as its nearest end.
    static constexpr float LOWEST_PITCH = 0.25f;
    static constexpr float HIGHEST_PITCH = 4.0f;

    /// Decoded sound: interleaved 16-bit samples of 1 or 2 channels at any rate.
    struct Sound {
        int rate = RATE;
        int channels = 1;
        std::vector<int16_t> samples;
        /// The largest sample, as a share of full scale (0..1).
        float peak = 0.0f;

        size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
        /// Sets `peak` from the samples.
        void measurePeak();
    };

    /// How a voice plays its sound.
    struct Playing {
        /// 0 (silent) to 1 (as recorded).
        float gain = 1.0f;
        /// -1 (left) to 1 (right): the near side keeps its level, the far side is lowered.
        float pan = 0.0f;
        /// 1 is the recorded speed (and pitch); 2 an octave up and twice as fast.
        float pitch = 1.0f;
        bool loop = false;
        bool paused = false;
    };

    AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// Starts `sound` on a free voice and returns its id (never 0, never reused), or 0 when the
    /// sound is empty or unusable or every voice is busy. Game thread.
    unsigned start(std::shared_ptr<const Sound> sound, const Playing& how);
    /// Stops a voice; an id that ended already is ignored. Game thread.
    void stop(unsigned voice);
    /// Stops every voice. Game thread.
    void stopAll();
    /// Holds a voice where it is, or lets it go on. Game thread.
    void setPaused(unsigned voice, bool paused);
    /// Changes a voice's gain from the next block on. Game thread.
    void setGain(unsigned voice, float gain);
    /// True from `start` until the voice is stopped or its sound has played out (a paused voice
    /// still counts). Game thread.
    bool isPlaying(unsigned voice) const;
    /// Voices playing now.
    int playingVoices() const;

    /// Silences the whole output and holds every voice where it is (the application went to
    /// the background), or lets them all go on.
    void setSuspended(bool suspended);
    bool isSuspended() const;

    /// Writes `frames` frames (2 samples each) of the mix to `out` and advances the voices by as
    /// much; silence where nothing plays. The sum is limited to full scale; a caller that keeps
    /// the voices' peaks times their gains under 1 never reaches it. Any thread.
    void mix(int16_t* out, size_t frames);
    /// Frames mixed since the mixer was made (silence included): the clock of what outputs have
    /// pulled, ahead of what is heard by the output's buffer. It stands still while nothing
    /// pulls, and several game frames run between two pulls (fast-forward) share one reading.
    /// Any thread.
    uint64_t framesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }

private:
    struct Voice {
        unsigned id = 0;  // 0: free
        bool active = false;
        std::shared_ptr<const Sound> sound;
        Playing how;
        double position = 0.0;  // in the sound's frames
        double step = 1.0;      // the sound's frames per output frame
    };

    // A block of mixing, short enough that the lock is held only briefly.
    static constexpr size_t BLOCK = 256;
    void mixBlock(int16_t* out, size_t frames);
    Voice* find(unsigned voice);
    const Voice* find(unsigned voice) const;

    mutable std::mutex lock_;
    std::vector<Voice> voices_;
    unsigned lastId_ = 0;
    bool suspended_ = false;
    std::atomic<uint64_t> framesMixed_{0};
};

}  // namespace eng
