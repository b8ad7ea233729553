// Tests of thinning out repeats: what share of its gain each start of an effect keeps.
#include "engine/audio/RepeatThinning.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using eng::RepeatThinning;

namespace {

constexpr int RATE = 44100;
constexpr uint64_t WINDOW = 3087;  // 70 ms at 44.1 kHz

// One request in a case: the sound, its position on the mixer's clock in sample frames, and the
// answer it should get.
struct Start {
    int sound;
    uint64_t at;
    float share;  // expected
};

// The window runs from the burst's first start, not from the latest one. With starts at 0, 10 and
// 20, one at WINDOW - 1 is still dropped, while one at WINDOW is a first again and keeps its full
// gain.
TEST(RepeatThinningTest, TheFirstStartOfABurstKeepsItsGainAndRepeatsFadeThenDrop) {
    struct Case {
        const char* label;
        std::vector<Start> starts;
    };
    const float half = RepeatThinning::REPEAT_GAIN;
    const Case cases[] = {
        {"one start", {{1, 0, 1.0f}}},
        {"a burst at one instant (batched frames)",
         {{1, 500, 1.0f}, {1, 500, half}, {1, 500, half * half}, {1, 500, 0.0f}, {1, 500, 0.0f}}},
        {"a frame apart", {{1, 0, 1.0f}, {1, 735, half}, {1, 1470, half * half}, {1, 2205, 0.0f}}},
        {"a window apart, every start is a first",
         {{1, 0, 1.0f}, {1, WINDOW, 1.0f}, {1, 2 * WINDOW, 1.0f}}},
        {"a window after the burst's first, a new burst begins",
         {{1, 0, 1.0f},
          {1, 10, half},
          {1, 20, half * half},
          {1, WINDOW - 1, 0.0f},
          {1, WINDOW, 1.0f},
          {1, WINDOW + 9, half}}},
        {"a clock behind the burst (another mixer) begins a new one",
         {{1, 5000, 1.0f}, {1, 10, 1.0f}, {1, 11, half}}},
        {"other effects do not count",
         {{1, 0, 1.0f}, {2, 0, 1.0f}, {3, 0, 1.0f}, {1, 0, half}, {2, 0, half}}},
        {"dropped starts do not count",
         {{1, 0, 1.0f}, {1, 0, half}, {1, 0, half * half}, {1, 0, 0.0f}, {1, WINDOW, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh object for each case, so no burst carries over into the next.
        RepeatThinning thinning(RATE);
        int step = 0;
        for (const Start& s : c.starts) {
            SCOPED_TRACE(step++);
            float share = thinning.share(s.sound, s.at);
            EXPECT_FLOAT_EQ(share, s.share);
            // Only starts that are heard are recorded. share() by itself must not count, otherwise
            // the dropped starts of a burst could hold back the first start of the next.
            if (share > 0.0f) thinning.started(s.sound, s.at);
        }
    }
}

// Starts come every 211 frames. The first at or past the window's end is 15 x 211 = 3165, so
// bursts begin at 0, 3165, 6330 and so on: 20 of them before 20 x 3087 = 61740, which leaves one
// to spare against the 19 asked for below.
TEST(RepeatThinningTest, AnEndlessStreamIsHeardAsBurstsOfAFewStartsAWindowApart) {
    RepeatThinning thinning(RATE);
    std::vector<uint64_t> firsts;
    int inBurst = 0;
    for (uint64_t at = 0; at < 20 * WINDOW; at += 211) {  // ~5 ms apart, for over a second
        const float share = thinning.share(7, at);
        if (share <= 0.0f) continue;
        // Asked before started(), while this start is not yet recorded.
        if (thinning.beginsBurst(7, at)) {
            EXPECT_FLOAT_EQ(share, 1.0f);
            if (!firsts.empty()) {
                EXPECT_GE(at - firsts.back(), WINDOW);
            }
            firsts.push_back(at);
            inBurst = 0;
        }
        // The counter is compared before it goes up, so it holds the starts already heard in this
        // burst and the limit itself is allowed as a count.
        ASSERT_LT(inBurst++, RepeatThinning::STARTS_PER_WINDOW) << at;
        thinning.started(7, at);
    }
    ASSERT_FALSE(firsts.empty());
    EXPECT_EQ(firsts.front(), 0u) << "the first start of the stream is heard";
    // A burst every window or so (the next start after its end begins the next).
    EXPECT_GE(firsts.size(), 19u);
    // One frame after a burst's first start lies well inside its window, so a full share there
    // shows that clear() forgot the burst.
    thinning.clear();
    EXPECT_FLOAT_EQ(thinning.share(7, firsts.back() + 1), 1.0f);
}

}  // namespace
