// Where the portrait window opens: the largest fitting size, or where it was left.
#include "engine/backend/WindowFit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace eng {
void PrintTo(const WindowRect& r, std::ostream* os) {
    *os << r.width << "x" << r.height << " at " << r.x << "," << r.y;
}
void PrintTo(const WindowPlace& p, std::ostream* os) {
    *os << "frame ";
    PrintTo(p.frame, os);
    *os << ", client ";
    PrintTo(p.client, os);
    *os << ", at least " << p.minimumWidth << "x" << p.minimumHeight;
}
}  // namespace eng

namespace {

using eng::FrameExtents;
using eng::WindowPlace;
using eng::WindowRect;

// The game's window: 540 x 960 at most, half that at least.
constexpr eng::WindowRequest GAME{540, 960, 270, 480};
// The frame of a common window manager's theme: a title bar, thin borders.
constexpr FrameExtents TITLED{20, 1, 5, 1};

struct FitCase {
    const char* name;
    WindowRect usable;
    float scale;
    WindowRect expected;
};

TEST(WindowFit, LargestPortraitSizeThatFitsAtMostTheDesignTimesTheScale) {
    // Positions are centred in the usable area and rounded down like sizes: (800 - 337) / 2 =
    // 231.5 gives x 231. The area's own origin is added last, so second_screen_offset is 1920 +
    // 437 = 2357. In narrow_tall_area the width limits: 300 * 960 / 540 gives 533 rows.
    const FitCase cases[] = {
        // 600 rows: 337.5 x 600, rounded down so it never pokes out.
        {"small_screen", {0, 0, 800, 600}, 1.0f, {231, 0, 337, 600}},
        // A desktop with a top bar: the usable area starts below it.
        {"laptop_with_panel", {0, 32, 1366, 736}, 1.0f, {476, 32, 414, 736}},
        {"big_screen_stops_at_the_design", {0, 0, 1920, 1080}, 1.0f, {690, 60, 540, 960}},
        {"exact_fit", {0, 0, 540, 960}, 1.0f, {0, 0, 540, 960}},
        {"dense_screen_doubles", {0, 0, 3840, 2160}, 2.0f, {1380, 120, 1080, 1920}},
        {"dense_but_short", {0, 0, 3840, 1200}, 2.0f, {1582, 0, 675, 1200}},
        {"narrow_tall_area", {100, 0, 300, 1000}, 1.0f, {100, 233, 300, 533}},
        {"scale_below_one_is_one", {0, 0, 1920, 1080}, 0.5f, {690, 60, 540, 960}},
        {"second_screen_offset", {1920, 0, 1280, 720}, 1.0f, {2357, 0, 405, 720}},
        {"nothing_usable", {0, 0, 0, 0}, 1.0f, {0, 0, 0, 0}},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(eng::fitWindow(c.usable, 540, 960, c.scale), c.expected) << c.name;
    }
}

struct PlaceCase {
    const char* name;
    std::vector<WindowRect> usable;
    // Chooses between a null pointer and &saved in the call, so "nothing saved" stays distinct
    // from a saved rectangle full of zeros.
    bool hasSaved;
    WindowRect saved;
    WindowRect expected;
};

TEST(WindowFit, SavedPlaceIsKeptWhileItCanStillBeGrabbed) {
    const std::vector<WindowRect> one = {{0, 0, 1920, 1080}};
    const std::vector<WindowRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 720}};
    const PlaceCase cases[] = {
        {"nothing_saved", one, false, {}, {690, 60, 540, 960}},
        {"saved_kept_as_left", one, true, {100, 50, 400, 700}, {100, 50, 400, 700}},
        {"saved_on_the_second_screen", two, true, {2000, 10, 300, 533}, {2000, 10, 300, 533}},
        {"screen_gone_fits_the_first", one, true, {2000, 10, 300, 533}, {690, 60, 540, 960}},
        {"title_bar_above_the_screen", one, true, {100, -40, 400, 700}, {690, 60, 540, 960}},
        // Most of it hangs off the right edge but the title can be grabbed: pulled back in.
        {"partly_off_pulled_in", one, true, {1800, 100, 400, 700}, {1520, 100, 400, 700}},
        {"screen_now_smaller_shrinks",
         {{0, 0, 800, 600}},
         true,
         {10, 20, 540, 960},
         {10, 0, 540, 600}},
        {"damaged_size_ignored", one, true, {10, 10, 0, 500}, {690, 60, 540, 960}},
        {"no_screen_nothing_saved", {}, false, {}, {0, 0, 0, 0}},
        {"no_screen_saved_ignored", {}, true, {10, 10, 300, 533}, {0, 0, 0, 0}},
    };
    for (const PlaceCase& c : cases) {
        std::vector<float> scales(c.usable.size(), 1.0f);
        // Without a frame and a minimum the frame is the client.
        WindowPlace place = eng::placeWindow(c.usable, scales, {540, 960, 0, 0},
                                             c.hasSaved ? &c.saved : nullptr, FrameExtents{});
        EXPECT_EQ(place.frame, c.expected) << c.name;
        EXPECT_EQ(place.client, c.expected) << c.name;
    }
}

struct FramedCase {
    const char* name;
    WindowRect usable;
    float scale;
    bool hasSaved;
    WindowRect saved;  // the frame's
    FrameExtents extents;
    WindowRect frame;
    WindowRect client;
};

// The frame is what lies on the screen: the client is fitted inside the area less the frame,
// and a saved frame comes back as the frame, not one title bar lower.
TEST(WindowFit, TheWholeFrameFitsAndTheSavedPlaceIsTheFrames) {
    const FramedCase cases[] = {
        // 768 rows less a 25-row frame: a 417 x 743 client, the 419 x 768 frame centred.
        {"laptop_titled",
         {0, 0, 1366, 768},
         1.0f,
         false,
         {},
         TITLED,
         {473, 0, 419, 768},
         {474, 20, 417, 743}},
        {"laptop_with_panel_titled",
         {0, 32, 1366, 736},
         1.0f,
         false,
         {},
         TITLED,
         {482, 32, 401, 736},
         {483, 52, 399, 711}},
        // Room to spare: the design size, the frame around it centred.
        {"big_screen_titled",
         {0, 0, 1920, 1080},
         1.0f,
         false,
         {},
         TITLED,
         {689, 47, 542, 985},
         {690, 67, 540, 960}},
        {"saved_frame_kept",
         {0, 0, 1366, 768},
         1.0f,
         true,
         {100, 100, 302, 525},
         TITLED,
         {100, 100, 302, 525},
         {101, 120, 300, 500}},
        {"saved_frame_too_tall_shrinks",
         {0, 0, 1366, 768},
         1.0f,
         true,
         {100, 100, 434, 793},
         TITLED,
         {100, 0, 434, 768},
         {101, 20, 432, 743}},
        // Smaller than the smallest window: grown to it, in place.
        {"saved_tiny_grows",
         {0, 0, 1366, 768},
         1.0f,
         true,
         {100, 100, 182, 345},
         TITLED,
         {100, 100, 272, 505},
         {101, 120, 270, 480}},
        {"saved_tiny_grows_near_the_bottom",
         {0, 0, 1366, 768},
         1.0f,
         true,
         {100, 600, 182, 345},
         TITLED,
         {100, 263, 272, 505},
         {101, 283, 270, 480}},
        {"saved_tiny_on_a_dense_screen",
         {0, 0, 3840, 2160},
         2.0f,
         true,
         {100, 100, 300, 500},
         FrameExtents{},
         {100, 100, 540, 960},
         {100, 100, 540, 960}},
        // A frame as big as the screen is nonsense: the client fits without it.
        {"absurd_frame_ignored",
         {0, 0, 800, 600},
         1.0f,
         false,
         {},
         {700, 0, 0, 0},
         {231, 0, 337, 600},
         {231, 0, 337, 600}},
    };
    for (const FramedCase& c : cases) {
        WindowPlace place = eng::placeWindow({c.usable}, {c.scale}, GAME,
                                             c.hasSaved ? &c.saved : nullptr, c.extents);
        EXPECT_EQ(place.frame, c.frame) << c.name;
        EXPECT_EQ(place.client, c.client) << c.name;
    }
}

TEST(WindowFit, TheMinimumIsHalfTheDesignButNeverMoreThanTheScreenHolds) {
    struct Case {
        const char* name;
        WindowRect usable;
        float scale;
        int width;
        int height;
    };
    const Case cases[] = {
        {"laptop", {0, 0, 1366, 768}, 1.0f, 270, 480},
        {"dense_screen_doubles_it", {0, 0, 3840, 2160}, 2.0f, 540, 960},
        // 480 rows less the frame: the largest client there is the smallest too.
        {"netbook", {0, 0, 800, 480}, 1.0f, 255, 455},
    };
    for (const Case& c : cases) {
        WindowPlace fresh = eng::placeWindow({c.usable}, {c.scale}, GAME, nullptr, TITLED);
        EXPECT_EQ(fresh.minimumWidth, c.width) << c.name;
        EXPECT_EQ(fresh.minimumHeight, c.height) << c.name;
        EXPECT_GE(fresh.client.width, fresh.minimumWidth) << c.name;
        EXPECT_GE(fresh.client.height, fresh.minimumHeight) << c.name;
    }
}

// Placed once, remembered as the frame, placed again: the same place, start after start.
TEST(WindowFit, AFrameSavedAndPlacedAgainStaysPut) {
    const std::vector<WindowRect> laptop = {{0, 0, 1366, 768}};
    WindowPlace first = eng::placeWindow(laptop, {1.0f}, GAME, nullptr, TITLED);
    WindowPlace place = first;
    for (int start = 0; start < 3; ++start) {
        WindowRect saved = eng::frameAround(place.client, TITLED);
        place = eng::placeWindow(laptop, {1.0f}, GAME, &saved, TITLED);
        EXPECT_EQ(place.frame, first.frame) << "start " << start;
    }
}

}  // namespace
