// Where a portrait window goes on the desktop: the largest size of the design's shape that fits
// the screen, or the place the player last left it.
#pragma once

#include <vector>

namespace eng {

/// A window's place and size in window units (the desktop's points).
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool empty() const { return width <= 0 || height <= 0; }
};

/// The largest window of the design's shape inside `usable`, at most `design` times `scale`
/// (the display's density in window units per design point), centred on `usable`. Sizes are
/// rounded down, so the window never pokes out of the area; empty when the area is.
WindowRect fitWindow(const WindowRect& usable, int designWidth, int designHeight, float scale);

/// Where the window opens: `saved` (the place it was left) when its top edge, where the title
/// bar is grabbed, lies on one of the `usable` areas, shrunk to fit that area if the area is
/// smaller now; otherwise the fitted size on the first area. `scales` holds each area's
/// density. Empty when there is no area and nothing saved.
WindowRect placeWindow(const std::vector<WindowRect>& usable, const std::vector<float>& scales,
                       int designWidth, int designHeight, const WindowRect* saved);

}  // namespace eng
