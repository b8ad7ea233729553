// The audio player seam: one background-music channel and fire-and-forget effects.
#pragma once

#include <string>

namespace eng {

/// Plays one background tune at a time and any number of short effects.
///
/// Paths are asset names resolved through `FileUtils` ("music/intro.mp3"). A missing or
/// malformed file logs one line and plays nothing; no call ever fails loudly. The director
/// holds the current player (`Director::setAudioPlayer`) without owning it. Main thread only.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    /// Loads a tune ahead of time so the first `playBackgroundMusic` does not stall.
    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    /// Replaces whatever tune is playing by `path`, from its start; `loop` repeats it forever.
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    /// Stops the tune; `releaseData` also drops its loaded data.
    virtual void stopBackgroundMusic(bool releaseData = false) = 0;
    /// Pauses (resumes) the tune where it is; nothing happens when no tune is playing.
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    /// True while a tune is playing and not paused.
    virtual bool isBackgroundMusicPlaying() const = 0;

    /// Loads an effect ahead of time.
    virtual void preloadEffect(const std::string& path) = 0;
    /// Starts an effect and returns a non-zero handle, or 0 when nothing plays.
    /// `pitch` 1 is the recorded speed, `pan` runs from -1 (left) to 1 (right), `gain` from 0
    /// (silent) to 1 (full volume).
    virtual unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                                float pan = 0.0f, float gain = 1.0f) = 0;
    /// Stops every effect that is playing.
    virtual void stopAllEffects() = 0;

    /// Shuts the player down: stops everything and releases the device. Later calls do nothing.
    virtual void end() = 0;

    /// The player's own loudness of the tune and of effects, 0 (silent) to 1 (as made; the
    /// start); an effect's `gain` is scaled by it. Kept across tunes; out-of-range values are
    /// clamped. The player applies them to what plays now and later.
    virtual void setMusicVolume(float volume) { musicVolume_ = clampVolume(volume); }
    virtual void setEffectsVolume(float volume) { effectsVolume_ = clampVolume(volume); }
    float getMusicVolume() const { return musicVolume_; }
    float getEffectsVolume() const { return effectsVolume_; }

protected:
    static float clampVolume(float volume) {
        return volume >= 1.0f ? 1.0f : volume > 0.0f ? volume : 0.0f;  // NaN too: silent
    }

private:
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

}  // namespace eng
