/*
 * Unpacks bytes held in memory, in two independent steps that a caller can chain: base64 text to
 * bytes, then a zlib or gzip stream to its contents. Both answer nullopt on failure and never hand
 * back a partial result.
 */
#include "fx/codec.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstring>

namespace eng::fx {

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 3);
    // acc gathers six bits per character and bits counts those not yet written. For "TW", 19 and
    // 22 give 19 * 64 + 22 = 1238 with 12 bits; shifting right by 4 yields 77, the letter M, and 4
    // bits wait. Older bits shifted off the top of acc were already written.
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int v = value(c);
        if (v < 0 || padding) return std::nullopt;  // junk, or data after the padding
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xffu));
        }
    }
    // Fewer than eight leftover bits are dropped, so "TQ" decodes like "TQ==".
    return out;
}

std::optional<std::vector<uint8_t>> inflateBytes(const uint8_t* data, size_t size, size_t maxOut) {
    if (!data || size == 0) return std::nullopt;
    z_stream zs{};
    // 15 + 32: the largest window, with the gzip or zlib header detected automatically.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out;
    uint8_t chunk[16384];
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = uInt(size > 0x7fffffffu ? 0x7fffffffu : size);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const size_t got = sizeof chunk - zs.avail_out;
        // Tested before appending, so out never holds more than maxOut bytes; exactly maxOut is
        // still accepted.
        if (out.size() + got > maxOut) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
        if (rc == Z_OK && got == 0 && zs.avail_in == 0) {
            rc = Z_DATA_ERROR;  // input ended before the stream did
            break;
        }
    }
    // Failures in the loop break instead of returning, so zlib's state is freed on every path.
    // After that, only Z_STREAM_END counts as success.
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace eng::fx
