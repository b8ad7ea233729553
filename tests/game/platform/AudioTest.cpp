// Tests of the game's sound: the effect table, the switches and the background tune.
#include "engine/audio/AudioPlayerMixer.h"
#include "engine/audio/AudioPlayerSdl.h"
#include "engine/audio/AudioPlayerSilent.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"

#include "platform/Audio.h"
#include "support/AudioFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using eng::AudioPlayerSilent;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = eng::Director::getInstance()->getAudioPlayer();
        eng::Director::getInstance()->setAudioPlayer(&player_);
    }
    void TearDown() override { eng::Director::getInstance()->setAudioPlayer(previous_); }

    // Keeps only the effect calls, in order, and drops tune and preload calls.
    std::vector<std::string> effectsPlayed() const {
        std::vector<std::string> files;
        for (const auto& call : player_.calls()) {
            if (call.what == "playEffect") files.push_back(call.path);
        }
        return files;
    }

    AudioPlayerSilent player_;
    eng::AudioPlayer* previous_ = nullptr;
    // The sound of this test's game, new as every game's is.
    Audio audio_;
};

TEST_F(AudioTest, SwitchesStartOnInEveryGame) {
    EXPECT_TRUE(audio_.musicOn());
    EXPECT_TRUE(audio_.effectsOn());
    // One game switched off leaves the next game, and one beside it, with the sound on.
    audio_.setSoundOn(false);
    Audio another;
    EXPECT_TRUE(another.musicOn());
    EXPECT_TRUE(another.effectsOn());
    another.playEffect(EFFECT_COIN);
    audio_.playEffect(EFFECT_COIN);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"music/08coin.mp3"});
    EXPECT_FALSE(audio_.musicOn());
}

// The sounds of play (hits, pickups, beams, coins) sit low and stray a little at each start; the
// menu's sounds play as made.
TEST_F(AudioTest, EachEffectNumberPlaysItsFileOnceAtItsLevel) {
    struct Case {
        int id;
        const char* file;  // null: silent
        bool ofPlay;
    };
    const Case cases[] = {
        {0, "music/02pop3.mp3", false},
        {1, "music/04pop.mp3", true},
        {2, "music/06pop3.mp3", true},
        {3, "music/07lazer.mp3", true},
        {4, "music/08coin.mp3", true},
        {5, nullptr, false},
        {6, nullptr, false},
        {7, nullptr, false},
        {8, nullptr, false},
        {9, nullptr, false},
        {10, nullptr, false},
        {11, "music/01intro.mp3", false},
        {12, "music/11kick.mp3", false},
        {13, "music/12system.mp3", false},
        {14, "music/13wow.mp3", false},
        {-1, nullptr, false},
        {15, nullptr, false},
        {1000, nullptr, false},
        {-2147483647 - 1, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (int again = 0; again < 20; ++again) {
            player_.clearCalls();
            audio_.playEffect(c.id);
            if (!c.file) {
                EXPECT_TRUE(player_.calls().empty());
                continue;
            }
            ASSERT_EQ(player_.calls().size(), 1u);
            const eng::AudioCall& call = player_.calls()[0];
            EXPECT_EQ(call.what, "playEffect");
            EXPECT_EQ(call.path, c.file);
            EXPECT_FALSE(call.loop);
            EXPECT_FLOAT_EQ(call.pan, 0.0f);
            if (c.ofPlay) {
                // A little: at most a semitone either way, no louder than its level.
                EXPECT_GE(call.pitch, 0.94f);
                EXPECT_LE(call.pitch, 1.06f);
                EXPECT_GT(call.gain, 0.2f);
                EXPECT_LE(call.gain, 0.6f);
            } else {
                EXPECT_FLOAT_EQ(call.pitch, 1.0f);
                EXPECT_FLOAT_EQ(call.gain, 1.0f);
            }
        }
    }
}

// A stream of hits is many hits: pitches on both sides of the recorded one, gains under the
// hit's level, each within its bounds, and none of it drawn from the game's random numbers.
TEST_F(AudioTest, HitsStrayWithinTheirBoundsOnNumbersOfTheirOwn) {
    srand48(4242);
    srand(4242);
    std::vector<float> pitches, gains;
    for (int i = 0; i < 400; ++i) {
        audio_.playEffect(EFFECT_HIT);
        audio_.playButtonSound();
    }
    for (const auto& call : player_.calls()) {
        if (call.path != "music/04pop.mp3") continue;
        pitches.push_back(call.pitch);
        gains.push_back(call.gain);
    }
    ASSERT_EQ(pitches.size(), 400u);
    auto [lowPitch, highPitch] = std::minmax_element(pitches.begin(), pitches.end());
    auto [lowGain, highGain] = std::minmax_element(gains.begin(), gains.end());
    EXPECT_GE(*lowPitch, 0.94f);
    EXPECT_LT(*lowPitch, 0.96f) << "the spread is used, downwards";
    EXPECT_LE(*highPitch, 1.06f);
    EXPECT_GT(*highPitch, 1.04f) << "and upwards";
    EXPECT_LT(*highGain - *lowGain, 0.4f * 0.3f + 1e-6f);
    EXPECT_GT(*highGain - *lowGain, 0.4f * 0.2f);
    EXPECT_LE(*highGain, 0.4f + 1e-6f);
    // The game's sequences are where the seeds left them.
    long nextDraw = lrand48();
    int nextRand = rand();
    srand48(4242);
    srand(4242);
    EXPECT_EQ(nextDraw, lrand48());
    EXPECT_EQ(nextRand, rand());
}

TEST_F(AudioTest, ButtonSoundIsTheFileOfEffectZero) {
    audio_.playButtonSound();
    audio_.playEffect(0);
    auto files = effectsPlayed();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], files[1]);
    EXPECT_FALSE(player_.calls()[0].loop);
    EXPECT_FLOAT_EQ(player_.calls()[0].gain, 1.0f);
}

TEST_F(AudioTest, EffectsOffSilencesEveryEffectAndTheButton) {
    audio_.setSoundOn(false);
    EXPECT_FALSE(audio_.musicOn());
    EXPECT_FALSE(audio_.effectsOn());
    for (int id = -1; id <= 15; ++id) audio_.playEffect(id);
    audio_.playButtonSound();
    EXPECT_TRUE(player_.calls().empty());

    audio_.setSoundOn(true);
    audio_.playEffect(4);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"music/08coin.mp3"});
}

TEST_F(AudioTest, PrepareLoadsTheTuneAndTheEightEffectFilesInOrder) {
    audio_.prepare();
    const auto& calls = player_.calls();
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].what, "preloadBackgroundMusic");
    EXPECT_EQ(calls[0].path, "music/01intro.mp3");
    const char* effects[] = {"music/02pop3.mp3",   "music/04pop.mp3",  "music/06pop3.mp3",
                             "music/07lazer.mp3",  "music/08coin.mp3", "music/11kick.mp3",
                             "music/12system.mp3", "music/13wow.mp3"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(calls[i + 1].what, "preloadEffect") << i;
        EXPECT_EQ(calls[i + 1].path, effects[i]) << i;
    }
}

TEST_F(AudioTest, TuneLoopsWhileMusicIsOnAndStopsKeepingItsData) {
    audio_.playMusic();
    ASSERT_EQ(player_.calls().size(), 1u);
    EXPECT_EQ(player_.calls()[0].what, "playBackgroundMusic");
    EXPECT_EQ(player_.calls()[0].path, "music/01intro.mp3");
    EXPECT_TRUE(player_.calls()[0].loop);
    EXPECT_TRUE(player_.isBackgroundMusicPlaying());

    audio_.stopMusic();
    ASSERT_EQ(player_.calls().size(), 2u);
    EXPECT_EQ(player_.calls()[1].what, "stopBackgroundMusic");
    EXPECT_FALSE(player_.calls()[1].loop);  // data kept
    EXPECT_FALSE(player_.isBackgroundMusicPlaying());
}

TEST_F(AudioTest, WithMusicOffTheTuneIsPausedAtOnceAndSwitchingOnDoesNotResumeIt) {
    audio_.playMusic();
    audio_.setSoundOn(false);
    // Switching off leaves a playing tune alone.
    EXPECT_TRUE(player_.isBackgroundMusicPlaying());

    player_.clearCalls();
    audio_.playMusic();  // back to the menu with sound off
    ASSERT_EQ(player_.calls().size(), 2u);
    EXPECT_EQ(player_.calls()[0].what, "playBackgroundMusic");
    EXPECT_EQ(player_.calls()[1].what, "pauseBackgroundMusic");
    EXPECT_FALSE(player_.isBackgroundMusicPlaying());

    audio_.setSoundOn(true);  // sound on again in a later game
    EXPECT_FALSE(player_.isBackgroundMusicPlaying());
    EXPECT_EQ(player_.calls().size(), 2u);

    audio_.playMusic();  // the menu is built again
    EXPECT_TRUE(player_.isBackgroundMusicPlaying());
}

TEST_F(AudioTest, WithoutAPlayerEveryCallIsSilentAndSafe) {
    eng::Director::getInstance()->setAudioPlayer(nullptr);
    Audio* audio = &audio_;
    audio->prepare();
    audio->playMusic();
    audio->setSoundOn(false);
    EXPECT_FALSE(audio->musicOn());
    audio->playMusic();
    audio->setSoundOn(true);
    EXPECT_TRUE(audio->musicOn()) << "the switches hold without a player";
    audio->playButtonSound();
    audio->playEffect(1);
    audio->stopMusic();
    EXPECT_TRUE(player_.calls().empty());
}

// The sound files the game names exist among the assets and decode on the real player.
TEST_F(AudioTest, EverySoundTheGameNamesPlaysOnTheRealPlayer) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string oldRoot = files.getAssetsRoot();
    ASSERT_TRUE(files.setAssetsRoot(QUOBO_TEST_ASSETS));
    {
        auto real = eng::AudioPlayerSdl::create();
        ASSERT_TRUE(real);
        eng::Director::getInstance()->setAudioPlayer(real.get());
        eng::LogCapture capture;
        Audio* audio = &audio_;
        audio->prepare();
        for (int id = 0; id <= 14; ++id) audio->playEffect(id);
        audio->playButtonSound();
        audio->playMusic();
        EXPECT_TRUE(real->isBackgroundMusicPlaying());
        audio->stopMusic();
        EXPECT_FALSE(real->isBackgroundMusicPlaying());
        EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
        eng::Director::getInstance()->setAudioPlayer(&player_);
    }
    if (std::filesystem::is_directory(oldRoot)) files.setAssetsRoot(oldRoot);
}

// What the mixer gives an output: the brick hit while effects are on, nothing once the sound
// is switched off, and the tune paused at once by a menu built with the sound off.
TEST_F(AudioTest, TheSwitchDecidesWhatThePulledSoundHolds) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string oldRoot = files.getAssetsRoot();
    ASSERT_TRUE(files.setAssetsRoot(QUOBO_TEST_ASSETS));
    {
        eng::AudioPlayerMixer mixed;
        eng::Director::getInstance()->setAudioPlayer(&mixed);
        eng::AudioMixer& mixer = *mixed.mixer();
        Audio* audio = &audio_;
        audio->prepare();
        audio->playEffect(EFFECT_HIT);
        testing_support::Level hit = testing_support::Level::of(testing_support::pull(mixer, 4410));
        EXPECT_GT(hit.rms, 0.02);
        EXPECT_EQ(hit.atFullScale, 0u);

        audio->setSoundOn(false);
        audio->playEffect(EFFECT_HIT);
        audio->playButtonSound();
        audio->playMusic();
        EXPECT_EQ(testing_support::Level::of(testing_support::pull(mixer, 4410)).peak, 0.0);

        audio->setSoundOn(true);
        audio->playMusic();
        EXPECT_GT(testing_support::Level::of(testing_support::pull(mixer, 4410)).rms, 0.01);
        eng::Director::getInstance()->setAudioPlayer(&player_);
    }
    if (std::filesystem::is_directory(oldRoot)) files.setAssetsRoot(oldRoot);
}

// The game's call reaches the mixer with its pitch: each hit lasts as long as its pitch says
// (the recorded hit is 1600 frames at 32 kHz: 2205 at the output's rate and pitch 1).
TEST_F(AudioTest, TheHitsPitchIsHeardFromTheGamesCallToTheMixer) {
    struct Recording : eng::AudioPlayerMixer {
        unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                            float gain) override {
            pitches.push_back(pitch);
            return AudioPlayerMixer::playEffect(path, loop, pitch, pan, gain);
        }
        std::vector<float> pitches;
    };
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string oldRoot = files.getAssetsRoot();
    ASSERT_TRUE(files.setAssetsRoot(QUOBO_TEST_ASSETS));
    {
        Recording recording;
        eng::Director::getInstance()->setAudioPlayer(&recording);
        eng::AudioMixer& mixer = *recording.mixer();
        std::vector<size_t> lengths;
        for (int hit = 0; hit < 12; ++hit) {
            SCOPED_TRACE(hit);
            audio_.playEffect(EFFECT_HIT);
            ASSERT_EQ(recording.pitches.size(), size_t(hit + 1));
            ASSERT_EQ(mixer.playingVoices(), 1);
            size_t frames = 0;
            while (mixer.playingVoices() > 0 && frames < 10000) {
                testing_support::pull(mixer, 16);
                frames += 16;
            }
            EXPECT_NEAR(double(frames), 2205.0 / recording.pitches.back(), 17.0);
            lengths.push_back(frames);
            testing_support::pull(mixer, 4410);  // the next hit begins a burst of its own
        }
        auto [shortest, longest] = std::minmax_element(lengths.begin(), lengths.end());
        EXPECT_GT(*longest - *shortest, 32u) << "every hit at one pitch";
        eng::Director::getInstance()->setAudioPlayer(&player_);
    }
    if (std::filesystem::is_directory(oldRoot)) files.setAssetsRoot(oldRoot);
}

}  // namespace
