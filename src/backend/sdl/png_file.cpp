/*
 * Converts between pictures in memory and files on disk. Saving wraps the pixels in an SDL
 * surface, has SDL_image encode that into a byte vector through a custom stream, and only then
 * opens the file and writes the bytes out. Loading decodes whatever format SDL_image recognises,
 * converts it to RGBA and copies it into an image with packed rows. Failures in either direction
 * are thrown with the path at the front of the message.
 */
#include "backend/sdl/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

namespace orbrail::sdl {

namespace {

// An SDL stream that appends what is written to a byte vector.
SDL_RWops* VectorWriter(std::vector<std::uint8_t>& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) return nullptr;
    // The stream only borrows the vector, which must therefore outlive it.
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        const auto* out = static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1);
        return static_cast<Sint64>(out->size());
    };
    // Only the position is asked for (always the end: the writer only appends).
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        // A zero offset from the current position or the end is how a caller asks for the
        // position; a real move is refused with -1.
        if (offset != 0 || whence == RW_SEEK_SET) return -1;
        const auto* out = static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1);
        return static_cast<Sint64>(out->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* out = static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1);
        const auto* begin = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), begin, begin + size * count);
        // The result counts items, not bytes: 4 items of size 2 append 8 bytes and return 4.
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

}  // namespace

void SavePng(const art::Image& image, const std::string& path) {
    if (image.Empty()) throw std::runtime_error(path + ": cannot write an empty picture");
    // The surface borrows the image's pixels instead of copying them, so freeing it leaves them
    // alone. Rows are packed: 10 pixels wide gives a pitch of 40 bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) throw std::runtime_error(path + ": " + SDL_GetError());
    // Encoded in memory, then written with every write checked: the encoder does not report
    // a write that failed (a full disk left a truncated picture and no error).
    std::vector<std::uint8_t> png;
    SDL_RWops* writer = VectorWriter(png);
    // The final 1 hands the stream over to be closed by the encoder.
    const int result = writer != nullptr ? IMG_SavePNG_RW(surface, writer, 1) : -1;
    // Freed before the result is checked, so the throw below cannot leak it.
    SDL_FreeSurface(surface);
    if (result != 0 || png.empty()) {
        throw std::runtime_error(path + ": cannot encode PNG: " + IMG_GetError());
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error(path + ": cannot write PNG: " + std::strerror(errno));
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size() &&
                         std::fflush(file) == 0;
    // Saved now because fclose may overwrite errno.
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        throw std::runtime_error(path + ": cannot write PNG: " +
                                 std::strerror(written ? errno : error));
    }
}

art::Image LoadPicture(const std::string& path) {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(path.c_str()),
                                                                    SDL_FreeSurface);
    if (!loaded) throw std::runtime_error(path + ": cannot read picture: " + IMG_GetError());
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    if (!rgba) throw std::runtime_error(path + ": " + SDL_GetError());
    art::Image image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        // Copied row by row since the surface's pitch may exceed width * 4. At width 3, row 2 goes
        // to byte 24 but is read from 2 * pitch.
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    return image;
}

}  // namespace orbrail::sdl
