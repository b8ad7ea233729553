// Picture files: decoding them to pixels, and writing pixels out (screenshots).
#pragma once

#include "engine/backend/Renderer.h"

#include <cstddef>
#include <string>

namespace eng {

/// Writes `image` (RGBA8, rows top to bottom) as a PNG file at `path`; false (one log line)
/// when the image is empty or the file cannot be written.
bool writePng(const Image& image, const std::string& path);

/// Reads a PNG (or any picture SDL_image knows) from a file path outside the assets root, as
/// RGBA8; false (one log line) on failure. For tools and tests that check screenshots.
bool readPicture(const std::string& path, Image& out);

/// Decodes the bytes of a picture file (PNG or any format SDL_image knows) to RGBA8; false with
/// `error` set when they are not a picture.
bool decodePicture(const unsigned char* data, size_t size, Image& out, std::string& error);

}  // namespace eng
