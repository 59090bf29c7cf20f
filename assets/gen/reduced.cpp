// Reduced copies of pictures the game draws small: "reduced/<N>/<file>" is <file> of the pack at
// 1/N of its size in each direction (sides rounded up), averaged with the engine's own area
// filter from the pixels the engine decodes, so a copy is exactly what the engine would make.
#include <filesystem>
#include <stdexcept>

#include "gen.h"
#include "png_file.h"
#include "render/area_filter.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

constexpr std::string_view kFolder = "reduced/";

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
