/*
 * Turns PNG bytes into straight RGBA pixels and pixels back into PNG files through libpng's
 * simplified png_image calls. Both writers try the indexed form first; an empty result from it is
 * no error but the sign to use the other form. A failure in libpng becomes a runtime_error
 * carrying libpng's own message.
 */
#include "png_file.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "gen.h"

namespace assetgen {

namespace {

png_image imageOf(const Rgba& img, png_uint_32 format) {
    png_image image;
    // Zeroing clears the opaque pointer and the flags, which libpng expects to start at zero; it
    // also checks version.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(img.w);
    image.height = png_uint_32(img.h);
    image.format = format;
    return image;
}

std::vector<unsigned char> encode(png_image& image, const void* px, const void* colormap,
                                  const std::string& what) {
    // The first call gets no buffer and only works out the size; the second fills the buffer and
    // sets size to the bytes used, hence the resize.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, px, 0, colormap))
        throw std::runtime_error("cannot encode " + what + ": " + image.message);
    std::vector<unsigned char> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, px, 0, colormap))
        throw std::runtime_error("cannot encode " + what + ": " + image.message);
    out.resize(size);
    return out;
}

}  // namespace

Rgba decodePng(const std::vector<unsigned char>& bytes, const std::string& name) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error("cannot read " + name + ": " + image.message);
    // Must be set before the pixel buffer is sized: PNG_IMAGE_SIZE depends on the format, and the
    // read converts grey, palette or 16 bit pictures into it.
    image.format = PNG_FORMAT_RGBA;
    Rgba out;
    out.w = int(image.width);
    out.h = int(image.height);
    out.px.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.px.data(), 0, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        throw std::runtime_error("cannot decode " + name + ": " + why);
    }
    return out;
}

Rgba readPng(const std::string& path) { return decodePng(readFile(path), path); }

std::vector<unsigned char> indexedPng(const Rgba& img) {
    const size_t n = size_t(img.w) * size_t(img.h);
    if (n == 0 || img.px.size() != n * 4u) return {};
    // Colours in the order they first appear, so the same picture always gives the same bytes.
    std::unordered_map<uint32_t, uint8_t> index;
    std::vector<uint8_t> colormap;
    std::vector<uint8_t> indices(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t key;
        std::memcpy(&key, img.px.data() + i * 4u, 4);
        // The size is read before the insertion, so a new colour gets the next free number. For a
        // 257th it would wrap to 0, but the check below returns first.
        auto [at, added] = index.try_emplace(key, uint8_t(index.size()));
        if (added) {
            if (index.size() > 256) return {};
            colormap.insert(colormap.end(), img.px.data() + i * 4u, img.px.data() + i * 4u + 4u);
        }
        indices[i] = at->second;
    }
    png_image image = imageOf(img, PNG_FORMAT_RGBA_COLORMAP);
    image.colormap_entries = png_uint_32(index.size());
    return encode(image, indices.data(), colormap.data(), "an indexed picture");
}

void writePng(const std::string& path, const Rgba& img) {
    std::vector<unsigned char> out = indexedPng(img);
    if (out.empty()) {
        png_image image = imageOf(img, PNG_FORMAT_RGBA);
        out = encode(image, img.px.data(), nullptr, path);
    }
    writeFile(path, out.data(), out.size());
}

void writePng(const std::string& path, const std::vector<unsigned char>& encoded) {
    // Decoding comes first, so bytes that are not a PNG throw before the file is touched.
    const std::vector<unsigned char> indexed = indexedPng(decodePng(encoded, path));
    const std::vector<unsigned char>& out = indexed.empty() ? encoded : indexed;
    writeFile(path, out.data(), out.size());
}

}  // namespace assetgen
