// The mixer's player on SDL's audio device: opening it, the pull callback, closing it.
#include "engine/audio/AudioPlayerSdl.h"

#include "engine/base/Log.h"

#include <SDL.h>

namespace eng {
namespace {

// SDL's audio thread: the mix straight into the device's buffer.
void pull(void* mixer, Uint8* stream, int bytes) {
    static_cast<AudioMixer*>(mixer)->mix(
        reinterpret_cast<int16_t*>(stream),
        static_cast<size_t>(bytes) / (sizeof(int16_t) * AudioMixer::CHANNELS));
}

}  // namespace

std::unique_ptr<AudioPlayerSdl> AudioPlayerSdl::create() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no audio device (%s)", SDL_GetError());
        return nullptr;
    }
    // The mixer is made first so the callback has it from the device's first pull.
    std::unique_ptr<AudioPlayerSdl> player(new AudioPlayerSdl(0));
    SDL_AudioSpec wanted{};
    wanted.freq = AudioMixer::RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = AudioMixer::CHANNELS;
    wanted.samples = DEVICE_FRAMES;
    wanted.callback = pull;
    wanted.userdata = player->mixer().get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts the mix to whatever the card takes.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        log("audio: no audio device (%s)", SDL_GetError());
        // SDL's audio stays started, idle, until the process ends: stopping it waits for the
        // driver's device watcher to wake from its sleep (a tenth of a second on ALSA), which
        // would stall the game right after its first frame on every machine without a card.
        return nullptr;
    }
    player->device_ = device;
    SDL_PauseAudioDevice(device, 0);
    return player;
}

AudioPlayerSdl::~AudioPlayerSdl() { end(); }

void AudioPlayerSdl::end() {
    if (device_ != 0) {
        // Closing waits for a pull in progress: the mixer is not used after this.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    AudioPlayerMixer::end();
}

}  // namespace eng
