// Small random changes of pitch and gain from the variation's own generator.
#include "engine/audio/SoundVariation.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr float MOST = 0.5f;

float bounded(float spread) {
    return std::isfinite(spread) ? std::clamp(spread, 0.0f, MOST) : 0.0f;
}

}  // namespace

SoundVariation::Change SoundVariation::next(const Spread& spread) {
    Change change;
    const float pitch = bounded(spread.pitch);
    const float gain = bounded(spread.gain);
    // Uniform in [0, 1]; drawn by hand so every library gives the same numbers from a seed.
    auto unit = [this] {
        return static_cast<float>(random_() - std::minstd_rand::min()) /
               static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
    };
    if (pitch > 0.0f) change.pitch = 1.0f + pitch * (2.0f * unit() - 1.0f);
    if (gain > 0.0f) change.gain = 1.0f - gain * unit();
    return change;
}

}  // namespace eng
