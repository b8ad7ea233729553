// Where the round's random draws come from: the C library's sequence, or a daily round's own.
#pragma once

#include <cstdint>

/// Every draw the round makes (rows, brick looks and numbers, the redirect, the revive) goes
/// through here. A normal round draws from lrand48 and reseeds it from the clock, exactly as
/// its rules say. A daily round draws from generators of its own seeded from its day, so its
/// rows are the same on every machine that day and the lrand48 sequence is left alone: each
/// row from a sequence of the day and the row's level (so no shot of the player changes a
/// later row), everything else from one sequence of the day. The game's context holds one;
/// lrand48's own sequence is the C library's, one for the process, as the rules have it.
class RoundRandom {
public:
    /// The next draw: a number in [0, 2^31), as lrand48 gives.
    long draw();
    /// The next draw as a float in [0, 1), in the rules' single precision.
    float unit();
    /// A normal round reseeds lrand48 from the time of day; a daily round keeps its sequences.
    void seedFromClock();

    /// Draws come from the sequences of `day` (YYYYMMDD) from now on; 0 goes back to lrand48.
    void useDay(int day);
    /// The day the draws come from, 0 for lrand48.
    int day() const { return day_; }
    /// Daily: the draws until `endRow` build the row of level index `level`, from its own
    /// sequence. Normal: nothing.
    void beginRow(int level);
    void endRow();

    /// The generator of the daily sequences, public for tests: each call steps `state`.
    static std::uint32_t next31(std::uint64_t& state);

private:
    int day_ = 0;
    bool inRow_ = false;
    std::uint64_t play_ = 0;
    std::uint64_t row_ = 0;
};
