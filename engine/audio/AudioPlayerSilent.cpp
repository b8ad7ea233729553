// The silent audio player: state without sound, and a log of calls.
#include "engine/audio/AudioPlayerSilent.h"

namespace eng {

void AudioPlayerSilent::record(const char* what, const std::string& path, bool loop, float pitch,
                               float pan, float gain) {
    // Dropping the older half at once keeps the cost of trimming to a small share per call.
    if (calls_.size() >= MAX_KEPT_CALLS) {
        calls_.erase(calls_.begin(), calls_.begin() + static_cast<long>(MAX_KEPT_CALLS / 2));
    }
    calls_.push_back(AudioCall{what, path, loop, pitch, pan, gain});
}

void AudioPlayerSilent::preloadBackgroundMusic(const std::string& path) {
    record("preloadBackgroundMusic", path);
}

void AudioPlayerSilent::playBackgroundMusic(const std::string& path, bool loop) {
    record("playBackgroundMusic", path, loop);
    if (ended_) return;
    music_ = path;
    paused_ = false;
}

void AudioPlayerSilent::stopBackgroundMusic(bool releaseData) {
    // The flag travels in `loop`, the one bool field of a call.
    record("stopBackgroundMusic", "", releaseData);
    music_.clear();
    paused_ = false;
}

void AudioPlayerSilent::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    if (!music_.empty()) paused_ = true;
}

void AudioPlayerSilent::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    paused_ = false;
}

bool AudioPlayerSilent::isBackgroundMusicPlaying() const { return !music_.empty() && !paused_; }

void AudioPlayerSilent::preloadEffect(const std::string& path) { record("preloadEffect", path); }

unsigned AudioPlayerSilent::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                       float gain) {
    record("playEffect", path, loop, pitch, pan, gain);
    return ended_ ? 0 : nextHandle_++;
}

void AudioPlayerSilent::stopAllEffects() { record("stopAllEffects"); }

void AudioPlayerSilent::end() {
    record("end");
    music_.clear();
    paused_ = false;
    ended_ = true;
}

}  // namespace eng
