// The window's last place and size, kept in a small text file in the player's config folder.
#pragma once

#include "engine/backend/WindowFit.h"

#include <optional>
#include <string>

namespace WindowMemory {

/// The file in `configDir` ("" when there is no config folder).
std::string pathIn(const std::string& configDir);
/// The remembered place; nothing when the file is missing, and nothing (with one log line)
/// when it is damaged or holds a size no window can have.
std::optional<eng::WindowRect> read(const std::string& path);
/// Remembers `rect`, making the folder when needed; written whole or not at all (a temporary
/// file renamed over the old one). False, logged, on failure.
bool write(const std::string& path, const eng::WindowRect& rect);

}  // namespace WindowMemory
