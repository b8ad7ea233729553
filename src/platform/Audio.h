// The game's sound: the background tune, the button sound and the numbered effects.
#pragma once

#include "engine/audio/SoundVariation.h"

/// The numbered effects. Numbers without a file (5 to 10) are silent: the level-up and the beam
/// keep their numbers so a sound can be given to them by the table alone.
enum SoundEffect : int {
    EFFECT_POP = 0,
    EFFECT_HIT = 1,
    EFFECT_ITEM = 2,
    EFFECT_BEAM_HIT = 3,
    EFFECT_COIN = 4,
    EFFECT_BEAM = 8,
    EFFECT_LEVEL_UP = 9,
    EFFECT_INTRO = 11,
    EFFECT_DRAW = 12,
    EFFECT_SYSTEM = 13,
    EFFECT_PRIZE = 14,
};

class Audio {
public:
    /// Whether the music and the effects are heard. Both start on with every game and are
    /// never saved.
    bool musicOn() const { return musicOn_; }
    bool effectsOn() const { return effectsOn_; }

    /// Preloads the tune and every effect file.
    void prepare();
    /// Starts the tune, looping; with the music switched off it is paused at once.
    void playMusic();
    /// Stops the tune; its data stays loaded.
    void stopMusic();
    /// The button sound, when effects are on.
    void playButtonSound();
    /// The effect numbered `id`, when effects are on and the number has a sound. The sounds of
    /// play (hits, pickups, beams, coins) play at a level under the menu's, a little higher or
    /// lower in pitch and quieter each time, from random numbers of the sound's own.
    void playEffect(int id);
    /// Sets both switches; what is already playing goes on.
    void setSoundOn(bool on);

private:
    void playOnce(const char* file, float level, eng::SoundVariation::Spread spread);

    bool musicOn_ = true;
    bool effectsOn_ = true;
    // The sound's own random numbers: drawing from the game's would change every seeded round.
    eng::SoundVariation variation_;
};
