// The game's sound on the director's audio player; without a player every call is silent.
#include "platform/Audio.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/director/Director.h"

namespace {

// Turns effect numbers into files and hands them to the director's player, which is looked up
// again for each call and not kept. The two switches are read at the moment of playing: a
// switched-off effect is never started, while the tune is started and then paused. Changing the
// switches touches only these flags, not the player.
const char* const BGM_FILE = "music/01intro.mp3";
const char* const BUTTON_FILE = "music/02pop3.mp3";

// Effect number to file; null numbers are silent.
const char* const EFFECT_FILES[] = {
    "music/02pop3.mp3",    // EFFECT_POP
    "music/04pop.mp3",     // EFFECT_HIT
    "music/06pop3.mp3",    // EFFECT_ITEM
    "music/07lazer.mp3",   // EFFECT_BEAM_HIT
    "music/08coin.mp3",    // EFFECT_COIN
    nullptr,               // 5
    nullptr,               // 6
    nullptr,               // 7
    nullptr,               // EFFECT_BEAM
    nullptr,               // EFFECT_LEVEL_UP
    nullptr,               // 10
    "music/01intro.mp3",   // EFFECT_INTRO
    "music/11kick.mp3",    // EFFECT_DRAW
    "music/12system.mp3",  // EFFECT_SYSTEM
    "music/13wow.mp3",     // EFFECT_PRIZE
};
constexpr int EFFECT_COUNT = sizeof EFFECT_FILES / sizeof EFFECT_FILES[0];
// EFFECT_PRIZE is 14, so the table needs 15 rows. This checks the number of rows only; their order
// must be kept by hand, as playEffect indexes by id.
static_assert(EFFECT_COUNT == EFFECT_PRIZE + 1, "every effect id has its row");

// Preloaded by prepare(), in this order.
const char* const PRELOAD_EFFECTS[] = {
    "music/02pop3.mp3", "music/04pop.mp3",  "music/06pop3.mp3",   "music/07lazer.mp3",
    "music/08coin.mp3", "music/11kick.mp3", "music/12system.mp3", "music/13wow.mp3",
};

constexpr float EFFECT_PITCH = 1.0f;
constexpr float EFFECT_PAN = 0.0f;
constexpr float EFFECT_GAIN = 1.0f;

eng::AudioPlayer* player() { return eng::Director::getInstance()->getAudioPlayer(); }

void playOnce(const char* file) {
    if (eng::AudioPlayer* p = player()) {
        p->playEffect(file, false, EFFECT_PITCH, EFFECT_PAN, EFFECT_GAIN);
    }
}

}  // namespace

Audio* Audio::m_instance = nullptr;
bool Audio::isNoMusic = true;
bool Audio::isNoEffe = true;

Audio* Audio::getInstance() {
    if (!m_instance) m_instance = new Audio();
    return m_instance;
}

void Audio::prepare() {
    eng::AudioPlayer* p = player();
    if (!p) return;
    p->preloadBackgroundMusic(BGM_FILE);
    for (const char* file : PRELOAD_EFFECTS) p->preloadEffect(file);
}

void Audio::playBGM() {
    eng::AudioPlayer* p = player();
    if (!p) return;
    p->playBackgroundMusic(BGM_FILE, true);
    // Starting first and pausing after leaves a tune that can be resumed; without the start there
    // would be nothing to resume.
    if (!isNoMusic) p->pauseBackgroundMusic();
}

void Audio::stopAllBGM() {
    if (eng::AudioPlayer* p = player()) p->stopBackgroundMusic(false);
}

void Audio::playBtnM() {
    if (isNoEffe) playOnce(BUTTON_FILE);
}

void Audio::playEffect(int id) {
    // The range tests must come before the table read: -1 and 15 return early, and 5 is in range
    // but stops at its null row.
    if (!isNoEffe || id < 0 || id >= EFFECT_COUNT || !EFFECT_FILES[id]) return;
    playOnce(EFFECT_FILES[id]);
}

void Audio::pauseAllEffe(bool on) {
    isNoMusic = on;
    isNoEffe = on;
}
