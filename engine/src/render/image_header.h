// The size an image file claims, read from its header before anything is decoded, so that a
// small file cannot ask the decoder for gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace eng {

struct ImageHeader {
    // What SDL_image calls the format, to make it decode exactly the one that was read here.
    const char* type;
    uint32_t width, height;
};

// The format and size of a PNG, JPEG, BMP or QOI image; nullopt for anything else (another
// format, or a header too short or malformed to tell).
std::optional<ImageHeader> readImageHeader(const uint8_t* data, size_t size);

// Whether every chunk of a PNG lies within its bytes, up to its end chunk. SDL_image's PNG reader
// takes a short read for a whole one: on a file that ends early it can read the same stale chunk
// again for ever, so it is only given PNGs that pass this.
bool pngChunksWhole(const uint8_t* data, size_t size);

}  // namespace eng
