// Reduced copies of pictures the game draws small: "reduced/<N>/<file>" is <file> of the pack at
// 1/N of its size in each direction (sides rounded up), averaged with the engine's own area
// filter from the pixels the engine decodes, so a copy is exactly what the engine would make.
#include <png.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "gen.h"
#include "render/area_filter.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

constexpr std::string_view kFolder = "reduced/";

struct Rgba {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
};

Rgba readPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read " + path + ": " + image.message);
    image.format = PNG_FORMAT_RGBA;
    Rgba out;
    out.w = int(image.width);
    out.h = int(image.height);
    out.px.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.px.data(), 0, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        throw std::runtime_error("cannot decode " + path + ": " + why);
    }
    return out;
}

void writePng(const std::string& path, const Rgba& img) {
    fs::create_directories(fs::path(path).parent_path());
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(img.w);
    image.height = png_uint_32(img.h);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, img.px.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path + ": " + image.message);
}

}  // namespace

ReducedCopy parseReducedName(const std::string& name) {
    ReducedCopy c;
    if (name.rfind(kFolder, 0) == 0) {
        const size_t slash = name.find('/', kFolder.size());
        const std::string n =
            slash == std::string::npos ? "" : name.substr(kFolder.size(), slash - kFolder.size());
        if (!n.empty() && n.size() <= 2 && n.find_first_not_of("0123456789") == std::string::npos) {
            c.divisor = std::stoi(n);
            c.source = name.substr(slash + 1);
        }
    }
    if (c.divisor < 2 || c.source.empty())
        throw std::runtime_error("a reduced copy is named reduced/<2..99>/<file>, not '" + name + "'");
    return c;
}

void makeReduced(const Entry& e, const std::string& packDir) {
    const ReducedCopy c = parseReducedName(e.name);
    const Rgba full = readPng((fs::path(packDir) / c.source).string());
    Rgba small;
    small.w = eng::reducedSide(full.w, c.divisor);
    small.h = eng::reducedSide(full.h, c.divisor);
    small.px = eng::areaReduce(full.px.data(), full.w, full.h, small.w, small.h);
    if (small.px.empty()) throw std::runtime_error("cannot reduce " + c.source);
    writePng((fs::path(packDir) / e.name).string(), small);
}

}  // namespace assetgen
