// Reading the generated pack in the pack's tests: files, PNG pixels and skeleton JSON.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "eng/assets.h"
#include "manifest.h"

namespace pack_files {

// A file that cannot be opened gives an empty string, the same as an empty file, so callers notice
// a missing file through their own later check or parse. Binary mode keeps bytes unchanged for the
// callers that read audio and fonts.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string pack(const std::string& name) {
    return (std::filesystem::path(eng::Assets::root()) / name).string();
}

struct Png {
    cairo_surface_t* s = nullptr;
    // Cairo returns an error surface rather than null on failure, so check ok() before reading
    // pixels.
    explicit Png(const std::string& path) : s(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(s); }
    // A copy would make two destructors drop the same single reference.
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;
    bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int w() const { return cairo_image_surface_get_width(s); }
    int h() const { return cairo_image_surface_get_height(s); }
    // un-premultiplied r, g, b, a of a pixel (y from the top)
    std::array<int, 4> at(int x, int y) const {
        cairo_surface_flush(s);
        const unsigned char* d =
            cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4;
        uint32_t v = *reinterpret_cast<const uint32_t*>(d);
        int a = int(v >> 24);
        // Cairo stores colour already multiplied by alpha. With alpha 128 a stored 64 becomes 64 *
        // 255 / 128 = 127; alpha 0 gives 0, which avoids dividing by zero.
        auto un = [a](int c) { return a ? c * 255 / a : 0; };
        return {un(int((v >> 16) & 255)), un(int((v >> 8) & 255)), un(int(v & 255)), a};
    }
};

inline nlohmann::json skeletonJson(const std::string& name) {
    return nlohmann::json::parse(slurp(pack(name + ".json")));
}

// The pack's manifest, expanded.
inline const std::vector<assetgen::Entry>& manifest() {
    // Parsed on the first call and shared by later ones, so the returned reference stays valid
    // between tests.
    static const std::vector<assetgen::Entry> entries =
        assetgen::parseManifest(slurp(FLORIMBO_ASSET_MANIFEST), "manifest.txt");
    return entries;
}

// Setup-pose world positions of a skeleton's bones (the generator's bones are not rotated).
inline std::map<std::string, std::pair<double, double>> bonePositions(const nlohmann::json& j) {
    // Offsets simply add up: a parent at (10, 20) and a child at (5, -3) give (15, 17). Parents
    // must come before their children in the list, otherwise at() throws.
    std::map<std::string, std::pair<double, double>> bone;
    for (auto& b : j["bones"]) {
        double x = b.value("x", 0.0), y = b.value("y", 0.0);
        if (b.contains("parent")) {
            auto p = bone.at(b["parent"].get<std::string>());
            x += p.first;
            y += p.second;
        }
        bone[b["name"].get<std::string>()] = {x, y};
    }
    return bone;
}

}  // namespace pack_files
