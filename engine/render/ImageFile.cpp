// Picture files on disk.
#include "engine/render/ImageFile.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace eng {

namespace {

// SDL's PNG writer fills memory first: it does not report every failed write of a file (a full
// disk went unnoticed), so the file itself is written here, where each write is checked.
struct ByteSink {
    // The encoded file as far as it has been written; encodePng moves this out once the encoder
    // has succeeded.
    std::vector<uint8_t> bytes;
    // The cursor for the next write. It may lie before the end, after a seek back, or past it;
    // sinkWrite handles both.
    size_t at = 0;
};

// Each callback gets only the SDL_RWops, so encodePng stores a pointer to its sink in this field
// before the encoder runs.
ByteSink& sinkOf(SDL_RWops* rw) { return *static_cast<ByteSink*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL sinkSize(SDL_RWops* rw) { return static_cast<Sint64>(sinkOf(rw).bytes.size()); }

Sint64 SDLCALL sinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    ByteSink& sink = sinkOf(rw);
    Sint64 base = whence == RW_SEEK_SET   ? 0
                  : whence == RW_SEEK_CUR ? static_cast<Sint64>(sink.at)
                                          : static_cast<Sint64>(sink.bytes.size());
    // Only positions before the start are refused, with -1. A position past the end is accepted:
    // the vector does not grow here but at the next write, which fills the gap with zeros.
    if (base + offset < 0) return SDL_SetError("seek before the start");
    sink.at = static_cast<size_t>(base + offset);
    return static_cast<Sint64>(sink.at);
}

// The sink is for writing only, so a read reports that no objects were read.
size_t SDLCALL sinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t SDLCALL sinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    ByteSink& sink = sinkOf(rw);
    size_t length = size * count;
    // Grows only by what sticks out past the end. With 10 bytes held, the cursor at 8 and 4 bytes
    // to write, the vector becomes 12 long: two bytes are overwritten and two added.
    if (sink.bytes.size() < sink.at + length) sink.bytes.resize(sink.at + length);
    std::copy_n(static_cast<const uint8_t*>(data), length, sink.bytes.begin() + sink.at);
    sink.at += length;
    // SDL expects the number of objects here, not of bytes; a smaller number would count as a
    // failed write.
    return count;
}

// Nothing to release: encodePng owns the sink and frees the SDL_RWops itself.
int SDLCALL sinkClose(SDL_RWops*) { return 0; }

bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error) {
    // SDL only reads the pixels here, whatever the signature says.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = std::string("cannot wrap the pixels: ") + SDL_GetError();
        return false;
    }
    // Lives on this stack frame while the SDL_RWops points at it, so the SDL_RWops must be freed
    // before this function returns.
    ByteSink sink;
    SDL_RWops* rw = SDL_AllocRW();
    bool ok = rw != nullptr;
    if (ok) {
        rw->size = sinkSize;
        rw->seek = sinkSeek;
        rw->read = sinkRead;
        rw->write = sinkWrite;
        rw->close = sinkClose;
        rw->hidden.unknown.data1 = &sink;
        // The 0 tells the encoder not to close the stream, which leaves freeing it to SDL_FreeRW
        // below.
        ok = IMG_SavePNG_RW(surface, rw, 0) == 0;
        if (!ok) error = std::string("cannot encode the picture: ") + IMG_GetError();
        SDL_FreeRW(rw);
    } else {
        error = SDL_GetError();
    }
    SDL_FreeSurface(surface);
    // `out` changes only on success, and takes over the buffer without copying it.
    if (ok) out = std::move(sink.bytes);
    return ok;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    // An existing file is emptied at once, so its old contents are gone even if a later write
    // fails.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Asked while the descriptor is open, for the clean-up at the end: a device or pipe given as
    // the path must not be unlinked after a failure.
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const uint8_t* at = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (ok && left > 0) {
        ssize_t n = ::write(fd, at, left);
        // A signal arrived before anything was written; the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk; trying again
            // could loop forever.
            error = std::strerror(n < 0 ? errno : ENOSPC);
            ok = false;
            break;
        }
        // A write may take fewer bytes than asked, so the rest goes into the next round.
        at += n;
        left -= static_cast<size_t>(n);
    }
    // Some file systems tell of a failed write only when the file is closed.
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok && regular) ::unlink(path.c_str());
    return ok;
}

}  // namespace

bool writePng(const Image& image, const std::string& path, std::string& error) {
    // The cast makes the product a size_t, so it is not computed in int. The encoder reads width *
    // height * 4 bytes, hence a shorter buffer is refused.
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        error = "no picture to write";
        return false;
    }
    std::vector<uint8_t> bytes;
    // The file is opened only after encoding has succeeded, so a picture that cannot be encoded
    // leaves an existing file as it was.
    return encodePng(image, bytes, error) && writeWholeFile(path, bytes, error);
}

bool writePng(const Image& image, const std::string& path) {
    std::string error;
    if (writePng(image, path, error)) return true;
    log("image: cannot write '%s': %s", path.c_str(), error.c_str());
    return false;
}

namespace {

const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, then the first chunk: length, "IHDR", width and height (big-endian).
constexpr size_t IHDR_END = 8 + 4 + 4 + 8;

// Each byte is widened before the shift, since a byte of 0x80 or more moved up 24 bits would not
// fit a signed int. Bytes 00 00 03 C0 give 3 * 256 + 192 = 960.
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Checks what the file claims before any decoder sees it: the image library would otherwise
// try every format it knows on any bytes, and allocate whatever size a header asks for.
bool checkPngHeader(const unsigned char* data, size_t size, std::string& error) {
    // The size test comes first, so the comparisons and the reads at 16 and 20 stay within the
    // data. The chunk name sits at 12, after 8 signature bytes and 4 length bytes.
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
    // With both sides at the limit, the RGBA pixels take 4096 * 4096 * 4 bytes, or 64 MiB.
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
    // SDL takes the length as an int, so a larger size must be stopped before the cast.
    if (size > static_cast<size_t>(INT_MAX)) {
        error = "too large a file";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* loaded = rw ? IMG_LoadPNG_RW(rw) : nullptr;
    // The PNG loader leaves the stream open, so it is closed here whether or not loading worked.
    if (rw) SDL_RWclose(rw);
    if (!loaded) {
        error = IMG_GetError();
        return false;
    }
    // PNGs may load as palette, grey or RGB surfaces; after this each pixel is four bytes in R, G,
    // B, A order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    // `out` is first touched here, so a failed decode leaves the caller's image unchanged.
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are copied one by one because a surface row may be padded: `pitch` can exceed width
        // * 4, while Image rows are packed tightly.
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
    // This reason is logged when no bytes were read, as decodePicture, which sets its own, is then
    // not called.
    std::string error = "cannot open the file";
    if (!in.bad() && !bytes.empty() && decodePicture(bytes.data(), bytes.size(), out, error))
        return true;
    log("image: cannot read '%s': %s", path.c_str(), error.c_str());
    return false;
}

}  // namespace eng
