// Tests of the player on the engine's mixer: what the pulled PCM holds of tunes, effects,
// volumes, pauses and bursts, and the files it cannot play.
#include "engine/audio/AudioPlayerMixer.h"
#include "engine/audio/MixBudget.h"
#include "engine/base/Log.h"

#include "support/AudioFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using eng::AudioPlayerMixer;
using testing_support::Level;
using testing_support::pull;

namespace {

class AudioPlayerMixerTest : public testing_support::AudioFixture {
protected:
    Level heard(size_t frames) { return Level::of(pull(*player.mixer(), frames)); }

    AudioPlayerMixer player;
};

constexpr size_t TENTH = 4410;  // frames in a tenth of a second

TEST_F(AudioPlayerMixerTest, PlaysPausesAndStopsALoopingTune) {
    for (const char* tune : {"music/tone.mp3", "music/stereo.mp3"}) {
        SCOPED_TRACE(tune);
        eng::LogCapture capture;
        player.preloadBackgroundMusic(tune);
        player.playBackgroundMusic(tune, true);
        EXPECT_TRUE(player.isBackgroundMusicPlaying());
        Level playing = heard(TENTH);
        EXPECT_GT(playing.rms, 0.02);
        player.pauseBackgroundMusic();
        EXPECT_FALSE(player.isBackgroundMusicPlaying());
        EXPECT_EQ(heard(TENTH).peak, 0.0) << "paused is silent";
        player.resumeBackgroundMusic();
        EXPECT_TRUE(player.isBackgroundMusicPlaying());
        EXPECT_GT(heard(TENTH).rms, 0.02);
        // Looping: still heard long after its own length.
        heard(10 * 10 * TENTH);
        EXPECT_TRUE(player.isBackgroundMusicPlaying());
        EXPECT_GT(heard(TENTH).rms, 0.02);
        player.stopBackgroundMusic(true);
        EXPECT_FALSE(player.isBackgroundMusicPlaying());
        EXPECT_EQ(heard(TENTH).peak, 0.0);
        // Released data loads again on the next play.
        player.playBackgroundMusic(tune, true);
        EXPECT_TRUE(player.isBackgroundMusicPlaying());
        player.stopBackgroundMusic();
        EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
    }
}

TEST_F(AudioPlayerMixerTest, ATunePlayedOnceEndsWhenItHasBeenHeard) {
    player.playBackgroundMusic("music/tone.mp3", false);
    EXPECT_TRUE(player.isBackgroundMusicPlaying()) << "nothing pulled yet: still to be heard";
    heard(20 * TENTH);
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
    EXPECT_EQ(heard(TENTH).peak, 0.0);
}

TEST_F(AudioPlayerMixerTest, TheTuneSitsUnderTheEffectsAtItsVolume) {
    // The same stretches of the tune from two players: one at music volume 1 throughout, one
    // whose volume changes while the tune plays.
    AudioPlayerMixer steady;
    steady.playBackgroundMusic("music/loud.mp3", true);
    player.playBackgroundMusic("music/loud.mp3", true);
    for (float volume : {1.0f, 0.5f, 0.0f, 1.0f, 0.25f}) {
        SCOPED_TRACE(volume);
        player.setMusicVolume(volume);
        Level reference = Level::of(pull(*steady.mixer(), TENTH));
        Level level = heard(TENTH);
        EXPECT_NEAR(level.rms, reference.rms * volume, 0.001);
        EXPECT_NEAR(level.peak, reference.peak * volume, 0.001);
    }
    // Past its lead-in the tune peaks at its share of the mix: its own peak is full scale.
    EXPECT_NEAR(Level::of(pull(*steady.mixer(), TENTH)).peak, AudioPlayerMixer::MUSIC_GAIN, 0.01);
}

TEST_F(AudioPlayerMixerTest, EffectsPlayWithTheirPanAndGainUnderTheEffectsVolume) {
    struct Case {
        const char* label;
        float pan, gain, effectsVolume;
        double left, right;  // rms against the plain effect's
    };
    const Case cases[] = {
        {"plain", 0.0f, 1.0f, 1.0f, 1.0, 1.0},
        {"left", -1.0f, 1.0f, 1.0f, 1.0, 0.0},
        {"right of centre", 0.5f, 1.0f, 1.0f, 0.5, 1.0},
        {"half gain", 0.0f, 0.5f, 1.0f, 0.5, 0.5},
        {"half effects volume", 0.0f, 1.0f, 0.5f, 0.5, 0.5},
        {"both halved", 0.0f, 0.5f, 0.5f, 0.25, 0.25},
    };
    double plain = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AudioPlayerMixer own;
        own.setEffectsVolume(c.effectsVolume);
        EXPECT_NE(own.playEffect("music/pop.mp3", false, 1.0f, c.pan, c.gain), 0u);
        Level level = Level::of(pull(*own.mixer(), TENTH));
        if (plain == 0.0) plain = level.leftRms;
        ASSERT_GT(plain, 0.02);
        EXPECT_NEAR(level.leftRms / plain, c.left, 0.01);
        EXPECT_NEAR(level.rightRms / plain, c.right, 0.01);
    }
    // Nothing to hear takes no voice and gives no handle.
    EXPECT_EQ(player.playEffect("music/pop.mp3", false, 1.0f, 0.0f, 0.0f), 0u);
    player.setEffectsVolume(0.0f);
    EXPECT_EQ(player.playEffect("music/pop.mp3"), 0u);
    EXPECT_EQ(player.mixer()->playingVoices(), 0);
}

TEST_F(AudioPlayerMixerTest, AnEffectAtAnotherPitchLastsAsLongAsItsSpeedSays) {
    auto lasting = [&](float pitch) {
        AudioPlayerMixer own;
        own.playEffect("music/pop.mp3", false, pitch);
        size_t frames = 0;
        while (own.mixer()->playingVoices() > 0 && frames < 100 * TENTH) {
            pull(*own.mixer(), 64);
            frames += 64;
        }
        return double(frames);
    };
    // The hit: 1600 frames at 32 kHz, 2205 at the output's rate (to the next 64-frame pull).
    double recorded = lasting(1.0f);
    EXPECT_NEAR(recorded, 2205.0, 64.0);
    EXPECT_NEAR(lasting(2.0f) / recorded, 0.5, 0.05);
    EXPECT_NEAR(lasting(0.5f) / recorded, 2.0, 0.05);
}

TEST_F(AudioPlayerMixerTest, ABurstOfEffectsTakesAFewVoicesEachAndThePulledMixNeverClips) {
    struct Case {
        const char* label;
        bool music;
    };
    for (const Case& c : {Case{"effects alone", false}, Case{"over the tune", true}}) {
        SCOPED_TRACE(c.label);
        if (c.music) player.playBackgroundMusic("music/loud.mp3", true);
        Level loudest;
        std::set<std::string> burst;  // the effects started since the last long pull
        for (int hit = 0; hit < 24; ++hit) {
            const std::string effect = hit % 3 ? "music/loud.mp3" : "music/loud2.mp3";
            unsigned voice = player.playEffect(effect);
            // The first hit of a burst is always heard: older voices make way for it. Its
            // repeats a moment later play in the room left, if any.
            if (burst.insert(effect).second) {
                EXPECT_NE(voice, 0u) << "hit " << hit;
            }
            EXPECT_LE(player.playingVoices("music/loud.mp3"), eng::MixBudget::VOICES_PER_SOUND);
            EXPECT_LE(player.playingVoices("music/loud2.mp3"), eng::MixBudget::VOICES_PER_SOUND);
            EXPECT_LE(player.worstCaseLevel(), 1.0f);
            // Long pulls now and then take the voices past their lead-in to their loudest.
            Level now = heard(hit % 4 == 0 ? TENTH : 37);
            if (hit % 4 == 0) burst.clear();
            EXPECT_EQ(now.atFullScale, 0u) << "hit " << hit;
            loudest.peak = std::max(loudest.peak, now.peak);
        }
        EXPECT_GE(player.playingVoices("music/loud.mp3"), 1);
        // Two loud voices would pass full scale together: the budget made them share it.
        EXPECT_GT(player.worstCaseLevel(), 0.5f);
        EXPECT_GT(loudest.peak, 0.5);
        EXPECT_LT(loudest.peak, eng::MixBudget::FULL_SCALE + 0.001);
        std::printf("[ level    ] %s: loudest sample of the burst %.3f of full scale\n", c.label,
                    loudest.peak);
        player.stopAllEffects();
        EXPECT_EQ(player.playingVoices("music/loud.mp3"), 0);
        EXPECT_EQ(player.isBackgroundMusicPlaying(), c.music) << "effects stop, the tune goes on";
        player.stopBackgroundMusic();
        EXPECT_EQ(heard(TENTH).peak, 0.0);
    }
}

// A stream of balls asks for the same hit many times in a few hundredths of a second: the first
// of the burst is heard as asked, a few more add a little, the rest take no voice.
TEST_F(AudioPlayerMixerTest, AnEffectStartedAgainWithinAMomentIsThinnedOutButTheFirstSounds) {
    using eng::RepeatThinning;
    AudioPlayerMixer plain;
    ASSERT_NE(plain.playEffect("music/pop.mp3"), 0u);
    const double alone = Level::of(pull(*plain.mixer(), TENTH)).rms;
    ASSERT_GT(alone, 0.02);

    for (int asked : {2, 3, 10, 40}) {
        SCOPED_TRACE(asked);
        AudioPlayerMixer own;
        int started = 0;
        for (int i = 0; i < asked; ++i) {
            unsigned voice = own.playEffect("music/pop.mp3");
            if (i == 0) {
                EXPECT_NE(voice, 0u) << "the first of a burst always sounds";
            }
            started += voice != 0;
        }
        EXPECT_EQ(started, std::min(asked, RepeatThinning::STARTS_PER_WINDOW));
        EXPECT_EQ(own.playingVoices("music/pop.mp3"), started);
        // The first at its full level; the repeats together add less than it.
        double heard = Level::of(pull(*own.mixer(), TENTH)).rms;
        EXPECT_GE(heard / alone, 1.0 + RepeatThinning::REPEAT_GAIN - 0.01);
        EXPECT_LT(heard / alone, 2.0);
        // A window later the effect is a first again, at its full level.
        pull(*own.mixer(), 3 * TENTH);
        EXPECT_NE(own.playEffect("music/pop.mp3"), 0u);
        EXPECT_NEAR(Level::of(pull(*own.mixer(), TENTH)).rms / alone, 1.0, 0.01);
    }
    // Other effects are not held back by this one's burst.
    AudioPlayerMixer mixed;
    for (int i = 0; i < 10; ++i) mixed.playEffect("music/pop.mp3");
    EXPECT_NE(mixed.playEffect("music/tone.mp3"), 0u);
}

// The same hit asked for every game frame for a second, heard at the game's pace (a pull per
// frame) and at fast-forward (four frames between pulls): batched frames are thinned out more.
TEST_F(AudioPlayerMixerTest, RepeatsOfBatchedFramesAreThinnedOutMoreThanAtTheGamesPace) {
    auto startedAt = [&](int framesPerPull) {
        AudioPlayerMixer own;
        int started = 0;
        for (int frame = 0; frame < 60; ++frame) {
            started += own.playEffect("music/pop.mp3") != 0;
            if ((frame + 1) % framesPerPull == 0) pull(*own.mixer(), 735);
        }
        return started;
    };
    const int paced = startedAt(1);
    const int batched = startedAt(4);
    std::printf("[ repeats  ] 60 hits a frame apart: %d heard at 1x, %d at 4x\n", paced, batched);
    EXPECT_GT(paced, 20) << "a hit a frame apart is a patter, not one hit";
    EXPECT_LT(paced, 60);
    EXPECT_LT(2 * batched, paced);
    EXPECT_GE(batched, 15 / 4) << "every burst of the 4x shown frames but a few is heard";
}

TEST_F(AudioPlayerMixerTest, MissingMalformedAndRefusedFilesPlayNothingAndLogOnce) {
    struct Case {
        const char* name;
        bool logsHere;  // a refused name is logged by FileUtils
    };
    const Case cases[] = {
        {"music/missing.mp3", true}, {"music/broken.mp3", true}, {"../outside.mp3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::LogCapture capture;
        EXPECT_EQ(player.playEffect(c.name), 0u);
        EXPECT_EQ(player.playEffect(c.name), 0u);
        player.preloadEffect(c.name);
        player.playBackgroundMusic(c.name, true);
        player.playBackgroundMusic(c.name, true);
        EXPECT_FALSE(player.isBackgroundMusicPlaying());
        size_t own = 0;
        for (const auto& line : capture.lines()) own += line.rfind("audio: ", 0) == 0;
        // One line for the effect and one for the tune, however often they are asked for.
        EXPECT_EQ(own, c.logsHere ? 2u : 0u);
        EXPECT_FALSE(capture.lines().empty());
        EXPECT_EQ(heard(TENTH).peak, 0.0);
    }
}

TEST_F(AudioPlayerMixerTest, AfterEndCallsDoNothingAndTheMixerStaysSilent) {
    player.playBackgroundMusic("music/tone.mp3", true);
    player.playEffect("music/pop.mp3");
    player.end();
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
    EXPECT_EQ(player.playEffect("music/pop.mp3"), 0u);
    player.playBackgroundMusic("music/tone.mp3", true);
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
    EXPECT_EQ(heard(TENTH).peak, 0.0);
    player.end();
}

}  // namespace
