// Picture files: decoding them to pixels, and writing pixels out (screenshots).
#pragma once

#include "engine/render/Renderer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

/// Writes `image` (RGBA8, rows top to bottom) as a PNG file at `path`; false (one log line)
/// when the image is empty or the file cannot be written.
bool writePng(const Image& image, const std::string& path);
/// The same without the log line: false with `error` set to why, in the system's words ("No
/// space left on device"). Every write of the file is checked, its closing too; a regular file
/// that could not be written whole is removed rather than left as a cut-short picture.
bool writePng(const Image& image, const std::string& path, std::string& error);

/// The longest side a picture may have, in pixels; the largest asset is a 960-pixel backdrop.
constexpr uint32_t MAX_PICTURE_SIDE = 4096;

/// Reads a PNG from a file path outside the assets root, as RGBA8; false (one log line) on
/// failure. For tools and tests that check screenshots.
bool readPicture(const std::string& path, Image& out);

/// Decodes the bytes of a PNG file to RGBA8; false with `error` set when they are not a PNG, or
/// claim no pixels or more than MAX_PICTURE_SIDE on a side (checked before anything is decoded).
bool decodePicture(const unsigned char* data, size_t size, Image& out, std::string& error);

/// The size a PNG's header claims, with the checks decodePicture makes before decoding; reads
/// only the first bytes, so a picture's size is known without decoding its pixels.
bool readPictureSize(const unsigned char* data, size_t size, int& width, int& height,
                     std::string& error);

}  // namespace eng
