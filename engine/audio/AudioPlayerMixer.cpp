// The audio player on the engine's mixer: decoded-sound caches, the tune's voice, the budget.
#include "engine/audio/AudioPlayerMixer.h"

#include "engine/audio/SoundDecoder.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <utility>

namespace eng {

// Turns requests by file name into voices on a shared mixer that an output pulls from. Sounds come
// through one loader with a cache for tunes and another for effects. A tune holds a single voice,
// and its possible level is subtracted from what effects may use. An effect start passes through
// repeat thinning, then the budget, then the mixer, and is recorded in a voice list that later
// starts are weighed against. Once the player has ended, play requests are refused, though the
// mixer object lives on.
AudioPlayerMixer::AudioPlayerMixer() : mixer_(std::make_shared<AudioMixer>()) {}

AudioPlayerMixer::~AudioPlayerMixer() { end(); }

AudioPlayerMixer::SoundPtr AudioPlayerMixer::load(Cache& cache, const std::string& path) {
    auto found = cache.sounds.find(path);
    if (found != cache.sounds.end()) return found->second;
    if (cache.failed.count(path)) return nullptr;
    // A refused name (one that leaves the assets root) is logged by FileUtils itself.
    std::string full = FileUtils::getInstance().fullPath(path);
    std::string why;
    SoundPtr sound = full.empty() ? nullptr : SoundDecoder::decode(full, why);
    if (!sound) {
        if (!full.empty())
            log("audio: cannot load %s '%s' (%s)", cache.kind, path.c_str(), why.c_str());
        // Nothing removes a name from this set, not even `end`, so a file that appears later stays
        // refused for this player's life.
        cache.failed.insert(path);
        return nullptr;
    }
    cache.sounds[path] = sound;
    return sound;
}

float AudioPlayerMixer::reservedForMusic() const {
    if (!isBackgroundMusicPlaying()) return 0.0f;
    auto found = tunes_.sounds.find(currentTune_);
    // A tune with peak 0.9 at music volume 0.5 reserves 0.9 * 0.4 * 0.5 = 0.18. Without cached
    // data the peak counts as 1, the worst case.
    return (found == tunes_.sounds.end() ? 1.0f : found->second->peak) * musicGain();
}

std::vector<MixBudget::Voice> AudioPlayerMixer::playing() const {
    std::vector<MixBudget::Voice> now;
    for (const MixBudget::Voice& voice : effectVoices_) {
        if (mixer_->isPlaying(static_cast<unsigned>(voice.channel))) now.push_back(voice);
    }
    return now;
}

void AudioPlayerMixer::preloadBackgroundMusic(const std::string& path) {
    if (!ended_) load(tunes_, path);
}

void AudioPlayerMixer::playBackgroundMusic(const std::string& path, bool loop) {
    if (ended_) return;
    // Loaded before the old voice is stopped, so a tune that fails to load leaves the current one
    // playing.
    SoundPtr tune = load(tunes_, path);
    if (!tune) return;
    mixer_->stop(tuneVoice_);
    AudioMixer::Playing how;
    how.gain = musicGain();
    how.loop = loop;
    tuneVoice_ = mixer_->start(tune, how);
    currentTune_ = tuneVoice_ ? path : std::string();
    tunePaused_ = false;
}

void AudioPlayerMixer::stopBackgroundMusic(bool releaseData) {
    if (ended_) return;
    mixer_->stop(tuneVoice_);
    tuneVoice_ = 0;
    // Must come before the name is cleared, since the name is the cache key.
    if (releaseData) tunes_.sounds.erase(currentTune_);
    currentTune_.clear();
    tunePaused_ = false;
}

void AudioPlayerMixer::pauseBackgroundMusic() {
    if (ended_ || !mixer_->isPlaying(tuneVoice_)) return;
    mixer_->setPaused(tuneVoice_, true);
    tunePaused_ = true;
}

void AudioPlayerMixer::resumeBackgroundMusic() {
    if (ended_) return;
    mixer_->setPaused(tuneVoice_, false);
    tunePaused_ = false;
}

bool AudioPlayerMixer::isBackgroundMusicPlaying() const {
    // A tune played once stops being "playing" when it has been heard to its end.
    return !ended_ && !currentTune_.empty() && !tunePaused_ && mixer_->isPlaying(tuneVoice_);
}

void AudioPlayerMixer::setMusicVolume(float volume) {
    AudioPlayer::setMusicVolume(volume);
    mixer_->setGain(tuneVoice_, musicGain());
}

void AudioPlayerMixer::preloadEffect(const std::string& path) {
    if (ended_) return;
    // The map's size before insertion is the next free number, and entries are never erased, so
    // numbers stay unique; a known name keeps its own.
    if (load(effects_, path)) soundIds_.emplace(path, static_cast<int>(soundIds_.size()));
}

unsigned AudioPlayerMixer::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                      float gain) {
    if (ended_) return 0;
    SoundPtr sound = load(effects_, path);
    if (!sound) return 0;
    int id = soundIds_.emplace(path, static_cast<int>(soundIds_.size())).first->second;
    // Read once and passed to every thinning call below, because an output thread can advance the
    // clock in between.
    const uint64_t heardFrom = mixer_->framesMixed();
    const float share = repeats_.share(id, heardFrom);
    const bool repeat = !repeats_.beginsBurst(id, heardFrom);
    // Started again too often in too short a time: this one adds nothing worth a voice.
    if (share <= 0.0f) return 0;
    std::vector<MixBudget::Voice> now = playing();
    // With 0.36 reserved and one voice at peak 1 and gain 0.5, 0.98 - 0.36 - 0.5 leaves 0.12. A
    // first start at peak 1 and gain 1 needs at least 0.3, so the old voice is stopped and the new
    // one gets 0.62. A second start in the burst asks for 0.5, needs 0.15, and is dropped instead.
    MixBudget::Plan plan = MixBudget::plan(now, id, sound->peak, gain * getEffectsVolume() * share,
                                           reservedForMusic(), repeat);
    for (int stop : plan.stop) mixer_->stop(static_cast<unsigned>(stop));
    // Nothing to hear (gain or effects volume 0): no voice is taken.
    if (plan.gain <= 0.0f) return 0;
    AudioMixer::Playing how;
    how.gain = plan.gain;
    how.pan = pan;
    how.pitch = pitch;
    how.loop = loop;
    // A busy mixer drops the effect quietly: a burst of hits must not flood the log.
    unsigned voice = mixer_->start(sound, how);
    if (voice == 0) return 0;
    // Counted only once the mixer has given a voice, so dropped starts do not use up the burst.
    repeats_.started(id, heardFrom);
    // Only the voices still playing are kept: the list never grows past the mixer's voices.
    now.erase(std::remove_if(now.begin(), now.end(),
                             [&](const MixBudget::Voice& v) {
                                 // The list was taken before the stops above, so it still holds
                                 // the voices just stopped.
                                 return std::find(plan.stop.begin(), plan.stop.end(), v.channel) !=
                                        plan.stop.end();
                             }),
              now.end());
    MixBudget::Voice started;
    started.channel = static_cast<int>(voice);
    started.sound = id;
    started.peak = sound->peak;
    started.gain = plan.gain;
    // The rising count gives the budget its age order: the lowest number makes way first.
    started.started = ++starts_;
    now.push_back(started);
    effectVoices_ = std::move(now);
    return voice;
}

int AudioPlayerMixer::playingVoices(const std::string& path) const {
    auto found = soundIds_.find(path);
    if (found == soundIds_.end()) return 0;
    int count = 0;
    for (const MixBudget::Voice& voice : playing()) count += voice.sound == found->second;
    return count;
}

float AudioPlayerMixer::worstCaseLevel() const {
    float sum = reservedForMusic();
    for (const MixBudget::Voice& voice : playing()) sum += voice.peak * voice.gain;
    return sum;
}

void AudioPlayerMixer::stopAllEffects() {
    for (const MixBudget::Voice& voice : effectVoices_) {
        mixer_->stop(static_cast<unsigned>(voice.channel));
    }
    effectVoices_.clear();
    // Without this, an effect started right after the stop would be thinned as a repeat of one no
    // longer heard.
    repeats_.clear();
}

void AudioPlayerMixer::end() {
    // The destructor calls this again after an explicit end, so a second call must do nothing.
    if (ended_) return;
    mixer_->stopAll();
    effectVoices_.clear();
    tuneVoice_ = 0;
    currentTune_.clear();
    tunes_.sounds.clear();
    effects_.sounds.clear();
    ended_ = true;
}

}  // namespace eng
