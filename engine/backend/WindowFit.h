// Where a portrait window goes on the desktop: the largest size of the design's shape that fits
// the screen with the window manager's frame around it, or the place the player last left it.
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

/// How far the window manager's frame (title bar and borders) reaches out of the client area
/// on each side, in window units; all zero without a window manager.
struct FrameExtents {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    bool operator==(const FrameExtents& o) const {
        return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
    }
    bool operator!=(const FrameExtents& o) const { return !(*this == o); }
};

/// What the game asks of its window, in design points; the display's density multiplies both.
struct WindowRequest {
    /// The client's shape and its largest size.
    int designWidth = 0;
    int designHeight = 0;
    /// The smallest client the window opens at or may be dragged to; zero for no limit.
    int minimumWidth = 0;
    int minimumHeight = 0;
};

/// Where a window goes: its frame (what the desktop places, the player drags and the game
/// remembers) and the client area inside it (what the game draws on), in window units.
struct WindowPlace {
    WindowRect frame;
    WindowRect client;
    /// The smallest client to allow: the request's minimum, but never more than the area holds.
    int minimumWidth = 0;
    int minimumHeight = 0;

    bool empty() const { return client.empty(); }
};

/// The client area inside `frame`.
WindowRect clientInside(const WindowRect& frame, const FrameExtents& extents);
/// The frame around `client`.
WindowRect frameAround(const WindowRect& client, const FrameExtents& extents);

/// The largest window of the design's shape inside `usable`, at most `design` times `scale`
/// (the display's density in window units per design point), centred on `usable`. Sizes are
/// rounded down, so the window never pokes out of the area; empty when the area is.
WindowRect fitWindow(const WindowRect& usable, int designWidth, int designHeight, float scale);

/// Where the window opens, its frame `extents` included: `savedFrame` (where the frame was
/// left) when its top edge, where the title bar is grabbed, lies on one of the `usable` areas,
/// grown to the minimum and shrunk to fit that area as needed; otherwise the largest client of
/// the design's shape whose frame fits the first area, the frame centred on it. `scales` holds
/// each area's density. Empty when there is no area.
WindowPlace placeWindow(const std::vector<WindowRect>& usable, const std::vector<float>& scales,
                        const WindowRequest& request, const WindowRect* savedFrame,
                        const FrameExtents& extents);

}  // namespace eng
