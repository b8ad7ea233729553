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

// A frame wider or taller than the area is no frame this game can live in: without it the
// client still fits.
FrameExtents usableExtents(const WindowRect& area, const FrameExtents& extents) {
    bool fits = extents.left + extents.right < area.width &&
                extents.top + extents.bottom < area.height && extents.top >= 0 &&
                extents.left >= 0 && extents.bottom >= 0 && extents.right >= 0;
    return fits ? extents : FrameExtents{};
}

// The request's minimum on an area of this density, but never more than the largest client
// of the design's shape that fits inside the frame there.
void limitMinimum(WindowPlace& place, const WindowRect& room, const WindowRequest& request,
                  float scale) {
    WindowRect largest = fitWindow(room, request.designWidth, request.designHeight, scale);
    double density = std::max(1.0f, scale);
    place.minimumWidth =
        std::min(largest.width, static_cast<int>(std::floor(request.minimumWidth * density)));
    place.minimumHeight =
        std::min(largest.height, static_cast<int>(std::floor(request.minimumHeight * density)));
}

}  // namespace

WindowRect clientInside(const WindowRect& frame, const FrameExtents& extents) {
    return WindowRect{frame.x + extents.left, frame.y + extents.top,
                      frame.width - extents.left - extents.right,
                      frame.height - extents.top - extents.bottom};
}

WindowRect frameAround(const WindowRect& client, const FrameExtents& extents) {
    return WindowRect{client.x - extents.left, client.y - extents.top,
                      client.width + extents.left + extents.right,
                      client.height + extents.top + extents.bottom};
}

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

WindowPlace placeWindow(const std::vector<WindowRect>& usable, const std::vector<float>& scales,
                        const WindowRequest& request, const WindowRect* savedFrame,
                        const FrameExtents& extents) {
    WindowPlace place;
    if (savedFrame && !savedFrame->empty()) {
        for (size_t i = 0; i < usable.size(); ++i) {
            const WindowRect& area = usable[i];
            if (area.empty() || !topEdgeOn(*savedFrame, area)) continue;
            FrameExtents frame = usableExtents(area, extents);
            limitMinimum(place, clientInside(area, frame), request,
                         i < scales.size() ? scales[i] : 1.0f);
            WindowRect out = *savedFrame;
            // Grown to the smallest client first, then shrunk to the area: the screen wins.
            out.width = std::min(std::max(out.width, place.minimumWidth + frame.left + frame.right),
                                 area.width);
            out.height = std::min(
                std::max(out.height, place.minimumHeight + frame.top + frame.bottom), area.height);
            // Grown, shrunk or not, the whole frame stays on the area it was found on.
            out.x = std::clamp(out.x, area.x, area.x + area.width - out.width);
            out.y = std::clamp(out.y, area.y, area.y + area.height - out.height);
            place.frame = out;
            place.client = clientInside(out, frame);
            return place;
        }
    }
    if (usable.empty() || usable.front().empty()) return WindowPlace{};
    const WindowRect& area = usable.front();
    float scale = scales.empty() ? 1.0f : scales.front();
    FrameExtents frame = usableExtents(area, extents);
    WindowRect room = clientInside(area, frame);
    limitMinimum(place, room, request, scale);
    WindowRect client = fitWindow(room, request.designWidth, request.designHeight, scale);
    if (client.empty()) return WindowPlace{};
    WindowRect out = frameAround(client, frame);
    out.x = area.x + (area.width - out.width) / 2;
    out.y = area.y + (area.height - out.height) / 2;
    place.frame = out;
    place.client = clientInside(out, frame);
    return place;
}

}  // namespace eng
