// Seedable time-of-day clock.
#include "engine/base/Clock.h"

#include <cmath>

namespace eng {
namespace {

// One process-wide state serves both modes: unseeded, the time comes from the system; seeded, it
// is computed from the seed and the accumulated simulated seconds.
struct ClockState {
    bool seeded = false;
    long seed = 0;
    double simulated = 0.0;
};

ClockState& state() {
    static ClockState s;
    return s;
}

}  // namespace

std::time_t timeOfDay() {
    const ClockState& s = state();
    if (!s.seeded) return std::time(nullptr);
    // Only whole simulated seconds count: seed 100 with 2.75 simulated gives 102.
    return static_cast<std::time_t>(s.seed) + static_cast<std::time_t>(std::floor(s.simulated));
}

void setClockSeed(long seed) {
    state().seeded = true;
    state().seed = seed;
    state().simulated = 0.0;
}

void clearClockSeed() { state().seeded = false; }

void advanceSimulatedTime(double seconds) { state().simulated += seconds; }

double simulatedSeconds() { return state().simulated; }

}  // namespace eng
