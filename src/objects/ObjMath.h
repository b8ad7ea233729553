// Angle units and the unit draw the round and its objects share.
#pragma once

#include "data/RoundRandom.h"

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float RAD_TO_DEG = 57.29578f;
/// 2^-31: turns a draw of the round's sequence into [0, 1).
constexpr float RANDOM_UNIT = 4.656613e-10f;

/// The next draw of the round's sequence (lrand48 in a normal round) as a float in [0, 1).
inline float randomUnit(RoundRandom& random) {
    return static_cast<float>(random.draw()) * RANDOM_UNIT;
}
