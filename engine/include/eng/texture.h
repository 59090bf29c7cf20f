// Decoded images and the one texture cache keyed by file name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eng/geometry.h"
#include "eng/ref.h"

namespace eng {

class Texture : public RefCounted {
public:
    // RGBA8, straight alpha, rows top to bottom.
    Texture(std::string name, int w, int h, std::vector<uint8_t> rgba);
    ~Texture() override;
    const std::string& name() const { return name_; }
    int width() const { return w_; }
    int height() const { return h_; }
    Size size() const { return Size(float(w_), float(h_)); }
    const std::vector<uint8_t>& pixels() const { return rgba_; }
    // The smallest pixel rectangle (origin top-left) outside which every pixel is fully
    // transparent; empty when no pixel shows. Found on first use (the pixels never change).
    Rect visibleBounds() const;
    // Renderer-owned handle (uploaded copy), freed through the hook when the texture dies.
    void* backendHandle = nullptr;
    static void (*onDestroy)(Texture*);

private:
    std::string name_;
    int w_, h_;
    std::vector<uint8_t> rgba_;
    mutable bool boundsKnown_ = false;
    mutable Rect bounds_;
};

// Decodes a PNG (or anything SDL_image reads) from memory into an RGBA texture; null with `why`
// filled in on failure. Images larger than maxSide in either direction are refused before any
// pixel is decoded, so a bad header cannot ask for a huge allocation.
Ref<Texture> decodeImage(const std::vector<uint8_t>& bytes, std::string name, int maxSide, std::string& why);

class TextureCache {
public:
    static TextureCache& get();
    // Loads (or finds) the image; null with one log line and an asset-error event when the file
    // is missing or not a readable PNG.
    Texture* load(std::string_view file);
    // Adds a texture made in memory (labels, embedded particle images) under a name.
    Texture* add(std::string name, Ref<Texture> tex);
    Texture* find(std::string_view file) const;
    // Drops textures that nothing but the cache holds.
    void releaseUnused();
    void clear();
    size_t count() const;
};

}  // namespace eng
