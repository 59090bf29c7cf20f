// The table of design sizes and the check against it.
#include "toolkit/design_sizes.h"

#include <cmath>
#include <string>

#include "eng/log.h"

namespace {

struct DesignSize {
    std::string_view file;
    float width, height;
};

// The pack's own sizes of these images (a test holds the table to the pack).
constexpr DesignSize kDesignSizes[] = {
    // The activity frame's touch probe.
    {"CloseNormal.png", 40, 40},
    // The result popup's board, its pictures and buttons placed in it.
    {"V7PopB.png", 402, 420},
    // The level list: the cards and the puzzle's picture the previews are placed in.
    {"LSBack.png", 276, 360},
    {"LSBG1.png", 768, 1300},
    // The name banner: the level's name is placed at its middle while it runs through its frames.
    {"LSNameAn1.png", 250, 80},
    {"LSNameAn2.png", 250, 80},
    {"LSNameAn3.png", 250, 80},
    {"LSNameAn4.png", 250, 80},
    // The bath: the backdrops and tubs the scene is placed in, the panel and its tools, what the
    // held tools carry, and what a tool must touch.
    {"V1BG1.png", 768, 1300},
    {"V1BG2.png", 768, 1300},
    {"V1Bath1B.png", 340, 300},
    {"V1Bath2BWater.png", 768, 1300},
    {"V1Bath2FMilk.png", 768, 1300},
    {"V1Char12.png", 400, 620},
    {"V1Char22.png", 400, 620},
    {"V1Char32.png", 400, 620},
    {"V1Panel.png", 364, 260},
    {"V1PTool8.png", 240, 130},
    {"V1ShowerU.png", 300, 340},
    {"V1FragranceU.png", 210, 330},
    {"V1HoneyStick1.png", 152, 330},
    {"V1Bubble.png", 70, 70},
    {"V1CucumberU.png", 72, 72},
    // The make-up: the face its layers are placed on.
    {"V2Cha1.png", 700, 1040},
    {"V2Cha2.png", 700, 1040},
    {"V2Cha3.png", 700, 1040},
    // The pot-breaking jumps: the tower everything climbs in, its top and bar, and what collides.
    {"V7BG.png", 768, 4200},
    {"V7Destination.png", 760, 240},
    {"V7TopBar.png", 916, 176},
    {"V7MainPot1.png", 100, 110},
    {"V7Obsticle2.png", 200, 50},
    // The vine jumping: the jungle the vines and the children are placed in.
    {"V8BG1.png", 4096, 1310},
    // The board jumping: each board's size is its physics box.
    {"V9PipeB1.png", 300, 50},
    {"V9PipeB2.png", 240, 50},
    {"V9PipeB3.png", 200, 50},
    {"V9PipeB4.png", 160, 50},
};

bool plausibleSide(float art, float design) {
    return std::isfinite(art) && art >= design * 0.5f && art <= design * 2.f;
}

}  // namespace

std::optional<eng::Size> designSizeOf(std::string_view file) {
    for (const DesignSize& d : kDesignSizes)
        if (d.file == file) return eng::Size(d.width, d.height);
    return std::nullopt;
}

std::vector<std::string_view> designSizedImages() {
    std::vector<std::string_view> out;
    for (const DesignSize& d : kDesignSizes) out.push_back(d.file);
    return out;
}

eng::Size plausibleSize(eng::Size art, eng::Size design, std::string_view file) {
    if (plausibleSide(art.width, design.width) && plausibleSide(art.height, design.height)) return art;
    eng::logf(eng::LogPriority::Warn, "florimbo", "%s is %gx%g, far from the design's %gx%g: built at %gx%g",
              std::string(file).c_str(), double(art.width), double(art.height), double(design.width),
              double(design.height), double(design.width), double(design.height));
    return design;
}

eng::Size checkedImageSize(std::string_view file, eng::Size decoded) {
    const std::optional<eng::Size> design = designSizeOf(file);
    return design ? plausibleSize(decoded, *design, file) : decoded;
}
