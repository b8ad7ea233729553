// The audio player on the engine's own mixer: the game's sound for every output.
#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/MixBudget.h"
#include "engine/audio/RepeatThinning.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace eng {

/// Plays tunes and effects on an `AudioMixer`, whose PCM an output pulls: SDL's device
/// (`AudioPlayerSdl`) or a host's audio thread. With nothing pulling, nothing advances, so a
/// sound stays "playing" until it has been pulled through.
///
/// Files are decoded once (`SoundDecoder`) when first preloaded or played and kept until
/// `stopBackgroundMusic(true)` (the tune) or `end`. An effect started again within a few
/// hundredths of a second of the mixer's clock is thinned out (`RepeatThinning`): the first start
/// of a burst plays as asked, a few more quieter, the rest not at all. At most
/// `MixBudget::VOICES_PER_SOUND` voices of one effect play at once, and effects start quieter (or
/// older ones make way) so that the worst case of the mix, music included, stays under full
/// scale: nothing is ever clipped. The tune plays at `MUSIC_GAIN` under the effects. The effects'
/// volume applies to effects started after it is set. Game thread only, except the mixer's own
/// `mix`.
class AudioPlayerMixer : public AudioPlayer {
public:
    /// The tune's share of the mix at music volume 1.
    static constexpr float MUSIC_GAIN = 0.4f;

    AudioPlayerMixer();
    ~AudioPlayerMixer() override;
    AudioPlayerMixer(const AudioPlayerMixer&) = delete;
    AudioPlayerMixer& operator=(const AudioPlayerMixer&) = delete;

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
    /// Stops everything and drops every decoded sound; the mixer stays, silent, for whoever
    /// still pulls from it.
    void end() override;
    void setMusicVolume(float volume) override;

    /// The mixer outputs pull from; shared so a pull in flight outlives the player.
    const std::shared_ptr<AudioMixer>& mixer() const { return mixer_; }

    /// Voices of effect `path` playing now.
    int playingVoices(const std::string& path) const;
    /// The loudest the mix can be now: the sum of each playing voice's peak times its gain,
    /// plus the tune's part (its peak times its gain); 1 is full scale.
    float worstCaseLevel() const;

private:
    using SoundPtr = std::shared_ptr<const AudioMixer::Sound>;
    struct Cache {
        const char* kind;  // "tune" or "effect", for the log
        std::map<std::string, SoundPtr> sounds;
        // Names that failed to load: logged once, not tried again on every play.
        std::set<std::string> failed;
    };

    SoundPtr load(Cache& cache, const std::string& path);
    float musicGain() const { return MUSIC_GAIN * getMusicVolume(); }
    float reservedForMusic() const;
    std::vector<MixBudget::Voice> playing() const;

    std::shared_ptr<AudioMixer> mixer_;
    bool ended_ = false;
    Cache tunes_{"tune", {}, {}};
    Cache effects_{"effect", {}, {}};
    // Every effect name gets a small number for the budget.
    std::map<std::string, int> soundIds_;
    std::string currentTune_;
    unsigned tuneVoice_ = 0;
    bool tunePaused_ = false;
    // Effects started and maybe still playing; the mixer says which still are.
    std::vector<MixBudget::Voice> effectVoices_;
    unsigned starts_ = 0;
    RepeatThinning repeats_{AudioMixer::RATE};
};

}  // namespace eng
