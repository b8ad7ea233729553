// Where a portrait window goes on the desktop.
#include "engine/backend/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// A saved window counts as on an area when this much of its top edge is, so a window dragged
// mostly off a screen, or left on a screen that is gone, comes back where it can be grabbed.
constexpr int GRAB_MARGIN = 48;

bool topEdgeOn(const WindowRect& window, const WindowRect& area) {
    int left = std::max(window.x, area.x);
    int right = std::min(window.x + window.width, area.x + area.width);
    bool rowInside = window.y >= area.y && window.y < area.y + area.height;
    return rowInside && right - left >= std::min(GRAB_MARGIN, window.width);
}

}  // namespace

WindowRect fitWindow(const WindowRect& usable, int designWidth, int designHeight, float scale) {
    WindowRect out;
    if (usable.empty() || designWidth <= 0 || designHeight <= 0) return out;
    double most = std::max(1.0, static_cast<double>(scale));
    double factor = std::min({static_cast<double>(usable.width) / designWidth,
                              static_cast<double>(usable.height) / designHeight, most});
    // The small epsilon keeps exact fits (600 / 960 * 960) from rounding a point short.
    out.width = std::max(1, static_cast<int>(std::floor(designWidth * factor + 1e-6)));
    out.height = std::max(1, static_cast<int>(std::floor(designHeight * factor + 1e-6)));
    out.x = usable.x + (usable.width - out.width) / 2;
    out.y = usable.y + (usable.height - out.height) / 2;
    return out;
}

WindowRect placeWindow(const std::vector<WindowRect>& usable, const std::vector<float>& scales,
                       int designWidth, int designHeight, const WindowRect* saved) {
    if (saved && !saved->empty()) {
        for (const WindowRect& area : usable) {
            if (area.empty() || !topEdgeOn(*saved, area)) continue;
            WindowRect out = *saved;
            out.width = std::min(out.width, area.width);
            out.height = std::min(out.height, area.height);
            // Shrunk or not, the whole window stays on the area it was found on.
            out.x = std::clamp(out.x, area.x, area.x + area.width - out.width);
            out.y = std::clamp(out.y, area.y, area.y + area.height - out.height);
            return out;
        }
    }
    if (usable.empty()) return WindowRect{};
    float scale = scales.empty() ? 1.0f : scales.front();
    return fitWindow(usable.front(), designWidth, designHeight, scale);
}

}  // namespace eng
