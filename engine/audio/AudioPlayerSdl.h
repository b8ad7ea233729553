// The audio player on SDL2_mixer: the real sound of desktop runs.
#pragma once

#include "engine/audio/AudioPlayer.h"

#include <memory>
#include <string>

namespace eng {

/// Plays tunes on SDL_mixer's music channel and effects on its mixing channels (MP3, OGG and
/// WAV among others). Loaded data is kept until `stopBackgroundMusic(true)` or `end`.
/// This backend plays every effect at its recorded speed: `pitch` is not applied.
/// At most `MixBudget::VOICES_PER_SOUND` voices of one effect play at once, and effects start
/// quieter (or older ones make way) so that the worst case of the mix, music included, stays
/// under full scale: nothing is ever clipped. The tune plays at 40 % volume under the effects.
/// One player per process: SDL_mixer has a single output device.
class AudioPlayerSdl : public AudioPlayer {
public:
    /// Opens the audio device; null (one log line) when there is none.
    static std::unique_ptr<AudioPlayerSdl> create();
    ~AudioPlayerSdl() override;
    AudioPlayerSdl(const AudioPlayerSdl&) = delete;
    AudioPlayerSdl& operator=(const AudioPlayerSdl&) = delete;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f) override;
    void stopAllEffects() override;
    void end() override;
    void setMusicVolume(float volume) override;

    /// Voices of effect `path` playing now.
    int playingVoices(const std::string& path) const;
    /// The loudest the mix can be now: the sum of each playing voice's peak times its gain,
    /// plus the tune's part (its peak times its volume); 1 is full scale.
    float worstCaseLevel() const;

private:
    struct Impl;
    explicit AudioPlayerSdl(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
