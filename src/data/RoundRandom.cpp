// The round's random draws.
#include "data/RoundRandom.h"

#include "engine/base/Clock.h"

#include <cstdlib>

namespace {
// 2^-31: a draw in [0, 2^31) to [0, 1).
constexpr float UNIT = 4.656613e-10f;
// Tells the day's play sequence apart from its rows (row levels are far below it).
constexpr std::uint64_t PLAY_STREAM = 0xFFFFFFFFull;

std::uint64_t seedOf(int day, std::uint64_t stream) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(day)) << 32) ^ stream;
}
}  // namespace

std::uint32_t RoundRandom::next31(std::uint64_t& state) {
    // SplitMix64: fixed integer arithmetic, so every platform and compiler gives the same values.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z >> 33);
}

long RoundRandom::draw() {
    if (day_ == 0) return lrand48();
    return static_cast<long>(next31(inRow_ ? row_ : play_));
}

float RoundRandom::unit() { return static_cast<float>(draw()) * UNIT; }

void RoundRandom::seedFromClock() {
    if (day_ == 0) srand48(eng::timeOfDay());
}

void RoundRandom::useDay(int day) {
    day_ = day < 0 ? 0 : day;
    inRow_ = false;
    play_ = seedOf(day_, PLAY_STREAM);
    row_ = 0;
}

void RoundRandom::beginRow(int level) {
    if (day_ == 0) return;
    row_ = seedOf(day_, static_cast<std::uint32_t>(level));
    inRow_ = true;
}

void RoundRandom::endRow() { inRow_ = false; }
