// The one time-of-day clock the game seeds its random numbers from.
#pragma once

#include <ctime>

namespace eng {

/// Seconds since the epoch, as time(nullptr) gives them; or, once a seed is set, the seed plus
/// the simulated seconds the director has advanced, so seeded runs repeat frame for frame.
std::time_t timeOfDay();

/// Switches the clock to seeded mode (seed + simulated seconds).
void setClockSeed(long seed);
/// Back to the real time of day.
void clearClockSeed();
/// Called by the director once per frame with the frame's simulated time.
void advanceSimulatedTime(double seconds);
/// Simulated seconds since the process started (or since the last seed was set).
double simulatedSeconds();

}  // namespace eng
