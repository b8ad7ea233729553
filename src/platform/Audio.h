// The game's sound: the background tune, the button sound and the numbered effects.
#pragma once

namespace eng {
class AudioPlayer;
}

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
    /// The one object, made on first use and never destroyed.
    static Audio* getInstance();

    /// Whether the music and the effects are heard. Both start on at every start of the game
    /// and are never saved.
    static bool musicOn;
    static bool effectsOn;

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
    Audio() = default;
    static Audio* instance_;
};
