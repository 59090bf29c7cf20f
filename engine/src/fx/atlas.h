// The text atlas format (page name line, page properties, then regions with indented
// properties), read from bytes so the fuzzers need no director.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng::fx {

// Pages larger than this are refused: nothing we ship needs more, and a bad size must not
// size an allocation.
inline constexpr int kMaxAtlasPageSide = 8192;

struct AtlasPage {
    std::string name;           // image file, relative to the atlas file
    int width = 0, height = 0;  // 0 when the file does not say; the image's size is used then
};

struct AtlasRegion {
    std::string name;
    int page = 0;
    int x = 0, y = 0;           // top-left on the page, pixels
    int width = 0, height = 0;  // packed size, as the image stands (before any rotation)
    int origWidth = 0, origHeight = 0;
    int offsetX = 0, offsetY = 0;  // of the packed image inside the original, from its lower-left
    bool rotate = false;           // stored turned 90 degrees on the page
    int index = -1;
};

struct AtlasData {
    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;
    const AtlasRegion* find(const std::string& name) const;
};

// nullopt with `why` filled in when the text is not an atlas.
std::optional<AtlasData> parseAtlas(const uint8_t* data, size_t size, std::string& why);

}  // namespace eng::fx
