/*
 * Tells an image's format from its leading signature and takes width and height from the header,
 * decoding no pixels. readImageHeader offers the bytes to one reader per format, and each checks
 * length and signature before it touches a size field. PNG, BMP and QOI sizes sit at fixed
 * offsets, while JPEG goes through libjpeg, whose errors return by longjmp. pngChunksWhole
 * separately walks a PNG's chunk lengths.
 */
#include "render/image_header.h"

// jpeglib.h needs FILE declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstring>

namespace eng {

namespace {

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }

std::optional<ImageHeader> png(const uint8_t* d, size_t n) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n < 24 || std::memcmp(d, sig, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) return std::nullopt;
    return ImageHeader{"PNG", be32(d + 16), be32(d + 20)};
}

std::optional<ImageHeader> bmp(const uint8_t* d, size_t n) {
    if (n < 26 || d[0] != 'B' || d[1] != 'M') return std::nullopt;
    const uint32_t info = le32(d + 14);
    if (info == 12) return ImageHeader{"BMP", le16(d + 18), le16(d + 20)};  // the old OS/2 header
    if (info < 40 || n < 26) return std::nullopt;
    // Signed: a negative height stores the rows top to bottom.
    const int32_t w = int32_t(le32(d + 18)), h = int32_t(le32(d + 22));
    // Negated as unsigned, since the lowest int32 has no positive counterpart: a stored height of
    // -2 (0xfffffffe) gives 2.
    const uint32_t aw = w < 0 ? 0u - uint32_t(w) : uint32_t(w), ah = h < 0 ? 0u - uint32_t(h) : uint32_t(h);
    return ImageHeader{"BMP", aw, ah};
}

std::optional<ImageHeader> qoi(const uint8_t* d, size_t n) {
    if (n < 14 || std::memcmp(d, "qoif", 4) != 0) return std::nullopt;
    return ImageHeader{"QOI", be32(d + 4), be32(d + 8)};
}

struct JpegError {
    // Must stay the first member: jpegFail casts libjpeg's pointer to it back to the whole
    // JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Must not return: libjpeg's default handler would end the process, and the library cannot go on
// after an error.
void jpegFail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
void jpegQuiet(j_common_ptr, int) {}
void jpegNoMessage(j_common_ptr) {}

std::optional<ImageHeader> jpeg(const uint8_t* d, size_t n) {
    if (n < 4 || d[0] != 0xff || d[1] != 0xd8 || d[2] != 0xff) return std::nullopt;
    // Only plain C data lives across the jump.
    jpeg_decompress_struct info;
    // Zeroed so that the destroy below is harmless even if creation itself fails and jumps.
    std::memset(&info, 0, sizeof info);
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegQuiet;
    err.mgr.output_message = jpegNoMessage;
    // Set between setjmp and a possible longjmp, so volatile.
    volatile uint32_t w = 0, h = 0;
    volatile bool ok = false;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, d, static_cast<unsigned long>(n));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            w = info.image_width;
            h = info.image_height;
            ok = true;
        }
    }
    jpeg_destroy_decompress(&info);
    if (!ok) return std::nullopt;
    return ImageHeader{"JPG", w, h};
}

}  // namespace

bool pngChunksWhole(const uint8_t* data, size_t size) {
    if (!png(data, size)) return false;
    size_t at = 8;
    while (size - at >= 12) {
        const uint32_t length = be32(data + at);
        // 12 bytes are the length, type and checksum around the data. The loop condition keeps the
        // subtraction from wrapping: with size 60 and at 33, 27 bytes remain, so a length up to 15
        // passes.
        if (length > 0x7fffffffu || length > size - at - 12) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += 12 + size_t(length);
    }
    return false;
}

std::optional<ImageHeader> readImageHeader(const uint8_t* data, size_t size) {
    if (!data) return std::nullopt;
    // The signatures differ in their first byte, so the order cannot change the answer.
    for (auto read : {png, jpeg, bmp, qoi})
        if (auto h = read(data, size)) return h;
    return std::nullopt;
}

}  // namespace eng
