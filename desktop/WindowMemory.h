// The window's last place and size, kept in a small text file in the player's config folder.
#pragma once

#include "engine/backend/WindowFit.h"

#include <optional>
#include <string>

namespace WindowMemory {

/// What is remembered: the frame's place and size (title bar and borders included) and how far
/// the frame reached out of the drawing area, the guess for the next start.
struct Kept {
    eng::WindowRect frame;
    eng::FrameExtents extents;
};

/// The file in `configDir` ("" when there is no config folder).
std::string pathIn(const std::string& configDir);
/// The remembered place; nothing when the file is missing, and nothing (with one log line)
/// when it is damaged or holds a size no window can have. A file without the frame's extents
/// (as older ones are) reads as having none.
std::optional<Kept> read(const std::string& path);
/// Remembers `kept`, making the folder when needed; written whole or not at all (a temporary
/// file renamed over the old one). False, logged, on failure.
bool write(const std::string& path, const Kept& kept);

}  // namespace WindowMemory
