// Pictures as PNG files: read as the engine reads them (straight RGBA, 8 bits a channel) and written
// in the form that decodes fastest for what they hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // straight alpha, row after row
};

// Throws when the bytes are not a readable PNG.
Rgba decodePng(const std::vector<unsigned char>& bytes, const std::string& name);
Rgba readPng(const std::string& path);

// A picture of at most 256 colours as an indexed PNG (1, 2, 4 or 8 bits a pixel, with
// transparency), which decodes to exactly the same pixels; empty when it has more colours. A
// single flat colour inflates a few hundred bytes instead of a few megabytes: the level popup's
// veil decoded five times faster that way.
std::vector<unsigned char> indexedPng(const Rgba& img);

// Writes the picture: indexed when indexedPng() can, else as RGBA. Throws when it cannot.
void writePng(const std::string& path, const Rgba& img);
// Writes an encoded PNG as it is, or indexed when it has few enough colours.
void writePng(const std::string& path, const std::vector<unsigned char>& encoded);

}  // namespace assetgen
