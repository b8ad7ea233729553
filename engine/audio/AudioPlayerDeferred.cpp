// The player that opens its sound device late and hands over what it was asked for meanwhile.
#include "engine/audio/AudioPlayerDeferred.h"

#include "engine/audio/AudioPlayerSilent.h"

#include <algorithm>

namespace eng {

// Stands in for a player until the sound device is opened, recording what is asked for and
// replaying it once. Before open, calls fill the preload lists, the one waiting tune and the queue
// of effects; open creates the real player, hands all of that over and empties the lists, and from
// then on calls are forwarded. A factory that is absent or returns null leads to a silent player,
// so forwarding works either way. Once ended, open does nothing and requests are no longer
// recorded.
void AudioPlayerDeferred::open() {
    if (player_ || ended_) return;
    player_ = factory_ ? factory_() : nullptr;
    if (!player_) player_ = std::make_unique<AudioPlayerSilent>();
    // The loudness first: the tune and the effects start at the level the game set.
    player_->setMusicVolume(getMusicVolume());
    player_->setEffectsVolume(getEffectsVolume());
    for (const std::string& path : tunesToPreload_) player_->preloadBackgroundMusic(path);
    for (const std::string& path : effectsToPreload_) player_->preloadEffect(path);
    if (!tune_.empty()) {
        player_->playBackgroundMusic(tune_, loop_);
        // Pausing has to follow the play call, since a pause without a tune playing does nothing.
        if (paused_) player_->pauseBackgroundMusic();
    }
    for (const Effect& effect : effects_) {
        player_->playEffect(effect.path, effect.loop, effect.pitch, effect.pan, effect.gain);
    }
    tunesToPreload_.clear();
    effectsToPreload_.clear();
    tune_.clear();
    effects_.clear();
}

void AudioPlayerDeferred::preloadBackgroundMusic(const std::string& path) {
    if (player_) {
        player_->preloadBackgroundMusic(path);
    } else if (!ended_) {
        tunesToPreload_.push_back(path);
    }
}

void AudioPlayerDeferred::playBackgroundMusic(const std::string& path, bool loop) {
    if (player_) {
        player_->playBackgroundMusic(path, loop);
    } else if (!ended_) {
        // A later request replaces the waiting tune, so just the last one starts on opening. An
        // empty path means no tune waits.
        tune_ = path;
        loop_ = loop;
        paused_ = false;
    }
}

void AudioPlayerDeferred::stopBackgroundMusic(bool releaseData) {
    if (player_) {
        player_->stopBackgroundMusic(releaseData);
        return;
    }
    // Nothing is loaded yet; releasing means not loading it when the device opens.
    if (releaseData && !tune_.empty()) {
        // Removes every entry for this tune, as the same path may have been preloaded more than
        // once. Without releaseData the preload stays and is still carried out on opening.
        tunesToPreload_.erase(std::remove(tunesToPreload_.begin(), tunesToPreload_.end(), tune_),
                              tunesToPreload_.end());
    }
    tune_.clear();
    paused_ = false;
}

void AudioPlayerDeferred::pauseBackgroundMusic() {
    if (player_) {
        player_->pauseBackgroundMusic();
    } else if (!tune_.empty()) {
        paused_ = true;
    }
}

void AudioPlayerDeferred::resumeBackgroundMusic() {
    if (player_) {
        player_->resumeBackgroundMusic();
    } else {
        paused_ = false;
    }
}

bool AudioPlayerDeferred::isBackgroundMusicPlaying() const {
    if (player_) return player_->isBackgroundMusicPlaying();
    // A waiting tune counts as playing, so callers get the same answer as if the device were open.
    return !tune_.empty() && !paused_;
}

void AudioPlayerDeferred::preloadEffect(const std::string& path) {
    if (player_) {
        player_->preloadEffect(path);
    } else if (!ended_) {
        effectsToPreload_.push_back(path);
    }
}

unsigned AudioPlayerDeferred::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                         float gain) {
    if (player_) return player_->playEffect(path, loop, pitch, pan, gain);
    if (ended_) return 0;
    // A full queue drops its oldest effect, which bounds how many start together when the device
    // opens.
    if (effects_.size() == MAX_WAITING_EFFECTS) effects_.erase(effects_.begin());
    effects_.push_back(Effect{path, loop, pitch, pan, gain});
    // The queue length after adding is at least 1, so the caller gets the non-zero handle that
    // means the effect was accepted.
    return static_cast<unsigned>(effects_.size());
}

void AudioPlayerDeferred::stopAllEffects() {
    if (player_) {
        player_->stopAllEffects();
    } else {
        effects_.clear();
    }
}

void AudioPlayerDeferred::end() {
    if (player_) player_->end();
    // Blocks a later open and further recording; the clearing below also makes a waiting tune stop
    // counting as playing.
    ended_ = true;
    tunesToPreload_.clear();
    effectsToPreload_.clear();
    tune_.clear();
    effects_.clear();
}

void AudioPlayerDeferred::setMusicVolume(float volume) {
    // The base class clamps and keeps the value, which open reads later if there is no player yet.
    AudioPlayer::setMusicVolume(volume);
    if (player_) player_->setMusicVolume(getMusicVolume());
}

void AudioPlayerDeferred::setEffectsVolume(float volume) {
    AudioPlayer::setEffectsVolume(volume);
    if (player_) player_->setEffectsVolume(getEffectsVolume());
}

}  // namespace eng
