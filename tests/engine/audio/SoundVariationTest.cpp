// Tests of the variation of pitch and gain: its bounds, its own numbers, its repeatability.
#include "engine/audio/SoundVariation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using eng::SoundVariation;

namespace {

// Pitch moves both ways around 1 but gain only downwards: a spread of {0.06, 0.3} gives pitches
// from 0.94 to 1.06 and gains from 0.7 to 1.0. Spreads above 0.5 count as 0.5, and negative ones
// or NaN as none.
TEST(SoundVariationTest, ChangesStayWithinTheirSpreadAndUseAllOfIt) {
    struct Case {
        const char* label;
        SoundVariation::Spread spread;
        float pitchSpread, gainSpread;  // as taken
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"none", {0.0f, 0.0f}, 0.0f, 0.0f},
        {"pitch only", {0.05f, 0.0f}, 0.05f, 0.0f},
        {"gain only", {0.0f, 0.3f}, 0.0f, 0.3f},
        {"both", {0.06f, 0.3f}, 0.06f, 0.3f},
        {"beyond the most", {2.0f, 1.0f}, 0.5f, 0.5f},
        {"negative and not a number", {-0.1f, nan}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SoundVariation variation;
        // Started beyond the far ends, so the first draw replaces all four. fmin and fmax pass
        // over a NaN, so if every draw were NaN these values would stay and the width checks below
        // would fail.
        float lowPitch = 2.0f, highPitch = 0.0f, lowGain = 2.0f, highGain = 0.0f;
        for (int i = 0; i < 2000; ++i) {
            SoundVariation::Change change = variation.next(c.spread);
            lowPitch = std::fmin(lowPitch, change.pitch);
            highPitch = std::fmax(highPitch, change.pitch);
            lowGain = std::fmin(lowGain, change.gain);
            highGain = std::fmax(highGain, change.gain);
        }
        EXPECT_GE(lowPitch, 1.0f - c.pitchSpread - 1e-6f);
        EXPECT_LE(highPitch, 1.0f + c.pitchSpread + 1e-6f);
        EXPECT_GE(lowGain, 1.0f - c.gainSpread - 1e-6f);
        EXPECT_LE(highGain, 1.0f + 1e-6f) << "never louder than asked";
        // Two thousand draws reach near both ends.
        EXPECT_NEAR(highPitch - lowPitch, 2.0f * c.pitchSpread, 0.01f);
        // Gain has one side only, so its width is the spread once, where pitch has it twice.
        EXPECT_NEAR(highGain - lowGain, c.gainSpread, 0.01f);
    }
}

// `one` and `two` share the default seed and must stay in step, although `two` is also asked for a
// change without spread before each real draw. If that took a number, the pair would drift apart
// at the first comparison.
TEST(SoundVariationTest, TheSameSeedGivesTheSameChangesAndNoSpreadDrawsNothing) {
    const SoundVariation::Spread spread{0.06f, 0.3f};
    SoundVariation one, two, other(7);
    std::vector<float> first, second;
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        SoundVariation::Change a = one.next(spread);
        // Plain starts between draws take no number from the sequence.
        two.next(SoundVariation::Spread{});
        SoundVariation::Change b = two.next(spread);
        EXPECT_FLOAT_EQ(a.pitch, b.pitch);
        EXPECT_FLOAT_EQ(a.gain, b.gain);
        // One differing pitch in the 50 is enough, since two seeds may still agree on a single
        // draw.
        differs = differs || other.next(spread).pitch != a.pitch;
    }
    EXPECT_TRUE(differs);
}

}  // namespace
