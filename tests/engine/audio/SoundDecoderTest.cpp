// Tests of the sound decoder: the game's MP3s and the test sounds as the mixer gets them.
#include "engine/audio/SoundDecoder.h"

#include "support/AudioFixture.h"

#include <gtest/gtest.h>

#include <string>

using eng::SoundDecoder;

namespace {

class SoundDecoderTest : public testing_support::AudioFixture {};

TEST_F(SoundDecoderTest, DecodesEachFileAtItsOwnRateAndChannels) {
    struct Case {
        std::string path;
        int rate, channels;
        size_t frames;
        size_t slack;  // 0: exact
    };
    const std::string assets = std::string(QUOBO_TEST_ASSETS) + "/music/";
    // The game's files carry their encoder's delay and padding, which are taken off: each
    // decodes to exactly the length it was made with (the tune's 8 bars of 1.6 s loop on the
    // beat). The test sounds carry none: within two MP3 frames (2 x 1152) of their length.
    const Case cases[] = {
        {assets + "01intro.mp3", 44100, 1, 564480, 0},
        {assets + "02pop3.mp3", 32000, 1, 2880, 0},
        {assets + "04pop.mp3", 32000, 1, 1600, 0},
        {assets + "06pop3.mp3", 32000, 1, 5120, 0},
        {assets + "07lazer.mp3", 32000, 1, 10240, 0},
        {assets + "08coin.mp3", 32000, 1, 11840, 0},
        {assets + "11kick.mp3", 32000, 1, 8960, 0},
        {assets + "12system.mp3", 32000, 1, 14400, 0},
        {assets + "13wow.mp3", 32000, 1, 44160, 0},
        {path("music/stereo.mp3"), 44100, 2, 22050, 2304},
        {path("music/loud.mp3"), 22050, 1, 44100, 2304},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        auto sound = SoundDecoder::decode(c.path, why);
        ASSERT_TRUE(sound) << why;
        EXPECT_EQ(sound->rate, c.rate);
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->samples.size(), sound->frames() * size_t(c.channels));
        EXPECT_NEAR(double(sound->frames()), double(c.frames), double(c.slack));
        EXPECT_GT(sound->peak, 0.01f) << "not silence";
        EXPECT_LE(sound->peak, 1.0f);
    }
}

TEST_F(SoundDecoderTest, AFileThatIsNoSoundGivesNullAndAReason) {
    for (const std::string& file :
         {path("music/broken.mp3"), path("music/missing.mp3"), path("music")}) {
        SCOPED_TRACE(file);
        std::string why;
        EXPECT_FALSE(SoundDecoder::decode(file, why));
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
