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
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

namespace {

// Reads the PNG header's size so an absurd image is refused before anything is decoded.
bool pngTooLarge(const std::vector<uint8_t>& b, int maxSide) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || std::memcmp(b.data(), sig, 8) != 0) return false;
    auto be32 = [&](size_t at) {
        return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
               uint32_t(b[at + 3]);
    };
    return be32(16) > uint32_t(maxSide) || be32(20) > uint32_t(maxSide);
}

}  // namespace

Ref<Texture> decodeImage(const std::vector<uint8_t>& bytes, std::string name, int maxSide, std::string& why) {
    if (bytes.empty() || bytes.size() > 0x7fffffffu) {
        why = "empty image data";
        return nullptr;
    }
    if (pngTooLarge(bytes, maxSide)) {
        why = "image too large";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        why = SDL_GetError();
        return nullptr;
    }
    SDL_Surface* raw = IMG_Load_RW(rw, 1);
    if (!raw) {
        why = IMG_GetError();
        return nullptr;
    }
    if (raw->w <= 0 || raw->h <= 0 || raw->w > maxSide || raw->h > maxSide) {
        SDL_FreeSurface(raw);
        why = "image size out of range";
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba) {
        why = SDL_GetError();
        return nullptr;
    }
    const int w = rgba->w, h = rgba->h;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4u);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y)
        std::memcpy(px.data() + size_t(y) * size_t(w) * 4u,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(w) * 4u);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return make<Texture>(std::move(name), w, h, std::move(px));
}

}  // namespace eng::fx
