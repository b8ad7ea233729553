// Sound files to PCM: libmpg123 reads the file, at its own rate and channel count.
#include "engine/audio/SoundDecoder.h"

#include <cstdint>
#include <mpg123.h>
#include <mutex>

namespace eng {
namespace {

// mpg123_init does nothing since 1.27, but older libraries (a phone's build may be one) need it
// once before the first handle.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

struct Handle {
    mpg123_handle* decoder = nullptr;
    bool open = false;
    ~Handle() {
        if (open) mpg123_close(decoder);
        if (decoder) mpg123_delete(decoder);
    }
};

}  // namespace

std::shared_ptr<const AudioMixer::Sound> SoundDecoder::decode(const std::string& path,
                                                              std::string& why) {
    initialiseOnce();
    Handle handle;
    int error = MPG123_OK;
    handle.decoder = mpg123_new(nullptr, &error);
    if (!handle.decoder) {
        why = mpg123_plain_strerror(error);
        return nullptr;
    }
    // The library's own complaints would go to stderr; the caller logs one line instead.
    mpg123_param(handle.decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // 16-bit samples at the file's own rate and channels: the mixer resamples and spreads.
    mpg123_format_none(handle.decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(handle.decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open(handle.decoder, path.c_str()) != MPG123_OK) {
        why = mpg123_strerror(handle.decoder);
        return nullptr;
    }
    handle.open = true;

    auto sound = std::make_shared<AudioMixer::Sound>();
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    int16_t buffer[8192];
    for (;;) {
        size_t bytes = 0;
        int result = mpg123_read(handle.decoder, reinterpret_cast<unsigned char*>(buffer),
                                 sizeof buffer, &bytes);
        if (result == MPG123_NEW_FORMAT || (bytes > 0 && rate == 0)) {
            long newRate = 0;
            int newChannels = 0;
            mpg123_getformat(handle.decoder, &newRate, &newChannels, &encoding);
            if (rate != 0 && (newRate != rate || newChannels != channels)) {
                why = "its format changes part way";
                return nullptr;
            }
            rate = newRate;
            channels = newChannels;
        }
        if (bytes > 0) {
            sound->samples.insert(sound->samples.end(), buffer, buffer + bytes / sizeof buffer[0]);
            if (sound->samples.size() > size_t(MAX_SECONDS) * size_t(rate) * size_t(channels)) {
                why = "longer than " + std::to_string(MAX_SECONDS) + " s";
                return nullptr;
            }
        }
        if (result == MPG123_DONE) break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            why = mpg123_strerror(handle.decoder);
            return nullptr;
        }
    }
    if (sound->samples.empty() || rate <= 0 || (channels != 1 && channels != 2)) {
        why = "no sound in it";
        return nullptr;
    }
    sound->rate = static_cast<int>(rate);
    sound->channels = channels;
    sound->samples.resize(sound->frames() * size_t(channels));
    sound->measurePeak();
    return sound;
}

}  // namespace eng
