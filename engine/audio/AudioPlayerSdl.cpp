// The audio player on SDL2_mixer: device set-up, data caches, music and effect channels.
#include "engine/audio/AudioPlayerSdl.h"

#include "engine/audio/MixBudget.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace eng {
namespace {

constexpr int MIX_CHANNELS_WANTED = 32;
constexpr int CHUNK_SIZE = 1024;  // samples per mix: about 23 ms of latency at 44.1 kHz
// The tune sits under the effects; what it may take is kept out of the effects' budget.
constexpr float MUSIC_GAIN = 0.4f;

// The largest sample of decoded data in the device's format, as a share of full scale; 1 for a
// format this does not read, which only makes the budget careful.
float peakOf(const Uint8* data, Uint32 bytes) {
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    if (!data || Mix_QuerySpec(&frequency, &format, &channels) == 0) return 1.0f;
    if (format == AUDIO_S16SYS) {
        int peak = 0;
        const auto* samples = reinterpret_cast<const Sint16*>(data);
        for (Uint32 i = 0; i < bytes / 2; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
        return std::min(1.0f, static_cast<float>(peak) / 32767.0f);
    }
    if (format == AUDIO_F32SYS) {
        float peak = 0.0f;
        const auto* samples = reinterpret_cast<const float*>(data);
        for (Uint32 i = 0; i < bytes / 4; ++i) peak = std::max(peak, std::fabs(samples[i]));
        return std::min(1.0f, peak);
    }
    return 1.0f;
}

}  // namespace

struct AudioPlayerSdl::Impl {
    bool open = false;
    std::map<std::string, Mix_Music*> tunes;
    std::map<std::string, Mix_Chunk*> effects;
    // Names that failed to load: logged once, not retried on every play.
    std::set<std::string> failedTunes;
    std::set<std::string> failedEffects;
    std::string currentTune;
    // Peaks of the loaded data, by name; every effect name gets a small number for the budget.
    std::map<std::string, float> tunePeaks;
    std::map<std::string, float> effectPeaks;
    std::map<std::string, int> soundIds;
    // What each channel was last started with; a channel counts only while Mix_Playing says so.
    std::vector<MixBudget::Voice> channels;
    unsigned starts = 0;

    float musicVolume = 1.0f;

    float reservedForMusic() const {
        if (currentTune.empty() || !Mix_PlayingMusic() || Mix_PausedMusic()) return 0.0f;
        auto found = tunePeaks.find(currentTune);
        return (found == tunePeaks.end() ? 1.0f : found->second) * MUSIC_GAIN * musicVolume;
    }

    std::vector<MixBudget::Voice> playing() const {
        std::vector<MixBudget::Voice> now;
        for (const MixBudget::Voice& voice : channels) {
            if (Mix_Playing(voice.channel)) now.push_back(voice);
        }
        return now;
    }

    Mix_Music* tune(const std::string& name) {
        auto found = tunes.find(name);
        if (found != tunes.end()) return found->second;
        if (failedTunes.count(name)) return nullptr;
        std::string path = FileUtils::getInstance().fullPath(name);
        Mix_Music* music = path.empty() ? nullptr : Mix_LoadMUS(path.c_str());
        if (!music) {
            if (!path.empty())
                log("audio: cannot load tune '%s' (%s)", name.c_str(), Mix_GetError());
            failedTunes.insert(name);
            return nullptr;
        }
        tunes[name] = music;
        // The streamed tune gives no samples to look at; decoding it once does.
        Mix_Chunk* whole = Mix_LoadWAV(path.c_str());
        tunePeaks[name] = whole ? peakOf(whole->abuf, whole->alen) : 1.0f;
        if (whole) Mix_FreeChunk(whole);
        return music;
    }

    Mix_Chunk* effect(const std::string& name) {
        auto found = effects.find(name);
        if (found != effects.end()) return found->second;
        if (failedEffects.count(name)) return nullptr;
        std::string path = FileUtils::getInstance().fullPath(name);
        Mix_Chunk* chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
        if (!chunk) {
            if (!path.empty()) {
                log("audio: cannot load effect '%s' (%s)", name.c_str(), Mix_GetError());
            }
            failedEffects.insert(name);
            return nullptr;
        }
        effects[name] = chunk;
        effectPeaks[name] = peakOf(chunk->abuf, chunk->alen);
        soundIds.emplace(name, static_cast<int>(soundIds.size()));
        return chunk;
    }
};

std::unique_ptr<AudioPlayerSdl> AudioPlayerSdl::create() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no audio device (%s)", SDL_GetError());
        return nullptr;
    }
    int decoders = Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, CHUNK_SIZE) != 0) {
        log("audio: no audio device (%s)", Mix_GetError());
        Mix_Quit();
        // SDL's audio stays started, idle, until the process ends: stopping it waits for the
        // driver's device watcher to wake from its sleep (a tenth of a second on ALSA), which
        // would stall the game right after its first frame on every machine without a card.
        return nullptr;
    }
    if (!(decoders & MIX_INIT_MP3)) log("audio: MP3 decoding unavailable (%s)", Mix_GetError());
    int allocated = Mix_AllocateChannels(MIX_CHANNELS_WANTED);
    Mix_VolumeMusic(static_cast<int>(MUSIC_GAIN * MIX_MAX_VOLUME));
    auto impl = std::make_unique<Impl>();
    for (int channel = 0; channel < allocated; ++channel) {
        MixBudget::Voice idle;
        idle.channel = channel;
        impl->channels.push_back(idle);
    }
    impl->open = true;
    return std::unique_ptr<AudioPlayerSdl>(new AudioPlayerSdl(std::move(impl)));
}

AudioPlayerSdl::AudioPlayerSdl(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AudioPlayerSdl::~AudioPlayerSdl() { end(); }

void AudioPlayerSdl::preloadBackgroundMusic(const std::string& path) {
    if (impl_->open) impl_->tune(path);
}

void AudioPlayerSdl::playBackgroundMusic(const std::string& path, bool loop) {
    if (!impl_->open) return;
    Mix_Music* music = impl_->tune(path);
    if (!music) return;
    // SDL_mixer counts plays, not repeats: 1 is once, -1 forever.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        log("audio: cannot play tune '%s' (%s)", path.c_str(), Mix_GetError());
        return;
    }
    impl_->currentTune = path;
}

void AudioPlayerSdl::stopBackgroundMusic(bool releaseData) {
    if (!impl_->open) return;
    Mix_HaltMusic();
    if (releaseData && !impl_->currentTune.empty()) {
        auto found = impl_->tunes.find(impl_->currentTune);
        if (found != impl_->tunes.end()) {
            Mix_FreeMusic(found->second);
            impl_->tunes.erase(found);
        }
    }
    impl_->currentTune.clear();
}

void AudioPlayerSdl::pauseBackgroundMusic() {
    if (impl_->open) Mix_PauseMusic();
}

void AudioPlayerSdl::resumeBackgroundMusic() {
    if (impl_->open) Mix_ResumeMusic();
}

bool AudioPlayerSdl::isBackgroundMusicPlaying() const {
    // Mix_PlayingMusic stays true while paused.
    return impl_->open && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void AudioPlayerSdl::setMusicVolume(float volume) {
    AudioPlayer::setMusicVolume(volume);
    impl_->musicVolume = getMusicVolume();
    if (impl_->open)
        Mix_VolumeMusic(static_cast<int>(MUSIC_GAIN * impl_->musicVolume * MIX_MAX_VOLUME));
}

void AudioPlayerSdl::preloadEffect(const std::string& path) {
    if (impl_->open) impl_->effect(path);
}

unsigned AudioPlayerSdl::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan,
                                    float gain) {
    if (!impl_->open) return 0;
    Mix_Chunk* chunk = impl_->effect(path);
    if (!chunk) return 0;
    MixBudget::Plan plan =
        MixBudget::plan(impl_->playing(), impl_->soundIds[path], impl_->effectPeaks[path],
                        gain * getEffectsVolume(), impl_->reservedForMusic());
    for (int stop : plan.stop) Mix_HaltChannel(stop);
    // Rounded down: the budget's sum must not grow by rounding.
    auto volume = static_cast<int>(std::floor(plan.gain * MIX_MAX_VOLUME));
    // A busy mixer drops the effect quietly: a burst of hits must not flood the log.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return 0;
    Mix_Volume(channel, volume);
    // Panning keeps the near side at full level and lowers the far side; centre removes it.
    float side = std::clamp(pan, -1.0f, 1.0f);
    auto left = static_cast<Uint8>(255.0f * std::min(1.0f, 1.0f - side) + 0.5f);
    auto right = static_cast<Uint8>(255.0f * std::min(1.0f, 1.0f + side) + 0.5f);
    Mix_SetPanning(channel, left, right);
    if (channel < static_cast<int>(impl_->channels.size())) {
        MixBudget::Voice& voice = impl_->channels[static_cast<size_t>(channel)];
        voice.sound = impl_->soundIds[path];
        voice.peak = impl_->effectPeaks[path];
        voice.gain = static_cast<float>(volume) / MIX_MAX_VOLUME;
        voice.started = ++impl_->starts;
    }
    return static_cast<unsigned>(channel) + 1;
}

int AudioPlayerSdl::playingVoices(const std::string& path) const {
    if (!impl_->open) return 0;
    auto found = impl_->soundIds.find(path);
    if (found == impl_->soundIds.end()) return 0;
    int count = 0;
    for (const MixBudget::Voice& voice : impl_->playing()) count += voice.sound == found->second;
    return count;
}

float AudioPlayerSdl::worstCaseLevel() const {
    if (!impl_->open) return 0.0f;
    float sum = impl_->reservedForMusic();
    for (const MixBudget::Voice& voice : impl_->playing()) sum += voice.peak * voice.gain;
    return sum;
}

void AudioPlayerSdl::stopAllEffects() {
    if (impl_->open) Mix_HaltChannel(-1);
}

void AudioPlayerSdl::end() {
    if (!impl_->open) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& entry : impl_->effects) Mix_FreeChunk(entry.second);
    for (auto& entry : impl_->tunes) Mix_FreeMusic(entry.second);
    impl_->effects.clear();
    impl_->tunes.clear();
    impl_->currentTune.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    impl_->open = false;
}

}  // namespace eng
