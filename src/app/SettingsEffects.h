// Carries the player's options to the engine: the audio player's volumes and the particle share.
#pragma once

#include "data/Settings.h"

class SettingsEffects {
public:
    /// Share of particles a burst keeps with reduced motion.
    static constexpr float REDUCED_PARTICLES = 0.3f;

    /// Applies `values` now to the director's audio player and to particle bursts.
    static void apply(const Settings::Values& values);
    /// Applies the values of `settings` now and after every change from here on (once for each
    /// game, at its launch).
    static void follow(Settings& settings);
};
