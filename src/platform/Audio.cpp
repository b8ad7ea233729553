// The game's sound on the director's audio player; without a player every call is silent.
#include "platform/Audio.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundVariation.h"
#include "engine/director/Director.h"

namespace {

// Turns effect numbers into files and hands them to the director's player, which is looked up
// again for each call and not kept. The two switches are read at the moment of playing: a
// switched-off effect is never started, while the tune is started and then paused. Changing the
// switches touches only these flags, not the player.
const char* const BGM_FILE = "music/01intro.mp3";
const char* const BUTTON_FILE = "music/02pop3.mp3";

// How an effect sounds. Balls hit bricks dozens of times a second in a busy turn, so the
// sounds of play sit low, about as loud as the tune (which the player keeps or stops in
// rounds), and each start strays a little in pitch and gain so a stream of them is not one
// copy again and again; the player thins out the repeats. The menu's sounds, one at a time
// and asked for by a tap, play as made.
struct Effect {
    const char* file;  // null: silent
    float level;       // the call's gain
    eng::SoundVariation::Spread spread;
};

constexpr eng::SoundVariation::Spread PLAIN{0.0f, 0.0f};
constexpr eng::SoundVariation::Spread HIT_SPREAD{0.06f, 0.3f};
constexpr eng::SoundVariation::Spread PICKUP_SPREAD{0.04f, 0.2f};

// Effect number to its sound.
const Effect EFFECTS[] = {
    {"music/02pop3.mp3", 1.0f, PLAIN},           // EFFECT_POP
    {"music/04pop.mp3", 0.4f, HIT_SPREAD},       // EFFECT_HIT
    {"music/06pop3.mp3", 0.45f, PICKUP_SPREAD},  // EFFECT_ITEM
    {"music/07lazer.mp3", 0.6f, PICKUP_SPREAD},  // EFFECT_BEAM_HIT
    {"music/08coin.mp3", 0.45f, PICKUP_SPREAD},  // EFFECT_COIN
    {nullptr, 0.0f, PLAIN},                      // 5
    {nullptr, 0.0f, PLAIN},                      // 6
    {nullptr, 0.0f, PLAIN},                      // 7
    {nullptr, 0.0f, PLAIN},                      // EFFECT_BEAM
    {nullptr, 0.0f, PLAIN},                      // EFFECT_LEVEL_UP
    {nullptr, 0.0f, PLAIN},                      // 10
    {"music/01intro.mp3", 1.0f, PLAIN},          // EFFECT_INTRO
    {"music/11kick.mp3", 1.0f, PLAIN},           // EFFECT_DRAW
    {"music/12system.mp3", 1.0f, PLAIN},         // EFFECT_SYSTEM
    {"music/13wow.mp3", 1.0f, PLAIN},            // EFFECT_PRIZE
};
constexpr int EFFECT_COUNT = sizeof EFFECTS / sizeof EFFECTS[0];
// EFFECT_PRIZE is 14, so the table needs 15 rows. This checks the number of rows only; their order
// must be kept by hand, as playEffect indexes by id.
static_assert(EFFECT_COUNT == EFFECT_PRIZE + 1, "every effect id has its row");

const Effect BUTTON{BUTTON_FILE, 1.0f, PLAIN};

// Preloaded by prepare(), in this order.
const char* const PRELOAD_EFFECTS[] = {
    "music/02pop3.mp3", "music/04pop.mp3",  "music/06pop3.mp3",   "music/07lazer.mp3",
    "music/08coin.mp3", "music/11kick.mp3", "music/12system.mp3", "music/13wow.mp3",
};

constexpr float EFFECT_PITCH = 1.0f;
constexpr float EFFECT_PAN = 0.0f;

eng::AudioPlayer* player() { return eng::Director::getInstance()->getAudioPlayer(); }

}  // namespace

void Audio::playOnce(const char* file, float level, eng::SoundVariation::Spread spread) {
    if (eng::AudioPlayer* p = player()) {
        eng::SoundVariation::Change change = variation_.next(spread);
        p->playEffect(file, false, EFFECT_PITCH * change.pitch, EFFECT_PAN, level * change.gain);
    }
}

void Audio::prepare() {
    eng::AudioPlayer* p = player();
    if (!p) return;
    p->preloadBackgroundMusic(BGM_FILE);
    for (const char* file : PRELOAD_EFFECTS) p->preloadEffect(file);
}

void Audio::playMusic() {
    eng::AudioPlayer* p = player();
    if (!p) return;
    p->playBackgroundMusic(BGM_FILE, true);
    if (!musicOn_) p->pauseBackgroundMusic();
}

void Audio::stopMusic() {
    if (eng::AudioPlayer* p = player()) p->stopBackgroundMusic(false);
}

void Audio::playButtonSound() {
    if (effectsOn_) playOnce(BUTTON.file, BUTTON.level, BUTTON.spread);
}

void Audio::playEffect(int id) {
    if (!effectsOn_ || id < 0 || id >= EFFECT_COUNT || !EFFECTS[id].file) return;
    const Effect& effect = EFFECTS[id];
    playOnce(effect.file, effect.level, effect.spread);
}

void Audio::setSoundOn(bool on) {
    musicOn_ = on;
    effectsOn_ = on;
}
