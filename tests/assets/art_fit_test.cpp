// The pictures fit the places the screens give them: what hangs reaches what it hangs from, what
// a card frames stays inside its window, and nothing is cut by its own picture's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "pack_files.h"

using namespace pack_files;

namespace {

// A full-screen background (1300 rows, centred at height 512 of the layer) shows its row r at
// layer height 1162 - r; the skeletons drawn over it stand at the layer's origin.
constexpr double kBackgroundTop = 1162;

// Setup-pose world positions of a skeleton's bones (the generator's bones are not rotated).
std::map<std::string, std::pair<double, double>> bonePositions(const nlohmann::json& j) {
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

// Rows [first, last] of the topmost run of `rgb` in column x of a picture.
std::pair<int, int> firstRun(const Png& p, int x, std::array<int, 3> rgb) {
    int first = -1, last = -1;
    for (int y = 0; y < p.h(); ++y) {
        auto px = p.at(x, y);
        bool on = px[3] == 255 && px[0] == rgb[0] && px[1] == rgb[1] && px[2] == rgb[2];
        if (on && first < 0) first = y;
        if (!on && first >= 0) break;
        if (on) last = y;
    }
    return {first, last};
}

}  // namespace

// The swing hangs from the frame's beam that its background draws: the top of every rope, plain or
// with flowers, lies on the beam when the swing stands still and at the far ends of its swinging.
TEST(ArtFit, SwingRopesReachTheBeamAtEveryAngle) {
    Png bg(pack("V4BG.png"));
    ASSERT_TRUE(bg.ok());
    auto [beamRow0, beamRow1] = firstRun(bg, bg.w() / 2, {0x8d, 0x6e, 0x63});
    ASSERT_GE(beamRow0, 0) << "no beam in the background";
    const double beamTop = kBackgroundTop - beamRow0, beamBottom = kBackgroundTop - beamRow1;
    for (int c = 1; c <= 3; ++c) {
        const std::string name = "VTQ250122_V4Char" + std::to_string(c);
        SCOPED_TRACE(name);
        auto j = skeletonJson(name);
        auto bone = bonePositions(j);
        auto [px, py] = bone.at("swing");
        std::vector<double> angles = {0};
        for (auto& [anim, a] : j["animations"].items()) {
            if (!a.contains("bones") || !a["bones"].contains("swing")) continue;
            for (auto& k : a["bones"]["swing"]["rotate"]) angles.push_back(k.value("angle", 0.0));
        }
        auto& skin = j["skins"][0]["attachments"];
        for (const char* slot : {"rope_l", "rope_r", "L_r_1", "R_r_1", "L_r_5", "R_r_5"}) {
            SCOPED_TRACE(slot);
            ASSERT_TRUE(skin.contains(slot));
            auto& att = skin[slot].begin().value();
            const double r = att.value("rotation", 0.0) * M_PI / 180, half = att["height"].get<double>() / 2;
            // the rope's top end around the swing bone it hangs from
            const double tx = att["x"].get<double>() - std::sin(r) * half;
            const double ty = att["y"].get<double>() + std::cos(r) * half;
            for (double deg : angles) {
                const double a = deg * M_PI / 180;
                const double y = py + tx * std::sin(a) + ty * std::cos(a);
                EXPECT_GE(y, beamBottom) << "at " << deg << " degrees the rope ends below the beam";
                EXPECT_LE(y, beamTop) << "at " << deg << " degrees the rope ends above the beam";
            }
        }
    }
}
