// Skeletons in the Spine 3.8 JSON export layout, with their text atlas and page picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <tuple>

#include "canvas.h"
#include "gen.h"
#include "kid.h"

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

namespace assetgen {

namespace {

using Draw = std::function<void(cairo_t*, double w, double h)>;

// One picture on the atlas page. Attachments refer to it by name, so several can share it. draw
// runs only in write(), with its origin at the picture's top left and y pointing down, while bones
// and parts are placed with y pointing up.
struct Region {
    std::string name;
    int w, h;
    Draw draw;
    int x = 0, y = 0;  // place on the page
};

// An empty parent marks the root. Bones are written in the order they were added, and Spine looks
// a parent up among those already read, so a parent has to be added before its children.
struct Bone {
    std::string name, parent;
    double wx, wy;  // setup position in skeleton space (bones are not rotated in the setup pose)
    double length;
};

// The order of the slots is the order of drawing: later ones cover earlier ones. attachment is the
// one shown in the setup pose.
struct Slot {
    std::string name, bone, attachment;
    std::string color = "ffffffff";
    // attachments of this slot: name -> (region, x, y, rotation) in the bone's space
};

// One attachment in the skin. x and y are the offset of its centre from the bone, rot is in
// degrees, counter-clockwise, and name is also the region's name.
struct Att {
    std::string slot, name, bone;
    double x, y, rot;
    int w, h;
};

// Gathers a whole rig in memory. Bones come first, since a part looks up its bone at once; the
// order of the parts sets the order of drawing; write() then packs, draws and saves the result.
class Builder {
public:
    std::vector<Region> regions;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<Att> atts;
    ojson anims = ojson::object();

    // A rig drawn smaller than it was laid out: every place is drawn towards (ox, oy) by k and every
    // size by k (set before the first bone).
    double k = 1, ox = 0, oy = 0;
    // With the cow's k of 0.8 and ox of -285, x = -40 lies 245 to the right of ox and moves to
    // -285 + 196 = -89. With k = 1 the place stays as given.
    double X(double x) const { return ox + (x - ox) * k; }
    double Y(double y) const { return oy + (y - oy) * k; }
    int S(int n) const { return int(std::lround(n * k)); }

    void bone(const std::string& n, const std::string& parent, double wx, double wy, double len = 40) {
        // the root stays at the skeleton's origin, where the screen places it
        if (parent.empty())
            bones.push_back({n, parent, wx, wy, len});
        else
            bones.push_back({n, parent, X(wx), Y(wy), len * k});
    }
    // The reference points into the vector and lasts only until the next bone() call.
    const Bone& find(const std::string& n) const {
        for (auto& b : bones)
            if (b.name == n) return b;
        throw std::runtime_error("no bone " + n);
    }
    // A region drawn by `d`, centred at world point (wx, wy), attached to a slot on a bone.
    void part(const std::string& slot, const std::string& att, const std::string& boneName, double wx,
              double wy, int w, int h, Draw d, double rot = 0, bool visible = true, bool makeSlot = true) {
        stretchedPart(slot, att, boneName, wx, wy, w, h, h, d, rot, visible, makeSlot);
    }
    // stretchedPart() takes its places and sizes as laid out (k applies to them).
    // As part(), but the region is drawn `regionH` pixels tall and stretched to `h` on screen: long
    // plain pieces (ropes) reach far without growing the atlas page.
    void stretchedPart(const std::string& slot, const std::string& att, const std::string& boneName,
                       double wx, double wy, int w, int h, int regionH, Draw d, double rot = 0,
                       bool visible = true, bool makeSlot = true) {
        if (k != 1)
            d = [d, k = k](cairo_t* cr, double rw, double rh) {
                // drawn as laid out, then made smaller, so fixed sizes in `d` shrink with the rest
                cairo_save(cr);
                cairo_scale(cr, k, k);
                // The page gets the small picture while d still sees the laid out size: a cow leg
                // of 34 by 150 becomes a 27 by 120 region, and d is called with 33.75 by 150 under
                // a scale of 0.8.
                d(cr, rw / k, rh / k);
                cairo_restore(cr);
            };
        wx = X(wx), wy = Y(wy), w = S(w), h = S(h), regionH = S(regionH);
        bool have = false;
        // The first part with a name fixes the picture and its size; the draw function of a later
        // one with that name is dropped. Feet, hands and the cow's legs use this, and it needs
        // their pictures to look the same.
        for (auto& r : regions) have |= r.name == att;
        if (!have) regions.push_back({att, std::max(2, w), std::max(2, regionH), d});
        const Bone& b = find(boneName);
        // Bones have no rotation in the setup pose, so a plain difference gives the offset. For
        // the cow's head the bone goes from (-220, 300) to (-233, 240) and the part from (-235,
        // 320) to (-245, 256), leaving (-12, 16).
        atts.push_back({slot, att, boneName, wx - b.wx, wy - b.wy, rot, std::max(2, w), std::max(2, h)});
        // With makeSlot false the attachment joins a slot made by another call, as the closed lid
        // does. Its bone must be that slot's bone, because write() does not store the attachment's
        // bone and the offset is applied to the slot's.
        if (makeSlot) {
            bool exists = false;
            for (auto& s : slots) exists |= s.name == slot;
            // A hidden part keeps its attachment and is only given alpha 00, so raising the slot's
            // alpha is enough to show it.
            if (!exists) slots.push_back({slot, boneName, att, visible ? "ffffffff" : "ffffff00"});
        }
    }

    // Keys: rotate/translate/scale per bone, attachment per slot.
    ojson& boneTimeline(const std::string& anim, const std::string& b, const std::string& kind) {
        // Missing levels are made on the way, so an animation comes into being with its first key.
        // The ordered json keeps its members in a vector: adding an animation or bone can move
        // them, so use the reference before asking for another.
        return anims[anim]["bones"][b][kind];
    }
    // Times are in seconds and must rise; angles are in degrees from the setup pose. A second call
    // for the same animation and bone appends to the first one's keys.
    void rotate(const std::string& anim, const std::string& b, std::vector<std::pair<double, double>> keys,
                bool smooth = true) {
        auto& t = boneTimeline(anim, b, "rotate");
        for (size_t i = 0; i < keys.size(); ++i) {
            ojson k = {{"time", keys[i].first}, {"angle", keys[i].second}};
            // A curve describes the way to the next key, so the last key has none. The local k
            // hides the member here; angles do not depend on the drawing scale.
            if (smooth && i + 1 < keys.size()) k["curve"] = {0.25, 0, 0.75, 1};
            t.push_back(k);
        }
    }
    // Offsets are given as laid out and shrink with the rig, so the cow's step of 8 is written as
    // 6.4.
    void translate(const std::string& anim, const std::string& b, std::vector<std::array<double, 3>> keys) {
        auto& t = boneTimeline(anim, b, "translate");
        for (auto& key : keys) t.push_back({{"time", key[0]}, {"x", key[1] * k}, {"y", key[2] * k}});
    }
    void scale(const std::string& anim, const std::string& b, std::vector<std::array<double, 3>> keys) {
        auto& t = boneTimeline(anim, b, "scale");
        // Here k is the key, not the rig's scale: factors hold at any size.
        for (auto& k : keys) t.push_back({{"time", k[0]}, {"x", k[1]}, {"y", k[2]}});
    }
    // Attachments switch at the key's time without blending and stay until the next key. The names
    // must belong to the slot.
    void attach(const std::string& anim, const std::string& slot,
                std::vector<std::pair<double, std::string>> keys) {
        auto& t = anims[anim]["slots"][slot]["attachment"];
        for (auto& k : keys) t.push_back({{"time", k.first}, {"name", k.second}});
    }

    // Packing runs first because the drawing and the atlas both need x and y of the regions. w and
    // h only go into the skeleton's header; they crop nothing.
    void write(const std::string& name, const std::string& dir, double w, double h) {
        // shelf packing, tallest first
        std::vector<size_t> order(regions.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Sorting indices leaves regions in its own order for the atlas, and the stable sort keeps
        // equal heights as they were added, so the same rig packs the same way.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return regions[a].h > regions[b].h; });
        int pageW = 1024, x = 2, y = 2, rowH = 0;
        for (size_t i : order) {
            Region& r = regions[i];
            // Starts a new row when the picture and its 2 pixel gap would pass the edge: after one
            // 600 wide x is 604, and another would need 1206. A picture wider than 1020 fits no
            // row.
            if (x + r.w + 2 > pageW) {
                x = 2;
                y += rowH + 2;
                rowH = 0;
            }
            r.x = x;
            r.y = y;
            x += r.w + 2;
            rowH = std::max(rowH, r.h);
        }
        int pageH = 1;
        while (pageH < y + rowH + 2) pageH *= 2;
        Canvas page(pageW, pageH);
        for (auto& r : regions) {
            // The clip keeps a drawing from spilling over its neighbours on the page; the restore
            // drops the clip, the shift and any line width or operator the drawing left set.
            cairo_save(page.cr());
            cairo_rectangle(page.cr(), r.x, r.y, r.w, r.h);
            cairo_clip(page.cr());
            cairo_translate(page.cr(), r.x, r.y);
            r.draw(page.cr(), r.w, r.h);
            cairo_restore(page.cr());
        }
        page.save((fs::path(dir) / (name + ".png")).string());

        std::string atlas = "\n" + name + ".png\nsize: " + std::to_string(pageW) + "," +
                            std::to_string(pageH) +
                            "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
        for (auto& r : regions) {
            // Equal size and orig with offset 0 say that nothing was trimmed off, and index -1
            // that the picture belongs to no numbered sequence.
            atlas += r.name + "\n  rotate: false\n  xy: " + std::to_string(r.x) + ", " + std::to_string(r.y) +
                     "\n  size: " + std::to_string(r.w) + ", " + std::to_string(r.h) +
                     "\n  orig: " + std::to_string(r.w) + ", " + std::to_string(r.h) +
                     "\n  offset: 0, 0\n  index: -1\n";
        }
        writeFile((fs::path(dir) / (name + ".atlas")).string(), atlas);

        ojson j;
        j["skeleton"] = {{"hash", name}, {"spine", "3.8.99"}, {"width", w}, {"height", h}};
        ojson jb = ojson::array();
        for (auto& b : bones) {
            ojson o = {{"name", b.name}};
            // The root is written with its name alone, so its place must be 0, 0. Other bones get
            // their offset from the parent, rounded to hundredths.
            if (!b.parent.empty()) {
                const Bone& p = find(b.parent);
                o["parent"] = b.parent;
                o["x"] = std::round((b.wx - p.wx) * 100) / 100;
                o["y"] = std::round((b.wy - p.wy) * 100) / 100;
                o["rotation"] = 0;
                o["scaleX"] = 1;
                o["scaleY"] = 1;
                o["length"] = b.length;
            }
            jb.push_back(o);
        }
        j["bones"] = jb;
        ojson js = ojson::array();
        for (auto& s : slots)
            js.push_back(
                {{"name", s.name}, {"bone", s.bone}, {"attachment", s.attachment}, {"color", s.color}});
        j["slots"] = js;
        ojson skin = ojson::object();
        // Two parts with the same slot and attachment name would leave only the later one here.
        for (auto& a : atts)
            skin[a.slot][a.name] = {{"x", std::round(a.x * 100) / 100},
                                    {"y", std::round(a.y * 100) / 100},
                                    {"rotation", a.rot},
                                    {"width", a.w},
                                    {"height", a.h},
                                    {"scaleX", 1},
                                    {"scaleY", 1}};
        j["skins"] = ojson::array({{{"name", "default"}, {"attachments", skin}}});
        j["animations"] = anims;
        writeFile((fs::path(dir) / (name + ".json")).string(), j.dump(1) + "\n");
    }
};

// 0 is the grey, 1 to 5 the colours of the five variants; the remainder keeps larger numbers
// inside the table, 7 giving the same as 1. v must not be negative.
RGB variantColor(int v) {
    static const RGB p[6] = {hex("bdbdbd"), hex("e53935"), hex("1e88e5"),
                             hex("43a047"), hex("8e24aa"), hex("fb8c00")};
    return p[v % 6];
}

// The radius is half the inner width, which makes both ends half circles. The margin of 2 leaves
// room for the outline, which the clip in write() would otherwise cut.
Draw limbDraw(RGB c) {
    return [c](cairo_t* cr, double w, double h) {
        roundRect(cr, 2, 2, w - 4, h - 4, (w - 4) / 2);
        fillStroke(cr, c, 2);
    };
}

// --------------- the child rig (dress-up, swing, flute, mini) ---------------

// Height of the middle of the swing frame's beam in the swing background (its art=bg theme=swing);
// the skeleton stands at the background's origin, so the two share this height.
constexpr double kSwingBeamY = 1102;

// Places and sizes are laid out in u = H / 10, with heights counted up from feet. c picks the look
// and, as 2, the girl's set of garments; seated hangs the child on the swing, and extras adds the
// moon and the row of flowers.
struct ChildOpts {
    int c = 1;
    double feet = 0, H = 900;
    bool outfits = false, flute = false, seated = false, extras = false;
};

// Draws garment g into a box of w by h with y down. v 0 is the plain look where a family has one,
// 1 to 5 the coloured ones. A name that matches no branch leaves the picture empty without an
// error.
void garment(cairo_t* cr, const std::string& g, int v, double w, double h) {
    RGB vc = variantColor(v), gold = hex("ffc107");
    double cx = w / 2, cy = h / 2;
    if (g == "Crown") {
        cairo_move_to(cr, 4, h - 4);
        // Seven points alternate between the top and 0.45 h, which gives four peaks with three
        // valleys between them.
        for (int i = 0; i <= 6; ++i) cairo_line_to(cr, 4 + i * (w - 8) / 6, i % 2 ? h * 0.45 : 4);
        cairo_line_to(cr, w - 4, h - 4);
        cairo_close_path(cr);
        fillStroke(cr, gold, 2);
        circle(cr, cx, h * 0.65, h * 0.16);
        fillStroke(cr, vc, 2);
        if (v % 2) {
            ellipse(cr, cx, h * 0.25, w * 0.1, h * 0.2);
            fillStroke(cr, hex("2e7d32"), 2);
        }
    } else if (g == "Tilak" || g == "Bindi") {
        if (g == "Bindi" || v == 0) {
            circle(cr, cx, cy, std::min(w, h) * 0.3);
            fillStroke(cr, v ? vc : hex("e53935"), 0);
        } else {
            // The line is inset by half its width, so the round caps and the round tip stay in the
            // box.
            const double lw = w * 0.18;
            cairo_move_to(cr, w * 0.25, lw / 2 + 1);
            cairo_line_to(cr, cx, h - lw / 2 - 2);
            cairo_line_to(cr, w * 0.75, lw / 2 + 1);
            setColor(cr, vc);
            cairo_set_line_width(cr, lw);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        }
    } else if (g == "Iball") {
        for (int s = -1; s <= 1; s += 2) {
            circle(cr, cx + s * w * 0.3, cy, h * 0.42);
            fillStroke(cr, v ? vc : hex("5d4037"), 1);
            circle(cr, cx + s * w * 0.3, cy, h * 0.2);
            fillStroke(cr, hex("111111"), 0);
            // The highlight is shifted the same way in both eyes, not mirrored by s, so the light
            // seems to come from one side.
            circle(cr, cx + s * w * 0.3 + h * 0.12, cy - h * 0.12, h * 0.1);
            fillStroke(cr, {1, 1, 1}, 0);
        }
    } else if (g == "Short_n" || g == "Long_n") {
        // With y down the angles from 0.1 to 0.9 pi run along the lower half of the circle, so the
        // chain hangs from the top edge. Its lowest point is at w * 0.45, where the pendant goes.
        cairo_arc(cr, cx, 0, w * 0.45, 0.1 * kPi, 0.9 * kPi);
        setColor(cr, v ? gold : hex("a1887f"));
        cairo_set_line_width(cr, v ? h * 0.12 : h * 0.06);
        cairo_stroke(cr);
        if (v) {
            circle(cr, cx, w * 0.45 - 2, h * 0.14);
            fillStroke(cr, vc, 2);
        }
    } else if (g == "Earings") {
        circle(cr, cx, h * 0.3, w * 0.35);
        setColor(cr, v ? gold : hex("bcaaa4"));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        if (v) {
            circle(cr, cx, h * 0.8, w * 0.25);
            fillStroke(cr, vc, 1);
        }
    } else if (g == "bajuband" || g == "Bracelet") {
        if (v == 0) {
            // the bare look: a thin red thread, not a grey cuff
            roundRect(cr, w * 0.15, h * 0.35, w * 0.7, h * 0.3, h * 0.15);
            fillStroke(cr, hex("e53935"), 1);
            return;
        }
        roundRect(cr, 2, 2, w - 4, h - 4, h / 2);
        fillStroke(cr, gold, 2);
        circle(cr, cx, cy, h * 0.3);
        fillStroke(cr, vc, 1);
    } else if (g == "Dhoti" || g == "Gagro") {
        cairo_move_to(cr, w * 0.2, 2);
        cairo_line_to(cr, w * 0.8, 2);
        cairo_line_to(cr, w - 2, h - 2);
        cairo_line_to(cr, 2, h - 2);
        cairo_close_path(cr);
        fillStroke(cr, v ? vc : (g == "Dhoti" ? hex("fff3c4") : hex("43a047")), 3);
        for (int i = 0; i < 5; ++i) {
            circle(cr, w * (0.15 + i * 0.175), h * 0.85, h * 0.05);
            fillStroke(cr, gold, 0);
        }
        roundRect(cr, w * 0.18, 2, w * 0.64, h * 0.12, 4);
        fillStroke(cr, gold, 2);
    } else if (g == "Top") {
        roundRect(cr, 2, 2, w - 4, h - 4, w * 0.25);
        fillStroke(cr, v ? vc : hex("ec407a"), 3);
        for (int i = 0; i < 3; ++i) {
            circle(cr, cx, h * (0.3 + i * 0.2), 5);
            fillStroke(cr, gold, 0);
        }
    } else if (g == "Dupatta" || g == "Chunri") {
        cairo_move_to(cr, 2, 2);
        cairo_curve_to(cr, w * 0.5, h * 0.4, w * 0.5, h * 0.4, w - 2, 2);
        cairo_line_to(cr, w - 6, h - 2);
        cairo_curve_to(cr, w * 0.5, h * 0.8, w * 0.5, h * 0.8, 6, h - 2);
        cairo_close_path(cr);
        fillStroke(cr, v ? lighter(vc, 0.2) : hex("26c6da"), 3);
        setColor(cr, gold);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, 8, h - 8);
        cairo_curve_to(cr, w * 0.5, h * 0.75, w * 0.5, h * 0.75, w - 8, h - 8);
        cairo_stroke(cr);
    } else if (g == "Dupatta_side") {
        roundRect(cr, 2, 2, w - 4, h - 4, w * 0.4);
        fillStroke(cr, lighter(vc, 0.2), 3);
    } else if (g == "Flower_mala") {
        // the garland's ends, at the neck, keep their flowers whole
        const double fr = w * 0.07, top = fr * 1.3 + 2;
        for (int i = 0; i < 11; ++i) {
            // The angles go from 0.02 to 0.98 pi, so the flowers hang in a bow: the first and last
            // near top, the sixth, at a = pi / 2, down at 0.85 h.
            double a = 0.02 * kPi + i * 0.96 * kPi / 10;
            flower(cr, cx + std::cos(a) * (w * 0.42), top + std::sin(a) * (h * 0.85 - top), fr,
                   i % 2 ? vc : hex("fff59d"), hex("ff7043"));
        }
    } else if (g == "N_r") {
        circle(cr, cx, cy, w * 0.38);
        setColor(cr, gold);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        circle(cr, cx, h * 0.85, w * 0.14);
        fillStroke(cr, vc, 1);
    }
}

// Builds the bones, then the parts from back to front: moon, swing, legs, body, clothes, arms,
// necklaces, head, face, headwear, flute and hands. Moving a call changes what covers what. With H
// = 900 and feet = 0, u is 90, and the head's centre lies at 729 with a radius of 112.5.
void childRig(Builder& b, const ChildOpts& o) {
    Look L = lookOf(o.c);
    double u = o.H / 10, F = o.feet;
    double headR = 1.25 * u, headY = F + 8.1 * u;
    double sx = 1.25 * u, sy = F + 6.7 * u;  // shoulders
    double hx = 2.0 * u, hy = F + 4.7 * u;   // hands
    double hipY = F + 4.3 * u;
    std::string top = "root";
    b.bone("root", "", 0, 0, 0);
    if (o.seated) {
        // the swing hangs from the middle of the frame's beam, which the background draws there
        b.bone("swing", "root", 0, kSwingBeamY, 60);
        top = "swing";
    }
    // The hip carries torso and legs, the torso carries head and arms. So breathing, which scales
    // the torso, moves head and arms along but leaves the legs standing, and a hop of the hip
    // lifts the whole child.
    b.bone("hip", top, 0, hipY, 40);
    b.bone("torso", "hip", 0, hipY + 0.3 * u, 2.4 * u);
    b.bone("head", "torso", 0, F + 7.1 * u, 2 * u);
    b.bone("arm_l", "torso", -sx, sy, 2 * u);
    b.bone("arm_r", "torso", sx, sy, 2 * u);
    b.bone("leg_l", "hip", -0.55 * u, hipY, 4 * u);
    b.bone("leg_r", "hip", 0.55 * u, hipY, 4 * u);

    RGB skin = L.skin;
    auto limbBetween = [&](const std::string& slot, const std::string& region, const std::string& bone,
                           double x0, double y0, double x1, double y1, double w, RGB c) {
        double len = std::hypot(x1 - x0, y1 - y0);
        // The picture stands upright, which is what a limb pointing straight down needs: atan2
        // gives -90 there and the 90 added makes 0. The length grows by w, half of it at each end,
        // so the round ends cover the joints.
        double ang = std::atan2(y1 - y0, x1 - x0) * 180 / kPi + 90;  // region is drawn vertical
        b.part(slot, region, bone, (x0 + x1) / 2, (y0 + y1) / 2, int(w), int(len + w), limbDraw(c), ang);
    };

    if (o.extras) {
        b.part("Moon", "moon", "root", -2.9 * u, F + 10.4 * u, int(2.2 * u), int(2.2 * u),
               [](cairo_t* cr, double w, double h) {
                   circle(cr, w / 2, h / 2, w / 2 - 3);
                   fillStroke(cr, hex("fff59d"), 3);
                   circle(cr, w * 0.65, h * 0.4, w * 0.4);
                   // CLEAR erases to transparent instead of painting, which bites a crescent out
                   // of the disc.
                   cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                   cairo_fill(cr);
                   cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
               });
    }
    if (o.seated) {
        double seatY = F + 2.4 * u;
        // The ropes run from the seat up to the beam. They are tied close to the pivot, so that the
        // swing's turn keeps both knots on the beam. Their pictures keep the short pre-beam length and
        // are stretched to reach: the flowers are drawn squashed so they come out round.
        const double seatX = 2.3 * u, knotX = 1.0 * u, ropeTop = kSwingBeamY + 2;
        const double ropeMidX = (seatX + knotX) / 2, ropeMidY = (ropeTop + seatY) / 2;
        const int ropeLen = int(std::hypot(ropeTop - seatY, seatX - knotX));
        const int ropePic = int(F + 11.2 * u - seatY);
        // For the swing rig, with u = 56 and F = 0, the seat is at 134.4 and the ropes are 972
        // long, while their picture is only 492: squash is 0.506 and lean about 4.3 degrees.
        const double squash = double(ropePic) / ropeLen;
        const double lean = std::atan2(seatX - knotX, ropeTop - seatY) * 180 / kPi;
        // Lays out a mirrored pair, the left one leaning by -lean. The plain ropes share the
        // region rope; the flowered ones use their slot's name and so are drawn separately.
        auto ropes = [&](const std::string& left, const std::string& right, int w, const Draw& d) {
            b.stretchedPart(left, left == "rope_l" ? "rope" : left, "swing", -ropeMidX, ropeMidY, w, ropeLen,
                            ropePic, d, -lean);
            b.stretchedPart(right, right == "rope_r" ? "rope" : right, "swing", ropeMidX, ropeMidY, w,
                            ropeLen, ropePic, d, lean);
        };
        ropes("rope_l", "rope_r", 10, limbDraw(hex("a1887f")));
        b.part("seat", "seat", "swing", 0, seatY, int(5.2 * u), int(0.6 * u),
               [](cairo_t* cr, double w, double h) {
                   roundRect(cr, 2, 2, w - 4, h - 4, 8);
                   fillStroke(cr, hex("8d6e63"), 3);
               });
        for (int v = 1; v <= 5; ++v) {
            RGB vc = variantColor(v);
            auto flowers = [vc, squash](cairo_t* cr, double w, double h) {
                // Distances are in the picture, before stretching: 26 on the screen is 26 * 0.506,
                // about 13.2, here. Each flower is flattened by the same factor around its own
                // centre, so the stretch makes it round again.
                const double step = 26 * squash, first = (w * 0.45 * 1.3 + 2) * squash;
                for (double y = first; y < h - first; y += step) {
                    cairo_save(cr);
                    cairo_translate(cr, w / 2, y);
                    cairo_scale(cr, 1, squash);
                    flower(cr, 0, 0, w * 0.45, vc, hex("fff176"));
                    cairo_restore(cr);
                }
            };
            ropes("L_r_" + std::to_string(v), "R_r_" + std::to_string(v), 34, flowers);
            b.part("Base_" + std::to_string(v), "Base_" + std::to_string(v), "swing", 0, seatY, int(5.6 * u),
                   int(1.0 * u), [vc](cairo_t* cr, double w, double h) {
                       roundRect(cr, 2, 2, w - 4, h - 4, 10);
                       fillStroke(cr, vc, 3);
                       for (int i = 0; i < 6; ++i)
                           flower(cr, h * 0.5 + i * (w - h) / 5, h / 2, h * 0.35, {1, 1, 1}, hex("fff176"));
                   });
        }
    }
    // legs (seated: forward and down)
    double footY = o.seated ? F + 0.6 * u : F + 0.3 * u;
    // Left and right legs mirror each other, so their lengths agree and one region, leg, serves
    // both; only the angle differs.
    limbBetween("leg_l", "leg", "leg_l", -0.55 * u, hipY, -0.7 * u, footY, 0.8 * u, skin);
    limbBetween("leg_r", "leg", "leg_r", 0.55 * u, hipY, 0.7 * u, footY, 0.8 * u, skin);
    b.part("foot_l", "foot", "leg_l", -0.85 * u, footY, int(1.1 * u), int(0.5 * u),
           [skin](cairo_t* cr, double w, double h) {
               ellipse(cr, w / 2, h / 2, w / 2 - 2, h / 2 - 2);
               fillStroke(cr, darker(skin, 0.1), 2);
           });
    b.part("foot_r", "foot", "leg_r", 0.85 * u, footY, int(1.1 * u), int(0.5 * u),
           [skin](cairo_t* cr, double w, double h) {
               ellipse(cr, w / 2, h / 2, w / 2 - 2, h / 2 - 2);
               fillStroke(cr, darker(skin, 0.1), 2);
           });
    // body
    RGB torsoC = (L.girl || o.c == 3) ? L.top : L.skin;
    b.part("body", "body", "torso", 0, F + 5.6 * u, int(2.6 * u), int(2.9 * u),
           [torsoC, L, c = o.c](cairo_t* cr, double w, double h) {
               roundRect(cr, 2, 2, w - 4, h - 4, w * 0.3);
               fillStroke(cr, torsoC, 3);
               if (c == 1) {
                   // the yellow scarf across the bare chest, as in his flat pictures
                   cairo_save(cr);
                   // The clip repeats the body's outline, so the broad scarf line ends at the edge
                   // of the body.
                   roundRect(cr, 2, 2, w - 4, h - 4, w * 0.3);
                   cairo_clip(cr);
                   cairo_move_to(cr, w * 0.1, h * 0.05);
                   cairo_line_to(cr, w * 0.95, h * 0.75);
                   setColor(cr, L.top);
                   cairo_set_line_width(cr, w * 0.16);
                   cairo_stroke(cr);
                   cairo_restore(cr);
               }
               roundRect(cr, 2, h * 0.82, w - 4, h * 0.14, 6);
               fillStroke(cr, L.accent, 2);
           });
    b.part("skirt", "skirt", "hip", 0, F + 3.4 * u, int(3.0 * u), int(2.2 * u),
           [L](cairo_t* cr, double w, double h) {
               cairo_move_to(cr, w * 0.2, 2);
               cairo_line_to(cr, w * 0.8, 2);
               cairo_line_to(cr, w - 2, h - 2);
               cairo_line_to(cr, 2, h - 2);
               cairo_close_path(cr);
               fillStroke(cr, L.bottom, 3);
           });
    // Gives each variant a slot of its own, named fam_0 to fam_5, instead of attachments in one
    // slot. fam_0 starts shown and the rest hidden, so a change of garment hides one slot and
    // shows another. Without withDefault there is no fam_0, and nothing of that family is worn at
    // first.
    auto variants = [&](const std::string& fam, const std::string& g, const std::string& bone, double x,
                        double y, double w, double h, bool withDefault) {
        if (withDefault)
            b.part(fam + "_0", fam + "_0", bone, x, y, int(w), int(h),
                   [g](cairo_t* cr, double ww, double hh) { garment(cr, g, 0, ww, hh); });
        for (int v = 1; v <= 5; ++v)
            b.part(
                fam + "_" + std::to_string(v), fam + "_" + std::to_string(v), bone, x, y, int(w), int(h),
                [g, v](cairo_t* cr, double ww, double hh) { garment(cr, g, v, ww, hh); }, 0, false);
    };
    bool girl = o.c == 2;
    if (o.outfits) {
        if (girl) {
            variants("Gagro", "Gagro", "hip", 0, F + 3.2 * u, 3.4 * u, 2.8 * u, true);
            variants("Top", "Top", "torso", 0, F + 5.7 * u, 2.7 * u, 2.7 * u, true);
        } else {
            variants("Dhoti", "Dhoti", "hip", 0, F + 3.2 * u, 3.2 * u, 2.6 * u, true);
        }
    }
    // arms; a flute player bends both arms up so the hands hold the flute at the mouth
    // (the flute runs from the mouth to the right, tilted 10 degrees down)
    const double fluteTilt = 10 * kPi / 180, fluteLen = 3.2 * u;
    const double fluteX0 = -0.1 * u, fluteY0 = F + 7.2 * u;  // the end at the lips
    // A point t along the flute from the lips; y is up, so the tilt is subtracted. The middle, t =
    // 1.6 u, lies at about x = 1.48 u and y = F + 6.92 u.
    auto onFlute = [&](double t) {
        return std::pair<double, double>{fluteX0 + t * std::cos(fluteTilt),
                                         fluteY0 - t * std::sin(fluteTilt)};
    };
    auto [hlx, hly] = o.flute ? onFlute(1.1 * u) : std::pair<double, double>{-hx, hy};
    auto [hrx, hry] = o.flute ? onFlute(2.3 * u) : std::pair<double, double>{hx, hy};
    auto hand = [&](const std::string& slot, const std::string& bone, double x, double y) {
        b.part(slot, "hand", bone, x, y, int(0.8 * u), int(0.8 * u), [skin](cairo_t* cr, double w, double h) {
            circle(cr, w / 2, h / 2, w / 2 - 2);
            fillStroke(cr, skin, 2);
        });
    };
    // The forearms hang on the upper arm's bone, so the elbow cannot bend in an animation. They
    // have their own regions because their lengths differ, about 2.4 u on the left and 1.1 u on
    // the right; the upper arms share one, slightly stretched on the right.
    if (o.flute) {
        double elx = -1.0 * u, ely = F + 5.6 * u, erx = 2.15 * u, ery = F + 5.7 * u;
        limbBetween("arm_l", "arm", "arm_l", -sx, sy, elx, ely, 0.65 * u, skin);
        limbBetween("forearm_l", "forearm_l", "arm_l", elx, ely, hlx, hly, 0.6 * u, skin);
        limbBetween("arm_r", "arm", "arm_r", sx, sy, erx, ery, 0.65 * u, skin);
        limbBetween("forearm_r", "forearm_r", "arm_r", erx, ery, hrx, hry, 0.6 * u, skin);
    } else {
        limbBetween("arm_l", "arm", "arm_l", -sx, sy, hlx, hly, 0.65 * u, skin);
        limbBetween("arm_r", "arm", "arm_r", sx, sy, hrx, hry, 0.65 * u, skin);
        hand("hand_l", "arm_l", hlx, hly);
        hand("hand_r", "arm_r", hrx, hry);
    }
    if (o.outfits) {
        // Halfway between shoulder and hand, moved a little outwards and up: 1.725 u to the side
        // and 6.1 u above the feet.
        double bx = (sx + hx) / 2 + 0.1 * u, by = (sy + hy) / 2 + 0.4 * u;
        if (!girl) {
            variants("bajuband_l_h", "bajuband", "arm_l", -bx, by, 0.9 * u, 0.35 * u, true);
            variants("bajuband_r_h", "bajuband", "arm_r", bx, by, 0.9 * u, 0.35 * u, true);
        }
        variants("Bracelet_l_h", "Bracelet", "arm_l", -hx * 0.95, hy + 0.45 * u, 0.85 * u, 0.35 * u, true);
        variants("Bracelet_r_h", "Bracelet", "arm_r", hx * 0.95, hy + 0.45 * u, 0.85 * u, 0.35 * u, true);
        // the girl's dupatta lies over her shoulders under the necklaces, so both stay in sight
        if (girl) variants("Dupatta", "Dupatta", "torso", 0, F + 6.0 * u, 3.0 * u, 1.8 * u, true);
        variants("Short_n", "Short_n", "torso", 0, F + 6.45 * u, 1.6 * u, 0.9 * u, true);
        variants("Long_n", "Long_n", "torso", 0, F + 5.9 * u, 2.0 * u, 1.6 * u, false);
        if (!girl) {
            variants("Dupatta_l", "Dupatta_side", "torso", -1.0 * u, F + 5.6 * u, 0.7 * u, 2.8 * u, false);
            variants("Dupatta_r", "Dupatta_side", "torso", 1.0 * u, F + 5.6 * u, 0.7 * u, 2.8 * u, false);
        }
        variants("Flower_mala", "Flower_mala", "torso", 0, F + 6.1 * u, 2.4 * u, 1.8 * u, false);
    }
    // head: face without eyes; eyes, lids and mouth are their own slots
    b.part("head", "head", "head", 0, headY, int(2.8 * headR), int(2.8 * headR),
           [L, headR](cairo_t* cr, double w, double h) {
               Look l2 = L;
               drawHead(cr, l2, w / 2, h / 2 + headR * 0.15, headR, false, false);
               // paint over the drawn eyes and mouth with skin: they are animated slots
               double cx = w / 2, cy = h / 2 + headR * 0.15;
               for (int s = -1; s <= 1; s += 2) {
                   ellipse(cr, cx + s * headR * 0.47, cy + headR * 0.05, headR * 0.24, headR * 0.21);
                   setColor(cr, L.skin);
                   cairo_fill(cr);
               }
               ellipse(cr, cx, cy + headR * 0.55, headR * 0.36, headR * 0.2);
               setColor(cr, L.skin);
               cairo_fill(cr);
               // The whites stay in the head picture and are smaller than the closed lid, 0.2 by
               // 0.17 of the radius against 0.24 by 0.21, so the lid can hide them.
               for (int s = -1; s <= 1; s += 2) {
                   ellipse(cr, cx + s * headR * 0.47, cy + headR * 0.05, headR * 0.2, headR * 0.17);
                   fillStroke(cr, {1, 1, 1}, 2);
               }
           });
    // The 0.15 for the face centre plus the 0.05 by which the eye whites lie below it make the
    // 0.2.
    double eyeY = headY - 0.2 * headR;  // y up: the head region's centre sits 0.15 r above the face centre
    if (o.outfits) {
        variants("Iball", "Iball", "head", 0, eyeY, 1.35 * headR, 0.26 * headR, true);
    } else {
        b.part("Iball_0", "Iball_0", "head", 0, eyeY, int(1.35 * headR), int(0.26 * headR),
               [](cairo_t* cr, double w, double h) { garment(cr, "Iball", 0, w, h); });
    }
    Look LL = L;
    // An empty picture stands for open eyes, so a blink only has to swap two names. This call
    // makes the slot; the closed lid joins it with makeSlot false. The slot comes after the eyes
    // and so covers them.
    b.part("eyelid", "lid_open", "head", 0, eyeY, 2, 2, [](cairo_t*, double, double) {});
    b.part(
        "eyelid", "lid_closed", "head", 0, eyeY, int(1.5 * headR), int(0.5 * headR),
        [LL, headR](cairo_t* cr, double w, double h) {
            for (int s = -1; s <= 1; s += 2) {
                ellipse(cr, w / 2 + s * headR * 0.47, h / 2, headR * 0.24, headR * 0.21);
                setColor(cr, LL.skin);
                cairo_fill(cr);
                cairo_move_to(cr, w / 2 + s * headR * 0.47 - headR * 0.2, h / 2);
                cairo_curve_to(cr, w / 2 + s * headR * 0.47 - headR * 0.1, h / 2 + headR * 0.12,
                               w / 2 + s * headR * 0.47 + headR * 0.1, h / 2 + headR * 0.12,
                               w / 2 + s * headR * 0.47 + headR * 0.2, h / 2);
                setColor(cr, hex("3b2a20"));
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            }
        },
        0, true, false);
    // Matches the skin patch in the head: 0.15 for the face centre plus 0.55 makes 0.7 below the
    // region's centre.
    double mouthY = headY - 0.7 * headR;
    // Kind 0 is a line, 1 and 2 are filled shapes, 2 being deeper. Its control points lie below
    // the picture at 1.1 h, but the curve itself only reaches 0.875 h.
    auto mouth = [](int kind) {
        return [kind](cairo_t* cr, double w, double h) {
            if (kind == 0) {
                cairo_move_to(cr, w * 0.15, h * 0.3);
                cairo_curve_to(cr, w * 0.35, h * 0.8, w * 0.65, h * 0.8, w * 0.85, h * 0.3);
                setColor(cr, hex("8d3b2f"));
                cairo_set_line_width(cr, 4);
                cairo_stroke(cr);
            } else {
                cairo_move_to(cr, w * 0.1, h * 0.2);
                cairo_curve_to(cr, w * 0.3, kind == 2 ? h * 1.1 : h * 0.95, w * 0.7,
                               kind == 2 ? h * 1.1 : h * 0.95, w * 0.9, h * 0.2);
                cairo_close_path(cr);
                fillStroke(cr, hex("d84343"), 2);
            }
        };
    };
    b.part("mouth", "mouth_smile", "head", 0, mouthY, int(0.8 * headR), int(0.4 * headR), mouth(0));
    b.part("mouth", "mouth_happy", "head", 0, mouthY, int(0.8 * headR), int(0.4 * headR), mouth(1), 0, true,
           false);
    b.part("mouth", "mouth_laugh", "head", 0, mouthY, int(0.8 * headR), int(0.5 * headR), mouth(2), 0, true,
           false);
    if (o.outfits) {
        if (girl) {
            variants("Bindi", "Bindi", "head", 0, headY + 0.45 * headR, 0.25 * headR, 0.25 * headR, true);
            variants("N_r", "N_r", "head", 0.2 * headR, headY - 0.4 * headR, 0.3 * headR, 0.35 * headR,
                     false);
        } else {
            variants("Tilak", "Tilak", "head", 0, headY + 0.5 * headR, 0.25 * headR, 0.45 * headR, true);
        }
        variants("Earings", "Earings", "head", -1.0 * headR, headY - 0.35 * headR, 0.3 * headR, 0.55 * headR,
                 true);
        if (girl)
            variants("Chunri", "Chunri", "head", 0, headY + 0.75 * headR, 2.4 * headR, 1.0 * headR, false);
        variants("Crown", "Crown", "head", 0, headY + 1.2 * headR, 1.6 * headR, 0.8 * headR, false);
    }
    if (o.flute) {
        // The flute hangs on arm_r alone, so it stays in the left hand and at the lips only while
        // the arms keep still.
        auto [fcx, fcy] = onFlute(fluteLen / 2);
        b.part(
            "flute", "flute", "arm_r", fcx, fcy, int(fluteLen), int(0.3 * u),
            [](cairo_t* cr, double w, double h) {
                roundRect(cr, 2, 2, w - 4, h - 4, h / 2 - 2);
                fillStroke(cr, hex("8d6e63"), 2);
                for (int i = 0; i < 6; ++i) {
                    circle(cr, w * 0.35 + i * w * 0.09, h / 2, h * 0.18);
                    setColor(cr, hex("3e2723"));
                    cairo_fill(cr);
                }
            },
            -fluteTilt * 180 / kPi);
        // the fingers close over the flute
        hand("hand_l", "arm_l", hlx, hly);
        hand("hand_r", "arm_r", hrx, hry);
    }
    if (o.extras) {
        // Hung on the root, so the flowers stand still while the child moves, and added last, so
        // they cover the feet.
        b.part("Group-1", "group1", "root", 0, F + 0.3 * u, int(6 * u), int(1.4 * u),
               [](cairo_t* cr, double w, double h) {
                   for (int i = 0; i < 7; ++i) {
                       ellipse(cr, 38 + i * (w - 76) / 6, h - 26, 34, 22);
                       fillStroke(cr, hex("66bb6a"), 2);
                       flower(cr, 38 + i * (w - 76) / 6, h - 40, 14, i % 2 ? hex("f48fb1") : hex("fff176"),
                              hex("ff7043"));
                   }
               });
    }
}

// Idle-style motions shared by the child rigs.
void childAnims(Builder& b, bool outfits, bool seated, bool flute, double u) {
    // The first and last keys are equal, so the motion can loop without a jump. The arms open to
    // opposite sides, hence the opposite signs.
    auto breathe = [&](const std::string& a, double len) {
        b.scale(a, "torso", {{{0, 1, 1}, {len / 2, 1.02, 1.03}, {len, 1, 1}}});
        b.rotate(a, "head", {{0, 0}, {len / 2, 3}, {len, 0}});
        if (flute) return;  // the hands stay on the flute
        b.rotate(a, "arm_l", {{0, 0}, {len / 2, -4}, {len, 0}});
        b.rotate(a, "arm_r", {{0, 0}, {len / 2, 4}, {len, 0}});
    };
    auto blink = [&](const std::string& a, double len) {
        // The eyes close at 45 percent of the length for 0.15 seconds: in a 2 second idle from 0.9
        // to 1.05.
        b.attach(a, "eyelid", {{0, "lid_open"}, {len * 0.45, "lid_closed"}, {len * 0.45 + 0.15, "lid_open"}});
    };
    // A single key at 0 holds for the whole animation.
    auto face = [&](const std::string& a, const std::string& m) { b.attach(a, "mouth", {{0, m}}); };
    for (auto [name, len, eb, happy] :
         std::vector<std::tuple<std::string, double, bool, bool>>{{"Idle", 2.0, false, false},
                                                                  {"Idle_eb", 2.0, true, false},
                                                                  {"Idle_happy", 2.0, false, true},
                                                                  {"Idle_eb_happy", 2.0, true, true}}) {
        breathe(name, len);
        if (eb) blink(name, len);
        face(name, happy ? "mouth_happy" : "mouth_smile");
    }
    b.rotate("Laugh", "head", {{0, 0}, {0.25, 8}, {0.5, -6}, {0.75, 8}, {1.0, -6}, {1.5, 0}});
    b.translate("Laugh", "torso",
                {{{0, 0, 0}, {0.375, 0, 0.1 * u}, {0.75, 0, 0}, {1.125, 0, 0.1 * u}, {1.5, 0, 0}}});
    face("Laugh", "mouth_laugh");
    // The eyes stay shut until 1.2 and open before the head comes to rest at 1.5.
    b.attach("Laugh", "eyelid", {{0, "lid_closed"}, {1.2, "lid_open"}});
    struct LookDir {
        const char* n;
        double dx, dy, rot;
    };
    for (auto d : {LookDir{"Look_down", 0, -0.12, 0}, LookDir{"Look_left", -0.12, 0, 10},
                   LookDir{"Look_right", 0.12, 0, -10}, LookDir{"Look_up", 0, 0.12, 0}}) {
        // The head is there by 0.4, holds until 0.9 and is back at 1.2. The shift is 0.12 u, or
        // about 6.5 for the flute player with u = 54; counter-clockwise is positive, so 10 tips
        // the head to the left.
        b.translate(d.n, "head",
                    {{{0, 0, 0}, {0.4, d.dx * u, d.dy * u}, {0.9, d.dx * u, d.dy * u}, {1.2, 0, 0}}});
        b.rotate(d.n, "head", {{0, 0}, {0.4, d.rot}, {0.9, d.rot}, {1.2, 0}});
        face(d.n, "mouth_smile");
    }
    if (outfits) {
        // The right arm lifts with positive angles and the left with negative ones; both waves
        // rock between 100 and 120 before falling back.
        b.rotate("Random_1", "arm_r", {{0, 0}, {0.4, 120}, {0.6, 100}, {0.8, 120}, {1.0, 100}, {1.6, 0}});
        b.rotate("Random_2", "arm_l", {{0, 0}, {0.4, -120}, {0.6, -100}, {0.8, -120}, {1.0, -100}, {1.6, 0}});
        b.translate("Random_2", "hip", {{{0, 0, 0}, {0.8, 0, 0.15 * u}, {1.6, 0, 0}}});
        face("Random_1", "mouth_happy");
        face("Random_2", "mouth_happy");
        b.rotate("Walk", "leg_l", {{0, 15}, {0.5, -15}, {1.0, 15}});
        b.rotate("Walk", "leg_r", {{0, -15}, {0.5, 15}, {1.0, -15}});
        // Each arm swings against the leg on its own side. The hip rises at 0.25 and 0.75, as the
        // legs pass each other, which gives one bounce a step.
        b.rotate("Walk", "arm_l", {{0, -12}, {0.5, 12}, {1.0, -12}});
        b.rotate("Walk", "arm_r", {{0, 12}, {0.5, -12}, {1.0, 12}});
        b.translate("Walk", "hip",
                    {{{0, 0, 0}, {0.25, 0, 0.08 * u}, {0.5, 0, 0}, {0.75, 0, 0.08 * u}, {1.0, 0, 0}}});
    }
    if (seated) {
        // hung from the beam the ropes are about twice as long as the child's reach: these angles give
        // the seat the sideways travel it had on short ropes
        b.rotate("Swing_Idle", "swing", {{0, 0}, {0.5, 3}, {1.0, 0}});
        b.rotate("Swing", "swing",
                 {{0, 0}, {0.5, 12.5}, {1.0, 0}, {1.5, -12.5}, {2.0, 0}, {2.5, 7.5}, {3.0, 0}});
        // The legs turn against the swing, -20 where the seat is at 12.5, and come to rest with it
        // at 3.0.
        b.rotate("Swing", "leg_l", {{0, 0}, {0.5, -20}, {1.5, 20}, {2.5, -10}, {3.0, 0}});
        b.rotate("Swing", "leg_r", {{0, 0}, {0.5, -20}, {1.5, 20}, {2.5, -10}, {3.0, 0}});
        face("Swing", "mouth_laugh");
        b.rotate("Swing_Idle_eb", "swing", {{0, 0}, {0.75, -2.5}, {1.5, 0}});
        blink("Swing_Idle_eb", 1.5);
        face("Swing_Idle_eb", "mouth_happy");
    }
    if (flute) {
        struct F {
            const char* n;
            double len, nod;
            bool eb;
        };
        for (auto f :
             {F{"Fluit_idle", 1.6, 4, false}, F{"Fluit_idle_eb", 1.6, 4, true}, F{"Fluit_s_1", 1.2, 8, false},
              F{"Fluit_s_2", 1.2, 10, false}, F{"Fluit_s_3", 1.6, 6, true}, F{"Fluit_s_4", 2.0, 12, false}}) {
            // The nod goes one way by a quarter, back through 0 and the other way by 0.6 of it:
            // Fluit_s_1 has 8 at 0.3, 0 at 0.6 and -4.8 at 0.9, while the torso leans 3.2 at 0.6.
            b.rotate(f.n, "head",
                     {{0, 0}, {f.len / 4, f.nod}, {f.len / 2, 0}, {3 * f.len / 4, -f.nod * 0.6}, {f.len, 0}});
            // sway the whole upper body: hands, flute and lips stay together
            b.rotate(f.n, "torso", {{0, 0}, {f.len / 2, f.nod * 0.4}, {f.len, 0}});
            b.translate(f.n, "hip", {{{0, 0, 0}, {f.len / 2, 0, 0.06 * u}, {f.len, 0, 0}}});
            if (f.eb) blink(f.n, f.len);
            face(f.n, "mouth_smile");
        }
        // the garden player also stands happy and idles
    }
}

// --------------- animals ---------------

void cowRig(Builder& b) {
    // Laid out at full size, drawn at 0.8 towards its head's left: standing at its place in the
    // garden, the whole cow, tail and all, keeps inside the screen's right edge.
    b.k = 0.8;
    // oy stays 0, so heights shrink towards the ground and the hooves stay near it. The tail's
    // picture, laid out at x = 160, ends up at 71.
    b.ox = -285;
    b.bone("root", "", 0, 0, 0);
    b.bone("body", "root", -40, 230, 120);
    b.bone("head", "body", -220, 300, 60);
    b.bone("tail", "body", 120, 280, 80);
    // The pivots at 150 lie near the tops of the leg pictures, which reach from 5 to 155, so the
    // legs swing from the body.
    for (auto [n, x] :
         {std::pair<const char*, double>{"leg_fl", -170}, {"leg_fr", -120}, {"leg_bl", 40}, {"leg_br", 90}})
        b.bone(n, "body", x, 150, 140);
    RGB white = hex("fafafa");
    for (auto [n, x] :
         {std::pair<const char*, double>{"leg_fl", -170}, {"leg_fr", -120}, {"leg_bl", 40}, {"leg_br", 90}})
        b.part(n, "cow_leg", n, x, 80, 34, 150, [white](cairo_t* cr, double w, double h) {
            roundRect(cr, 2, 2, w - 4, h - 4, 12);
            fillStroke(cr, white, 3);
            roundRect(cr, 2, h - 24, w - 4, 22, 8);
            fillStroke(cr, hex("5d4037"), 2);
        });
    b.part("tail", "cow_tail", "tail", 160, 220, 30, 140, [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w / 2, 4);
        cairo_line_to(cr, w / 2, h - 20);
        setColor(cr, hex("8d6e63"));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        ellipse(cr, w / 2, h - 17, 12, 14);
        fillStroke(cr, hex("5d4037"), 2);
    });
    // a thick neck joins the head to the body; it turns with the head
    b.part(
        "neck", "cow_neck", "head", -200, 270, 84, 150,
        [white](cairo_t* cr, double w, double h) {
            roundRect(cr, 3, 3, w - 6, h - 6, (w - 6) / 2);
            fillStroke(cr, white, 3);
        },
        -45);
    // Added after legs, tail and neck, so it covers their inner ends; the head comes later and
    // lies over the neck.
    b.part("body", "cow_body", "body", -40, 240, 360, 200, [white](cairo_t* cr, double w, double h) {
        ellipse(cr, w / 2, h / 2, w / 2 - 4, h / 2 - 4);
        fillStroke(cr, white, 4);
        for (auto [x, y, r] : {std::array<double, 3>{0.3, 0.4, 0.13}, {0.62, 0.3, 0.1}, {0.7, 0.65, 0.12}}) {
            ellipse(cr, w * x, h * y, w * r, h * r * 1.2);
            fillStroke(cr, hex("5d4037"), 0);
        }
        ellipse(cr, w * 0.45, h * 0.92, 30, 14);
        fillStroke(cr, hex("f8bbd0"), 2);
    });
    b.part("head", "cow_head", "head", -235, 320, 150, 150, [](cairo_t* cr, double w, double h) {
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, w / 2 + s * w * 0.36, h * 0.28, w * 0.12, h * 0.08);
            fillStroke(cr, hex("fafafa"), 2);
            cairo_move_to(cr, w / 2 + s * w * 0.2, h * 0.15);
            cairo_line_to(cr, w / 2 + s * w * 0.3, 7);
            setColor(cr, hex("ffe082"));
            cairo_set_line_width(cr, 8);
            cairo_stroke(cr);
        }
        ellipse(cr, w / 2, h * 0.45, w * 0.36, h * 0.38);
        fillStroke(cr, hex("fafafa"), 3);
        ellipse(cr, w / 2, h * 0.75, w * 0.3, h * 0.18);
        fillStroke(cr, hex("f8bbd0"), 2);
        for (int s = -1; s <= 1; s += 2) {
            circle(cr, w / 2 + s * w * 0.1, h * 0.76, 5);
            setColor(cr, hex("5d4037"));
            cairo_fill(cr);
        }
    });
    b.part("eyes", "cow_eyes", "head", -235, 335, 90, 30, [](cairo_t* cr, double w, double h) {
        for (int s = -1; s <= 1; s += 2) {
            circle(cr, w / 2 + s * w * 0.25, h / 2, h * 0.4);
            fillStroke(cr, hex("212121"), 0);
            circle(cr, w / 2 + s * w * 0.25 + 3, h / 2 - 3, 3);
            fillStroke(cr, {1, 1, 1}, 0);
        }
    });
    // Same place and size as the open eyes, so the swap does not shift them. The slot already
    // exists and keeps cow_eyes as its setup picture.
    b.part(
        "eyes", "cow_eyes_closed", "head", -235, 335, 90, 30,
        [](cairo_t* cr, double w, double h) {
            for (int s = -1; s <= 1; s += 2) {
                cairo_move_to(cr, w / 2 + s * w * 0.25 - 10, h / 2);
                cairo_line_to(cr, w / 2 + s * w * 0.25 + 10, h / 2);
                setColor(cr, hex("212121"));
                cairo_set_line_width(cr, 4);
                cairo_stroke(cr);
            }
        },
        0, true, false);
    // Diagonal legs move together, fl with br and fr with bl, and the pairs are half a cycle
    // apart.
    b.rotate("Walk", "leg_fl", {{0, 18}, {0.5, -18}, {1.0, 18}});
    b.rotate("Walk", "leg_br", {{0, 18}, {0.5, -18}, {1.0, 18}});
    b.rotate("Walk", "leg_fr", {{0, -18}, {0.5, 18}, {1.0, -18}});
    b.rotate("Walk", "leg_bl", {{0, -18}, {0.5, 18}, {1.0, -18}});
    b.translate("Walk", "body", {{{0, 0, 0}, {0.25, 0, 8}, {0.5, 0, 0}, {0.75, 0, 8}, {1.0, 0, 0}}});
    b.rotate("Walk", "head", {{0, 0}, {0.5, 5}, {1.0, 0}});
    b.rotate("Random", "head", {{0, 0}, {0.2, 15}, {0.4, -15}, {0.6, 15}, {0.8, -10}, {1.5, 0}});
    b.rotate("Random", "tail", {{0, 0}, {0.3, 30}, {0.6, -30}, {0.9, 30}, {1.5, 0}});
    b.attach("Random", "eyes", {{0, "cow_eyes"}, {0.6, "cow_eyes_closed"}, {1.0, "cow_eyes"}});
    b.rotate("Idle_eb", "tail", {{0, 0}, {1.0, 20}, {2.0, 0}});
    b.scale("Idle_eb", "body", {{{0, 1, 1}, {1.0, 1.01, 1.03}, {2.0, 1, 1}}});
    b.attach("Idle_eb", "eyes", {{0, "cow_eyes"}, {1.2, "cow_eyes_closed"}, {1.35, "cow_eyes"}});
}

// The tail goes in first so that the fan stays behind the legs and the body. The head has no bone;
// it is part of the neck's picture and moves with it.
void peacockRig(Builder& b) {
    // faces left in its own space (the garden mirrors it)
    b.bone("root", "", 0, 0, 0);
    b.bone("body", "root", 80, 130, 80);
    b.bone("neck", "body", 10, 190, 60);
    b.bone("tail", "body", 150, 150, 120);
    b.bone("leg_l", "body", 60, 90, 80);
    b.bone("leg_r", "body", 100, 90, 80);
    b.part("tail", "fan", "tail", 170, 230, 340, 300, [](cairo_t* cr, double w, double h) {
        for (int i = 0; i < 13; ++i) {
            // With y down the angles from pi to 2 pi run over the top, so the 13 feathers fan out
            // from flat left through straight up to flat right. The seventh, at 1.5 pi, ends at
            // 0.1 h.
            double a = kPi * (1.0 + i / 12.0);
            double x = w / 2 + std::cos(a) * w * 0.42, y = h * 0.9 + std::sin(a) * h * 0.8;
            cairo_move_to(cr, w / 2, h * 0.9);
            cairo_line_to(cr, x, y);
            setColor(cr, hex("2e7d32"));
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
            ellipse(cr, x, y, 22, 26);
            fillStroke(cr, hex("26a69a"), 2);
            ellipse(cr, x, y, 11, 13);
            fillStroke(cr, hex("1a237e"), 0);
        }
    });
    for (auto [n, x] : {std::pair<const char*, double>{"leg_l", 60}, {"leg_r", 100}})
        b.part(n, "pc_leg", n, x, 45, 14, 90, limbDraw(hex("8d6e63")));
    b.part("body", "pc_body", "body", 80, 140, 150, 120, [](cairo_t* cr, double w, double h) {
        ellipse(cr, w / 2, h / 2, w / 2 - 3, h / 2 - 3);
        fillStroke(cr, hex("1565c0"), 3);
        ellipse(cr, w * 0.6, h * 0.55, w * 0.25, h * 0.25);
        fillStroke(cr, hex("00897b"), 2);
    });
    b.part("neck", "pc_neck", "neck", 0, 240, 70, 160, [](cairo_t* cr, double w, double h) {
        roundRect(cr, w * 0.3, h * 0.3, w * 0.4, h * 0.7 - 3, w * 0.2);
        fillStroke(cr, hex("1565c0"), 3);
        circle(cr, w * 0.45, h * 0.25, w * 0.3);
        fillStroke(cr, hex("1565c0"), 3);
        cairo_move_to(cr, w * 0.18, h * 0.24);
        cairo_line_to(cr, 0, h * 0.28);
        cairo_line_to(cr, w * 0.2, h * 0.32);
        fillStroke(cr, hex("ffb300"), 0);
        circle(cr, w * 0.38, h * 0.22, 5);
        setColor(cr, {1, 1, 1});
        cairo_fill(cr);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, w * 0.5, h * 0.1);
            cairo_line_to(cr, w * (0.4 + i * 0.12), 3);
            setColor(cr, hex("0d47a1"));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    });
    b.rotate("Walk", "leg_l", {{0, 20}, {0.5, -20}, {1.0, 20}});
    b.rotate("Walk", "leg_r", {{0, -20}, {0.5, 20}, {1.0, -20}});
    b.rotate("Walk", "neck", {{0, 0}, {0.25, 8}, {0.5, 0}, {0.75, 8}, {1.0, 0}});
    b.translate("Walk", "body", {{{0, 0, 0}, {0.25, 0, 5}, {0.5, 0, 0}, {0.75, 0, 5}, {1.0, 0, 0}}});
    // Two equal keys hold the tail folded through the walk. Folded means the same fan scaled to
    // 0.6 by 0.5, not another picture.
    b.scale("Walk", "tail", {{{0, 0.6, 0.5}, {1.0, 0.6, 0.5}}});
    // Opens from the folded size past full, to 1.15, and settles at 1.1. Feather_2 and Ramdom
    // begin and end at 1.1, so they can follow it without a jump.
    b.scale("Feather_1", "tail", {{{0, 0.6, 0.5}, {0.8, 1.15, 1.15}, {1.2, 1.1, 1.1}}});
    b.rotate("Feather_1", "neck", {{0, 0}, {0.6, -10}, {1.2, 0}});
    b.scale("Feather_2", "tail", {{{0, 1.1, 1.1}, {0.6, 1.15, 1.15}, {1.2, 1.1, 1.1}}});
    b.rotate("Feather_2", "tail",
             {{0, 0}, {0.15, 4}, {0.3, -4}, {0.45, 4}, {0.6, -4}, {0.75, 4}, {0.9, -4}, {1.2, 0}});
    b.scale("Ramdom", "tail", {{{0, 1.1, 1.1}, {1.0, 1.05, 1.12}, {2.0, 1.1, 1.1}}});
    b.rotate("Ramdom", "neck", {{0, 0}, {0.3, -25}, {0.5, 0}, {0.8, -25}, {1.0, 0}, {2.0, 0}});
    b.rotate("Ramdom", "tail", {{0, 0}, {1.0, 5}, {2.0, 0}});
    // Folded as in Walk, so changing between the two does not make the tail jump.
    b.scale("Idle_normal", "tail", {{{0, 0.6, 0.5}, {2.0, 0.6, 0.5}}});
    b.rotate("Idle_normal", "neck", {{0, 0}, {1.0, 6}, {2.0, 0}});
    b.scale("Idle_normal", "body", {{{0, 1, 1}, {1.0, 1.02, 1.04}, {2.0, 1, 1}}});
}

}  // namespace

// Builds the rig that the entry's rig value names and saves it as three files, .png, .atlas and
// .json, under the entry's name. A missing or unknown rig throws before anything is written. c
// chooses a child's look and has no effect on the animals.
void makeSkeleton(const Entry& e, const std::string& packDir) {
    Builder b;
    std::string rig = e.get("rig");
    int c = e.getInt("c", 1);
    double w = 400, h = 900;
    if (rig == "dress") {
        ChildOpts o;
        o.c = c;
        o.H = 900;
        o.outfits = true;
        childRig(b, o);
        // The last argument must be the same u that childRig() works out from H, or the moves
        // would not fit the body's size.
        childAnims(b, true, false, false, o.H / 10);
        w = 500;
        h = 950;
    } else if (rig == "swing") {
        ChildOpts o;
        o.c = c;
        o.H = 560;
        o.feet = 0;
        o.seated = true;
        // seated: hips sit on the seat at 2.4 u, so shift the body down onto it
        childRig(b, o);
        childAnims(b, false, true, false, o.H / 10);
        w = 600;
        h = 1150;
    } else if (rig == "flute" || rig == "main" || rig == "mini") {
        ChildOpts o;
        o.c = c;
        o.flute = true;
        o.extras = rig == "main";
        // These heights give a u of 48 for main, 30 for mini and 54 for flute.
        o.H = rig == "main" ? 480 : rig == "mini" ? 300 : 540;
        // main stands at 120 whatever the entry says; the other two take their ground height from
        // the feet value, 0 if it is missing.
        o.feet = rig == "main" ? 120 : double(e.getInt("feet", 0));
        childRig(b, o);
        childAnims(b, false, false, true, o.H / 10);
        if (rig == "mini") {
            b.rotate("Idle_eb_n_hend", "head", {{0, 0}, {0.75, 4}, {1.5, 0}});
            b.scale("Idle_eb_n_hend", "torso", {{{0, 1, 1}, {0.75, 1.02, 1.03}, {1.5, 1, 1}}});
            b.attach("Idle_eb_n_hend", "eyelid", {{0, "lid_open"}, {0.8, "lid_closed"}, {0.95, "lid_open"}});
            // The hop is given directly, not in u: 40 is a third more than the mini child's u of
            // 30.
            b.translate("Random", "hip",
                        {{{0, 0, 0}, {0.25, 0, 40}, {0.5, 0, 0}, {0.75, 0, 40}, {1.0, 0, 0}}});
            b.rotate("Random", "arm_l", {{0, 0}, {0.25, -130}, {0.5, -110}, {0.75, -130}, {1.0, 0}});
            b.rotate("Random", "arm_r", {{0, 0}, {0.25, 130}, {0.5, 110}, {0.75, 130}, {1.0, 0}});
            b.attach("Random", "mouth", {{0, "mouth_laugh"}});
        }
        w = 400;
        h = o.H + 60;
    } else if (rig == "cow") {
        cowRig(b);
        w = 460;
        h = 470;
    } else if (rig == "peacock") {
        peacockRig(b);
        w = 380;
        h = 420;
    } else {
        throw std::runtime_error("unknown rig '" + rig + "'");
    }
    b.write(e.name, packDir, w, h);
}

}  // namespace assetgen
