// Tests of the mix budget: which voices make way and how loud a new effect starts.
#include "engine/audio/MixBudget.h"

#include <gtest/gtest.h>

#include <vector>

using eng::MixBudget;

namespace {

// Builds one playing voice in a single expression so the case tables below can list voices inline.
// A lower `started` means an older voice.
MixBudget::Voice voice(int channel, int sound, float peak, float gain, unsigned started) {
    MixBudget::Voice v;
    v.channel = channel;
    v.sound = sound;
    v.peak = peak;
    v.gain = gain;
    v.started = started;
    return v;
}

// Adds up the worst case once the plan is carried out: the reserved part, the new voice's peak
// times its planned gain, and the same product for each voice the plan leaves playing. Voices are
// matched to `plan.stop` by channel, so the voices of one case need distinct channels.
float sumAfter(const std::vector<MixBudget::Voice>& playing, const MixBudget::Plan& plan,
               float peak, float reserved) {
    float sum = reserved + peak * plan.gain;
    for (const auto& v : playing) {
        bool stopped = false;
        for (int c : plan.stop) stopped = stopped || c == v.channel;
        if (!stopped) sum += v.peak * v.gain;
    }
    return sum;
}

}  // namespace

TEST(MixBudgetTest, PlansKeepTheSumUnderFullScaleAndAFewVoicesPerSound) {
    struct Case {
        const char* label;
        std::vector<MixBudget::Voice> playing;
        int sound;
        float peak, gain, reserved;
        std::vector<int> stop;
        float expectedGain;
        // Comes last with a default, so the rows that leave it out describe a first start and not
        // a repeat.
        bool repeat = false;
    };
    // Expected gains are written in terms of this constant: beside a voice at 0.6, a new one of
    // peak 0.6 gets (room - 0.6) / 0.6.
    const float room = MixBudget::FULL_SCALE;
    const Case cases[] = {
        {"silence: full gain", {}, 1, 0.6f, 1.0f, 0.0f, {}, 1.0f},
        {"asked gain kept when it fits", {}, 1, 0.6f, 0.5f, 0.0f, {}, 0.5f},
        {"two quiet voices fit", {voice(0, 2, 0.3f, 1.0f, 1)}, 1, 0.3f, 1.0f, 0.0f, {}, 1.0f},
        {"a second loud voice starts quieter",
         {voice(0, 2, 0.6f, 1.0f, 1)},
         1,
         0.6f,
         1.0f,
         0.0f,
         {},
         (room - 0.6f) / 0.6f},
        {"the tune's part counts", {}, 1, 0.8f, 1.0f, 0.4f, {}, (room - 0.4f) / 0.8f},
        {"too little room: the oldest voice makes way",
         {voice(4, 2, 0.9f, 1.0f, 7), voice(3, 3, 0.05f, 1.0f, 9)},
         1,
         0.9f,
         1.0f,
         0.0f,
         {4},
         1.0f},
        {"a fourth voice of one sound replaces the oldest of them",
         {voice(0, 1, 0.1f, 1.0f, 5), voice(1, 1, 0.1f, 1.0f, 2), voice(2, 1, 0.1f, 1.0f, 8),
          voice(3, 2, 0.1f, 1.0f, 1)},
         1,
         0.1f,
         1.0f,
         0.0f,
         {1},
         1.0f},
        {"a silent sound takes no room",
         {voice(0, 2, 0.98f, 1.0f, 1)},
         1,
         0.0f,
         1.0f,
         0.0f,
         {},
         1.0f},
        {"zero gain plays nothing", {}, 1, 0.5f, 0.0f, 0.0f, {}, 0.0f},
        // The first hit of a burst is never cut short by its own repeats.
        {"a repeat plays in the room left",
         {voice(4, 1, 0.7f, 1.0f, 7)},
         1,
         0.6f,
         0.5f,
         0.0f,
         {},
         (room - 0.7f) / 0.6f,
         true},
        {"a repeat with too little room is not played",
         {voice(4, 1, 0.9f, 1.0f, 7), voice(3, 3, 0.05f, 1.0f, 9)},
         1,
         0.9f,
         0.5f,
         0.0f,
         {},
         0.0f,
         true},
        {"a repeat never replaces a voice of its sound",
         {voice(0, 1, 0.1f, 1.0f, 5), voice(1, 1, 0.1f, 1.0f, 2), voice(2, 1, 0.1f, 1.0f, 8)},
         1,
         0.1f,
         0.5f,
         0.0f,
         {},
         0.0f,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MixBudget::Plan plan =
            MixBudget::plan(c.playing, c.sound, c.peak, c.gain, c.reserved, c.repeat);
        EXPECT_EQ(plan.stop, c.stop);
        EXPECT_NEAR(plan.gain, c.expectedGain, 1e-5f);
        // Checks the plan itself, apart from the expected values. In the case where the oldest
        // makes way, channel 4 stops and 0.05 + 0.9 x 1.0 = 0.95 remains. The small slack covers
        // rounding in the division that gives the gain.
        EXPECT_LE(sumAfter(c.playing, plan, c.peak, c.reserved), room + 1e-5f);
    }
}

// No voice here ends by itself, so room for the 40 hits comes only from the voices each plan
// stops. A gain below LEAST_GAIN would mean that the newest hit was lost.
TEST(MixBudgetTest, ABurstOfHitsNeverClipsAndAlwaysSoundsTheNewest) {
    std::vector<MixBudget::Voice> playing;
    for (unsigned hit = 1; hit <= 40; ++hit) {
        // Four sounds take turns, with peaks 0.50, 0.55, 0.60 and 0.45 for hits 1 to 4, so both
        // the sum and the count per sound come under pressure.
        int sound = static_cast<int>(hit % 4);
        float peak = 0.45f + 0.05f * static_cast<float>(sound);
        MixBudget::Plan plan = MixBudget::plan(playing, sound, peak, 1.0f, 0.26f);
        ASSERT_GE(plan.gain, MixBudget::LEAST_GAIN);
        ASSERT_LE(sumAfter(playing, plan, peak, 0.26f), MixBudget::FULL_SCALE + 1e-5f);
        // Carries out the plan as a mixer would, because the next hit has to be planned against
        // what is really left playing.
        std::vector<MixBudget::Voice> next;
        for (const auto& v : playing) {
            bool stopped = false;
            for (int c : plan.stop) stopped = stopped || c == v.channel;
            if (!stopped) next.push_back(v);
        }
        // The hit number is both channel and start order: channels stay unique and a later hit is
        // always younger. The granted gain is stored, not the asked 1.0.
        next.push_back(voice(static_cast<int>(hit), sound, peak, plan.gain, hit));
        playing = next;
    }
}
