// Small random changes of pitch and gain, so that a sound played again and again is not one copy.
#pragma once

#include <random>

namespace eng {

/// Picks, for each start of a sound, a pitch a little above or below the asked one and a gain a
/// little under it: a stream of the same hit then sounds like many hits, not like a machine.
/// Its random numbers are its own (a generator seeded here), never the game's seeded sequence:
/// a seeded game plays the same rounds whatever its sound does, and the same variation object
/// gives the same changes from the same seed.
class SoundVariation {
public:
    /// How far a start may stray: `pitch` is the largest change either way as a share of the
    /// pitch (0.05: from 95 % to 105 %), `gain` the largest cut as a share of the gain (0.3: from
    /// 70 % to 100 %). Values outside 0..0.5 are taken as the nearest end.
    struct Spread {
        float pitch = 0.0f;
        float gain = 0.0f;
    };
    /// What to multiply a start's pitch and gain by.
    struct Change {
        float pitch = 1.0f;
        float gain = 1.0f;
    };

    static constexpr unsigned DEFAULT_SEED = 20;

    explicit SoundVariation(unsigned seed = DEFAULT_SEED) : random_(seed) {}

    /// The change for the next start; no spread, no change (and no number drawn).
    Change next(const Spread& spread);

private:
    std::minstd_rand random_;
};

}  // namespace eng
