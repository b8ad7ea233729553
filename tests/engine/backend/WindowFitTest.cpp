// Where the portrait window opens: the largest fitting size, or where it was left.
#include "engine/backend/WindowFit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace eng {
// Checks the arithmetic that places a portrait window of 540 by 960 design units on a screen. One
// table drives fitWindow on a single usable area; the other drives placeWindow with a list of
// areas and an optional saved rectangle. This printer sits in namespace eng, beside WindowRect,
// because GoogleTest finds PrintTo by argument-dependent lookup; a failed comparison then reads as
// size and position instead of raw bytes.
void PrintTo(const WindowRect& r, std::ostream* os) {
    *os << r.width << "x" << r.height << " at " << r.x << "," << r.y;
}
}  // namespace eng

namespace {

using eng::WindowRect;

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
    // A kept rectangle is shifted or clipped, not refitted: partly_off_pulled_in gets x 1920 - 400
    // = 1520, and screen_now_smaller_shrinks keeps width 540 while its height drops to 600, giving
    // up the portrait ratio.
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
        // One scale for each usable area, so the list is empty in the cases without a screen.
        std::vector<float> scales(c.usable.size(), 1.0f);
        EXPECT_EQ(eng::placeWindow(c.usable, scales, 540, 960, c.hasSaved ? &c.saved : nullptr),
                  c.expected)
            << c.name;
    }
}

}  // namespace
