// Picture files on disk.
#include "engine/backend/ImageFile.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace eng {

// Moves pixels between PNG files and RGBA8 images with SDL_image. Incoming bytes pass
// checkPngHeader first: decodePicture goes on to decode them, while readPictureSize stops there
// and takes the two sides from the header. readPicture loads a whole file into memory and hands it
// to decodePicture, so the same limits hold for both. The functions that take a path log their
// failures, those that take bytes report through `error`.
bool writePng(const Image& image, const std::string& path) {
    // SDL will read width * height * 4 bytes from this buffer, so a shorter one is refused. The
    // cast comes first so that the product is computed in size_t, not int.
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        log("image: nothing to write to '%s'", path.c_str());
        return false;
    }
    // SDL only reads the pixels here, whatever the signature says.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log("image: cannot wrap pixels for '%s': %s", path.c_str(), SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) log("image: cannot write '%s': %s", path.c_str(), IMG_GetError());
    // Frees only the wrapper; the pixels still belong to `image`.
    SDL_FreeSurface(surface);
    return ok;
}

namespace {

const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, then the first chunk: length, "IHDR", width and height (big-endian).
constexpr size_t IHDR_END = 8 + 4 + 4 + 8;

uint32_t bigEndian32(const unsigned char* p) {
    // The bytes 00 00 03 C0 give 3 * 256 + 192 = 960. The casts keep a top byte of 0x80 or more
    // from being shifted into an int's sign bit.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Checks what the file claims before any decoder sees it: the image library would otherwise
// try every format it knows on any bytes, and allocate whatever size a header asks for.
bool checkPngHeader(const unsigned char* data, size_t size, std::string& error) {
    // The size test must come first: it ensures 24 bytes, which covers the tag at 12 to 15 and
    // both sides at 16 to 23.
    if (size < IHDR_END || !std::equal(PNG_SIGNATURE, PNG_SIGNATURE + 8, data) ||
        !std::equal(data + 12, data + 16, "IHDR")) {
        error = "not a PNG file";
        return false;
    }
    uint32_t width = bigEndian32(data + 16);
    uint32_t height = bigEndian32(data + 20);
    if (width == 0 || height == 0) {
        error = "no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    // The limit is inclusive: a side of 4096 passes, 4097 does not.
    if (width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE) {
        error = "too large (" + std::to_string(width) + " x " + std::to_string(height) +
                ", at most " + std::to_string(MAX_PICTURE_SIDE) + " a side)";
        return false;
    }
    return true;
}

}  // namespace

bool decodePicture(const unsigned char* data, size_t size, Image& out, std::string& error) {
    if (!data || !checkPngHeader(data, size, error)) return false;
    // SDL takes the length of a memory stream as an int.
    if (size > static_cast<size_t>(INT_MAX)) {
        error = "too large a file";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* loaded = rw ? IMG_LoadPNG_RW(rw) : nullptr;
    // The PNG loader leaves the stream open, so it is closed here whether or not decoding worked.
    if (rw) SDL_RWclose(rw);
    if (!loaded) {
        error = IMG_GetError();
        return false;
    }
    // A PNG may load as palette, grey or 24-bit pixels; after this each pixel is four bytes in R,
    // G, B, A order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    // `out` is first touched here, so a failed decode leaves the caller's image as it was.
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Rows are copied one by one because a surface's pitch may be wider than w * 4, while `out`
    // has no padding.
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row =
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(row, row + static_cast<size_t>(rgba->w) * 4,
                  out.rgba.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool readPictureSize(const unsigned char* data, size_t size, int& width, int& height,
                     std::string& error) {
    if (!data || !checkPngHeader(data, size, error)) return false;
    // checkPngHeader bounds both sides by MAX_PICTURE_SIDE, so they fit an int.
    width = static_cast<int>(bigEndian32(data + 16));
    height = static_cast<int>(bigEndian32(data + 20));
    return true;
}

bool readPicture(const std::string& path, Image& out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // Stands for a file that gives no bytes; once decodePicture runs and refuses the header or the
    // pixels, its own reason replaces this text.
    std::string error = "cannot open the file";
    if (!in.bad() && !bytes.empty() && decodePicture(bytes.data(), bytes.size(), out, error))
        return true;
    log("image: cannot read '%s': %s", path.c_str(), error.c_str());
    return false;
}

}  // namespace eng
