/*
 * Turns a dump of the running scene into the next random event, written as script lines. The next
 * method collects the boxes worth touching, draws a kind of event by weight, and fills in points
 * and times through small helpers that all draw from the one generator. Each draw moves that
 * generator on, so adding, removing or reordering draws changes the events that follow for a given
 * seed. Every event ends with a wait, which the monkey run relies on to see whether the game's
 * clock moves.
 */
#include "monkey_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

using nlohmann::ordered_json;

// What one event is, by weight (out of the sum). Taps on nodes dominate, as a child pokes at
// what it sees; the rest keeps every other kind of input coming.
enum class Kind { TapNode, TapAnywhere, DoubleTap, Drag, Swipe, LongPress, Back, Background, Wait, Relaunch };
struct Weighted {
    Kind kind;
    int weight;
};
// The weights add up to 100, so each reads as a percentage, but next sums them itself and other
// totals work as well.
constexpr Weighted kMix[] = {
    {Kind::TapNode, 40}, {Kind::TapAnywhere, 8}, {Kind::DoubleTap, 5}, {Kind::Drag, 12},
    {Kind::Swipe, 8},    {Kind::LongPress, 5},   {Kind::Back, 7},      {Kind::Background, 3},
    {Kind::Wait, 11},    {Kind::Relaunch, 1},
};

// A box covering more than this share of the screen is a backdrop: random points reach it anyway.
constexpr double kBackdropShare = 0.6;

// The cast drops any fraction. Callers pass points that are already inside the screen, so no
// coordinate is negative.
std::string point(eng::Vec2 p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d %d", int(p.x), int(p.y));
    return buf;
}

// Walks the tree and adds a box for each node worth a tap. The root is never a target itself, but
// its children are. A hidden node ends the walk of its branch, while a fully transparent one is
// only left out and its children are still visited.
void collect(const ordered_json& n, bool isRoot, eng::Size screen, std::vector<eng::Rect>& out) {
    if (!n.is_object() || !n.value("visible", true)) return;  // nor anything below it
    const auto at = n.find("box");
    const ordered_json& box = at != n.end() ? *at : n;
    if (!isRoot && n.value("opacity", 255) > 0 && box.is_array() && box.size() == 4 &&
        std::all_of(box.begin(), box.end(), [](const ordered_json& v) { return v.is_number(); })) {
        // Clipped to the screen, in whole units a tap can land on.
        const float x0 = std::max(0.f, std::ceil(box[0].get<float>()));
        const float y0 = std::max(0.f, std::ceil(box[1].get<float>()));
        const float x1 = std::min(screen.width - 1, std::floor(box[2].get<float>()));
        const float y1 = std::min(screen.height - 1, std::floor(box[3].get<float>()));
        // The +1 counts both edge units. On a 768x1024 screen a full-width box 614 units high has
        // a share of 0.5996 and is kept, while one 615 high has 0.6006 and is dropped.
        const double share =
            double(x1 - x0 + 1) * double(y1 - y0 + 1) / (double(screen.width) * screen.height);
        // A box wholly off the screen comes out of the clipping with its edges crossed and is left
        // out here.
        if (x0 <= x1 && y0 <= y1 && share <= kBackdropShare) out.emplace_back(x0, y0, x1 - x0, y1 - y0);
    }
    if (const auto kids = n.find("children"); kids != n.end() && kids->is_array())
        for (const ordered_json& c : *kids) collect(c, false, screen, out);
}

eng::Vec2 onScreen(eng::Vec2 p, eng::Size screen) {
    return {std::clamp(p.x, 0.f, screen.width - 1), std::clamp(p.y, 0.f, screen.height - 1)};
}

// Hashes the name and folds it into the seed, so that runs with one seed but different first
// screens do not share a stream.
uint64_t mix(uint64_t seed, std::string_view name) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (const unsigned char c : name) h = (h ^ c) * 0x100000001b3ull;
    return seed ^ h;
}

}  // namespace

MonkeyStream::MonkeyStream(uint64_t seed, std::string_view firstScreen) : gen_(mix(seed, firstScreen)) {}

// Both ends are included, and lo must not exceed hi. The span is worked out in 64 bits, so a wide
// int range cannot overflow.
int MonkeyStream::intIn(int lo, int hi) { return lo + int(gen_() % uint64_t(int64_t(hi) - lo + 1)); }

eng::Vec2 MonkeyStream::pointIn(const eng::Rect& r) {
    // Braces evaluate from left to right, so x is always drawn before y.
    return {float(intIn(int(r.minX()), int(r.maxX()))), float(intIn(int(r.minY()), int(r.maxY())))};
}

// Needs a screen of at least 1 by 1 unit, since a smaller one would hand intIn an empty range.
eng::Vec2 MonkeyStream::anywhere(eng::Size screen) {
    return pointIn(eng::Rect(0, 0, screen.width - 1, screen.height - 1));
}

// Working in whole hundredths keeps the text exact: 15 gives 0.15 and 6000 gives 60.00.
std::string MonkeyStream::seconds(int loHundredths, int hiHundredths) {
    const int h = intIn(loHundredths, hiHundredths);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d", h / 100, h % 100);
    return buf;
}

std::vector<eng::Rect> MonkeyStream::targets(const ordered_json& root, eng::Size screen) {
    std::vector<eng::Rect> out;
    if (screen.width >= 1 && screen.height >= 1) collect(root, true, screen, out);
    return out;
}

std::vector<std::string> MonkeyStream::next(const ordered_json& scene, eng::Size screen) {
    static const ordered_json kNothing = ordered_json::object();
    const auto root = scene.find("root");
    const std::vector<eng::Rect> boxes = targets(root != scene.end() ? *root : kNothing, screen);
    // A point on a node when there is one, else anywhere.
    auto onNode = [&] {
        // Each box is equally likely whatever its size, so a small button is hit as often as a
        // large panel.
        return boxes.empty() ? anywhere(screen) : pointIn(boxes[intIn(0, int(boxes.size()) - 1)]);
    };

    int total = 0;
    for (const Weighted& w : kMix) total += w.weight;
    int pick = intIn(0, total - 1);
    Kind kind = kMix[0].kind;
    // Takes off each weight until the pick falls inside one. A pick of 50 leaves 10 after TapNode
    // and 2 after TapAnywhere, which is below 5, so it is a DoubleTap.
    for (const Weighted& w : kMix) {
        if (pick < w.weight) {
            kind = w.kind;
            break;
        }
        pick -= w.weight;
    }

    std::vector<std::string> lines;
    switch (kind) {
        case Kind::TapNode:
            lines.push_back("tap " + point(onNode()));
            break;
        case Kind::TapAnywhere:
            lines.push_back("tap " + point(anywhere(screen)));
            break;
        case Kind::DoubleTap: {
            // The point is drawn once and used for both taps, so they land on the same spot. Half
            // the time there is no wait between them.
            const std::string p = point(onNode());
            lines.push_back("tap " + p);
            if (intIn(0, 1)) lines.push_back("wait " + seconds(1, 15));
            lines.push_back("tap " + p);
            break;
        }
        case Kind::Drag:
            lines.push_back("drag " + point(onNode()) + " " + point(anywhere(screen)) + " " +
                            seconds(15, 150));
            break;
        case Kind::Swipe: {
            // Long and quick, mostly along one axis, as page views and lists are flicked.
            const eng::Vec2 from = onNode();
            const bool across = intIn(0, 1) == 1;
            const float reach = float(intIn(150, 600)) * (intIn(0, 1) ? 1.f : -1.f);
            eng::Vec2 to = from;
            (across ? to.x : to.y) += reach;
            (across ? to.y : to.x) += float(intIn(-40, 40));
            // The end is pulled back onto the screen, so a swipe that starts near an edge may be
            // much shorter than its drawn reach.
            lines.push_back("drag " + point(from) + " " + point(onScreen(to, screen)) + " " + seconds(5, 30));
            break;
        }
        case Kind::LongPress: {
            const eng::Vec2 at = onNode();
            lines.push_back("press " + point(at));
            lines.push_back("wait " + seconds(40, 250));
            if (intIn(0, 1)) {
                const eng::Vec2 wobble(float(intIn(-30, 30)), float(intIn(-30, 30)));
                lines.push_back("move " + point(onScreen(at + wobble, screen)));
            }
            // The release uses the first point even after the wobble, so the finger may come up
            // away from where it last moved.
            lines.push_back("release " + point(at));
            break;
        }
        case Kind::Back:
            lines.push_back("key back");
            break;
        case Kind::Background: {
            // Sometimes with a finger still down, which the device cancels.
            const bool held = intIn(0, 2) == 0;
            const eng::Vec2 at = onNode();
            if (held) lines.push_back("press " + point(at));
            lines.push_back("background");
            lines.push_back("wait " + seconds(50, 6000));
            lines.push_back("foreground");
            // The release is sent after the return to the foreground, so the game also meets a
            // finger lifting from a touch that the trip had cut short.
            if (held) lines.push_back("release " + point(at));
            break;
        }
        case Kind::Wait:
            lines.push_back("wait " + seconds(50, 800));
            break;
        case Kind::Relaunch:
            lines.push_back("relaunch");
            break;
    }
    lines.push_back("wait " + seconds(2, 60));
    return lines;
}

}  // namespace app
