// Writing decoded pictures to disk (screenshots).
#pragma once

#include "engine/backend/Renderer.h"

#include <string>

namespace eng {

/// Writes `image` (RGBA8, rows top to bottom) as a PNG file at `path`; false (one log line)
/// when the image is empty or the file cannot be written.
bool writePng(const Image& image, const std::string& path);

/// Reads a PNG (or any picture SDL_image knows) from a file path outside the assets root, as
/// RGBA8; false (one log line) on failure. For tools and tests that check screenshots.
bool readPicture(const std::string& path, Image& out);

}  // namespace eng
