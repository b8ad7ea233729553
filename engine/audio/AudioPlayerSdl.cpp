// The audio player on SDL2_mixer: device set-up, data caches, music and effect channels.
#include "engine/audio/AudioPlayerSdl.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <set>

namespace eng {
namespace {

constexpr int MIX_CHANNELS_WANTED = 32;
constexpr int CHUNK_SIZE = 1024;  // samples per mix: about 23 ms of latency at 44.1 kHz

}  // namespace

struct AudioPlayerSdl::Impl {
    bool open = false;
    std::map<std::string, Mix_Music*> tunes;
    std::map<std::string, Mix_Chunk*> effects;
    // Names that failed to load: logged once, not retried on every play.
    std::set<std::string> failedTunes;
    std::set<std::string> failedEffects;
    std::string currentTune;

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
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (!(decoders & MIX_INIT_MP3)) log("audio: MP3 decoding unavailable (%s)", Mix_GetError());
    Mix_AllocateChannels(MIX_CHANNELS_WANTED);
    auto impl = std::make_unique<Impl>();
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

void AudioPlayerSdl::preloadEffect(const std::string& path) {
    if (impl_->open) impl_->effect(path);
}

unsigned AudioPlayerSdl::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan,
                                    float gain) {
    if (!impl_->open) return 0;
    Mix_Chunk* chunk = impl_->effect(path);
    if (!chunk) return 0;
    // A busy mixer drops the effect quietly: a burst of hits must not flood the log.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return 0;
    float level = std::clamp(gain, 0.0f, 1.0f);
    Mix_Volume(channel, static_cast<int>(level * MIX_MAX_VOLUME + 0.5f));
    // Panning keeps the near side at full level and lowers the far side; centre removes it.
    float side = std::clamp(pan, -1.0f, 1.0f);
    auto left = static_cast<Uint8>(255.0f * std::min(1.0f, 1.0f - side) + 0.5f);
    auto right = static_cast<Uint8>(255.0f * std::min(1.0f, 1.0f + side) + 0.5f);
    Mix_SetPanning(channel, left, right);
    return static_cast<unsigned>(channel) + 1;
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
