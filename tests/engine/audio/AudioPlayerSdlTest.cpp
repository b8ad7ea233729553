// Tests of the SDL_mixer audio player on SDL's dummy audio driver.
#include "engine/audio/AudioPlayerDeferred.h"
#include "engine/audio/AudioPlayerSdl.h"
#include "engine/audio/AudioPlayerSilent.h"
#include "engine/audio/MixBudget.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

#include <SDL2/SDL.h>  // only SDL_WasInit; tests get no SDL include path
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using eng::AudioPlayerSdl;

namespace {

// A 16-bit mono WAV of `samples` samples of a square wave of `level` (of 32767) at 22050 Hz.
std::string squareWav(int samples, int level = 0x2000) {
    auto le = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    std::string wav = "RIFF";
    le(wav, 36 + samples * 2, 4);
    wav += "WAVEfmt ";
    le(wav, 16, 4);
    le(wav, 1, 2);      // PCM
    le(wav, 1, 2);      // mono
    le(wav, 22050, 4);  // rate
    le(wav, 44100, 4);  // bytes per second
    le(wav, 2, 2);      // block align
    le(wav, 16, 2);     // bits
    wav += "data";
    le(wav, samples * 2, 4);
    for (int i = 0; i < samples; ++i)
        le(wav, static_cast<uint32_t>((i / 25) % 2 ? level : -level) & 0xffff, 2);
    return wav;
}

class AudioPlayerSdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Run alone (outside CTest) the test still must not need a sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string pattern = (fs::path(::testing::TempDir()) / "audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "music");
        std::ofstream(root_ / "music/tone.wav", std::ios::binary) << squareWav(22050);
        // Long enough to be still playing when the test looks, loud enough that two clip.
        std::ofstream(root_ / "music/loud.wav", std::ios::binary) << squareWav(22050 * 5, 0x7000);
        std::ofstream(root_ / "music/loud2.wav", std::ios::binary) << squareWav(22050 * 5, 0x6000);
        std::ofstream(root_ / "music/broken.mp3", std::ios::binary) << "not a sound at all";
        fs::copy_file(fs::path(QUOBO_SOURCE_DIR) / "tests/engine/audio/data/tone.mp3",
                      root_ / "music/tone.mp3");
        oldRoot_ = eng::FileUtils::getInstance().getAssetsRoot();
        ASSERT_TRUE(eng::FileUtils::getInstance().setAssetsRoot(root_.string()));
    }
    void TearDown() override {
        if (fs::is_directory(oldRoot_)) eng::FileUtils::getInstance().setAssetsRoot(oldRoot_);
        fs::remove_all(root_);
    }

    fs::path root_;
    std::string oldRoot_;
};

TEST_F(AudioPlayerSdlTest, PlaysAndPausesALoopingTune) {
    auto player = AudioPlayerSdl::create();
    ASSERT_TRUE(player);
    for (const char* tune : {"music/tone.mp3", "music/tone.wav"}) {
        SCOPED_TRACE(tune);
        eng::LogCapture capture;
        player->preloadBackgroundMusic(tune);
        player->playBackgroundMusic(tune, true);
        EXPECT_TRUE(player->isBackgroundMusicPlaying());
        player->pauseBackgroundMusic();
        EXPECT_FALSE(player->isBackgroundMusicPlaying());
        player->resumeBackgroundMusic();
        EXPECT_TRUE(player->isBackgroundMusicPlaying());
        player->stopBackgroundMusic(true);
        EXPECT_FALSE(player->isBackgroundMusicPlaying());
        // Released data loads again on the next play.
        player->playBackgroundMusic(tune, true);
        EXPECT_TRUE(player->isBackgroundMusicPlaying());
        player->stopBackgroundMusic();
        EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
    }
}

TEST_F(AudioPlayerSdlTest, PlaysEffectsWithPanAndGain) {
    auto player = AudioPlayerSdl::create();
    ASSERT_TRUE(player);
    eng::LogCapture capture;
    player->preloadEffect("music/tone.mp3");
    unsigned a = player->playEffect("music/tone.mp3", false, 1.0f, 0.0f, 1.0f);
    unsigned b = player->playEffect("music/tone.wav", true, 1.0f, -1.0f, 0.5f);
    unsigned c = player->playEffect("music/tone.wav", false, 1.0f, 2.0f, -3.0f);  // clamped
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(c, 0u);
    EXPECT_NE(a, b);
    player->stopAllEffects();
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(AudioPlayerSdlTest, ABurstOfOneEffectTakesAFewChannelsAndTheMixNeverClips) {
    auto player = AudioPlayerSdl::create();
    ASSERT_TRUE(player);
    struct Case {
        const char* label;
        bool music;
    };
    for (const Case& c : {Case{"effects alone", false}, Case{"over the tune", true}}) {
        SCOPED_TRACE(c.label);
        if (c.music) player->playBackgroundMusic("music/loud.wav", true);
        for (int hit = 0; hit < 12; ++hit) {
            // The newest hit is always heard: older voices make way for it.
            EXPECT_NE(player->playEffect(hit % 3 ? "music/loud.wav" : "music/loud2.wav"), 0u);
            EXPECT_LE(player->playingVoices("music/loud.wav"), eng::MixBudget::VOICES_PER_SOUND);
            EXPECT_LE(player->playingVoices("music/loud2.wav"), eng::MixBudget::VOICES_PER_SOUND);
            EXPECT_LE(player->worstCaseLevel(), 1.0f);
        }
        EXPECT_GE(player->playingVoices("music/loud.wav"), 1);
        // Two loud voices would pass full scale together: the budget made them share it.
        EXPECT_GT(player->worstCaseLevel(), 0.5f);
        player->stopAllEffects();
        player->stopBackgroundMusic();
        EXPECT_EQ(player->playingVoices("music/loud.wav"), 0);
    }
}

TEST_F(AudioPlayerSdlTest, MissingMalformedAndRefusedFilesPlayNothingAndLogOnce) {
    auto player = AudioPlayerSdl::create();
    ASSERT_TRUE(player);
    struct Case {
        const char* name;
        bool logsHere;  // a refused name is logged by FileUtils
    };
    const Case cases[] = {
        {"music/missing.mp3", true}, {"music/broken.mp3", true}, {"../outside.mp3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::LogCapture capture;
        EXPECT_EQ(player->playEffect(c.name), 0u);
        EXPECT_EQ(player->playEffect(c.name), 0u);
        player->preloadEffect(c.name);
        player->playBackgroundMusic(c.name, true);
        player->playBackgroundMusic(c.name, true);
        EXPECT_FALSE(player->isBackgroundMusicPlaying());
        size_t own = 0;
        for (const auto& line : capture.lines()) own += line.rfind("audio: ", 0) == 0;
        // One line for the effect and one for the tune, however often they are asked for.
        EXPECT_EQ(own, c.logsHere ? 2u : 0u);
        EXPECT_FALSE(capture.lines().empty());
    }
}

TEST_F(AudioPlayerSdlTest, AfterEndCallsDoNothing) {
    auto player = AudioPlayerSdl::create();
    ASSERT_TRUE(player);
    player->playBackgroundMusic("music/tone.wav", true);
    player->end();
    EXPECT_FALSE(player->isBackgroundMusicPlaying());
    EXPECT_EQ(player->playEffect("music/tone.wav"), 0u);
    player->playBackgroundMusic("music/tone.wav", true);
    EXPECT_FALSE(player->isBackgroundMusicPlaying());
    player->end();
}

TEST_F(AudioPlayerSdlTest, NoAudioDeviceGivesNullAndOneLine) {
    if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "audio is held open elsewhere";
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    eng::LogCapture capture;
    auto player = AudioPlayerSdl::create();
    if (old) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    EXPECT_FALSE(player);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].rfind("audio: no audio device", 0), 0u) << capture.lines()[0];
    // A later attempt with a working driver is not spoiled by the failed one.
    EXPECT_TRUE(AudioPlayerSdl::create());
}

// The desktop opens the device after its first frame: what the game started before that
// plays on the real device once it is open.
TEST_F(AudioPlayerSdlTest, TheFirstSoundsAskedForBeforeTheDeviceOpensPlayOnIt) {
    eng::AudioPlayerDeferred player([] { return AudioPlayerSdl::create(); });
    player.preloadEffect("music/loud.wav");
    player.playBackgroundMusic("music/tone.wav", true);
    player.playEffect("music/loud.wav");
    EXPECT_FALSE(player.isOpen());
    player.open();
    auto* device = dynamic_cast<AudioPlayerSdl*>(player.openedPlayer());
    ASSERT_NE(device, nullptr) << "no player on the dummy audio driver";
    EXPECT_TRUE(device->isBackgroundMusicPlaying());
    EXPECT_EQ(device->playingVoices("music/loud.wav"), 1);
    player.end();
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO)) << "the device was not released";
}

TEST_F(AudioPlayerSdlTest, NoAudioDeviceWhenOpeningLateGivesTheSilentPlayerAndOneLine) {
    if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "audio is held open elsewhere";
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    eng::LogCapture capture;
    eng::AudioPlayerDeferred player([] { return AudioPlayerSdl::create(); });
    player.playBackgroundMusic("music/tone.wav", true);
    player.playEffect("music/tone.wav");
    EXPECT_TRUE(capture.lines().empty()) << "the device was looked for before opening";
    player.open();
    if (old) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    auto* silent = dynamic_cast<eng::AudioPlayerSilent*>(player.openedPlayer());
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->currentMusic(), "music/tone.wav");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].rfind("audio: no audio device", 0), 0u) << capture.lines()[0];
}

}  // namespace
