// The pictures fit the places the screens give them: what hangs reaches what it hangs from, what
// a card frames stays inside its window, and nothing is cut by its own picture's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "pack_files.h"

using namespace pack_files;

namespace {

// A full-screen background (1300 rows, centred at height 512 of the layer) shows its row r at
// layer height 1162 - r; the skeletons drawn over it stand at the layer's origin.
constexpr double kBackgroundTop = 1162;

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

namespace {

// Pixels of the picture reachable from its corners over fully transparent pixels: the outside of
// a framed shape (its windows are not reached).
std::vector<bool> outside(const Png& p) {
    std::vector<bool> seen(size_t(p.w() * p.h()), false);
    std::vector<std::pair<int, int>> todo = {{0, 0}, {p.w() - 1, 0}, {0, p.h() - 1}, {p.w() - 1, p.h() - 1}};
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        if (x < 0 || y < 0 || x >= p.w() || y >= p.h()) continue;
        const size_t i = size_t(y * p.w() + x);
        if (seen[i] || p.at(x, y)[3] != 0) continue;
        seen[i] = true;
        todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    return seen;
}

}  // namespace

// Each level's plate lies behind the shared card: its number shows whole through a hole in the
// card, and nothing of the plate shows around the card's rounded outline.
TEST(ArtFit, LevelNumbersShowWholeThroughTheCardAndPlatesStayInsideIt) {
    Png card(pack("LSBack.png"));
    ASSERT_TRUE(card.ok());
    const std::vector<bool> out = outside(card);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("LSLvl" + std::to_string(n) + ".png");
        Png plate(pack("LSLvl" + std::to_string(n) + ".png"));
        ASSERT_EQ(plate.w(), card.w());
        ASSERT_EQ(plate.h(), card.h());
        int white = 0, hidden = 0, around = 0;
        for (int y = 0; y < plate.h(); ++y)
            for (int x = 0; x < plate.w(); ++x) {
                auto px = plate.at(x, y);
                if (px[3] == 0) continue;
                if (out[size_t(y * plate.w() + x)]) ++around;
                // the number's fill is the only pure white on a plate
                if (px[3] == 255 && px[0] == 255 && px[1] == 255 && px[2] == 255) {
                    ++white;
                    if (card.at(x, y)[3] != 0) ++hidden;
                }
            }
        EXPECT_GT(white, 60) << "no number on the plate";
        EXPECT_EQ(hidden, 0) << "of the number's " << white << " pixels, these are under the card's frame";
        EXPECT_EQ(around, 0) << "plate pixels outside the card's outline";
    }
}

// The first bath's tub: its feet stand joined to its body (no empty row between them), and the
// level card, which shows the tub at 0.6 with its middle 85 points above the card's bottom, does
// not show them below its own edge (the tub's last 9 rows stay empty).
TEST(ArtFit, BathTubFeetAreJoinedAndStayAboveTheLevelCardsEdge) {
    for (const char* file : {"V1Bath1F.png", "V1Bath1B.png"}) {
        SCOPED_TRACE(file);
        Png p(pack(file));
        ASSERT_TRUE(p.ok());
        int first = -1, last = -1, gaps = 0;
        for (int y = 0; y < p.h(); ++y) {
            bool any = false;
            for (int x = 0; x < p.w() && !any; ++x) any = p.at(x, y)[3] > 0;
            if (any) {
                if (first < 0) first = y;
                if (last >= 0 && y > last + 1) gaps += y - last - 1;
                last = y;
            }
        }
        ASSERT_GE(first, 0);
        EXPECT_EQ(gaps, 0) << "empty rows between the tub's parts";
        EXPECT_LT(last, p.h() - 9) << "the tub's bottom shows below the level card";
    }
}

namespace {

// Edges of a picture (t, b, l, r) on which an opaque pixel means the thing drawn is cut off.
std::string edgesToCheck(const assetgen::Entry& e) {
    struct Open {
        const char* art;
        const char* part;   // the entry's kind= or part=, or "" for every entry of that art
        const char* edges;  // the edges the picture may fill
    };
    // Pictures that fill their edges by design, and why.
    static const Open open[] = {
        // full-screen layers and scenery run to the screen's edges
        {"bg", "", "tblr"},
        {"tower", "", "tblr"},
        {"jungle", "", "tblr"},
        {"sky", "", "tblr"},
        {"water", "", "tblr"},
        {"mountain", "", "tblr"},
        {"tree", "", "tblr"},
        {"veil", "", "tblr"},
        {"door", "", "tblr"},
        // bars and the level card are the whole box of their widget
        {"barback", "", "tblr"},
        {"barfill", "", "tblr"},
        {"vbar", "", "tblr"},
        {"card", "", "tblr"},
        {"topbar", "", "tblr"},
        {"cloudband", "", "lr"},
        // the icon fills its tile
        {"appicon", "", "tblr"},
        // a block's paths join those of the blocks beside it
        {"block", "", "tblr"},
        // the vine hangs from above the screen, the hanging pot by its cord, the ledge grows out of
        // the tower's wall, the snakes rise out of the water, the make-up bust runs on below the screen
        {"vine", "", "tb"},
        {"pot", "hanging", "t"},
        {"ledge", "", "l"},
        {"snake", "", "b"},
        {"face", "", "b"},
    };
    const std::string art = e.get("art"), part = e.get("kind", e.get("part"));
    std::string edges = "tblr";
    for (const Open& o : open)
        if (art == o.art && (*o.part == 0 || part == o.part))
            for (char c : std::string(o.edges))
                edges.erase(std::remove(edges.begin(), edges.end(), c), edges.end());
    return edges;
}

// Opaque pixels along the chosen edges of a rectangle of a picture.
int opaqueOnEdges(const Png& p, int x0, int y0, int w, int h, const std::string& edges) {
    int n = 0;
    auto opaque = [&](int x, int y) { return p.at(x, y)[3] >= 250; };
    for (int x = x0; x < x0 + w; ++x) {
        if (edges.find('t') != std::string::npos) n += opaque(x, y0);
        if (edges.find('b') != std::string::npos) n += opaque(x, y0 + h - 1);
    }
    for (int y = y0; y < y0 + h; ++y) {
        if (edges.find('l') != std::string::npos) n += opaque(x0, y);
        if (edges.find('r') != std::string::npos) n += opaque(x0 + w - 1, y);
    }
    return n;
}

}  // namespace

// No character, prop or badge is cut by its own picture's edge (a feather sliced flat, a crown's
// points missing): an opaque pixel on a picture's border means the drawing goes on past it.
// Scenery and boxes that fill their edges by design are named above; every skeleton part is
// checked against its region of the atlas page.
TEST(ArtFit, NothingIsCutByItsOwnPicturesEdge) {
    int checked = 0;
    for (const assetgen::Entry& e : manifest()) {
        if (e.kind == "image") {
            const std::string edges = edgesToCheck(e);
            if (edges.empty()) continue;
            Png p(pack(e.name));
            ASSERT_TRUE(p.ok()) << e.name;
            EXPECT_EQ(opaqueOnEdges(p, 0, 0, p.w(), p.h(), edges), 0)
                << e.name << " (art=" << e.get("art") << ") is cut by its edges " << edges;
            ++checked;
        } else if (e.kind == "skeleton") {
            // every part of a skeleton, against its own region of the atlas page
            Png page(pack(e.name + ".png"));
            ASSERT_TRUE(page.ok()) << e.name;
            std::istringstream atlas(slurp(pack(e.name + ".atlas")));
            std::string line, region;
            int x = 0, y = 0, w = 0, h = 0;
            while (std::getline(atlas, line)) {
                if (!line.empty() && line[0] != ' ' && line.find(':') == std::string::npos) region = line;
                if (std::sscanf(line.c_str(), "  xy: %d, %d", &x, &y) == 2) continue;
                if (std::sscanf(line.c_str(), "  size: %d, %d", &w, &h) != 2 || region.empty()) continue;
                EXPECT_EQ(opaqueOnEdges(page, x, y, w, h, "tblr"), 0)
                    << e.name << ": part " << region << " is cut by its region's edges";
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 300);
}

// The snake game stands the hero with his picture's bottom on the top of his snake's picture: the
// hood's top is the picture's top, or he floats above it.
TEST(ArtFit, SnakeHoodsReachTheTopOfTheirPictures) {
    for (const char* file : {"V10Snake1.png", "V10Snake2.png"}) {
        SCOPED_TRACE(file);
        Png p(pack(file));
        ASSERT_TRUE(p.ok());
        int top = -1;
        for (int y = 0; y < p.h() && top < 0; ++y)
            for (int x = 0; x < p.w(); ++x)
                if (p.at(x, y)[3] >= 128) {
                    top = y;
                    break;
                }
        EXPECT_GE(top, 0);
        EXPECT_LE(top, 5) << "the hood starts this far below the picture's top";
    }
}

// The garden's guests where the garden puts them: the pigeon rests (anchored at its picture's
// bottom middle, at 0.7) at layer (549, 644) with its feet 9 rows above that bottom, on something of
// the tree picture; the cow, at x 700 at 0.7, keeps inside the 768 points of the screen; every
// butterfly frame shows its wings.
TEST(ArtFit, GardenGuestsPerchFitAndShowTheirWings) {
    Png tree(pack("V5Tree.png"));
    ASSERT_TRUE(tree.ok());
    const int feetRow = int(kBackgroundTop - (644 + 9 * 0.7));
    int under = 0;
    for (int x = 549; x <= 563; ++x)
        for (int y = feetRow + 1; y <= feetRow + 8; ++y) under += tree.at(x, y)[3] == 255;
    EXPECT_GT(under, 15 * 8 * 9 / 10) << "the pigeon's feet rest on empty sky";

    auto j = skeletonJson("VTQ250122_V5Cow");
    auto bone = bonePositions(j);
    double right = -1e9;
    for (auto& s : j["slots"]) {
        for (auto& [name, a] : j["skins"][0]["attachments"][s["name"].get<std::string>()].items()) {
            auto [bx, by] = bone.at(s["bone"].get<std::string>());
            const double r = a.value("rotation", 0.0) * M_PI / 180, w = a["width"], h = a["height"];
            const double half = std::abs(std::cos(r)) * w / 2 + std::abs(std::sin(r)) * h / 2;
            right = std::max(right, bx + a["x"].get<double>() + half);
        }
    }
    EXPECT_LE(700 + 0.7 * right, 768) << "the cow's right end is past the screen's edge";

    auto wingPixels = [](const std::string& file) {
        Png p(pack(file));
        int n = 0;
        for (int y = 0; y < p.h(); ++y)
            for (int x = 0; x < p.w(); ++x) {
                auto px = p.at(x, y);
                n += px[3] == 255 && px[0] > 200 && px[1] > 90;  // the orange and yellow of the wings
            }
        return n;
    };
    const int open = wingPixels("V5ButterFly1.png");
    for (int f = 2; f <= 4; ++f)
        EXPECT_GT(wingPixels("V5ButterFly" + std::to_string(f) + ".png"), open / 6) << "frame " << f;
}

// The hand shower's spray starts at (23, 257) from its picture's bottom left and falls down: the
// holes are there, the head above them and nothing of it below, where the water goes.
TEST(ArtFit, ShowerHeadFacesWhereItsSprayFalls) {
    Png p(pack("V1ShowerU.png"));
    ASSERT_TRUE(p.ok());
    const int sx = 23, sy = p.h() - 257;
    int above = 0, below = 0;
    for (int dy = 4; dy <= 24; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
            above += p.at(sx + dx, sy - dy)[3] == 255;
            below += p.at(sx + dx, sy + dy + 6)[3] > 0;  // past the plate of holes
        }
    EXPECT_GT(above, 13 * 21 * 9 / 10) << "the head is not above the spray's start";
    EXPECT_EQ(below, 0) << "the head lies where the water falls";
}

// Milk, and honey at the first pour (the bath shows that layer at 130 of 255), leave the child's
// own skin colour seen: the overlay over the standing child keeps most of its skin's colourfulness.
TEST(ArtFit, MilkAndHoneyLeaveTheChildsSkinColour) {
    struct Case {
        const char* overlay;
        double opacity;
    };
    for (int c = 1; c <= 3; ++c) {
        Png child(pack("V1Char" + std::to_string(c) + "2.png"));
        ASSERT_TRUE(child.ok());
        for (const Case& k : {Case{"Milk", 1.0}, Case{"Honey", 130 / 255.0}}) {
            const std::string file = "V1Char" + std::to_string(c) + k.overlay + ".png";
            SCOPED_TRACE(file);
            Png over(pack(file));
            ASSERT_TRUE(over.ok());
            // the skin: the commonest opaque colour of the child
            std::map<std::array<int, 3>, int> counts;
            for (int y = 0; y < child.h(); y += 2)
                for (int x = 0; x < child.w(); x += 2) {
                    auto px = child.at(x, y);
                    if (px[3] == 255) ++counts[{px[0], px[1], px[2]}];
                }
            std::array<int, 3> skin{};
            int most = 0;
            for (auto& [col, n] : counts)
                if (n > most) most = n, skin = col;
            auto chroma = [](double r, double g, double b) {
                return std::max({r, g, b}) - std::min({r, g, b});
            };
            double sum = 0;
            int n = 0;
            for (int y = 0; y < child.h(); y += 2)
                for (int x = 0; x < child.w(); x += 2) {
                    auto px = child.at(x, y);
                    if (px[3] != 255 || std::array<int, 3>{px[0], px[1], px[2]} != skin) continue;
                    auto o = over.at(x, y);
                    const double a = o[3] / 255.0 * k.opacity;
                    sum += chroma(px[0] * (1 - a) + o[0] * a, px[1] * (1 - a) + o[1] * a,
                                  px[2] * (1 - a) + o[2] * a);
                    ++n;
                }
            ASSERT_GT(n, 1000);
            const double bare = chroma(skin[0], skin[1], skin[2]);
            EXPECT_GT(sum / n, 0.6 * bare) << "the coated skin's colourfulness " << sum / n << " of " << bare;
        }
    }
}

// Make-up on the 700 x 1040 faces (head centre (350, 320), radius 230): the girl's forehead mark
// is a bindi on her own bindi, nothing reaching up her forehead; no eye colour gives red irises.
TEST(ArtFit, MakeUpGivesTheGirlABindiAndNoEyeIsRed) {
    const double bx = 350, by = 320 - 230 * 0.38;
    for (int v = 0; v <= 5; ++v) {
        const std::string file = "V2Char2Use2_" + std::to_string(v) + ".png";
        SCOPED_TRACE(file);
        Png p(pack(file));
        ASSERT_TRUE(p.ok());
        int inside = 0, outside = 0;
        for (int y = 0; y < p.h(); y += 2)
            for (int x = 0; x < p.w(); x += 2) {
                if (p.at(x, y)[3] < 128) continue;
                (std::hypot(x - bx, y - by) <= 32 ? inside : outside) += 1;
            }
        EXPECT_GT(inside, 20) << "no bindi";
        EXPECT_EQ(outside, 0) << "the mark reaches past her bindi";
    }
    for (int c = 1; c <= 3; ++c)
        for (int v = 1; v <= 5; ++v) {
            const std::string file = "V2Char" + std::to_string(c) + "Use3_" + std::to_string(v) + ".png";
            SCOPED_TRACE(file);
            Png p(pack(file));
            ASSERT_TRUE(p.ok());
            // the iris ring, between the pupil (radius 12) and the iris's edge (27), left of each eye
            for (int s = -1; s <= 1; s += 2) {
                auto px = p.at(int(350 + s * 230 * 0.42) - 19, int(320 + 230 * 0.02) + 4);
                ASSERT_EQ(px[3], 255);
                EXPECT_FALSE(px[0] > 150 && px[1] < 110 && px[2] < 110)
                    << "red iris rgb(" << px[0] << ", " << px[1] << ", " << px[2] << ")";
            }
        }
}

// The level popup centres its frame at layer y 510 and clips its list of cards at 516 - 691 / 2:
// the frame's lower border starts where that clip cuts the last card, scrolled to the end, so the
// card stops at the border, with no strip of window below it and not over the border.
TEST(ArtFit, LevelPopupFramesItsListDownToTheClip) {
    Png p(pack("PASN_Popup.png"));
    ASSERT_TRUE(p.ok());
    // the lowest row of the window (the frame's translucent inside) in the frame's middle column
    int windowBottom = -1;
    bool inBorder = false;
    for (int y = p.h() - 1; y >= 0 && windowBottom < 0; --y) {
        const int a = p.at(p.w() / 2, y)[3];
        if (a == 255) inBorder = true;
        if (inBorder && a < 200) windowBottom = y;
    }
    ASSERT_GE(windowBottom, 0);
    const double frameBottom = 510 - p.h() / 2.0, clip = 516 - 691 / 2.0;
    const double edge = frameBottom + (p.h() - 1 - windowBottom);
    EXPECT_NEAR(edge, clip, 2.0) << "the window's lower edge is at layer y " << edge << ", the clip at "
                                 << clip;
}
