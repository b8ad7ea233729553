// The audio player on SDL2_mixer: the real sound of desktop runs.
#pragma once

#include "engine/audio/AudioPlayer.h"

#include <memory>
#include <string>

namespace eng {

/// Plays tunes on SDL_mixer's music channel and effects on its mixing channels (MP3, OGG and
/// WAV among others). Loaded data is kept until `stopBackgroundMusic(true)` or `end`.
/// This backend plays every effect at its recorded speed: `pitch` is not applied.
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

private:
    struct Impl;
    explicit AudioPlayerSdl(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
