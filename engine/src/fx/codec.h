// Byte-level decoders shared by the particle and skeleton readers: base64, zlib/gzip and
// in-memory images. Every output is capped so a hostile file cannot make us allocate blindly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/ref.h"
#include "eng/texture.h"

namespace eng::fx {

// Decodes standard base64, skipping whitespace; nullopt on any other stray character.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

// Inflates gzip or zlib data (detected from the header); nullopt when it is neither, is
// truncated, or would grow beyond maxOut bytes.
std::optional<std::vector<uint8_t>> inflateBytes(const uint8_t* data, size_t size, size_t maxOut);

// Clamps a parsed double into a finite float range: a float cast of an out-of-range double
// is undefined behaviour, and nothing we read needs magnitudes beyond this.
inline float toFloat(double v, float fallback = 0.f) {
    constexpr double kLimit = 1e9;
    if (!(v == v)) return fallback;
    if (v > kLimit) return float(kLimit);
    if (v < -kLimit) return float(-kLimit);
    return float(v);
}

}  // namespace eng::fx
