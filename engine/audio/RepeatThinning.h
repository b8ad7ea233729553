// Thinning out an effect started again and again within a few hundredths of a second.
#pragma once

#include <cstdint>
#include <map>

namespace eng {

/// Decides how much of an effect's gain a new start keeps when the same effect started a moment
/// before. A stream of balls hitting bricks asks for the same hit many times a second, and
/// several game frames batched into one shown frame (fast-forward) ask for all of theirs at one
/// instant; played as asked they add up to a loud buzz. Here starts of one effect come in
/// bursts: a start heard at least `WINDOW_SECONDS` after the first of the last burst begins a
/// new one and plays as asked; within a burst a few more play, each quieter than the one before,
/// and the rest are dropped. However busy the game gets, an effect is then heard at most
/// STARTS_PER_WINDOW times a window, so batched frames are thinned more than frames at the
/// game's pace. Time is the mixer's clock of frames pulled (`AudioMixer::framesMixed`): what
/// counts is how close together the starts are heard. Pure bookkeeping: no device, no randomness.
class RepeatThinning {
public:
    /// How long a burst lasts from its first start.
    static constexpr double WINDOW_SECONDS = 0.07;
    /// Starts of one effect heard in a burst, the first included; more are dropped.
    static constexpr int STARTS_PER_WINDOW = 3;
    /// Each start heard in the burst before lowers the next one's gain by this factor.
    static constexpr float REPEAT_GAIN = 0.5f;

    /// The window in frames of the mixer's clock at `rate` frames a second.
    explicit RepeatThinning(int rate);

    /// The share of its gain a start of effect `sound` at `now` plays at: 1 when it begins a
    /// burst, REPEAT_GAIN for each start of the burst heard before it, 0 (do not play it) once
    /// STARTS_PER_WINDOW were.
    float share(int sound, uint64_t now) const;
    /// True when a start of `sound` at `now` would begin a burst (play as asked).
    bool beginsBurst(int sound, uint64_t now) const;
    /// Notes that a start of `sound` is heard from `now` on; `share` said it may be.
    void started(int sound, uint64_t now);
    /// Forgets every burst (everything stopped).
    void clear() { bursts_.clear(); }

private:
    struct Burst {
        uint64_t first = 0;  // when its first start was heard
        int heard = 0;       // starts heard in it
    };

    uint64_t window_;
    std::map<int, Burst> bursts_;
};

}  // namespace eng
