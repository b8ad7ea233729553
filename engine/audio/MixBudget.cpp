// The mix budget: voice stealing and gain so that the sum of the voices stays under full scale.
#include "engine/audio/MixBudget.h"

#include <algorithm>

namespace eng {

MixBudget::Plan MixBudget::plan(const std::vector<Voice>& playing, int sound, float peak,
                                float gain, float reserved, bool repeat) {
    Plan result;
    std::vector<Voice> kept = playing;
    // Oldest first: that is the order in which voices make way.
    std::sort(kept.begin(), kept.end(),
              [](const Voice& a, const Voice& b) { return a.started < b.started; });
    auto stopAt = [&](std::vector<Voice>::iterator at) {
        result.stop.push_back(at->channel);
        kept.erase(at);
    };
    auto sameSound = [sound](const Voice& v) { return v.sound == sound; };
    if (repeat && std::count_if(kept.begin(), kept.end(), sameSound) >= VOICES_PER_SOUND) {
        return result;
    }
    while (std::count_if(kept.begin(), kept.end(), sameSound) >= VOICES_PER_SOUND) {
        stopAt(std::find_if(kept.begin(), kept.end(), sameSound));
    }

    float wanted = std::clamp(gain, 0.0f, 1.0f);
    float level = std::clamp(peak, 0.0f, 1.0f);
    if (wanted <= 0.0f) return result;
    if (level <= 0.0f) {  // a silent sound takes nothing from the budget
        result.gain = wanted;
        return result;
    }
    float room = FULL_SCALE - std::clamp(reserved, 0.0f, FULL_SCALE);
    auto used = [&]() {
        float sum = 0.0f;
        for (const Voice& v : kept)
            sum += std::clamp(v.peak, 0.0f, 1.0f) * std::clamp(v.gain, 0.0f, 1.0f);
        return sum;
    };
    // Quieter is fine down to LEAST_GAIN of what was asked; below that the oldest voices go.
    if (repeat) {
        if ((room - used()) / level < wanted * LEAST_GAIN) return result;
    } else {
        while (!kept.empty() && (room - used()) / level < wanted * LEAST_GAIN) {
            stopAt(kept.begin());
        }
    }
    result.gain = std::clamp((room - used()) / level, 0.0f, wanted);
    return result;
}

}  // namespace eng
