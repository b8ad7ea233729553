// Tests of the mixer's player on SDL's audio device: it opens, the device pulls the mix, no
// device means one line, and the late opening of the desktop hands everything over.
#include "engine/audio/AudioPlayerDeferred.h"
#include "engine/audio/AudioPlayerSdl.h"
#include "engine/audio/AudioPlayerSilent.h"
#include "engine/base/Log.h"

#include "support/AudioFixture.h"

#include <SDL2/SDL.h>  // only SDL_WasInit; tests get no SDL include path
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using eng::AudioPlayerSdl;
using testing_support::Level;

namespace {

// Sets an environment variable for the scope, as it was afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

class AudioPlayerSdlTest : public testing_support::AudioFixture {};

TEST_F(AudioPlayerSdlTest, OpensTheDeviceAndPlaysThroughTheMixer) {
    auto player = AudioPlayerSdl::create();
    ASSERT_TRUE(player);
    eng::LogCapture capture;
    player->preloadEffect("music/loud.mp3");
    EXPECT_NE(player->playEffect("music/loud.mp3", false, 1.0f, -1.0f, 0.5f), 0u);
    player->playBackgroundMusic("music/tone.mp3", true);
    EXPECT_TRUE(player->isBackgroundMusicPlaying());
    player->pauseBackgroundMusic();
    EXPECT_FALSE(player->isBackgroundMusicPlaying());
    player->stopAllEffects();
    EXPECT_EQ(player->playingVoices("music/loud.mp3"), 0);
    player->end();
    EXPECT_FALSE(player->isBackgroundMusicPlaying());
    EXPECT_EQ(player->playEffect("music/loud.mp3"), 0u);
    EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
}

// SDL's disk driver writes what the device pulls to a file: the file holds the mixer's sound.
TEST_F(AudioPlayerSdlTest, TheDeviceHearsWhatTheMixerMixes) {
    if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "audio is held open elsewhere";
    const std::string file = path("device.raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", file);
    ScopedEnv pace("SDL_DISKAUDIODELAY", "1");
    auto player = AudioPlayerSdl::create();
    ASSERT_TRUE(player);
    player->playBackgroundMusic("music/loud.mp3", true);
    // The device pulls at its own pace; a second of sound is written within moments.
    const auto enough = std::uintmax_t(eng::AudioMixer::RATE) * 4;
    for (int wait = 0; wait < 3000; ++wait) {
        std::error_code ignored;
        if (std::filesystem::file_size(file, ignored) >= enough && !ignored) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    player->end();
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO)) << "the device was not released";
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> pcm(eng::AudioMixer::RATE * 2);
    in.read(reinterpret_cast<char*>(pcm.data()), std::streamsize(pcm.size() * 2));
    ASSERT_EQ(in.gcount(), std::streamsize(pcm.size() * 2)) << "the device wrote too little";
    Level level = Level::of(pcm);
    // The tune at music volume 1 is at MUSIC_GAIN of its own peak (full scale).
    EXPECT_NEAR(level.peak, eng::AudioPlayerMixer::MUSIC_GAIN, 0.02);
    EXPECT_GT(level.rms, 0.2);
    EXPECT_EQ(level.atFullScale, 0u);
}

TEST_F(AudioPlayerSdlTest, NoAudioDeviceGivesNullAndOneLine) {
    if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "audio is held open elsewhere";
    eng::LogCapture capture;
    std::unique_ptr<AudioPlayerSdl> player;
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        player = AudioPlayerSdl::create();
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
    player.preloadEffect("music/loud.mp3");
    player.playBackgroundMusic("music/tone.mp3", true);
    player.playEffect("music/loud.mp3");
    EXPECT_FALSE(player.isOpen());
    player.open();
    auto* device = dynamic_cast<AudioPlayerSdl*>(player.openedPlayer());
    ASSERT_NE(device, nullptr) << "no player on the dummy audio driver";
    EXPECT_TRUE(device->isBackgroundMusicPlaying());
    // Two seconds long, so still playing whatever the device has pulled by now.
    EXPECT_EQ(device->playingVoices("music/loud.mp3"), 1);
    player.end();
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO)) << "the device was not released";
}

TEST_F(AudioPlayerSdlTest, NoAudioDeviceWhenOpeningLateGivesTheSilentPlayerAndOneLine) {
    if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "audio is held open elsewhere";
    eng::LogCapture capture;
    eng::AudioPlayerDeferred player([] { return AudioPlayerSdl::create(); });
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        player.playBackgroundMusic("music/tone.mp3", true);
        player.playEffect("music/tone.mp3");
        EXPECT_TRUE(capture.lines().empty()) << "the device was looked for before opening";
        player.open();
    }
    auto* silent = dynamic_cast<eng::AudioPlayerSilent*>(player.openedPlayer());
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->currentMusic(), "music/tone.mp3");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].rfind("audio: no audio device", 0), 0u) << capture.lines()[0];
}

}  // namespace
