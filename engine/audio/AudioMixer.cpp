// The engine's mixer: voices stepped through their sounds at the output rate and summed.
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace eng {
namespace {

// Sums the playing voices into interleaved 16-bit stereo. A start fills an inactive slot and works
// out how far to step through the sound per output frame; mix cuts a request into blocks, and for
// each block the voices' positions move on while their scaled samples add up in a float buffer,
// which is then limited and rounded. Game calls and block mixing share one lock, so a change lands
// between two blocks. A voice that plays out is just marked inactive: its sound stays in the slot
// until a stop or a later start takes it, so mixing frees no sound data.
constexpr float FULL_SCALE = 32767.0f;

// NaN would pass straight through std::clamp and spoil the voice's step and position, so a pitch
// that is not finite becomes the recorded speed.
float clampedPitch(float pitch) {
    if (!std::isfinite(pitch)) return 1.0f;
    return std::clamp(pitch, AudioMixer::LOWEST_PITCH, AudioMixer::HIGHEST_PITCH);
}

float clampedGain(float gain) {
    return gain >= 1.0f ? 1.0f : gain > 0.0f ? gain : 0.0f;  // NaN too: silent
}

}  // namespace

// The magnitude of -32768 is 32768, just above full scale, hence the limit to 1. Samples are
// widened to int first so that this magnitude fits.
void AudioMixer::Sound::measurePeak() {
    int largest = 0;
    for (int16_t sample : samples) largest = std::max(largest, std::abs(int{sample}));
    peak = std::min(1.0f, static_cast<float>(largest) / FULL_SCALE);
}

AudioMixer::AudioMixer() : voices_(VOICES) {}

AudioMixer::Voice* AudioMixer::find(unsigned voice) {
    // Slots that have not been used yet carry id 0, so a search for 0 would match one of them.
    if (voice == 0) return nullptr;
    for (Voice& v : voices_) {
        // A voice that has ended keeps its id until its slot is reused, so a match may be
        // inactive.
        if (v.id == voice) return &v;
    }
    return nullptr;
}

const AudioMixer::Voice* AudioMixer::find(unsigned voice) const {
    return const_cast<AudioMixer*>(this)->find(voice);
}

unsigned AudioMixer::start(std::shared_ptr<const Sound> sound, const Playing& how) {
    // Mixing relies on these checks: it divides by the length when looping and reads one or two
    // samples per frame.
    if (!sound || sound->rate <= 0 || (sound->channels != 1 && sound->channels != 2) ||
        sound->frames() == 0) {
        return 0;
    }
    // Declared before the lock guard, so it is destroyed after the lock is let go; freeing a large
    // sound then does not hold up mixing.
    std::shared_ptr<const Sound> released;
    std::lock_guard<std::mutex> hold(lock_);
    auto free =
        std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.active; });
    if (free == voices_.end()) return 0;
    // What the voice played last goes when this call returns, on this thread, not the mixing one.
    released = std::move(free->sound);
    free->id = ++lastId_;
    if (free->id == 0) free->id = ++lastId_;  // after four billion starts
    free->active = true;
    free->sound = std::move(sound);
    free->how = how;
    free->how.gain = clampedGain(how.gain);
    free->how.pan = std::isfinite(how.pan) ? std::clamp(how.pan, -1.0f, 1.0f) : 0.0f;
    free->how.pitch = clampedPitch(how.pitch);
    free->position = 0.0;
    // For example, a 22050 Hz sound at pitch 1 steps 0.5 of its frames per output frame, and at
    // pitch 2 steps 1.
    free->step = static_cast<double>(free->sound->rate) / RATE * free->how.pitch;
    return free->id;
}

void AudioMixer::stop(unsigned voice) {
    std::shared_ptr<const Sound> released;
    std::lock_guard<std::mutex> hold(lock_);
    if (Voice* v = find(voice)) {
        v->active = false;
        // Stopping an ended voice lands here too and gives up the sound its slot still held.
        released = std::move(v->sound);
    }
}

void AudioMixer::stopAll() {
    // Collects the sounds so that they are freed after the lock, which is declared later and so
    // released first.
    std::vector<std::shared_ptr<const Sound>> released;
    std::lock_guard<std::mutex> hold(lock_);
    for (Voice& v : voices_) {
        v.active = false;
        if (v.sound) released.push_back(std::move(v.sound));
    }
}

void AudioMixer::setPaused(unsigned voice, bool paused) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Voice* v = find(voice)) v->how.paused = paused;
}

void AudioMixer::setGain(unsigned voice, float gain) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Voice* v = find(voice)) v->how.gain = clampedGain(gain);
}

bool AudioMixer::isPlaying(unsigned voice) const {
    std::lock_guard<std::mutex> hold(lock_);
    const Voice* v = find(voice);
    // The id alone is not enough, since it outlives the playing.
    return v && v->active;
}

int AudioMixer::playingVoices() const {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

void AudioMixer::setSuspended(bool suspended) {
    std::lock_guard<std::mutex> hold(lock_);
    suspended_ = suspended;
}

bool AudioMixer::isSuspended() const {
    std::lock_guard<std::mutex> hold(lock_);
    return suspended_;
}

void AudioMixer::mix(int16_t* out, size_t frames) {
    // Counted up front for the whole request, suspended or not. Relaxed order is enough because no
    // other data is published through the counter.
    framesMixed_.fetch_add(frames, std::memory_order_relaxed);
    while (frames > 0) {
        // A request for 600 frames becomes blocks of 256, 256 and 88, with the lock free in
        // between.
        size_t block = std::min(frames, BLOCK);
        mixBlock(out, block);
        out += block * CHANNELS;
        frames -= block;
    }
}

void AudioMixer::mixBlock(int16_t* out, size_t frames) {
    float sum[BLOCK * CHANNELS] = {};
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (Voice& v : voices_) {
            // Suspended, nothing moves: the voices go on from there when it ends.
            if (suspended_ || !v.active || v.how.paused) continue;
            const Sound& sound = *v.sound;
            const int16_t* samples = sound.samples.data();
            const size_t length = sound.frames();
            const bool stereo = sound.channels == 2;
            const float side = v.how.pan;
            // Pan 0.5 gives left 0.5 and right 1 times the gain; pan -1 gives left 1 and right 0.
            const float left = v.how.gain * std::min(1.0f, 1.0f - side);
            const float right = v.how.gain * std::min(1.0f, 1.0f + side);
            double position = v.position;
            for (size_t i = 0; i < frames; ++i) {
                if (position >= static_cast<double>(length)) {
                    if (!v.how.loop) {
                        v.active = false;
                        break;
                    }
                    // Keeps the fraction, so a loop does not drift: position 101.5 in a sound of
                    // 100 frames goes on at 1.5. The remainder also copes with a step longer than
                    // the whole sound.
                    position = std::fmod(position, static_cast<double>(length));
                }
                // Between two recorded frames the sound is taken on the straight line joining
                // them: never beyond the louder of the two, so the sound's peak still holds.
                auto at = static_cast<size_t>(position);
                auto along = static_cast<float>(position - static_cast<double>(at));
                // After the last frame a loop blends towards frame 0, while a single play holds
                // the last frame instead of reading past the end.
                size_t next = at + 1 < length ? at + 1 : v.how.loop ? 0 : at;
                float l, r;
                if (stereo) {
                    float l0 = samples[2 * at], r0 = samples[2 * at + 1];
                    l = l0 + (samples[2 * next] - l0) * along;
                    r = r0 + (samples[2 * next + 1] - r0) * along;
                } else {
                    float m0 = samples[at];
                    // At position 2.25, with samples 100 and 200 in frames 2 and 3, this gives
                    // 125.
                    l = r = m0 + (samples[next] - m0) * along;
                }
                sum[2 * i] += l * left;
                sum[2 * i + 1] += r * right;
                position += v.step;
            }
            v.position = position;
            // Played out at the block's end: free now, not a block later.
            if (!v.how.loop && position >= static_cast<double>(length)) v.active = false;
        }
    }
    for (size_t i = 0; i < frames * CHANNELS; ++i) {
        // Limiting comes after all voices are summed, and keeps the rounded value within int16_t.
        float s = std::clamp(sum[i], -FULL_SCALE, FULL_SCALE);
        out[i] = static_cast<int16_t>(std::lround(s));
    }
}

}  // namespace eng
