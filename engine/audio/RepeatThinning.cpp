// Thinning out repeats of an effect: the burst each effect is in and the starts heard in it.
#include "engine/audio/RepeatThinning.h"

#include <cmath>

namespace eng {

RepeatThinning::RepeatThinning(int rate)
    : window_(static_cast<uint64_t>(std::lround(WINDOW_SECONDS * (rate > 0 ? rate : 1)))) {}

bool RepeatThinning::beginsBurst(int sound, uint64_t now) const {
    auto found = bursts_.find(sound);
    // A clock behind the burst's first (a new mixer) begins one too.
    return found == bursts_.end() || now < found->second.first ||
           now - found->second.first >= window_;
}

float RepeatThinning::share(int sound, uint64_t now) const {
    if (beginsBurst(sound, now)) return 1.0f;
    const int heard = bursts_.at(sound).heard;
    if (heard >= STARTS_PER_WINDOW) return 0.0f;
    float share = 1.0f;
    for (int i = 0; i < heard; ++i) share *= REPEAT_GAIN;
    return share;
}

void RepeatThinning::started(int sound, uint64_t now) {
    if (beginsBurst(sound, now)) {
        bursts_[sound] = Burst{now, 1};
    } else {
        ++bursts_[sound].heard;
    }
}

}  // namespace eng
