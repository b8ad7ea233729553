// The silent audio player: plays nothing and records every call, for tests and headless runs.
#pragma once

#include "engine/audio/AudioPlayer.h"

#include <string>
#include <vector>

namespace eng {

/// One call made to the silent player. Fields a call does not take keep their defaults.
struct AudioCall {
    std::string what;  ///< the method name, e.g. "playEffect"
    std::string path;
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
};

/// Keeps the state a real player would have (which tune, paused or not) without any sound.
class AudioPlayerSilent : public AudioPlayer {
public:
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

    /// The most recent calls, oldest first: every call, up to the last MAX_KEPT_CALLS. A headless
    /// run plays for as long as it likes, so the log must not grow with it.
    const std::vector<AudioCall>& calls() const { return calls_; }
    static constexpr size_t MAX_KEPT_CALLS = 4096;
    void clearCalls() { calls_.clear(); }
    /// The tune started last and not stopped since ("" when none).
    const std::string& currentMusic() const { return music_; }
    bool isBackgroundMusicPaused() const { return !music_.empty() && paused_; }
    bool isEnded() const { return ended_; }

private:
    void record(const char* what, const std::string& path = "", bool loop = false,
                float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);

    std::vector<AudioCall> calls_;
    std::string music_;
    bool paused_ = false;
    bool ended_ = false;
    unsigned nextHandle_ = 1;
};

}  // namespace eng
