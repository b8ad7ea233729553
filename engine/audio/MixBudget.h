// The mix budget: how loud a new effect may start so that the voices playing at once never clip.
#pragma once

#include <vector>

namespace eng {

/// Decides, for an effect about to start, which playing voices make way and at what gain it
/// plays. The mixer adds voices up sample by sample and clamps the sum, so a burst of hits clips
/// audibly; here the worst case of the sum (each voice's peak times its gain, plus what the music
/// may take) is kept under full scale. Pure arithmetic: no device, no state between calls.
class MixBudget {
public:
    /// At most this many voices of the same sound play at once; a further one replaces the
    /// oldest of them, so the newest hit is always heard.
    static constexpr int VOICES_PER_SOUND = 3;
    /// The share of full scale the voices together may reach (a hair under 1 for rounding).
    static constexpr float FULL_SCALE = 0.98f;
    /// Below this gain a new effect is not worth playing quieter: older voices make way.
    static constexpr float LEAST_GAIN = 0.3f;

    /// A voice that is playing: its channel, which sound it plays, the sound's peak (0..1 of
    /// full scale), its gain (0..1) and when it started (larger is newer).
    struct Voice {
        int channel = 0;
        int sound = 0;
        float peak = 0.0f;
        float gain = 0.0f;
        unsigned started = 0;
    };
    /// The channels to stop before the new voice starts, and its gain (0: do not play it).
    struct Plan {
        std::vector<int> stop;
        float gain = 0.0f;
    };

    /// `reserved` is the part of full scale kept for the music (its peak times its volume).
    /// A `repeat` (the same effect started again a moment after itself, see `RepeatThinning`)
    /// stops nothing, so the first hit of a burst is never cut short by its own echoes: it plays
    /// in the room left, at LEAST_GAIN of what was asked at the least, or not at all (gain 0), and
    /// not at all when VOICES_PER_SOUND of its sound already play.
    static Plan plan(const std::vector<Voice>& playing, int sound, float peak, float gain,
                     float reserved, bool repeat = false);
};

}  // namespace eng
