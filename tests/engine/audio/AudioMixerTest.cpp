// Tests of the mixer: what a pull hears of each voice, resampling, pan, pause, limits, threads.
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using eng::AudioMixer;

namespace {

using SoundPtr = std::shared_ptr<const AudioMixer::Sound>;

// A sound from its samples; `channels` interleaved.
SoundPtr sound(std::vector<int16_t> samples, int rate = AudioMixer::RATE, int channels = 1) {
    // The peak is measured last because it is read from the samples. The result is handed out as a
    // pointer to const, so a sound does not change once a mixer shares it.
    auto made = std::make_shared<AudioMixer::Sound>();
    made->rate = rate;
    made->channels = channels;
    made->samples = std::move(samples);
    made->measurePeak();
    return made;
}

// A steady level, `frames` long.
SoundPtr level(int16_t value, size_t frames, int rate = AudioMixer::RATE) {
    return sound(std::vector<int16_t>(frames, value), rate);
}

std::vector<int16_t> pull(AudioMixer& mixer, size_t frames) {
    // Every sample starts at 12345, so `mix` has to overwrite the whole buffer, silence included;
    // a sample it left alone would be seen.
    std::vector<int16_t> out(frames * AudioMixer::CHANNELS, 12345);  // no stale value survives
    mixer.mix(out.data(), frames);
    return out;
}

// Frames, counted from the start, until the mix is silent for good.
size_t heardFrames(const std::vector<int16_t>& pcm) {
    size_t last = 0;
    // Goes through the whole buffer and keeps the last non-zero sample, so a quiet spot inside a
    // sound does not end the count. Two samples make a frame: a last sound at index 13 is in frame
    // 6, which gives 7 frames.
    for (size_t i = 0; i < pcm.size(); ++i) {
        if (pcm[i] != 0) last = i / 2 + 1;
    }
    return last;
}

// The defaults are full gain, centre, recorded pitch and no loop, so each test names only what it
// is about.
AudioMixer::Playing playing(float gain = 1.0f, float pan = 0.0f, float pitch = 1.0f,
                            bool loop = false) {
    AudioMixer::Playing how;
    how.gain = gain;
    how.pan = pan;
    how.pitch = pitch;
    how.loop = loop;
    return how;
}

TEST(AudioMixerTest, NothingPlayingIsSilence) {
    AudioMixer mixer;
    for (int16_t s : pull(mixer, 3000)) ASSERT_EQ(s, 0);
    EXPECT_EQ(mixer.playingVoices(), 0);
}

TEST(AudioMixerTest, AMonoSoundAtTheOutputRateComesOutAsRecordedOnBothSides) {
    AudioMixer mixer;
    std::vector<int16_t> samples;
    // A sawtooth from -10000 upwards that falls back after about 206 samples. The last one, for i
    // = 699, is -2197 and not zero, which `heardFrames` needs to find the true end.
    for (int i = 0; i < 700; ++i) samples.push_back(static_cast<int16_t>((i * 97) % 20000 - 10000));
    unsigned voice = mixer.start(sound(samples), playing());
    ASSERT_NE(voice, 0u);
    EXPECT_TRUE(mixer.isPlaying(voice));
    // Pulled in uneven pieces: a pull's end is not a seam in the sound.
    std::vector<int16_t> pcm;
    // The pieces add up to 813 frames for a sound of 700, so the last pull also holds the end of
    // the sound and 113 frames of silence.
    for (size_t piece : {1u, 255u, 257u, 300u}) {
        std::vector<int16_t> part = pull(mixer, piece);
        pcm.insert(pcm.end(), part.begin(), part.end());
    }
    for (size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(pcm[2 * i], samples[i]) << i;
        ASSERT_EQ(pcm[2 * i + 1], samples[i]) << i;
    }
    EXPECT_EQ(heardFrames(pcm), samples.size());
    EXPECT_FALSE(mixer.isPlaying(voice)) << "played out";
    EXPECT_EQ(mixer.playingVoices(), 0);
}

TEST(AudioMixerTest, GainAndPanSetEachSidesLevel) {
    struct Case {
        const char* label;
        // Pan only turns down the far side: at 0.5 the left falls to half, 5000 of 10000, and the
        // right stays full. Values out of range are brought to the nearest limit.
        float gain, pan;
        int16_t left, right;
    };
    const Case cases[] = {
        {"centre", 1.0f, 0.0f, 10000, 10000},
        {"half gain", 0.5f, 0.0f, 5000, 5000},
        {"hard left", 1.0f, -1.0f, 10000, 0},
        {"hard right", 1.0f, 1.0f, 0, 10000},
        {"half right keeps the near side", 1.0f, 0.5f, 5000, 10000},
        {"beyond the right is the right", 1.0f, 7.0f, 0, 10000},
        {"a gain above 1 is 1", 3.0f, 0.0f, 10000, 10000},
        {"a negative gain is silent", -1.0f, 0.0f, 0, 0},
        {"a gain that is not a number is silent", std::nanf(""), 0.0f, 0, 0},
        {"a pan that is not a number is the centre", 1.0f, std::nanf(""), 10000, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AudioMixer mixer;
        ASSERT_NE(mixer.start(level(10000, 100), playing(c.gain, c.pan)), 0u);
        std::vector<int16_t> pcm = pull(mixer, 50);
        // Samples 20 and 21 are the left and right side of frame 10, well inside the sound.
        EXPECT_EQ(pcm[20], c.left);
        EXPECT_EQ(pcm[21], c.right);
    }
}

TEST(AudioMixerTest, AStereoSoundKeepsItsSides) {
    AudioMixer mixer;
    ASSERT_NE(mixer.start(sound({1000, -2000, 3000, -4000}, AudioMixer::RATE, 2), playing()), 0u);
    std::vector<int16_t> pcm = pull(mixer, 4);
    // The four samples are two frames of left and right; the other two frames of the pull are
    // silence.
    EXPECT_EQ(pcm, (std::vector<int16_t>{1000, -2000, 3000, -4000, 0, 0, 0, 0}));
}

TEST(AudioMixerTest, OtherRatesAndPitchesAreResampledAlongTheSound) {
    struct Case {
        const char* label;
        int rate;
        float pitch;
        // The expected length is recorded × 44100 / (rate × pitch), so 3200 frames at 32000 last
        // 4410. The limits of pitch follow from the table: 4000 frames in 1000 means at most 4,
        // and 100 frames in 400 means at least 0.25.
        size_t recorded;  // frames of the sound
        size_t heard;     // frames of the output it lasts
    };
    const Case cases[] = {
        {"half the rate lasts twice as long", 22050, 1.0f, 1000, 2000},
        {"the effects' 32 kHz", 32000, 1.0f, 3200, 4410},
        {"an octave up lasts half as long", 44100, 2.0f, 1000, 500},
        {"an octave down, twice", 44100, 0.5f, 1000, 2000},
        {"rate and pitch together", 22050, 2.0f, 1000, 1000},
        {"a pitch beyond the highest is the highest", 44100, 100.0f, 4000, 1000},
        {"a pitch that is not a number is 1", 44100, std::nanf(""), 1000, 1000},
        {"no pitch at all is the lowest, not a voice that never ends", 44100, 0.0f, 100, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AudioMixer mixer;
        ASSERT_NE(mixer.start(level(8000, c.recorded, c.rate), playing(1.0f, 0.0f, c.pitch)), 0u);
        // Pulls twice the expected length and a little more, so a sound that lasts too long is
        // measured and not cut off by the buffer.
        std::vector<int16_t> pcm = pull(mixer, c.heard * 2 + 10);
        // One frame either way: where the last step lands between two output frames.
        EXPECT_NEAR(static_cast<double>(heardFrames(pcm)), static_cast<double>(c.heard), 1.0);
        EXPECT_EQ(pcm[2 * (c.heard / 2)], 8000) << "a steady level stays steady";
    }
}

TEST(AudioMixerTest, ResampledFramesLieOnTheLineBetweenTheRecordedOnes) {
    AudioMixer mixer;
    // At half the output rate the position moves by half a recorded frame each time: between 0 and
    // 1000 lies 500, between 1000 and 3000 lies 2000, and between 3000 and -3000 lies 0.
    ASSERT_NE(mixer.start(sound({0, 1000, 3000, -3000}, 22050), playing()), 0u);
    std::vector<int16_t> pcm = pull(mixer, 8);
    std::vector<int16_t> left;
    for (size_t i = 0; i < pcm.size(); i += 2) left.push_back(pcm[i]);
    // Every other output frame is a recorded one, the ones between are halfway; the last frame
    // holds its level rather than falling to an imagined zero.
    EXPECT_EQ(left, (std::vector<int16_t>{0, 500, 1000, 2000, 3000, 0, -3000, -3000}));
}

TEST(AudioMixerTest, ALoopGoesRoundWithoutAGapUntilStopped) {
    AudioMixer mixer;
    unsigned voice = mixer.start(sound({100, 200, 300}), playing(1.0f, 0.0f, 1.0f, true));
    std::vector<int16_t> pcm = pull(mixer, 3000);
    // Three samples repeated a thousand times: frame i must hold 100, 200 or 300 according to i %
    // 3, with no zero or doubled sample where the end meets the start.
    for (size_t i = 0; i < 3000; ++i) ASSERT_EQ(pcm[2 * i], 100 * (1 + int(i % 3))) << i;
    EXPECT_TRUE(mixer.isPlaying(voice));
    mixer.stop(voice);
    EXPECT_FALSE(mixer.isPlaying(voice));
    EXPECT_EQ(heardFrames(pull(mixer, 100)), 0u);
}

TEST(AudioMixerTest, APausedVoiceAndASuspendedMixerGoOnFromWhereTheyWere) {
    std::vector<int16_t> ramp;
    for (int i = 1; i <= 400; ++i) ramp.push_back(static_cast<int16_t>(i));
    for (bool wholeMixer : {false, true}) {
        SCOPED_TRACE(wholeMixer ? "suspended mixer" : "paused voice");
        AudioMixer mixer;
        unsigned voice = mixer.start(sound(ramp), playing());
        // A second voice at a steady 5 tells the two ways of holding apart: it sounds on when one
        // voice is paused and falls silent when the mixer is suspended. Its 1000 frames outlast
        // the 310 pulled here.
        unsigned other = mixer.start(level(5, 1000), playing());
        // Index 198 is the left side of frame 99, the hundredth: the ramp's 100 and the other
        // voice's 5.
        EXPECT_EQ(pull(mixer, 100)[198], 100 + 5);
        if (wholeMixer) {
            mixer.setSuspended(true);
            EXPECT_TRUE(mixer.isSuspended());
        } else {
            mixer.setPaused(voice, true);
        }
        std::vector<int16_t> held = pull(mixer, 200);
        if (wholeMixer) {
            EXPECT_EQ(heardFrames(held), 0u) << "nothing at all is heard while suspended";
        } else {
            for (size_t i = 0; i < held.size(); ++i) ASSERT_EQ(held[i], 5) << "only the other";
        }
        EXPECT_TRUE(mixer.isPlaying(voice)) << "held, not ended";
        // Both are released in either pass; releasing the one that was not held changes nothing.
        mixer.setSuspended(false);
        mixer.setPaused(voice, false);
        // The ramp goes on at 101. The 200 frames pulled while it was held have not moved it.
        std::vector<int16_t> after = pull(mixer, 10);
        // The other voice went on unless the whole mixer was held.
        EXPECT_EQ(after[0], 101 + 5);
        EXPECT_TRUE(mixer.isPlaying(other));
    }
}

TEST(AudioMixerTest, ASumBeyondFullScaleIsHeldAtFullScaleNeverWrappedAround) {
    AudioMixer mixer;
    for (int i = 0; i < 3; ++i) ASSERT_NE(mixer.start(level(30000, 10), playing()), 0u);
    // 3 × 30000 - 32768 is 57232, still above full scale, so the mix must read 32767. Kept in 16
    // bits the sum would wrap round to a negative number.
    ASSERT_NE(mixer.start(sound({-32768, -32768, -32768}), playing()), 0u);
    std::vector<int16_t> pcm = pull(mixer, 10);
    EXPECT_EQ(pcm[0], 32767);
    // The earlier voices were at most ten frames long and have played out, so only these two
    // sound: -60000 is held at -32767, the mirror of the upper limit.
    ASSERT_NE(mixer.start(level(-30000, 10), playing()), 0u);
    ASSERT_NE(mixer.start(level(-30000, 10), playing()), 0u);
    EXPECT_EQ(pull(mixer, 10)[0], -32767);
}

TEST(AudioMixerTest, VoicesAreFewIdsAreNeverReusedAndUnusableSoundsAreRefused) {
    AudioMixer mixer;
    std::vector<unsigned> ids;
    for (int i = 0; i < AudioMixer::VOICES; ++i) {
        ids.push_back(mixer.start(level(1, 10), playing()));
        ASSERT_NE(ids.back(), 0u);
    }
    EXPECT_EQ(mixer.start(level(1, 10), playing()), 0u) << "every voice busy";
    EXPECT_EQ(mixer.playingVoices(), AudioMixer::VOICES);
    // Frees one slot in a full mixer, so the next start has to take that slot but under a new id.
    mixer.stop(ids[5]);
    unsigned next = mixer.start(level(1, 1000), playing());
    ASSERT_NE(next, 0u);
    for (unsigned id : ids) EXPECT_NE(next, id);
    // The stopped voice's id is gone: stopping it again leaves its slot's new voice alone.
    mixer.stop(ids[5]);
    EXPECT_TRUE(mixer.isPlaying(next));
    // With every voice free again, the refusals below can only come from the sounds themselves and
    // not from a full mixer.
    mixer.stopAll();
    EXPECT_EQ(mixer.playingVoices(), 0);

    auto threeChannels = std::make_shared<AudioMixer::Sound>();
    threeChannels->channels = 3;
    threeChannels->samples = {1, 2, 3};
    auto noRate = std::make_shared<AudioMixer::Sound>();
    noRate->rate = 0;
    noRate->samples = {1};
    for (const SoundPtr& bad : std::vector<SoundPtr>{nullptr, sound({}), threeChannels, noRate}) {
        EXPECT_EQ(mixer.start(bad, playing()), 0u);
    }
    EXPECT_FALSE(mixer.isPlaying(0));
    // 0 is what a refused start returns, and 12345 was never given out. Calls with such ids are
    // simply ignored, so callers need not check whether a voice has ended.
    mixer.stop(0);
    mixer.setPaused(12345, true);
    mixer.setGain(12345, 0.5f);
}

TEST(AudioMixerTest, APeakIsTheLargestSampleAsAShareOfFullScale) {
    EXPECT_FLOAT_EQ(sound({0, 16384, -100})->peak, 16384.0f / 32767.0f);
    // The lowest sample is one further from zero than 32767, so the plain share would lie just
    // above 1; it is held at 1.
    EXPECT_FLOAT_EQ(sound({-32768})->peak, 1.0f);
    EXPECT_FLOAT_EQ(sound({})->peak, 0.0f);
}

// The clock effects are timed by: what was pulled, silence and a suspended mixer included.
TEST(AudioMixerTest, TheClockCountsEveryFramePulledAndStandsStillBetweenPulls) {
    AudioMixer mixer;
    EXPECT_EQ(mixer.framesMixed(), 0u);
    pull(mixer, 1000);  // nothing playing
    EXPECT_EQ(mixer.framesMixed(), 1000u);
    mixer.start(level(1000, 300), playing());
    EXPECT_EQ(mixer.framesMixed(), 1000u) << "starting a voice is not a pull";
    pull(mixer, 257);
    mixer.setSuspended(true);
    pull(mixer, 3);
    // 1000 frames of silence, 257 with a voice and 3 while suspended make 1260.
    EXPECT_EQ(mixer.framesMixed(), 1260u);
}

// The audio thread pulls while the game thread starts, changes and stops voices: what each
// pull returns is whole, and the sounds' data outlives every pull (run under the sanitizers).
TEST(AudioMixerTest, PullsFromAnotherThreadWhileTheGameChangesTheVoices) {
    AudioMixer mixer;
    std::atomic<bool> done{false};
    std::atomic<int> pulls{0};
    std::atomic<int> beyond{0};
    std::thread audio([&] {
        std::vector<int16_t> pcm(512 * AudioMixer::CHANNELS);
        while (!done) {
            mixer.mix(pcm.data(), 512);
            // Silence and up to five voices of 1000 give 0 to 5000; a sample outside that range
            // would come from a torn mix or from freed data.
            for (int16_t s : pcm) beyond += s > 5 * 1000 || s < 0;
            ++pulls;
        }
    });
    std::vector<unsigned> voices;
    for (int i = 0; i < 20000; ++i) {
        // Each sound is made here and dropped at once: only the mixer keeps it alive.
        unsigned voice =
            mixer.start(level(1000, 64 + size_t(i % 300)), playing(1.0f, 0.0f, 1.0f, i % 7 == 0));
        // A start is refused with 0 when no voice is free, and that is no id to keep.
        if (voice) voices.push_back(voice);
        // Every seventh sound loops and would never end by itself, so the oldest voice is stopped
        // once there are five. Ids whose voice has already ended stay in the list, and stopping
        // them does nothing.
        if (voices.size() > 4) {
            mixer.stop(voices.front());
            voices.erase(voices.begin());
        }
        if (i % 13 == 0 && !voices.empty()) mixer.setPaused(voices.back(), i % 2 == 0);
        if (i % 17 == 0 && !voices.empty()) mixer.setGain(voices.back(), 0.5f);
        // Suspends at 0, 2000, 4000 and so on and releases at the odd thousands. The last change,
        // at 19000, is a release.
        if (i % 1000 == 0) mixer.setSuspended(i % 2000 == 0);
        if (i % 5000 == 0) mixer.stopAll();
    }
    // Some pulls must have happened while the voices changed; wait for two more at most.
    int seen = pulls;
    while (pulls < seen + 2) std::this_thread::yield();
    // The thread works on this function's local variables, so it is told to stop and joined before
    // they go out of scope.
    done = true;
    audio.join();
    EXPECT_EQ(beyond, 0) << "at most five voices of 1000 play at once";
}

}  // namespace
