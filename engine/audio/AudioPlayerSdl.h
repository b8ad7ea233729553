// The mixer's player heard through SDL's audio device: the sound of the desktop and the page.
#pragma once

#include "engine/audio/AudioPlayerMixer.h"

#include <memory>

namespace eng {

/// An `AudioPlayerMixer` whose mix SDL's audio device pulls from its own thread (the page's
/// audio callback in a browser), as 16-bit stereo at `AudioMixer::RATE`; SDL converts to what
/// the card takes. `end` closes the device.
class AudioPlayerSdl : public AudioPlayerMixer {
public:
    /// Samples per pull: about 23 ms of latency at 44.1 kHz.
    static constexpr int DEVICE_FRAMES = 1024;

    /// Opens the default audio device; null (one log line) when there is none.
    static std::unique_ptr<AudioPlayerSdl> create();
    ~AudioPlayerSdl() override;

    void end() override;

private:
    explicit AudioPlayerSdl(unsigned device) : device_(device) {}
    unsigned device_ = 0;  // SDL's device id; 0 once closed
};

}  // namespace eng
