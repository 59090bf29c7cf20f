// Every picture of the pack, chosen by the entry's "art" parameter.
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

#include "canvas.h"
#include "gen.h"
#include "kid.h"

namespace assetgen {

namespace {

using Fn = std::function<void(const Entry&, cairo_t*, double, double)>;

// The entry's "col" parameter as a colour. The fallback stands in only when the entry has none;
// text that hex cannot read gives hex's grey instead.
RGB col(const Entry& e, const char* fallback = "ff8a00") { return hex(e.get("col", fallback)); }

// Filled at start-up rather than at compile time, since hex is an ordinary function. The order
// matters: variant numbers in the entries and in the level plates pick colours by position.
const RGB kPalette[6] = {hex("e53935"), hex("1e88e5"), hex("43a047"),
                         hex("8e24aa"), hex("fb8c00"), hex("00acc1")};
// Variants count from 1 and wrap round after six: 1 gives index 6 % 6 = 0, 6 gives 11 % 6 = 5, and
// 7 is back at 0. Variant 0 lands on index 5 as well, so loops that start from 0 work too. Adding
// 5 rather than subtracting 1 is what keeps 0 from giving a negative index.
RGB variant(int v) { return kPalette[(v + 5) % 6]; }

// y in layer units for the 768 x 1300 full-screen pictures (centred at layer y 512).
double LY(double y) { return 1162 - y; }

// The level card's round hole (LSBack.png, 276 x 360) through which the plate's number shows: under
// the preview window's lower right corner, where no level's moving preview reaches.
constexpr double kCardNumberX = 230, kCardNumberY = 331, kCardNumberR = 23;

// Draws a symbol centred on (cx, cy), with s as its nominal size; parts may reach a little past s
// / 2. All lengths are shares of s, so one routine serves every button size. An icon name outside
// the chain draws nothing and raises no error, which leaves a plain button. Colour and line width
// stay changed on the context afterwards.
void iconShape(cairo_t* cr, const std::string& icon, double cx, double cy, double s) {
    RGB w{1, 1, 1};
    double lw = s * 0.1;
    cairo_set_line_width(cr, lw);
    if (icon == "next" || icon == "play") {
        cairo_move_to(cr, cx - s * 0.35, cy - s * 0.45);
        cairo_line_to(cr, cx + s * 0.5, cy);
        cairo_line_to(cr, cx - s * 0.35, cy + s * 0.45);
        cairo_close_path(cr);
        fillStroke(cr, w, 0);
    } else if (icon == "levels") {
        // The index splits into column i % 2 and row i / 2. Square 3 is column 1, row 1, so it
        // starts at cx + 0.05 s and ends at cx + 0.45 s, while square 0 ends at cx - 0.05 s: a gap
        // of 0.1 s between them.
        for (int i = 0; i < 4; ++i) {
            roundRect(cr, cx - s * 0.45 + (i % 2) * s * 0.5, cy - s * 0.45 + (i / 2) * s * 0.5, s * 0.4,
                      s * 0.4, s * 0.08);
            fillStroke(cr, w, 0);
        }
    } else if (icon == "more") {
        // A plus sign made of two crossing bars of equal length, each filled by itself. Both are
        // opaque white, so the overlap in the middle does not show.
        roundRect(cr, cx - s * 0.12, cy - s * 0.5, s * 0.24, s, s * 0.1);
        fillStroke(cr, w, 0);
        roundRect(cr, cx - s * 0.5, cy - s * 0.12, s, s * 0.24, s * 0.1);
        fillStroke(cr, w, 0);
    } else if (icon == "game") {
        roundRect(cr, cx - s * 0.55, cy - s * 0.3, s * 1.1, s * 0.6, s * 0.28);
        fillStroke(cr, w, 0);
        setColor(cr, hex("37474f"));
        // The two bars of the direction cross go into one path and are filled together, followed
        // by the two buttons on the right half of the pad.
        cairo_rectangle(cr, cx - s * 0.38, cy - s * 0.05, s * 0.26, s * 0.1);
        cairo_rectangle(cr, cx - s * 0.3, cy - s * 0.13, s * 0.1, s * 0.26);
        cairo_fill(cr);
        circle(cr, cx + s * 0.22, cy - s * 0.06, s * 0.07);
        circle(cr, cx + s * 0.36, cy + s * 0.08, s * 0.07);
        cairo_fill(cr);
    } else if (icon == "home") {
        // Roof and walls are one outline. The roof reaches 0.5 s to each side and the walls 0.35
        // s, so the two short horizontal steps at cy form eaves of 0.15 s.
        cairo_move_to(cr, cx, cy - s * 0.5);
        cairo_line_to(cr, cx + s * 0.5, cy);
        cairo_line_to(cr, cx + s * 0.35, cy);
        cairo_line_to(cr, cx + s * 0.35, cy + s * 0.45);
        cairo_line_to(cr, cx - s * 0.35, cy + s * 0.45);
        cairo_line_to(cr, cx - s * 0.35, cy);
        cairo_line_to(cr, cx - s * 0.5, cy);
        cairo_close_path(cr);
        fillStroke(cr, w, 0);
    } else if (icon == "close") {
        setColor(cr, w);
        cairo_set_line_width(cr, s * 0.2);
        // Each move_to starts a separate segment, so a single stroke draws both diagonals with no
        // line joining them.
        cairo_move_to(cr, cx - s * 0.35, cy - s * 0.35);
        cairo_line_to(cr, cx + s * 0.35, cy + s * 0.35);
        cairo_move_to(cr, cx + s * 0.35, cy - s * 0.35);
        cairo_line_to(cr, cx - s * 0.35, cy + s * 0.35);
        cairo_stroke(cr);
    } else if (icon == "replay") {
        setColor(cr, w);
        cairo_set_line_width(cr, s * 0.16);
        // With y pointing down, cairo's angles grow clockwise on the screen. The arc runs from 0.3
        // to 2 pi - 0.6 and so leaves a gap of 0.9 radians at the right, where the arrowhead below
        // is placed. The path is empty at this point; otherwise cairo_arc would first draw a line
        // to the arc's start.
        cairo_arc(cr, cx, cy, s * 0.35, 0.3, 2 * kPi - 0.6);
        cairo_stroke(cr);
        cairo_move_to(cr, cx + s * 0.35 + s * 0.22, cy - s * 0.2);
        cairo_line_to(cr, cx + s * 0.35 - s * 0.2, cy - s * 0.25);
        cairo_line_to(cr, cx + s * 0.32, cy + s * 0.12);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (icon == "soundon" || icon == "soundoff") {
        // The speaker's body is common to both states. Only the part to the right of the cone,
        // waves or cross, depends on the icon name.
        cairo_move_to(cr, cx - s * 0.5, cy - s * 0.18);
        cairo_line_to(cr, cx - s * 0.25, cy - s * 0.18);
        cairo_line_to(cr, cx + s * 0.05, cy - s * 0.45);
        cairo_line_to(cr, cx + s * 0.05, cy + s * 0.45);
        cairo_line_to(cr, cx - s * 0.25, cy + s * 0.18);
        cairo_line_to(cr, cx - s * 0.5, cy + s * 0.18);
        cairo_close_path(cr);
        fillStroke(cr, w, 0);
        setColor(cr, w);
        cairo_set_line_width(cr, s * 0.09);
        if (icon == "soundon") {
            // Both waves are centred on the cone's mouth and open about 46 degrees above and below
            // the horizontal. Each is stroked before the next begins, since an arc added to an
            // unfinished path would be tied to it by a line.
            cairo_arc(cr, cx + s * 0.05, cy, s * 0.25, -0.8, 0.8);
            cairo_stroke(cr);
            cairo_arc(cr, cx + s * 0.05, cy, s * 0.42, -0.8, 0.8);
            cairo_stroke(cr);
        } else {
            // The cross replaces the white set above with red and uses a thicker line, 0.14 s
            // instead of 0.09 s. It lies wholly to the right of the cone, from 0.15 s to 0.5 s.
            setColor(cr, hex("e53935"));
            cairo_set_line_width(cr, s * 0.14);
            cairo_move_to(cr, cx + s * 0.15, cy - s * 0.25);
            cairo_line_to(cr, cx + s * 0.5, cy + s * 0.25);
            cairo_move_to(cr, cx + s * 0.5, cy - s * 0.25);
            cairo_line_to(cr, cx + s * 0.15, cy + s * 0.25);
            cairo_stroke(cr);
        }
    } else if (icon == "people") {
        // Two small children side by side. For the second one only the look and the centre are set
        // again; the head height, head size and feet line carry over from the first.
        Kid k;
        k.c = 1;
        k.cx = cx - s * 0.22;
        k.headY = cy - s * 0.22;
        k.headR = s * 0.17;
        k.feetY = cy + s * 0.5;
        drawKid(cr, k);
        k.c = 2;
        k.cx = cx + s * 0.22;
        drawKid(cr, k);
    } else if (icon == "flower") {
        flower(cr, cx, cy, s * 0.5, hex("ff80ab"), hex("ffd54f"));
    } else if (icon == "swing") {
        // Ropes first, then the seat: the ropes run down to 0.2 s while the seat starts at 0.15 s,
        // so the board hides their ends. The flowers go on last and sit on top of the ropes.
        setColor(cr, w);
        cairo_set_line_width(cr, s * 0.07);
        cairo_move_to(cr, cx - s * 0.3, cy - s * 0.5);
        cairo_line_to(cr, cx - s * 0.3, cy + s * 0.2);
        cairo_move_to(cr, cx + s * 0.3, cy - s * 0.5);
        cairo_line_to(cr, cx + s * 0.3, cy + s * 0.2);
        cairo_stroke(cr);
        roundRect(cr, cx - s * 0.45, cy + s * 0.15, s * 0.9, s * 0.18, s * 0.06);
        fillStroke(cr, hex("8d6e63"), s * 0.03);
        flower(cr, cx - s * 0.3, cy - s * 0.2, s * 0.14, hex("ff80ab"), hex("ffd54f"));
        flower(cr, cx + s * 0.3, cy - s * 0.2, s * 0.14, hex("ff80ab"), hex("ffd54f"));
    } else if (icon == "cow") {
        ellipse(cr, cx, cy + s * 0.05, s * 0.45, s * 0.38);
        fillStroke(cr, w, s * 0.03);
        circle(cr, cx - s * 0.15, cy - s * 0.05, s * 0.08);
        circle(cr, cx + s * 0.15, cy - s * 0.05, s * 0.08);
        setColor(cr, hex("212121"));
        cairo_fill(cr);
        ellipse(cr, cx, cy + s * 0.25, s * 0.28, s * 0.16);
        fillStroke(cr, hex("f8bbd0"), s * 0.02);
        // The step of 2 makes sgn take just -1 and 1, so the same lines draw the left piece and
        // its mirror image. This idiom recurs for pairs all through these routines.
        for (int sgn = -1; sgn <= 1; sgn += 2) {
            ellipse(cr, cx + sgn * s * 0.38, cy - s * 0.3, s * 0.08, s * 0.16);
            fillStroke(cr, hex("fff3e0"), s * 0.02);
        }
    } else if (icon == "peacock") {
        // Seven tail feathers fan out from -0.9 pi to -0.1 pi in steps of 24 degrees. Negative
        // angles lie above the centre because y grows downwards, and feather 3 at -0.5 pi points
        // straight up. Body and head are drawn after the fan so that they stand in front of it.
        for (int i = 0; i < 7; ++i) {
            double a = -kPi * 0.9 + i * kPi * 0.8 / 6;
            ellipse(cr, cx + std::cos(a) * s * 0.35, cy + std::sin(a) * s * 0.35, s * 0.12, s * 0.12);
            fillStroke(cr, hex("26a69a"), s * 0.02);
            circle(cr, cx + std::cos(a) * s * 0.35, cy + std::sin(a) * s * 0.35, s * 0.05);
            fillStroke(cr, hex("1a237e"), 0);
        }
        ellipse(cr, cx, cy + s * 0.1, s * 0.13, s * 0.25);
        fillStroke(cr, hex("1565c0"), s * 0.02);
        circle(cr, cx, cy - s * 0.2, s * 0.1);
        fillStroke(cr, hex("1565c0"), s * 0.02);
    } else if (icon == "pigeon") {
        ellipse(cr, cx, cy + s * 0.1, s * 0.38, s * 0.25);
        fillStroke(cr, hex("eceff1"), s * 0.03);
        circle(cr, cx + s * 0.3, cy - s * 0.15, s * 0.15);
        fillStroke(cr, hex("eceff1"), s * 0.03);
        // The beak's path is left open on purpose of its fill: cairo closes an open outline by
        // itself when filling, and with an edge width of 0 no missing side can be seen.
        cairo_move_to(cr, cx + s * 0.44, cy - s * 0.18);
        cairo_line_to(cr, cx + s * 0.56, cy - s * 0.12);
        cairo_line_to(cr, cx + s * 0.44, cy - s * 0.1);
        fillStroke(cr, hex("ff9800"), 0);
        circle(cr, cx + s * 0.32, cy - s * 0.18, s * 0.03);
        setColor(cr, hex("212121"));
        cairo_fill(cr);
    } else if (icon == "x1" || icon == "x2") {
        text(cr, icon == "x1" ? "1x" : "2x", cx, cy, s * 1.1, s * 0.8, w, true, hex("3e2723"), 0.08);
    }
}

// Paints a button plate over the whole picture: a darker copy of the shape set lower, the coloured
// face, then a translucent white gloss on the upper part. The round form takes its radius from the
// shorter side. Callers draw their symbol or label afterwards, on top of the gloss.
void button(cairo_t* cr, double W, double H, RGB c, bool round) {
    double m = 4;
    if (round) {
        // The darker disc is 3 lower and 1 larger than the face. In a 100 x 100 picture it reaches
        // down to y 98 and the face to y 94, so a lip of 4 is left at the bottom as the button's
        // thickness.
        circle(cr, W / 2, H / 2 + 2, std::min(W, H) / 2 - m);
        setColor(cr, darker(c, 0.4));
        cairo_fill(cr);
        circle(cr, W / 2, H / 2 - 1, std::min(W, H) / 2 - m - 1);
        fillStroke(cr, c, 0);
        ellipse(cr, W / 2, H * 0.33, W * 0.3, H * 0.12);
        setColor(cr, {1, 1, 1}, 0.3);
        cairo_fill(cr);
    } else {
        // The dark plate ends at H - 1 and the face at H - 7, which leaves a lip of 6 along the
        // lower edge. The margin m keeps both clear of the picture's sides, and the corner radius
        // follows the height, so long buttons keep small corners.
        roundRect(cr, m, m + 3, W - 2 * m, H - 2 * m, H * 0.25);
        setColor(cr, darker(c, 0.4));
        cairo_fill(cr);
        roundRect(cr, m, m, W - 2 * m, H - 2 * m - 3, H * 0.25);
        fillStroke(cr, c, 0);
        roundRect(cr, m + 8, m + 5, W - 2 * m - 16, (H - 2 * m) * 0.35, H * 0.15);
        setColor(cr, {1, 1, 1}, 0.25);
        cairo_fill(cr);
    }
}

// Fills the picture from top to bottom with a vertical gradient, so it has to be the first layer.
// The rectangle is laid down beforehand because vGradient takes only the two heights and no box of
// its own.
void sky(cairo_t* cr, double W, double H, RGB top, RGB bottom) {
    cairo_rectangle(cr, 0, 0, W, H);
    vGradient(cr, 0, H, top, bottom);
}

// Three puffs and a flat base go into a single path that is filled once. Filling them one by one
// would show the overlaps as whiter patches whenever a is below 1. The cloud reaches a little over
// 0.9 s to each side of cx.
void cloud(cairo_t* cr, double cx, double cy, double s, double a = 0.95) {
    circle(cr, cx - s * 0.5, cy, s * 0.4);
    circle(cr, cx, cy - s * 0.25, s * 0.5);
    circle(cr, cx + s * 0.55, cy, s * 0.38);
    roundRect(cr, cx - s * 0.9, cy - s * 0.05, s * 1.8, s * 0.42, s * 0.2);
    setColor(cr, {1, 1, 1}, a);
    cairo_fill(cr);
}

// A rolling ground line with one and a half waves across the width. The factor 0.5 + 0.5 sin stays
// between 0 and 1, so y is the lowest the line gets and y - amp the highest. Different phases keep
// two ranges in one picture from running in step.
void hills(cairo_t* cr, double W, double y, double amp, RGB c, double phase) {
    cairo_move_to(cr, 0, y);
    for (double x = 0; x <= W; x += 8)
        cairo_line_to(cr, x, y - amp * (0.5 + 0.5 * std::sin(x / W * 2 * kPi * 1.5 + phase)));
    cairo_line_to(cr, W, 3000);
    cairo_line_to(cr, 0, 3000);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill(cr);
}

// Lays a checkerboard of 64 x 64 tiles from y0 down. The last row may reach past y1, which does no
// harm to the present callers because they pass the picture's height and the rest falls outside
// it.
void tileFloor(cairo_t* cr, double W, double y0, double y1, RGB a, RGB b) {
    for (double y = y0; y < y1; y += 64)
        for (double x = 0; x < W; x += 64) {
            cairo_rectangle(cr, x, y, 64, 64);
            // Column plus row decides the colour. Rows count from y0, not from the top of the
            // picture, so the tile at x 0 in the first row has colour b whatever y0 is: (0 + 0) %
            // 2 is 0.
            setColor(cr, (int(x / 64) + int((y - y0) / 64)) % 2 ? a : b);
            cairo_fill(cr);
        }
}

// Full-screen scenes, one per "theme", painted back to front: sky, far things, ground, then
// details. Heights inside LY are layer units and grow upwards, so LY(900) is image y 262 and
// LY(150) is 1012. Most x values are fixed for a width of 768, and a picture of another size would
// not scale. A theme outside the chain throws at the end.
void background(const Entry& e, cairo_t* cr, double W, double H) {
    std::string t = e.get("theme");
    if (t == "dawn") {
        sky(cr, W, H, hex("ffb3c7"), hex("ffe0b2"));
        circle(cr, W * 0.75, LY(900), 70);
        setColor(cr, hex("fff59d"));
        cairo_fill(cr);
        // Every second cloud sits 160 layer units higher, which spreads five clouds over two rows
        // without a table of positions.
        for (int i = 0; i < 5; ++i) cloud(cr, 80 + i * 160, LY(700 + (i % 2) * 160), 70, 0.7);
        // The far, paler range comes first, so the nearer and darker one overlaps its foot.
        hills(cr, W, LY(250), 60, hex("aed581"), 0);
        hills(cr, W, LY(150), 40, hex("7cb342"), 2);
    } else if (t == "title") {
        sky(cr, W, H, hex("4fc3f7"), hex("e1f5fe"));
        // Twelve rays start every 30 degrees and are 15 degrees wide, so rays and gaps are equal.
        // The radius of 1200 carries them past the corners: from the centre at (384, 522) the
        // farthest corner of a 768 x 1300 picture is about 868 away.
        for (int i = 0; i < 12; ++i) {
            double a = i * kPi / 6;
            // Starting at the centre makes cairo_arc add the straight side out to the arc's
            // beginning, and close_path adds the way back. Without the move_to only a thin slice
            // along the arc would be filled.
            cairo_move_to(cr, W / 2, LY(640));
            cairo_arc(cr, W / 2, LY(640), 1200, a, a + kPi / 12);
            cairo_close_path(cr);
            setColor(cr, {1, 1, 1}, 0.12);
            cairo_fill(cr);
        }
        for (int i = 0; i < 4; ++i) cloud(cr, 100 + i * 190, LY(820 + (i % 2) * 90), 60);
        hills(cr, W, LY(330), 70, hex("9ccc65"), 1);
        hills(cr, W, LY(180), 50, hex("689f38"), 3);
        for (int i = 0; i < 9; ++i)
            flower(cr, 40 + i * 86, LY(90 + (i % 3) * 40), 18, variant(i), hex("ffeb3b"));
    } else if (t == "lake") {
        sky(cr, W, H, hex("81d4fa"), hex("e0f7fa"));
        for (int i = 0; i < 3; ++i) cloud(cr, 140 + i * 250, LY(1000 - (i % 2) * 80), 70);
        hills(cr, W, LY(700), 120, hex("9575cd"), 0.5);
        // The water starts at LY(560) and is given the full picture height, so it runs past the
        // lower edge and needs no exact remainder. The gradient still spans just the visible part,
        // from the shore line to H.
        cairo_rectangle(cr, 0, LY(560), W, H);
        vGradient(cr, LY(560), H, hex("4dd0e1"), hex("00838f"));
        // Positions come from a multiplier and a remainder instead of a random generator, so each
        // run draws the same picture. Ripple 6 is at x 822 % 768 = 54 and layer y 100 + 222 = 322.
        // The other scatter loops in these scenes work the same way.
        for (int i = 0; i < 14; ++i) {
            ellipse(cr, (i * 137) % 768, LY(100 + (i * 37) % 420), 40, 6);
            setColor(cr, {1, 1, 1}, 0.35);
            cairo_fill(cr);
        }
        // Each lily pad gets a flower 12 layer units above its centre: 40 and 52, or 90 and 102
        // for every second one.
        for (int i = 0; i < 6; ++i) {
            ellipse(cr, 60 + i * 130, LY(40 + (i % 2) * 50), 40, 14);
            fillStroke(cr, hex("66bb6a"), 2);
            flower(cr, 60 + i * 130, LY(52 + (i % 2) * 50), 12, hex("f48fb1"), hex("fff176"));
        }
    } else if (t == "levels") {
        sky(cr, W, H, hex("ce93d8"), hex("fff9c4"));
        // Scattered by remainders over the whole 768 x 1300 area. The hills come afterwards and
        // cover the stars that fall on the ground.
        for (int i = 0; i < 40; ++i) {
            star(cr, (i * 97) % 768, (i * 211) % 1300, 10, 4, 5);
            setColor(cr, {1, 1, 1}, 0.5);
            cairo_fill(cr);
        }
        hills(cr, W, LY(60), 50, hex("aed581"), 0);
    } else if (t == "popup") {
        sky(cr, W, H, hex("ffcc80"), hex("ffab91"));
        for (int i = 0; i < 30; ++i) {
            heart(cr, (i * 131) % 768, (i * 173) % 1300, 14);
            setColor(cr, {1, 1, 1}, 0.35);
            cairo_fill(cr);
        }
    } else if (t == "room") {
        // The wall ends at LY(380), image y 782, just where the tiled floor begins; the stripes
        // use the same height. Change all of them together.
        cairo_rectangle(cr, 0, 0, W, LY(380));
        vGradient(cr, 0, LY(380), hex("b3e5fc"), hex("e1f5fe"));
        for (int x = 0; x < W; x += 48) {
            cairo_rectangle(cr, x, 0, 24, LY(380));
            setColor(cr, {1, 1, 1}, 0.25);
            cairo_fill(cr);
        }
        tileFloor(cr, W, LY(380), H, hex("ffe0b2"), hex("ffcc80"));
        roundRect(cr, 520, LY(960), 200, 240, 12);
        fillStroke(cr, hex("fff59d"), 6);
        // The window pane lies 40 inside the frame at the sides and 30 at top and bottom. Its
        // gradient runs from LY(930) to LY(750), which is exactly its height of 180.
        cairo_rectangle(cr, 560, LY(930), 120, 180);
        vGradient(cr, LY(930), LY(750), hex("81d4fa"), hex("b2ebf2"));
        roundRect(cr, 40, LY(900), 160, 120, 10);
        fillStroke(cr, hex("a5d6a7"), 5);
        for (int i = 0; i < 3; ++i) flower(cr, 80 + i * 40, LY(860), 16, variant(i), hex("fff176"));
    } else if (t == "bathroom") {
        cairo_rectangle(cr, 0, 0, W, H);
        setColor(cr, hex("e0f7fa"));
        cairo_fill(cr);
        // Each tile is 52 wide in a cell of 56, so 4 of the ground colour stay visible between
        // neighbours as joints. The even cells have the ground's own colour and read as gaps in
        // the pattern. The last row starts at y 1008 and spills past the wall's end at 1042; the
        // floor drawn next covers the spill.
        for (double y = 0; y < LY(120); y += 56)
            for (double x = 0; x < W; x += 56) {
                roundRect(cr, x + 2, y + 2, 52, 52, 6);
                setColor(cr, (int(x / 56) + int(y / 56)) % 2 ? hex("b2ebf2") : hex("e0f7fa"));
                cairo_fill(cr);
            }
        tileFloor(cr, W, LY(120), H, hex("90caf9"), hex("bbdefb"));
        // a shelf with a rubber duck and a shampoo bottle
        roundRect(cr, 560, LY(905), 190, 18, 6);
        fillStroke(cr, hex("a1887f"), 4);
        // The duck is built up from body, head, beak and eye in that order, because each piece
        // overlaps the one before it and has its own edge.
        ellipse(cr, 615, LY(940), 40, 30);
        fillStroke(cr, hex("ffeb3b"), 4);
        circle(cr, 640, LY(985), 22);
        fillStroke(cr, hex("ffeb3b"), 4);
        cairo_move_to(cr, 660, LY(990));
        cairo_line_to(cr, 690, LY(982));
        cairo_line_to(cr, 660, LY(974));
        cairo_close_path(cr);
        fillStroke(cr, hex("ff9800"), 3);
        circle(cr, 645, LY(992), 4);
        setColor(cr, hex("212121"));
        cairo_fill(cr);
        roundRect(cr, 695, LY(990), 40, 80, 10);
        fillStroke(cr, hex("ba68c8"), 4);
        roundRect(cr, 705, LY(1010), 20, 22, 4);
        fillStroke(cr, hex("ffffff"), 3);
        for (int i = 0; i < 6; ++i) {
            circle(cr, 60 + i * 30, LY(1050 - (i % 2) * 30), 14);
            setColor(cr, {1, 1, 1}, 0.7);
            cairo_fill(cr);
        }
    } else if (t == "makeup") {
        sky(cr, W, H, hex("f8bbd0"), hex("fce4ec"));
        roundRect(cr, 84, LY(1120), 600, 900, 300);
        fillStroke(cr, hex("fff8e1"), 14);
        // The glass is inset by 26 at the sides and 25 at top and bottom. Both corner radii, 300
        // and 274, are half of their own widths, so top and bottom are half circles and the frame
        // looks evenly thick. The gradient ends at LY(245), the lower edge of the glass.
        roundRect(cr, 110, LY(1095), 548, 850, 274);
        vGradient(cr, LY(1095), LY(245), hex("e1f5fe"), hex("b3e5fc"));
        for (int i = 0; i < 20; ++i) {
            star(cr, 20 + (i * 151) % 730, (i * 97) % 1300, 12, 5, 4);
            setColor(cr, {1, 1, 1}, 0.7);
            cairo_fill(cr);
        }
    } else if (t == "dress") {
        sky(cr, W, H, hex("ffe082"), hex("fff8e1"));
        // Bunting along the top edge: each cloth is one hanging curve 110 wide, and the fill
        // closes it along y 0. Eight of them reach x 880, so the last is cut off by a picture 768
        // wide.
        for (int i = 0; i < 8; ++i) {
            cairo_move_to(cr, i * 110, 0);
            cairo_curve_to(cr, i * 110 + 30, 120, i * 110 + 80, 120, i * 110 + 110, 0);
            setColor(cr, variant(i), 0.8);
            cairo_fill(cr);
        }
        // a dressing room: stage curtains tied back at both sides, a star-studded wall
        for (int i = 0; i < 14; ++i) {
            star(cr, 140 + (i * 151) % 500, 220 + (i * 97) % 760, 12, 5, 5);
            setColor(cr, {1, 1, 1}, 0.7);
            cairo_fill(cr);
        }
        // One pass per curtain. Every offset from the middle is multiplied by sd, and edge is the
        // picture side that the curtain hangs against, so the right one is an exact mirror of the
        // left. With W 768, inner is 114 or 654.
        for (int sd = -1; sd <= 1; sd += 2) {
            double edge = sd < 0 ? 0 : W, inner = W / 2 + sd * 270;
            cairo_move_to(cr, edge, 0);
            cairo_line_to(cr, W / 2 + sd * 250, 0);
            // The inner edge comes in two curves that meet at LY(420), the height of the tie band.
            // The cloth is drawn in there to W / 2 + sd * 330 and widens again below.
            cairo_curve_to(cr, inner, LY(800), W / 2 + sd * 340, LY(650), W / 2 + sd * 330, LY(420));
            cairo_curve_to(cr, W / 2 + sd * 300, LY(250), W / 2 + sd * 320, LY(120), W / 2 + sd * 300,
                           LY(60));
            cairo_line_to(cr, edge, LY(60));
            cairo_close_path(cr);
            fillStroke(cr, hex("e53935"), 5);
            for (int f = 1; f <= 3; ++f) {  // folds
                // The minus sign turns the offset inwards: for the left curtain the folds are at
                // 28, 56 and 84, for the right one at W - 28, W - 56 and W - 84. The three lines
                // are gathered in one path and stroked together after the loop.
                cairo_move_to(cr, edge + sd * -f * 28, 10);
                cairo_line_to(cr, edge + sd * -f * 28, LY(70));
            }
            setColor(cr, hex("b71c1c"), 0.6);
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
            roundRect(cr, W / 2 + sd * 345 - 25, LY(440), 50, 26, 10);
            fillStroke(cr, hex("ffc107"), 3);
        }
        // Laid after the curtains, because it starts at LY(60), where their hems end, and so
        // covers the lower half of the hem's edge line.
        tileFloor(cr, W, LY(60), H, hex("d7ccc8"), hex("efebe9"));
        ellipse(cr, 384, LY(20), 260, 50);
        fillStroke(cr, hex("e57373"), 4);
    } else if (t == "swing") {
        sky(cr, W, H, hex("80deea"), hex("e0f7fa"));
        for (int i = 0; i < 3; ++i) cloud(cr, 120 + i * 260, LY(950 - (i % 2) * 90), 60);
        hills(cr, W, LY(220), 60, hex("aed581"), 1);
        // The lawn is given the full picture height and simply runs out at the bottom. It flattens
        // the foot of the hills into level ground.
        cairo_rectangle(cr, 0, LY(80), W, H);
        setColor(cr, hex("8bc34a"));
        cairo_fill(cr);
        // the wooden frame the swing hangs from
        roundRect(cr, 120, LY(1120), 528, 36, 12);
        fillStroke(cr, hex("8d6e63"), 4);
        // The posts are centred on x 150 and 618. The "garland" art hangs its flowers on the same
        // two x values and along the same beam, so the frame and that art must be moved together.
        for (double x : {150.0, 618.0}) {
            roundRect(cr, x - 16, LY(1120), 32, 1100, 10);
            fillStroke(cr, hex("795548"), 4);
        }
    } else if (t == "garden") {
        sky(cr, W, H, hex("81d4fa"), hex("e1f5fe"));
        for (int i = 0; i < 3; ++i) cloud(cr, 150 + i * 240, LY(1050 - (i % 2) * 60), 60);
        hills(cr, W, LY(720), 60, hex("c5e1a5"), 0.3);
        cairo_rectangle(cr, 0, LY(680), W, H);
        vGradient(cr, LY(680), H, hex("9ccc65"), hex("558b2f"));
        // The meadow flowers stay between layer y 60 and 619, below the horizon at 680. Their
        // radius cycles through 12, 15 and 18.
        for (int i = 0; i < 24; ++i)
            flower(cr, (i * 113) % 768, LY(60 + (i * 53) % 560), 12 + (i % 3) * 3, variant(i), hex("fff176"));
        // a path to the front
        cairo_move_to(cr, 330, LY(690));
        // The path is 470 wide at the bottom, from 150 to 620, and narrows to 70 at the horizon,
        // from 330 to 400, which gives the meadow its depth. It covers the flowers that the
        // scatter put there.
        cairo_curve_to(cr, 300, LY(400), 200, LY(200), 150, H);
        cairo_line_to(cr, 620, H);
        cairo_curve_to(cr, 560, LY(200), 470, LY(400), 400, LY(690));
        cairo_close_path(cr);
        setColor(cr, hex("d7ccc8"), 0.8);
        cairo_fill(cr);
    } else if (t == "puzzle") {
        sky(cr, W, H, hex("a5d6a7"), hex("e8f5e9"));
        // the board is wide enough for the five-column boards (blocks from x 90 to 698)
        roundRect(cr, 70, LY(1010), 628, 1040, 30);
        fillStroke(cr, hex("8d6e63"), 8);
        // The inner plate lies about 14 to 16 inside the wooden frame and has a matching smaller
        // corner radius, so the rim looks even all round.
        roundRect(cr, 84, LY(994), 600, 1010, 22);
        setColor(cr, hex("d7ccc8"));
        cairo_fill(cr);
    } else {
        // Reached for a missing theme too, as the text in quotes is then whatever get returned for
        // it. A misspelt entry therefore stops the run and does not leave an empty picture in the
        // pack.
        throw std::runtime_error("unknown background theme '" + t + "'");
    }
}

// A clay pot whose highest point is just under top and whose foot is at top + h. The belly's
// control points lie at 0.62 w and 0.55 w, but the curve itself bulges only to about 0.5 w, so w
// is the true width without the edge line. A broken pot gets cracks and a chip cut out of it.
void potShape(cairo_t* cr, double cx, double top, double w, double h, RGB c, bool broken) {
    // The edge grows with the pot, but does not get thinner than 1.5. That lower limit applies to
    // pots narrower than 37.5.
    double lw = std::max(1.5, w * 0.04);
    // body
    cairo_move_to(cr, cx - w * 0.28, top + h * 0.18);
    cairo_curve_to(cr, cx - w * 0.62, top + h * 0.35, cx - w * 0.55, top + h * 0.95, cx - w * 0.2, top + h);
    cairo_line_to(cr, cx + w * 0.2, top + h);
    cairo_curve_to(cr, cx + w * 0.55, top + h * 0.95, cx + w * 0.62, top + h * 0.35, cx + w * 0.28,
                   top + h * 0.18);
    cairo_close_path(cr);
    fillStroke(cr, c, lw);
    // rim
    roundRect(cr, cx - w * 0.34, top + h * 0.06, w * 0.68, h * 0.14, h * 0.06);
    fillStroke(cr, lighter(c, 0.15), lw);
    // band pattern
    cairo_move_to(cr, cx - w * 0.5, top + h * 0.5);
    cairo_curve_to(cr, cx - w * 0.2, top + h * 0.58, cx + w * 0.2, top + h * 0.58, cx + w * 0.5,
                   top + h * 0.5);
    setColor(cr, hex("fff59d"));
    cairo_set_line_width(cr, h * 0.06);
    cairo_stroke(cr);
    if (broken) {
        setColor(cr, hex("3e2723"));
        cairo_set_line_width(cr, lw * 1.3);
        // The main crack zigzags down from the rim, and the second move_to goes back to its second
        // corner to start a side branch. Both are stroked at once in a line somewhat thicker than
        // the outline.
        cairo_move_to(cr, cx - w * 0.1, top + h * 0.2);
        cairo_line_to(cr, cx + w * 0.05, top + h * 0.45);
        cairo_line_to(cr, cx - w * 0.15, top + h * 0.6);
        cairo_line_to(cr, cx + w * 0.1, top + h * 0.85);
        cairo_move_to(cr, cx + w * 0.05, top + h * 0.45);
        cairo_line_to(cr, cx + w * 0.35, top + h * 0.55);
        cairo_stroke(cr);
        // a missing chip at the top
        cairo_move_to(cr, cx + w * 0.05, top + h * 0.05);
        cairo_line_to(cr, cx + w * 0.3, top + h * 0.04);
        cairo_line_to(cr, cx + w * 0.15, top + h * 0.3);
        cairo_close_path(cr);
        // CLEAR removes pixels instead of painting them, so whatever is placed behind the picture
        // shows through the chip; the current colour has no influence. OVER has to be restored at
        // once, or everything drawn later on this context would erase too.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
}

// A glassy ball in three steps: a radial gradient for the body, a thin blue rim and a white glint.
// The gradient's small inner circle is shifted towards the upper left, which makes the light seem
// to come from there. Its alpha falls to 0.45 on the way out and rises to 0.9 at the rim, so the
// background stays visible through the middle.
void bubbleShape(cairo_t* cr, double cx, double cy, double r) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 0.7, 0.8, 0.93, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.55, 0.8, 1, 0.9);
    circle(cr, cx, cy, r);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The create call gave this function a reference of its own, which has to be released here.
    // The context holds a separate one for as long as the pattern is its source.
    cairo_pattern_destroy(p);
    // The circle is laid down again because cairo_fill used up the path.
    circle(cr, cx, cy, r);
    setColor(cr, hex("4fc3f7"), 0.9);
    // Keeps the rim visible on small bubbles: below a radius of about 16.7 the share of 0.06 would
    // give less than 1.
    cairo_set_line_width(cr, std::max(1.0, r * 0.06));
    cairo_stroke(cr);
    ellipse(cr, cx - r * 0.35, cy - r * 0.4, r * 0.22, r * 0.13);
    setColor(cr, {1, 1, 1}, 0.95);
    cairo_fill(cr);
}

// Draws one layer of the bowl, or with "full" all of them in order. The separate parts let other
// pictures be placed between the far rim and the front wall. Any other part name draws nothing.
// The colour c applies to the contents and the front wall, while the far rim stays pale grey.
void bowlShape(cairo_t* cr, double W, double H, const std::string& part, RGB c) {
    // a wide bowl: rim ellipse at the top third, round body below
    double cx = W / 2, rimY = H * 0.2, rx = W * 0.46;
    if (part == "back" || part == "full") {
        ellipse(cr, cx, rimY, rx, H * 0.14);
        fillStroke(cr, hex("eceff1"), 3);
    }
    if (part == "in" || part == "full") {
        // The contents reach down to rimY + 0.12 H. The front wall's upper edge sags by the same
        // amount in the middle, since a curve with both control points 0.16 H lower drops by three
        // quarters of that. So the front just touches the contents there; change the two together.
        ellipse(cr, cx, rimY + H * 0.02, rx * 0.9, H * 0.1);
        setColor(cr, c);
        cairo_fill(cr);
    }
    if (part == "front" || part == "full") {
        cairo_move_to(cr, cx - rx, rimY);
        cairo_curve_to(cr, cx - rx, H * 0.95, cx + rx, H * 0.95, cx + rx, rimY);
        cairo_curve_to(cr, cx + rx * 0.6, rimY + H * 0.16, cx - rx * 0.6, rimY + H * 0.16, cx - rx, rimY);
        cairo_close_path(cr);
        fillStroke(cr, c, 3);
        for (int i = 0; i < 3; ++i)
            flower(cr, cx - rx * 0.5 + i * rx * 0.5, H * 0.58, H * 0.1, {1, 1, 1}, hex("ffd54f"));
    }
}

// Works like bowlShape, with back, in, front and full as its layers, but in fixed gold colours.
// The flowers flag affects only the "in" layer: with it off, "in" gives an empty picture and
// "full" an empty plate.
void plateShape(cairo_t* cr, double W, double H, const std::string& part, bool flowers) {
    double cx = W / 2;
    if (part == "back" || part == "full") {
        ellipse(cr, cx, H * 0.55, W * 0.47, H * 0.38);
        fillStroke(cr, hex("ffd54f"), 3);
        ellipse(cr, cx, H * 0.5, W * 0.36, H * 0.24);
        setColor(cr, hex("ffe082"));
        cairo_fill(cr);
    }
    if ((part == "in" || part == "full") && flowers) {
        // Seven flowers from W * 0.3 left of the middle to W * 0.3 right of it, every second one
        // 0.12 H lower, so that the row looks heaped. Passing i + 1 starts the colours at the
        // palette's first one.
        for (int i = 0; i < 7; ++i)
            flower(cr, cx - W * 0.3 + i * W * 0.1, H * 0.42 + (i % 2) * H * 0.12, H * 0.16, variant(i + 1),
                   hex("fff59d"));
    }
    if (part == "front" || part == "full") {
        // The crescent begins and ends at 0.47 W from the middle and at 0.55 H, exactly the widest
        // points of the back ellipse, so the two layers join when placed over each other.
        cairo_move_to(cr, cx - W * 0.47, H * 0.55);
        cairo_curve_to(cr, cx - W * 0.4, H * 0.98, cx + W * 0.4, H * 0.98, cx + W * 0.47, H * 0.55);
        cairo_curve_to(cr, cx + W * 0.35, H * 0.8, cx - W * 0.35, H * 0.8, cx - W * 0.47, H * 0.55);
        cairo_close_path(cr);
        fillStroke(cr, hex("ffb300"), 3);
    }
}

// A hand shower: a bell-shaped head whose holes face (faceX, faceY), where the spray starts, turned
// by `tilt` (radians, positive clockwise) from facing straight down, on a hose from the lower right.
void showerShape(cairo_t* cr, double W, double H, double faceX, double faceY, double tilt) {
    // Sizes of the head in its own frame, in pixels and not scaled to the picture: the length of
    // the bell, half its width at the top, and half the width of the face with the holes.
    const double bell = 44, top = 11, face = 20;
    // the bell's top, where the hose joins it
    const double jx = faceX - std::sin(tilt) * bell, jy = faceY - std::cos(tilt) * bell;
    // The hose goes first so that the head covers its upper end, which is led slightly past the
    // joint into the bell. For a tilt of 0.17 the joint is 7.4 left of the face and 43.4 above it.
    cairo_move_to(cr, W * 0.75, H - 14);
    cairo_curve_to(cr, W * 0.9, H * 0.5, W * 0.5, H * 0.15, jx + 2, jy + 4);
    setColor(cr, hex("90a4ae"));
    cairo_set_line_width(cr, 18);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);  // the hose ends inside the picture
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // From here the origin is the middle of the holes and the bell extends towards negative y, so
    // its outline can be written upright and symmetric. Turning by -tilt moves the bell's top to
    // the left for a positive tilt, the same place that jx and jy give; both must use the same
    // sign.
    cairo_save(cr);
    cairo_translate(cr, faceX, faceY);
    cairo_rotate(cr, -tilt);
    cairo_move_to(cr, -top, -bell);
    cairo_line_to(cr, top, -bell);
    cairo_curve_to(cr, top + 4, -bell * 0.4, face, -10, face, 0);
    cairo_line_to(cr, -face, 0);
    cairo_curve_to(cr, -face, -10, -top - 4, -bell * 0.4, -top, -bell);
    cairo_close_path(cr);
    fillStroke(cr, hex("b0bec5"), 4);
    ellipse(cr, 0, 0, face, 6);
    fillStroke(cr, hex("cfd8dc"), 3);
    // Five holes at -14, -7, 0, 7 and 14, which stay inside the face's half width of 20.
    for (int i = -2; i <= 2; ++i) {
        circle(cr, i * 7, 0, 2.2);
        setColor(cr, hex("455a64"));
        cairo_fill(cr);
    }
    // Besides the turned axes this also brings back the colour and line width from before the
    // save.
    cairo_restore(cr);
}

// A bottle with collar, neck and stopper, scaled entirely from W and H apart from edge widths and
// one corner radius. It therefore serves both the "perfume" art and the tool picture. The neck
// spans 0.24 H to 0.34 H and overlaps both the collar above it and the bottle's shoulder below it.
void perfumeShape(cairo_t* cr, double W, double H) {
    roundRect(cr, W * 0.12, H * 0.32, W * 0.76, H * 0.62, W * 0.2);
    fillStroke(cr, hex("f48fb1"), 4);
    roundRect(cr, W * 0.2, H * 0.4, W * 0.18, H * 0.4, W * 0.08);
    setColor(cr, {1, 1, 1}, 0.5);
    cairo_fill(cr);
    roundRect(cr, W * 0.02, H * 0.14, W * 0.96, H * 0.14, H * 0.05);
    fillStroke(cr, hex("ffd54f"), 3);
    roundRect(cr, W * 0.36, H * 0.24, W * 0.28, H * 0.1, 6);
    fillStroke(cr, hex("ffca28"), 3);
    circle(cr, W * 0.5, H * 0.08, H * 0.06);
    fillStroke(cr, hex("ec407a"), 3);
    heart(cr, W * 0.55, H * 0.64, W * 0.14);
    fillStroke(cr, {1, 1, 1}, 0, 0.9);
}

// A leaf from its stem (x0, y0) to its tip (x1, y1). On each side both control points sit at the
// middle, w away at right angles, and the curve reaches three quarters of that: w 30 gives a leaf
// 45 wide. The two ends must differ, because their distance l is a divisor.
void leafShape(cairo_t* cr, double x0, double y0, double x1, double y1, double w) {
    double mx = (x0 + x1) / 2, my = (y0 + y1) / 2, dx = x1 - x0, dy = y1 - y0, l = std::hypot(dx, dy);
    double nx = -dy / l * w, ny = dx / l * w;
    cairo_move_to(cr, x0, y0);
    cairo_curve_to(cr, mx + nx, my + ny, mx + nx, my + ny, x1, y1);
    cairo_curve_to(cr, mx - nx, my - ny, mx - nx, my - ny, x0, y0);
    cairo_close_path(cr);
    fillStroke(cr, hex("7cb342"), 3);
    // The midrib runs straight from stem to tip and is stroked after the blade, since the blade's
    // fill would cover it.
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setColor(cr, hex("33691e"));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// A round slice: dark rind, pale flesh at 0.85 of the radius, and eight seeds, one every 45
// degrees, at 0.45 of the radius. The seeds are not turned with their angle; all stand upright.
void cucumber(cairo_t* cr, double cx, double cy, double r) {
    circle(cr, cx, cy, r);
    fillStroke(cr, hex("388e3c"), 2);
    circle(cr, cx, cy, r * 0.85);
    fillStroke(cr, hex("c5e1a5"), 0);
    for (int i = 0; i < 8; ++i) {
        double a = i * kPi / 4;
        ellipse(cr, cx + std::cos(a) * r * 0.45, cy + std::sin(a) * r * 0.45, r * 0.09, r * 0.14);
        setColor(cr, hex("f1f8e9"));
        cairo_fill(cr);
    }
}

// Short white threads hanging from a towel's edge at y, from x0 to x1.
void towelFringe(cairo_t* cr, double x0, double x1, double y, double len) {
    // The extra 0.1 keeps the thread at x1 itself when adding up the steps lands a tiny fraction
    // above it. Each thread starts 2 above y so that no gap shows between it and the cloth.
    for (double x = x0; x <= x1 + 0.1; x += 9) {
        cairo_move_to(cr, x, y - 2);
        cairo_line_to(cr, x, y + len);
    }
    setColor(cr, hex("e0f7fa"));
    cairo_set_line_width(cr, 4);
    // Round ends suit the threads, but the cap setting stays on the context, so the default is put
    // back right after the stroke.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// Pictures of the things placed on the tray, chosen by the entry's "t". Several share their shape
// routine with an art of their own, so a change in showerShape, bowlShape, plateShape or
// perfumeShape shows in both. A name outside the chain throws.
void tool(const Entry& e, cairo_t* cr, double W, double H) {
    std::string t = e.get("t");
    if (t == "soap") {
        roundRect(cr, W * 0.12, H * 0.35, W * 0.76, H * 0.55, 28);
        fillStroke(cr, hex("f48fb1"), 4);
        text(cr, "SOAP", W / 2, H * 0.62, W * 0.6, H * 0.25, {1, 1, 1}, false);
        // Four bubbles at 0.25, 0.42, 0.59 and 0.76 of the width, alternating between 0.22 and
        // 0.14 of the height, so they float just above the bar.
        for (int i = 0; i < 4; ++i) bubbleShape(cr, W * (0.25 + i * 0.17), H * (0.22 - (i % 2) * 0.08), 14);
    } else if (t == "shower") {
        showerShape(cr, W, H, W * 0.35, H * 0.25 + 30, 0.17);
    } else if (t == "towel") {
        // a folded towel: two soft layers, stripes and a fringed end hanging over the front
        RGB teal = hex("4dd0e1");
        // The back layer ends at 0.52 H and the front one starts at 0.42 H, so the front is drawn
        // second and covers the overlap. The fringe hangs at 0.82 H, where the front layer ends.
        roundRect(cr, W * 0.1, H * 0.2, W * 0.8, H * 0.32, 16);
        fillStroke(cr, lighter(teal, 0.25), 4);
        roundRect(cr, W * 0.1, H * 0.42, W * 0.8, H * 0.4, 16);
        fillStroke(cr, teal, 4);
        for (int i = 0; i < 2; ++i) {
            cairo_rectangle(cr, W * 0.1 + 3, H * (0.52 + i * 0.14), W * 0.8 - 6, H * 0.05);
            setColor(cr, {1, 1, 1}, 0.85);
            cairo_fill(cr);
        }
        towelFringe(cr, W * 0.14, W * 0.86, H * 0.82, H * 0.1);
    } else if (t == "bowl") {
        std::string c = e.get("col");
        // "none" means a bowl with nothing in it: the "in" layer is left out and the front wall is
        // grey. Any other text is read as the colour of both the contents and the wall.
        if (c == "none") {
            bowlShape(cr, W, H, "back", {1, 1, 1});
            bowlShape(cr, W, H, "front", hex("90a4ae"));
        } else {
            bowlShape(cr, W, H, "full", hex(c));
        }
    } else if (t == "honeyjar") {
        roundRect(cr, W * 0.15, H * 0.35, W * 0.7, H * 0.6, 30);
        fillStroke(cr, hex("ffb300"), 4);
        roundRect(cr, W * 0.1, H * 0.28, W * 0.8, H * 0.12, 10);
        fillStroke(cr, hex("a1887f"), 4);
        text(cr, "HONEY", W / 2, H * 0.66, W * 0.6, H * 0.16, {1, 1, 1}, true, hex("8d5b00"));
        // The stick starts behind nothing: it is drawn over the lid, from the lid's middle up to
        // the right, after jar and label are finished.
        if (e.getInt("stick")) {
            cairo_move_to(cr, W * 0.5, H * 0.35);
            cairo_line_to(cr, W * 0.72, H * 0.06);
            setColor(cr, hex("8d6e63"));
            cairo_set_line_width(cr, 12);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        }
    } else if (t == "leafbowl") {
        bowlShape(cr, W, H, "full", hex("ffd000"));
        // Both leaves grow from about the middle of the bowl at 0.25 H, one to the upper left and
        // one to the upper right. They come after the bowl and so lie over its rim.
        if (e.getInt("leaf")) {
            leafShape(cr, W * 0.5, H * 0.25, W * 0.15, H * 0.05, 30);
            leafShape(cr, W * 0.55, H * 0.25, W * 0.85, H * 0.04, 26);
        }
    } else if (t == "plate") {
        ellipse(cr, W / 2, H * 0.55, W * 0.48, H * 0.4);
        fillStroke(cr, hex("e0e0e0"), 4);
        ellipse(cr, W / 2, H * 0.5, W * 0.38, H * 0.26);
        setColor(cr, hex("fafafa"));
        cairo_fill(cr);
    } else if (t == "perfume") {
        perfumeShape(cr, W, H);
    } else if (t == "flowerplate") {
        plateShape(cr, W, H, "full", e.getInt("full") != 0);
    } else {
        throw std::runtime_error("unknown tool '" + t + "'");
    }
}

// Draws one layer of the big make-up face. All layers work in the same fixed coordinates and
// ignore the picture size, so pictures of equal size line up when stacked. makeupArt repeats the
// centre, the radius and the eye position; these numbers must agree in both. An unknown layer name
// leaves the picture empty.
void faceArt(const Entry& e, cairo_t* cr, double W, double H) {
    int c = e.getInt("c", 1);
    Look L = lookOf(c);
    std::string layer = e.get("layer");
    double cx = 350, cy = 320, r = 230;
    // With r 230 the eyes lie 96.6 to each side of the middle at y 324.6, with half axes of 43.7
    // and 34.5.
    double ex = r * 0.42, ey = cy + r * 0.02, erx = r * 0.19, ery = r * 0.15;
    if (layer == "base") {
        // shoulders and arms down to the hands at the sides
        roundRect(cr, cx - 230, cy + 250, 460, 600, 160);
        // The girl and the third look wear their top over the whole body. The first look has bare
        // shoulders and gets just a broad sash across the chest, added in the next block.
        fillStroke(cr, L.girl || c == 3 ? L.top : L.skin, 5);
        if (c == 1) {
            cairo_move_to(cr, cx - 200, cy + 300);
            cairo_line_to(cr, cx + 200, cy + 600);
            setColor(cr, L.top);
            cairo_set_line_width(cr, 60);
            cairo_stroke(cr);
        }
        for (int s = -1; s <= 1; s += 2) {
            // Each arm is a thick bent line from shoulder to wrist, ending in a round hand at y
            // 735. The "wrist" layer and the bracelets in makeupArt are centred on the same 245
            // from the middle.
            cairo_move_to(cr, cx + s * 200, cy + 320);
            cairo_line_to(cr, cx + s * 250, cy + 400);
            cairo_line_to(cr, cx + s * 245, cy + 440);
            setColor(cr, L.skin);
            cairo_set_line_width(cr, 90);
            cairo_stroke(cr);
            circle(cr, cx + s * 245, 735, 52);
            fillStroke(cr, L.skin, 5);
        }
        // The neck comes after the body and before the head, so it covers the collar line and the
        // chin covers its upper end.
        roundRect(cr, cx - 70, cy + 180, 140, 120, 40);
        fillStroke(cr, L.skin, 5);
        drawHead(cr, L, cx, cy, r, false, true);
        // the eyes are windows: the white and the iris layers sit behind
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        // This must follow drawHead, which would otherwise paint over the holes. The colour does
        // not matter while the operator is CLEAR.
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, cx + s * ex, ey, erx, ery);
            cairo_fill(cr);
        }
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // The outline uses the same ellipse as the hole once painting is back to normal. Half of
        // its width of 5 lies on the skin and half over the opening, which gives the hole a clean
        // border.
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, cx + s * ex, ey, erx, ery);
            setColor(cr, darker(L.skin, 0.5));
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
        }
    } else if (layer == "eyewhite") {
        // The white is 10 percent larger than the hole in the base layer, about 48 by 38 instead
        // of 43.7 by 34.5, so its edge stays hidden behind the skin.
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, cx + s * ex, ey, erx * 1.1, ery * 1.1);
            setColor(cr, {1, 1, 1});
            cairo_fill(cr);
        }
    } else if (layer == "lash") {
        for (int s = -1; s <= 1; s += 2) {
            setColor(cr, hex("1b1b1b"));
            cairo_set_line_width(cr, 8);
            // Angles from 1.1 pi to 1.9 pi are the upper part of the circle, because y grows
            // downwards. The lashes below stand at 1.2, 1.38, 1.56 and 1.74 pi and extend outwards
            // by 35 percent of erx.
            cairo_arc(cr, cx + s * ex, ey + 6, erx * 1.05, kPi * 1.1, kPi * 1.9);
            cairo_stroke(cr);
            for (int i = 0; i < 4; ++i) {
                double a = kPi * (1.2 + i * 0.18);
                cairo_move_to(cr, cx + s * ex + std::cos(a) * erx, ey + 6 + std::sin(a) * erx);
                cairo_line_to(cr, cx + s * ex + std::cos(a) * erx * 1.35, ey + 6 + std::sin(a) * erx * 1.35);
                cairo_stroke(cr);
            }
            // brows
            cairo_arc(cr, cx + s * ex, ey + 10, erx * 1.6, kPi * 1.25, kPi * 1.75);
            setColor(cr, L.hair);
            cairo_set_line_width(cr, 12);
            cairo_stroke(cr);
        }
    } else if (layer == "wrist") {
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, cx + s * 245, 690, 55, 16);
            setColor(cr, hex("ffb300"));
            cairo_set_line_width(cr, 10);
            cairo_stroke(cr);
        }
    }
}

// One piece of make-up or jewellery in the same coordinates as faceArt. The look is c, the layer
// is k from 1 to 7, and v is the chosen variant, where 0 stands for the plain state before a
// choice. A k outside that range draws nothing. The picture size goes unnamed because the
// positions do not depend on it.
void makeupArt(const Entry& e, cairo_t* cr, double, double) {
    int c = e.getInt("c", 1), k = e.getInt("k", 1), v = e.getInt("v", 0);
    double cx = 350, cy = 320, r = 230;
    double ex = r * 0.42, ey = cy + r * 0.02;
    // Variant 0 gets a dull grey. variant(0) would return the palette's last colour and look like
    // a real choice.
    RGB vc = v == 0 ? hex("bdbdbd") : variant(v);
    switch (k) {
        case 1:  // crown on the hair
            cairo_move_to(cr, cx - 150, cy - 190);
            // Seven points 50 apart: the odd ones rise to cy - 310 and the even ones stay at cy -
            // 250, which makes three peaks. The jewels below sit on the band at cy - 225.
            for (int i = 0; i <= 6; ++i) cairo_line_to(cr, cx - 150 + i * 50, cy - (i % 2 ? 310 : 250));
            cairo_line_to(cr, cx + 150, cy - 190);
            cairo_close_path(cr);
            fillStroke(cr, hex("ffc107"), 5);
            for (int i = 0; i < 3; ++i) {
                circle(cr, cx - 100 + i * 100, cy - 225, 18);
                fillStroke(cr, vc, 3);
            }
            break;
        case 2:  // forehead mark
            if (c == 2) {
                // the girl's is always a bindi, on her own one (drawn with her head)
                const double by = cy - r * 0.38;
                // The other two styles alternate with v: odd variants are a dot with a gold ring
                // and even ones a six-pointed star. All of them are centred on by, about y 233.
                if (v == 0) {
                    circle(cr, cx, by, r * 0.07);
                    fillStroke(cr, hex("e53935"), 0);
                } else if (v % 2) {
                    circle(cr, cx, by, 21);
                    fillStroke(cr, vc, 0);
                    circle(cr, cx, by, 21);
                    setColor(cr, hex("ffc107"));
                    cairo_set_line_width(cr, 5);
                    cairo_stroke(cr);
                    circle(cr, cx - 6, by - 6, 5);
                    fillStroke(cr, {1, 1, 1}, 0, 0.8);
                } else {
                    star(cr, cx, by, 24, 10, 6);
                    fillStroke(cr, vc, 3);
                }
            } else if (v == 0) {
                // Without a choice the other looks have only a small dot. For them, too, odd
                // variants differ from even ones: a V-shaped mark with a dot, or a star.
                circle(cr, cx, cy - 95, 8);
                fillStroke(cr, hex("e57373"), 0);
            } else if (v % 2) {
                cairo_move_to(cr, cx - 22, cy - 150);
                cairo_line_to(cr, cx, cy - 70);
                cairo_line_to(cr, cx + 22, cy - 150);
                setColor(cr, vc);
                cairo_set_line_width(cr, 10);
                cairo_stroke(cr);
                circle(cr, cx, cy - 85, 9);
                fillStroke(cr, hex("e53935"), 0);
            } else {
                star(cr, cx, cy - 100, 24, 10, 6);
                fillStroke(cr, vc, 3);
            }
            break;
        case 3: {  // iris colour
            // eye colours only: the palette's first colour, red, would give red irises
            RGB iris = v == 0 ? hex("5d4037") : v == 1 ? hex("00acc1") : variant(v);
            // Variant 1 takes the cyan that variant(6) also gives. Each eye is drawn as iris,
            // pupil and glint in that order. The glint is shifted to the right in both eyes
            // instead of being mirrored, as light from one side would do it.
            for (int s = -1; s <= 1; s += 2) {
                circle(cr, cx + s * ex, ey + 4, 27);
                fillStroke(cr, iris, 3);
                circle(cr, cx + s * ex, ey + 4, 12);
                fillStroke(cr, hex("111111"), 0);
                circle(cr, cx + s * ex + 8, ey - 5, 6);
                fillStroke(cr, {1, 1, 1}, 0);
            }
            break;
        }
        case 4:  // short necklace
            // From 0.1 pi to 0.9 pi the arc runs through the lower half of the circle, so it
            // hangs. Its lowest point is cy + 370, and the pendant for a chosen variant is centred
            // just below it at cy + 372.
            cairo_arc(cr, cx, cy + 260, 110, 0.1 * kPi, 0.9 * kPi);
            setColor(cr, v == 0 ? hex("a1887f") : hex("ffc107"));
            cairo_set_line_width(cr, v == 0 ? 6 : 14);
            cairo_stroke(cr);
            if (v) {
                circle(cr, cx, cy + 372, 22);
                fillStroke(cr, vc, 4);
            }
            break;
        case 5:  // long garland
            // Fifteen flowers from 0.05 pi to 0.95 pi on an ellipse 170 wide and 260 deep to each
            // side. Flower 7 is at 0.5 pi, the lowest point. Odd ones carry the chosen colour,
            // even ones stay pale yellow.
            for (int i = 0; i < 15; ++i) {
                double a = 0.05 * kPi + i * 0.9 * kPi / 14;
                flower(cr, cx + std::cos(a) * 170, cy + 240 + std::sin(a) * 260, 20,
                       i % 2 ? vc : hex("fff59d"), hex("ff7043"));
            }
            break;
        case 6:  // lips
            ellipse(cr, cx, cy + r * 0.6, 52, v == 0 ? 16 : 22);
            fillStroke(cr, v == 0 ? hex("e57373") : vc, 3);
            break;
        case 7:
            if (c == 2) {  // nose ring
                // Variant 0 draws nothing at all here, so that layer is a fully transparent
                // picture. Otherwise the stone sits on the ring's lowest point, one radius of 22
                // below its centre.
                if (v) {
                    cairo_arc(cr, cx + 32, cy + r * 0.3, 22, 0, 2 * kPi);
                    setColor(cr, hex("ffc107"));
                    cairo_set_line_width(cr, 6);
                    cairo_stroke(cr);
                    circle(cr, cx + 32, cy + r * 0.3 + 22, 8);
                    fillStroke(cr, vc, 2);
                }
            } else {  // bracelets on both wrists
                // Variant 0 gives one dull band per wrist. Any other gives three, each 18 higher
                // than the last and one palette step further: v 5 takes variants 5, 6 and 7, the
                // last of which wraps round to the first colour.
                for (int s = -1; s <= 1; s += 2)
                    for (int j = 0; j < (v ? 3 : 1); ++j) {
                        ellipse(cr, cx + s * 245, 680 - j * 18, 58, 15);
                        setColor(cr, v ? variant(v + j) : hex("bcaaa4"));
                        cairo_set_line_width(cr, 10);
                        cairo_stroke(cr);
                    }
            }
            break;
        default:
            break;
    }
}

// The symbol for garment k of look c, centred on (cx, cy) in a box of about s. Numbers start from
// 1 and wrap past the end of the look's own list, so k 14 for look 2 is its crown again. k must be
// at least 1, since a smaller value would give a negative index. Looks other than 2 use the first
// list.
void garmentIcon(cairo_t* cr, int c, int k, double cx, double cy, double s) {
    // The order of both lists is the numbering that entries use in "k". The icon maps of the
    // "mkbtn" art rely on it as well: 11 and 13 must remain the garlands, and 8 the bracelet in
    // this list and the nose ring in the next.
    static const char* c1[] = {"crown",   "tilak",    "eyes",  "shortn",  "longn",  "earring",
                               "armband", "bracelet", "dhoti", "dupatta", "garland"};
    static const char* c2[] = {"crown",    "bindi", "eyes",  "shortn",  "longn",  "earring", "bracelet",
                               "nosering", "top",   "skirt", "dupatta", "chunri", "garland"};
    std::string g = c == 2 ? c2[(k - 1) % 13] : c1[(k - 1) % 11];
    RGB gold = hex("ffc107");
    if (g == "crown") {
        cairo_move_to(cr, cx - s * 0.45, cy + s * 0.3);
        // Here the even points are the high ones, so the five points give peaks at both ends and
        // in the middle.
        for (int i = 0; i <= 4; ++i)
            cairo_line_to(cr, cx - s * 0.45 + i * s * 0.225, cy + (i % 2 ? -s * 0.05 : -s * 0.4));
        cairo_line_to(cr, cx + s * 0.45, cy + s * 0.3);
        cairo_close_path(cr);
        fillStroke(cr, gold, 3);
    } else if (g == "tilak" || g == "bindi") {
        // A skin-coloured disc serves as the forehead, so that the small red mark has something to
        // stand out from.
        ellipse(cr, cx, cy, s * 0.4, s * 0.4);
        fillStroke(cr, hex("ffe0b2"), 3);
        if (g == "tilak") {
            cairo_move_to(cr, cx - s * 0.1, cy - s * 0.25);
            cairo_line_to(cr, cx, cy + s * 0.1);
            cairo_line_to(cr, cx + s * 0.1, cy - s * 0.25);
            setColor(cr, hex("e53935"));
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
        } else {
            circle(cr, cx, cy - s * 0.1, s * 0.1);
            fillStroke(cr, hex("e53935"), 0);
        }
    } else if (g == "eyes") {
        ellipse(cr, cx, cy, s * 0.45, s * 0.25);
        fillStroke(cr, {1, 1, 1}, 3);
        circle(cr, cx, cy, s * 0.17);
        fillStroke(cr, hex("1e88e5"), 0);
        circle(cr, cx, cy, s * 0.07);
        fillStroke(cr, hex("111111"), 0);
    } else if (g == "shortn" || g == "longn" || g == "garland") {
        // The three kinds of chain differ in their radius and in what is threaded on it. Nine
        // pieces hang from 0.1 pi to 0.9 pi; number 4 falls on 0.5 pi, the lowest point, and
        // becomes the red pendant on the two necklaces.
        double rr = g == "shortn" ? s * 0.3 : s * 0.42;
        for (int i = 0; i < 9; ++i) {
            double a = 0.1 * kPi + i * 0.8 * kPi / 8;
            double px = cx + std::cos(a) * rr, py = cy - s * 0.2 + std::sin(a) * rr;
            if (g == "garland")
                flower(cr, px, py, s * 0.12, variant(i), hex("fff59d"));
            else {
                circle(cr, px, py, s * 0.06);
                fillStroke(cr, i == 4 ? hex("e53935") : gold, 2);
            }
        }
    } else if (g == "earring") {
        for (int sgn = -1; sgn <= 1; sgn += 2) {
            circle(cr, cx + sgn * s * 0.2, cy + s * 0.05, s * 0.14);
            setColor(cr, gold);
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
            circle(cr, cx + sgn * s * 0.2, cy + s * 0.25, s * 0.06);
            fillStroke(cr, hex("e53935"), 2);
        }
    } else if (g == "armband" || g == "bracelet") {
        // An armband is a single thick band and a bracelet three thin ones. The middle one, j 1,
        // is red; with one pass j never gets there, so the armband is plain gold.
        for (int j = 0; j < (g == "bracelet" ? 3 : 1); ++j) {
            ellipse(cr, cx, cy - s * 0.15 + j * s * 0.15, s * 0.38, s * 0.12);
            setColor(cr, j == 1 ? hex("e53935") : gold);
            cairo_set_line_width(cr, g == "armband" ? 12 : 7);
            cairo_stroke(cr);
        }
    } else if (g == "nosering") {
        circle(cr, cx, cy, s * 0.3);
        setColor(cr, gold);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        circle(cr, cx, cy + s * 0.3, s * 0.08);
        fillStroke(cr, hex("e53935"), 2);
    } else if (g == "dhoti" || g == "skirt") {
        // Both garments share this flared outline and the red waistband, and differ in colour
        // alone.
        cairo_move_to(cr, cx - s * 0.25, cy - s * 0.35);
        cairo_line_to(cr, cx + s * 0.25, cy - s * 0.35);
        cairo_line_to(cr, cx + s * 0.45, cy + s * 0.4);
        cairo_line_to(cr, cx - s * 0.45, cy + s * 0.4);
        cairo_close_path(cr);
        fillStroke(cr, g == "dhoti" ? hex("ffb300") : hex("43a047"), 3);
        roundRect(cr, cx - s * 0.28, cy - s * 0.38, s * 0.56, s * 0.1, 4);
        fillStroke(cr, hex("e53935"), 2);
    } else if (g == "top") {
        // The outline runs from the left of the neck round sleeve, side, hem and back up the other
        // side; close_path draws the neckline.
        cairo_move_to(cr, cx - s * 0.2, cy - s * 0.35);
        cairo_line_to(cr, cx - s * 0.45, cy - s * 0.15);
        cairo_line_to(cr, cx - s * 0.3, cy);
        cairo_line_to(cr, cx - s * 0.3, cy + s * 0.35);
        cairo_line_to(cr, cx + s * 0.3, cy + s * 0.35);
        cairo_line_to(cr, cx + s * 0.3, cy);
        cairo_line_to(cr, cx + s * 0.45, cy - s * 0.15);
        cairo_line_to(cr, cx + s * 0.2, cy - s * 0.35);
        cairo_close_path(cr);
        fillStroke(cr, hex("ec407a"), 3);
    } else if (g == "dupatta") {
        // a long scarf round a little neck, both ends hanging down, with a gold edge and fringes
        RGB cloth = hex("26c6da");
        // Neck and head go first, because the scarf has to lie over them.
        roundRect(cr, cx - s * 0.07, cy - s * 0.2, s * 0.14, s * 0.2, s * 0.04);
        fillStroke(cr, hex("ffe0bd"), 2);
        circle(cr, cx, cy - s * 0.3, s * 0.15);
        fillStroke(cr, hex("ffe0bd"), 2);
        cairo_move_to(cr, cx - s * 0.3, cy + s * 0.38);
        cairo_line_to(cr, cx - s * 0.26, cy - s * 0.22);
        cairo_curve_to(cr, cx - s * 0.2, cy + s * 0.05, cx + s * 0.2, cy + s * 0.05, cx + s * 0.26,
                       cy - s * 0.22);
        cairo_line_to(cr, cx + s * 0.3, cy + s * 0.38);
        // The scarf's line turns sharply at both shoulders. With a width of 0.2 s the default
        // mitre would stick out there as a spike, so the corners are rounded.
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        setColor(cr, darker(cloth, 0.4));
        cairo_set_line_width(cr, s * 0.2);
        // One path is stroked three times, each time narrower: dark at 0.2 s, cloth at 0.16 s,
        // gold at 0.03 s. That leaves a dark edge of 0.02 s on both sides and a gold line in the
        // middle. The preserving calls keep the path alive until the last stroke.
        cairo_stroke_preserve(cr);
        setColor(cr, cloth);
        cairo_set_line_width(cr, s * 0.16);
        cairo_stroke_preserve(cr);
        setColor(cr, gold);
        cairo_set_line_width(cr, s * 0.03);
        cairo_stroke(cr);
        for (int sd = -1; sd <= 1; sd += 2)
            for (int i = -1; i <= 1; ++i) {
                // Three short threads under each end of the scarf, at the end's x and 0.05 s to
                // either side. All six are gathered before the one stroke below.
                cairo_move_to(cr, cx + sd * s * 0.3 + i * s * 0.05, cy + s * 0.45);
                cairo_line_to(cr, cx + sd * s * 0.3 + i * s * 0.05, cy + s * 0.53);
            }
        setColor(cr, gold);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    } else if (g == "chunri") {
        // a veil over the head, a face peeping out of it
        circle(cr, cx, cy + s * 0.08, s * 0.2);
        fillStroke(cr, hex("ffe0bd"), 2);
        // The veil is an arch between an outer and an inner curve. It is drawn after the face so
        // that its inner edge overlaps the cheeks and forehead.
        cairo_move_to(cr, cx - s * 0.45, cy + s * 0.45);
        cairo_curve_to(cr, cx - s * 0.45, cy - s * 0.55, cx + s * 0.45, cy - s * 0.55, cx + s * 0.45,
                       cy + s * 0.45);
        cairo_line_to(cr, cx + s * 0.24, cy + s * 0.45);
        cairo_curve_to(cr, cx + s * 0.26, cy - s * 0.22, cx - s * 0.26, cy - s * 0.22, cx - s * 0.24,
                       cy + s * 0.45);
        cairo_close_path(cr);
        fillStroke(cr, hex("ab47bc"), 3);
        for (int i = 0; i <= 8; ++i) {
            // The nine dots go from angle pi at the left, over the top, to 0 at the right. At i 4
            // the dot is at cy - 0.32 s, close to the top of the veil's outer curve at about cy -
            // 0.30 s.
            double t = i / 8.0, a = kPi * (1 - t);
            circle(cr, cx + std::cos(a) * s * 0.36, cy + s * 0.1 - std::sin(a) * s * 0.42, s * 0.03);
            fillStroke(cr, gold, 0);
        }
    }
}

// One tile of the path puzzle in its unturned position. Types 0 and 4 are the start and the end, 1
// to 3 are path pieces, and 5 is a stone without a path. The path is 36 wide on every piece and
// runs right to the picture's edge, across the tile's border, so that neighbouring tiles join up.
void blockArt(const Entry& e, cairo_t* cr, double W, double H) {
    int t = e.getInt("t");
    double m = 3;
    if (t == 0 || t == 4) {
        // start and end pieces: a little gate with the path going up (start) or down (end)
        roundRect(cr, m, m, W - 2 * m, H - 2 * m, 14);
        fillStroke(cr, t == 0 ? hex("66bb6a") : hex("ffca28"), 4);
        // The strip's half width of 18 matches w / 2 of the path pieces below. It goes from the
        // middle to the upper edge for the start and to the lower edge for the end.
        setColor(cr, hex("fff8e1"));
        if (t == 0)
            cairo_rectangle(cr, W / 2 - 18, 0, 36, H / 2);
        else
            cairo_rectangle(cr, W / 2 - 18, H / 2, 36, H / 2);
        cairo_fill(cr);
        // The disc covers the strip's inner end and forms a plain ground for the star or the
        // heart.
        circle(cr, W / 2, H / 2, 26);
        fillStroke(cr, hex("fff8e1"), 0);
        if (t == 0) {
            star(cr, W / 2, H / 2, 18, 8, 5);
            fillStroke(cr, hex("43a047"), 0);
        } else {
            heart(cr, W / 2, H / 2, 14);
            fillStroke(cr, hex("e53935"), 0);
        }
        return;
    }
    roundRect(cr, m, m, W - 2 * m, H - 2 * m, 12);
    fillStroke(cr, t == 5 ? hex("9e9e9e") : hex("8d6e63"), 4);
    if (t == 5) {
        // a stone block: no path at all
        for (int i = 0; i < 5; ++i) {
            // Five specks at fixed, scattered places. Both remainders stay below 70, so the
            // centres keep between 25 and 94.
            ellipse(cr, 25 + (i * 37) % 70, 25 + (i * 53) % 70, 12, 8);
            setColor(cr, hex("757575"));
            cairo_fill(cr);
        }
        return;
    }
    // joined edges at 0 degrees: 1 = left + bottom, 2 = left + right + bottom, 3 = left + right
    bool L = true, R = (t == 2 || t == 3), B = (t == 1 || t == 2);
    // The left arm is part of every path piece; R and B decide the rest. Type 1 is the bend, 2 the
    // three-way piece and 3 the straight one.
    setColor(cr, hex("fff3e0"));
    double w = 36, c = W / 2;
    if (L) cairo_rectangle(cr, 0, c - w / 2, c, w);
    if (R) cairo_rectangle(cr, c, c - w / 2, W - c, w);
    if (B) cairo_rectangle(cr, c - w / 2, c, w, H - c);
    cairo_fill(cr);
    // On a bend the two arms leave the outer corner of the crossing open. This disc with half the
    // path's width fills it in and rounds it; on the other pieces it lies inside the arms.
    circle(cr, c, c, w / 2);
    cairo_fill(cr);
    // small pebbles along the path so the joins read clearly
    setColor(cr, hex("ffb74d"));
    if (L) {
        circle(cr, c * 0.35, c, 5);
        cairo_fill(cr);
    }
    if (R) {
        circle(cr, W - c * 0.35, c, 5);
        cairo_fill(cr);
    }
    if (B) {
        circle(cr, c, H - c * 0.35, 5);
        cairo_fill(cr);
    }
}

// A snake in two colour sets: yellow when "col" is exactly that word, dark for any other text. The
// body is painted from the lower edge up, then the spots, then the head over the neck. The head is
// placed against the picture's top because that is the surface to stand on.
void snakeArt(const Entry& e, cairo_t* cr, double W, double H) {
    bool yellow = e.get("col") == "yellow";
    RGB body = yellow ? hex("fdd835") : hex("212121"), belly = yellow ? hex("fff59d") : hex("616161");
    RGB spot = yellow ? hex("f57f17") : hex("424242");
    // a thick body rising up, head flat on top for standing
    cairo_move_to(cr, W * 0.3, H);
    cairo_curve_to(cr, W * 0.1, H * 0.7, W * 0.55, H * 0.55, W * 0.3, H * 0.28);
    cairo_line_to(cr, W * 0.7, H * 0.28);
    cairo_curve_to(cr, W * 0.95, H * 0.55, W * 0.5, H * 0.7, W * 0.72, H);
    cairo_close_path(cr);
    fillStroke(cr, body, 5);
    for (int i = 0; i < 6; ++i) {
        // The spots swing between 0.34 W for even i and 0.50 W for odd i, and go down from 0.38 H
        // to 0.88 H in steps of 0.1 H, following the curved body.
        ellipse(cr, W * (0.42 + 0.08 * ((i % 2) ? 1 : -1)), H * (0.38 + i * 0.1), W * 0.07, H * 0.025);
        setColor(cr, spot);
        cairo_fill(cr);
    }
    // head: a wide flat hood whose top is the picture's top, where the hero's feet stand
    const double up = H * 0.2 - H * 0.15 - 4;
    // Subtracting `up` moves the head so that its ellipse ends 4 below the picture's top. That
    // leaves room for the outer half of the edge, which is 5 wide. With H 200, up is 6, the centre
    // is at 34 and the half height is 30. Every part of the head uses the same shift, so they stay
    // together.
    ellipse(cr, W * 0.5, H * 0.2 - up, W * 0.42, H * 0.15);
    fillStroke(cr, body, 5);
    ellipse(cr, W * 0.5, H * 0.22 - up, W * 0.28, H * 0.08);
    setColor(cr, belly);
    cairo_fill(cr);
    for (int s = -1; s <= 1; s += 2) {
        circle(cr, W * 0.5 + s * W * 0.2, H * 0.15 - up, W * 0.06);
        fillStroke(cr, yellow ? RGB{1, 1, 1} : hex("ff5252"), 2);
        circle(cr, W * 0.5 + s * W * 0.2, H * 0.15 - up, W * 0.025);
        fillStroke(cr, hex("111111"), 0);
    }
    // The tongue is a short stem with two tips. The second move_to returns to the fork, so both
    // tips start at the same point.
    cairo_move_to(cr, W * 0.5, H * 0.33 - up);
    cairo_line_to(cr, W * 0.5, H * 0.38 - up);
    cairo_line_to(cr, W * 0.46, H * 0.41 - up);
    cairo_move_to(cr, W * 0.5, H * 0.38 - up);
    cairo_line_to(cr, W * 0.54, H * 0.41 - up);
    setColor(cr, hex("e53935"));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    text(cr, yellow ? "" : "", W / 2, H / 2, 1, 1, {0, 0, 0}, false);
}

// One of six water bands that are stacked in front of each other. "i" picks the height and must be
// from 0 to 5, as it is used directly as an index. Each band fills everything below its wavy edge
// down to y 1300, so a nearer one covers the lower part of those behind.
void waterArt(const Entry& e, cairo_t* cr, double W, double) {
    int i = e.getInt("i");
    // the top edge of each band, in layer units; each band covers the snakes sunk in the row behind it
    static const double tops[6] = {650, 552, 462, 312, 222, 62};
    double top = tops[i];
    // The bands get darker towards the front. Band 0 has the light colour, and band 5 has gone
    // five sixths of the way to the dark one.
    RGB c = mix(hex("4dd0e1"), hex("00695c"), i / 6.0);
    cairo_move_to(cr, 0, LY(top));
    // Waves of 6 up and down. Adding i to the angle shifts each band's crests, so that
    // neighbouring edges do not run parallel.
    for (double x = 0; x <= W; x += 6) cairo_line_to(cr, x, LY(top) + 6 * std::sin(x / 40.0 + i));
    cairo_line_to(cr, W, 1300);
    cairo_line_to(cr, 0, 1300);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill(cr);
    for (int k = 0; k < 10; ++k) {
        ellipse(cr, (k * 89 + i * 40) % 768, LY(top) + 20 + (k % 3) * 12, 30, 4);
        setColor(cr, {1, 1, 1}, 0.4);
        cairo_fill(cr);
    }
}

// Builds the table that leads from an entry's "art" text to its drawing function. Each function
// gets the entry, the cairo context and the picture's width and height in pixels, starts on the
// canvas it is handed and relies on no other picture. The keys are what the manifest's entries
// must spell; assigning the same key twice would silently keep the later function.
std::map<std::string, Fn> buildArts() {
    std::map<std::string, Fn> m;
    m["hdr"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        button(cr, W, H, col(e), true);
        iconShape(cr, e.get("icon"), W / 2, H / 2, W * 0.45);
    };
    // Differs from "hdr" only in the icon, which takes half of the width instead of 0.45.
    m["bigbtn"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        button(cr, W, H, col(e), true);
        iconShape(cr, e.get("icon"), W / 2, H / 2, W * 0.5);
    };
    m["video"] = [](const Entry&, cairo_t* cr, double W, double H) {
        button(cr, W, H, hex("e53935"), false);
        // The icon is sized by the height, because this button is a rounded rectangle and may be
        // much wider than tall.
        iconShape(cr, "play", W / 2, H / 2, H * 0.5);
    };
    m["adicon"] = [](const Entry&, cairo_t* cr, double W, double H) {
        roundRect(cr, 3, 3, W - 6, H - 6, 14);
        fillStroke(cr, hex("fff8e1"), 5);
        text(cr, "AD", W / 2, H / 2, W * 0.6, H * 0.5, hex("ff8a00"), true, hex("5d4037"));
    };
    m["hand"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        // a pointing hand, fingertip at the upper left (anchored near there)
        if (e.getInt("flip")) {
            // Moving the origin to the right edge and then scaling x by -1 turns x into W - x, so
            // the lines below need no second version. The order matters: scaling first would push
            // the drawing out of the picture.
            cairo_translate(cr, W, 0);
            cairo_scale(cr, -1, 1);
        }
        RGB skin = hex("ffe0bd");
        // The finger reaches down to 0.6 H and the palm starts at 0.4 H, so the palm is drawn
        // second and hides the finger's lower end. Knuckles and cuff follow in the same way.
        roundRect(cr, W * 0.12, H * 0.05, W * 0.22, H * 0.55, W * 0.11);
        fillStroke(cr, skin, 3);
        roundRect(cr, W * 0.12, H * 0.4, W * 0.75, H * 0.52, W * 0.22);
        fillStroke(cr, skin, 3);
        for (int i = 0; i < 3; ++i) {
            roundRect(cr, W * (0.36 + i * 0.17), H * 0.32, W * 0.17, H * 0.25, W * 0.08);
            fillStroke(cr, skin, 3);
        }
        roundRect(cr, W * 0.3, H * 0.85, W * 0.55, H * 0.12, 5);
        fillStroke(cr, hex("42a5f5"), 3);
    };
    m["arrow"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // The arrow points down. All outer points keep 4 away from the picture's edge, which
        // leaves room for the outer half of the edge line.
        cairo_move_to(cr, W / 2, H - 4);
        cairo_line_to(cr, W - 4, H * 0.5);
        cairo_line_to(cr, W * 0.68, H * 0.5);
        cairo_line_to(cr, W * 0.68, 4);
        cairo_line_to(cr, W * 0.32, 4);
        cairo_line_to(cr, W * 0.32, H * 0.5);
        cairo_line_to(cr, 4, H * 0.5);
        cairo_close_path(cr);
        fillStroke(cr, hex("ff5252"), 4);
    };
    m["ring"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // A line of 0.1 W centred on the radius 0.42 W ends at 0.47 W, so a square picture holds
        // the whole ring.
        circle(cr, W / 2, H / 2, W * 0.42);
        setColor(cr, hex("e53935"));
        cairo_set_line_width(cr, W * 0.1);
        cairo_stroke(cr);
    };
    m["veil"] = [](const Entry&, cairo_t* cr, double, double) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.62);
        // Paint needs no path; it covers the whole surface, here with black at 62 percent.
        cairo_paint(cr);
    };
    m["board"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // a light frame around a deep blue panel: the instructions' white lines and the result
        // texts' white outlines read on it at a glance
        roundRect(cr, 6, 6, W - 12, H - 12, 40);
        fillStroke(cr, hex("fff3e0"), 10);
        roundRect(cr, 22, 22, W - 44, H - 44, 30);
        // The gradient's two heights are the panel's own upper and lower edge, so both end colours
        // are reached in full.
        vGradient(cr, 22, H - 22, hex("303f9f"), hex("1a237e"));
        for (int i = 0; i < 4; ++i) {
            // The bits of i choose the corner: i % 2 the right side and i / 2 the lower one.
            // Flower 2 is therefore at the lower left.
            flower(cr, i % 2 ? W - 30 : 30, i / 2 ? H - 30 : 30, 22, variant(i), hex("fff176"));
        }
    };
    m["sunburst"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // Sixteen rays, one every 22.5 degrees and each half as wide, so rays and gaps are equal.
        // They end 2 inside the picture's side, and the gaps stay transparent.
        for (int i = 0; i < 16; ++i) {
            double a = i * kPi / 8;
            cairo_move_to(cr, W / 2, H / 2);
            cairo_arc(cr, W / 2, H / 2, W / 2 - 2, a, a + kPi / 16);
            cairo_close_path(cr);
            setColor(cr, hex("ffeb3b"), 0.75);
            cairo_fill(cr);
        }
    };
    m["pot"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        std::string k = e.get("kind");
        RGB terracotta = hex("d2691e");
        if (k == "gold") {
            potShape(cr, W / 2, 4, W - 8, H - 8, hex("ffc107"), false);
        } else if (k == "round") {
            potShape(cr, W / 2, 3, W - 6, H - 6, terracotta, false);
        } else if (k == "whole" || k == "broken") {
            // the belly's edge keeps off the picture's sides
            const double w = W - std::max(6.0, W * 0.1);
            // The margin is 10 percent of the width but at least 6: a picture 40 wide gives a pot
            // of 34, one 100 wide gives 90. Whole and broken pots share the same box, so one can
            // replace the other in place.
            potShape(cr, W / 2, 3, w, H - 6, k == "whole" ? terracotta : hex("a1887f"), k == "broken");
        } else if (k == "empty") {
            // a greyed outline: the life that is lost
            potShape(cr, W / 2, 3, W - 6, H - 6, hex("9e9e9e"), false);
        } else if (k == "hanging") {
            // rope from the top (the anchor) to a pot full of butter
            cairo_move_to(cr, W / 2, 0);
            // The rope ends at 0.3 H. That is where the heap of butter begins, as its ellipse
            // covers 0.30 H to 0.42 H. The butter is drawn last and lies over the pot's rim.
            cairo_line_to(cr, W / 2, H * 0.3);
            setColor(cr, hex("795548"));
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
            potShape(cr, W / 2, H * 0.28, W - 8, H * 0.7, terracotta, false);
            ellipse(cr, W / 2, H * 0.36, W * 0.28, H * 0.06);
            fillStroke(cr, hex("fffde7"), 2);
        } else {
            throw std::runtime_error("unknown pot kind '" + k + "'");
        }
    };
    m["text"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        // Two strings are kept: s is what this frame shows, with its number of dots, and measure
        // is the widest form, with three. When the entry has no dots, both are the same and the
        // plain centred branch is taken.
        std::string s = e.get("text");
        int dots = e.getInt("dots");
        for (int i = 0; i < dots; ++i) s += ".";
        // leave room for the dots so the word does not move between the frames
        std::string measure = e.get("text") + (e.params.count("dots") ? "..." : "");
        // Set before any measuring, since cairo_text_extents works with the font that is selected
        // on the context at that moment.
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        RGB edge = hex(e.get("outline", "ffffff"));
        if (measure != s) {
            // draw left-aligned at the position the full text would have
            double size = H * 0.7;
            cairo_set_font_size(cr, size);
            cairo_text_extents_t ex;
            cairo_text_extents(cr, measure.c_str(), &ex);
            // Shrinks by 7 percent per round until the full text takes at most 0.9 of the width,
            // or the size is down to about 4. From a height of 100 the sizes are 70, 65.1, 60.5
            // and so on. The size must be set again before each measurement, or the width would
            // not change and the loop would run on with a stale value.
            while (ex.width > W * 0.9 && size > 4) {
                size *= 0.93;
                cairo_set_font_size(cr, size);
                cairo_text_extents(cr, measure.c_str(), &ex);
            }
            // A text's origin is on its baseline, not at the corner of its ink. Taking off both
            // bearings centres the ink itself. The extents are those of measure although s is
            // drawn, so the word starts at the same place for any number of dots.
            cairo_move_to(cr, (W - ex.width) / 2 - ex.x_bearing, H / 2 - ex.height / 2 - ex.y_bearing);
            cairo_text_path(cr, s.c_str());
            setColor(cr, edge);
            cairo_set_line_width(cr, size * 0.16);
            // The outline is stroked first and the fill painted over it. That hides the half of
            // the stroke which lies inside the letters, so the outline does not make them thinner.
            cairo_stroke_preserve(cr);
            setColor(cr, col(e));
            cairo_fill(cr);
        } else {
            text(cr, s, W / 2, H / 2, W * 0.94, H * 0.8, col(e), true, edge, 0.08);
        }
    };
    m["bg"] = background;
    m["cloudband"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // Cloud centres are 128 apart, from x 0 to 768. The first and the last are both even and
        // so equally high, each cut in half by the edge of a picture 768 wide, which makes its two
        // ends match.
        for (int i = 0; i < 7; ++i) cloud(cr, i * 128, H * 0.6 + (i % 2) * 15, 90);
    };
    m["barback"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // A corner radius of half the height gives fully round ends. The pale groove lies 10
        // inside and uses half of its own height, so its ends run parallel to the outer ones.
        roundRect(cr, 2, 2, W - 4, H - 4, H / 2);
        fillStroke(cr, hex("784928"), 4);
        roundRect(cr, 10, 10, W - 20, H - 20, (H - 20) / 2);
        setColor(cr, hex("fff3e0"));
        cairo_fill(cr);
    };
    m["barfill"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        roundRect(cr, 0, 0, W, H, H / 2);
        vGradient(cr, 0, H, lighter(col(e), 0.3), col(e));
        // Slanted light stripes, one every 40. Each is 15 wide and leans 20 to the right from the
        // bottom to the top.
        for (int x = 0; x < W; x += 40) {
            cairo_move_to(cr, x, H);
            cairo_line_to(cr, x + 20, 0);
            cairo_line_to(cr, x + 35, 0);
            cairo_line_to(cr, x + 15, H);
            cairo_close_path(cr);
            setColor(cr, {1, 1, 1}, 0.2);
            cairo_fill(cr);
        }
    };
    m["title"] = [](const Entry&, cairo_t* cr, double W, double H) {
        roundRect(cr, 10, H * 0.12, W - 20, H * 0.7, H * 0.3);
        fillStroke(cr, hex("ffca28"), 8);
        text(cr, "Florimbo", W / 2, H * 0.47, W * 0.86, H * 0.55, hex("ff4081"), true, {1, 1, 1}, 0.06);
        // Five flowers with equal gaps from 40 to W - 40: dividing the remaining width by 4 puts
        // the last one exactly on the right-hand margin.
        for (int i = 0; i < 5; ++i)
            flower(cr, 40 + i * (W - 80) / 4, H * 0.88, 20, variant(i), hex("fff176"));
    };
    m["charcard"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        int c = e.getInt("c", 1);
        roundRect(cr, 8, 8, W - 16, H - 16, 40);
        // Each look has its own background colour; everything other than 1 and 2 falls to the last
        // one.
        fillStroke(cr, c == 1 ? hex("b3e5fc") : c == 2 ? hex("f8bbd0") : hex("ffe0b2"), 8);
        Kid k;
        k.c = c;
        // The child's measures are shares of the card, with the head sized by the width and the
        // head and feet lines by the height, so the proportions hold only for cards of a similar
        // shape.
        k.cx = W / 2;
        k.headY = H * 0.3;
        k.headR = W * 0.2;
        k.feetY = H * 0.94;
        drawKid(cr, k);
    };
    m["card"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // frame with a window the preview shows through and, below it, a round hole for the level
        // number the plate behind carries: no preview reaches that corner, so the number stays whole
        roundRect(cr, 2, 2, W - 4, H - 4, 26);
        // Outline, window and number hole are collected in one path. For a card 276 x 360 the
        // window ends at y 296 and the hole spans 308 to 354, so a strip of the frame remains
        // between them.
        roundRect(cr, 20, 44, W - 40, H - 108, 18);
        // Without this, cairo_arc would draw a line from the last corner of the window to the
        // circle.
        cairo_new_sub_path(cr);
        cairo_arc(cr, kCardNumberX, kCardNumberY, kCardNumberR, 0, 2 * kPi);
        // Under this rule an area inside two of the outlines counts as outside, so window and hole
        // stay transparent whichever way round their outlines run. The stroke that follows uses
        // the kept path and edges all three shapes.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        setColor(cr, hex("ff8a65"));
        cairo_fill_preserve(cr);
        setColor(cr, hex("bf360c"));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        // The rule stays on the context, so it is put back before the stars are filled.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        for (int i = 0; i < 5; ++i) {
            // The stars are at x 34 to 178, with points up to 190, and so stay left of the number
            // hole, which starts at 207.
            star(cr, 34 + i * 36, H - 30, 12, 5, 5);
            setColor(cr, hex("fff59d"));
            cairo_fill(cr);
        }
    };
    m["lvlplate"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        // The number selects the palette colour, which repeats after six: plates 1 and 7 have the
        // same one. Only levels 7 and 8 add scenery. Everything here shows just through the
        // openings of the "card" art in front.
        int n = e.getInt("n", 1);
        // the card's own outline, so no square corner shows around its rounded ones
        roundRect(cr, 4, 4, W - 8, H - 8, 24);
        vGradient(cr, 0, H, lighter(variant(n), 0.6), lighter(variant(n), 0.25));
        // Scenery that the small moving preview in front of the plate needs to read as its game.
        if (n == 7) {
            // the pot's hops up the course, as dotted arcs, and the shards of a pot that broke
            const double hops[][2] = {{145, 275}, {170, 225}, {145, 175}, {120, 125}, {145, 75}};
            setColor(cr, {1, 1, 1}, 0.75);
            // Four hops between the five points, each with seven dots at eighths of the way; the
            // points themselves get none. The term 20 * 4 * f * (1 - f) lifts the dots by up to 20
            // at half way. The middle dot of the first hop is at x 157.5 and y 250 - 20 = 230.
            for (int i = 0; i < 4; ++i) {
                for (int d = 1; d < 8; ++d) {
                    double f = d / 8.0;
                    double x = hops[i][0] + (hops[i + 1][0] - hops[i][0]) * f;
                    double y = hops[i][1] + (hops[i + 1][1] - hops[i][1]) * f - 20 * 4 * f * (1 - f);
                    circle(cr, x, y, 2.6);
                    cairo_fill(cr);
                }
            }
            const double shards[][3] = {{48, 290, 0.3}, {66, 296, -0.6}, {84, 288, 1.2}, {222, 294, 2.2}};
            // Each row holds x, y and a turning angle in radians. Saving and restoring around each
            // shard keeps the shifts and turns from adding up.
            for (const auto& sh : shards) {
                cairo_save(cr);
                cairo_translate(cr, sh[0], sh[1]);
                cairo_rotate(cr, sh[2]);
                cairo_move_to(cr, -9, 5);
                cairo_line_to(cr, 0, -7);
                cairo_line_to(cr, 10, 4);
                cairo_close_path(cr);
                fillStroke(cr, hex("d2691e"), 2);
                cairo_restore(cr);
            }
        } else if (n == 8) {
            // three hanging vines where the jumper stops, ending at its hands
            for (double x : {60.0, 130.0, 200.0}) {
                const double x0 = x + 1.5, top = 20, bottom = 186;
                cairo_move_to(cr, x0, top);
                // The vine sways by 3 to each side, from y 20 down to 186, in steps small enough
                // for the short lines to look like a curve.
                for (double y = top; y <= bottom; y += 6) cairo_line_to(cr, x0 + 3 * std::sin(y / 14), y);
                setColor(cr, hex("2e7d32"));
                cairo_set_line_width(cr, 5);
                cairo_stroke(cr);
                for (double y = top + 24; y < bottom - 10; y += 30) {
                    // The leaves are 30 apart, so y modulo 60 flips between the two halves: y 44
                    // gives 44 and the left side, y 74 gives 14 and the right side.
                    const double side = std::fmod(y, 60) < 30 ? 1 : -1;
                    ellipse(cr, x0 + side * 8, y, 8, 4);
                    fillStroke(cr, hex("66bb6a"), 1.5);
                }
            }
        }
        // the number, in the card's round hole
        circle(cr, kCardNumberX, kCardNumberY, kCardNumberR + 4);
        // The disc is 4 larger than the hole in the card, so its border stays hidden behind the
        // frame. Both arts use the same three constants, which keeps the number in the middle of
        // the opening.
        setColor(cr, lighter(variant(n), 0.15));
        cairo_fill(cr);
        text(cr, std::to_string(n), kCardNumberX, kCardNumberY + 1, kCardNumberR * 1.7, kCardNumberR * 1.5,
             {1, 1, 1}, true, darker(variant(n), 0.35), 0.1);
    };
    m["banner"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        // frame 1 is the rolled-up scroll; frames 2 to 4 unroll it
        int f = e.getInt("frame", 1);
        // Frames 1 to 4 give 0, 1/3, 2/3 and 1.
        double open = (f - 1) / 3.0;
        // both rollers stay whole inside the picture when it is fully open
        double w = 40 + (W - 28 - 40) * open;
        // The paper is w wide and stays centred. With W 300 the frames give 40, 117.3, 194.7 and
        // 272. Fully open, the roller's left side is at 14 - 12 = 2, still inside the picture.
        roundRect(cr, (W - w) / 2, H * 0.12, w, H * 0.76, 12);
        fillStroke(cr, hex("fff8e1"), 3);
        if (w > 80) {
            // a ribbon border along the paper's long edges
            for (int s = -1; s <= 1; s += 2) {
                cairo_rectangle(cr, (W - w) / 2 + 10, H / 2 + s * H * 0.3 - 2, w - 20, 4);
                setColor(cr, hex("ec407a"));
                cairo_fill(cr);
            }
        }
        // The rollers follow the paper's ends at half of w from the middle and are drawn
        // afterwards, to cover those ends. The loop inside adds a small knob at the top and the
        // bottom of each.
        for (int s = -1; s <= 1; s += 2) {
            double rx = W / 2 + s * w / 2;
            roundRect(cr, rx - 12, 6, 24, H - 12, 10);
            fillStroke(cr, hex("ffb300"), 3);
            roundRect(cr, rx - 5, 8, 4, H - 16, 2);
            setColor(cr, {1, 1, 1}, 0.5);
            cairo_fill(cr);
            for (double ky : {6.0, H - 6.0}) {
                ellipse(cr, rx, ky, 8, 4);
                fillStroke(cr, hex("8d6e63"), 2);
            }
        }
    };
    m["newtag"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        int f = e.getInt("frame", 1);
        // the burst is squeezed to the tag's shape so all its points stay inside
        cairo_save(cr);
        // Moving to the centre first and scaling second squeezes the star towards its own middle.
        // The other way round the shift itself would be scaled.
        cairo_translate(cr, W / 2, H / 2);
        cairo_scale(cr, 1, H / W);
        star(cr, 0, 0, W * 0.47, W * 0.34, 12);
        // The path keeps the squeezed shape after the restore, because its points are converted
        // when they are added. Stroking afterwards gives an edge of even width all round.
        cairo_restore(cr);
        fillStroke(cr, f == 2 ? hex("ff5252") : hex("e53935"), 3);
        text(cr, "NEW", W / 2, H / 2, W * 0.6, H * 0.45, {1, 1, 1}, false);
        for (int i = 0; i < 3; ++i) {
            // The three sparkles are 120 degrees apart and move on by 40 degrees with each frame.
            // They follow an ellipse fitted to the tag's shape.
            double a = (f * 40 + i * 120) * kPi / 180;
            star(cr, W / 2 + std::cos(a) * W * 0.4, H / 2 + std::sin(a) * H * 0.35, 7, 2.5, 4);
            setColor(cr, hex("ffeb3b"));
            cairo_fill(cr);
        }
    };
    m["frame"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        // `bottom=`: a deeper lower border, whose inner edge meets the bottom of the list it frames
        const double low = e.getInt("bottom", 28);
        // The outer border and the window are filled together under the even-odd rule, which
        // leaves the window open. With the usual lower border of 28 the frame is equally thick on
        // all sides; a larger value only raises the window's lower edge.
        roundRect(cr, 4, 4, W - 8, H - 8, 40);
        roundRect(cr, 28, 28, W - 56, H - 28 - low, 26);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        setColor(cr, col(e));
        cairo_fill_preserve(cr);
        setColor(cr, darker(col(e), 0.4));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // The window is laid down once more and given a light tint of 25 percent white, so it is
        // not entirely clear. The usual fill rule has to be back by then.
        roundRect(cr, 28, 28, W - 56, H - 28 - low, 26);
        setColor(cr, {1, 1, 1}, 0.25);
        cairo_fill(cr);
    };
    m["track"] = [](const Entry&, cairo_t* cr, double W, double H) {
        roundRect(cr, 4, 2, W - 8, H - 4, (W - 8) / 2);
        fillStroke(cr, hex("ffe0b2"), 3);
    };
    m["knob"] = [](const Entry&, cairo_t* cr, double W, double H) {
        roundRect(cr, 2, 2, W - 4, H - 4, 14);
        fillStroke(cr, hex("ff7043"), 3);
    };
    m["dot"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        circle(cr, W / 2, H / 2, W / 2 - 2);
        fillStroke(cr, col(e), 2);
    };
    m["pill"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        button(cr, W, H, col(e), false);
        // The label is centred 2 above the middle, because the button's face is shorter at the
        // bottom, where its lip shows.
        text(cr, e.get("text"), W / 2, H / 2 - 2, W * 0.8, H * 0.5, {1, 1, 1}, true, darker(col(e), 0.5));
    };
    m["tub"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        // rim at y 130 (from the top), body below; the seated child sits between back and front
        bool back = e.get("part") == "back";
        double rimY = 130;
        // The back part holds the rim and the water, the front part the wall, the feet and the
        // foam. Both use the same rimY, so they fit when something is placed between them.
        if (back) {
            ellipse(cr, W / 2, rimY, W * 0.47, 36);
            fillStroke(cr, hex("e0f7fa"), 5);
            ellipse(cr, W / 2, rimY + 4, W * 0.42, 26);
            setColor(cr, hex("81d4fa"));
            cairo_fill(cr);
        } else {
            // the body's lower edge, a curve from rim to rim through (W / 2, bottom)
            const double low = H - 10;
            // Finds the height of the body's lower edge at a given x. A cubic curve cannot easily
            // be solved for x, so 401 points along it are tried and the nearest one counts. The
            // factors are the control points of the curve drawn below: 0.15 and 2.85 are three
            // times 0.05 and 0.95. If that curve changes, these must change too. In the middle,
            // with H 300, the result is 130 / 4 + 290 * 3 / 4 = 250.
            auto edgeAt = [&](double x) {
                double best = rimY, dist = W;
                for (int i = 0; i <= 400; ++i) {
                    const double t = i / 400.0, u = 1 - t;
                    const double bx =
                        W * (0.03 * u * u * u + 0.15 * u * u * t + 2.85 * u * t * t + 0.97 * t * t * t);
                    if (std::abs(bx - x) < dist) {
                        dist = std::abs(bx - x);
                        best = rimY * (u * u * u + t * t * t) + low * 3 * u * t;
                    }
                }
                return best;
            };
            // two feet under the body, their tops hidden inside it so they stand attached; they
            // keep off the picture's bottom and its lower right corner (the level card's number)
            for (double fx : {W * 0.3, W * 0.7}) {
                const double top = edgeAt(fx) - 14;
                // Each foot starts 14 above the wall's edge and ends about 24 below it. It is
                // painted before the wall, which then covers its upper part.
                cairo_move_to(cr, fx - 16, top);
                cairo_line_to(cr, fx + 16, top);
                cairo_line_to(cr, fx + 12, top + 34);
                cairo_curve_to(cr, fx + 12, top + 40, fx - 12, top + 40, fx - 12, top + 34);
                cairo_close_path(cr);
                fillStroke(cr, hex("0288d1"), 3);
            }
            cairo_move_to(cr, W * 0.03, rimY);
            // The lower curve runs from rim to rim with both control points at `low`, so the wall
            // bottoms out a quarter of the way short of it. The second curve goes back along a
            // sagging upper edge.
            cairo_curve_to(cr, W * 0.05, low, W * 0.95, low, W * 0.97, rimY);
            cairo_curve_to(cr, W * 0.7, rimY + 40, W * 0.3, rimY + 40, W * 0.03, rimY);
            cairo_close_path(cr);
            fillStroke(cr, hex("4fc3f7"), 5);
            // Foam along the rim: nine bubbles, 0.1 W apart, with every second one 14 higher.
            for (int i = 0; i < 9; ++i) bubbleShape(cr, W * 0.1 + i * W * 0.1, rimY + 10 - (i % 2) * 14, 18);
        }
    };
    m["seated"] = [](const Entry& e, cairo_t* cr, double W, double) {
        Kid k;
        k.c = e.getInt("c", 1);
        bool c1 = k.c == 1;
        k.cx = W / 2;
        // the turban of the third look needs a little room above his head
        k.headY = c1 ? 80 : k.c == 3 ? 61 : 55;
        k.headR = c1 ? 60 : 50;
        k.feetY = 300;
        k.pose = Pose::Seat;
        k.layer = e.get("layer") == "lids" ? Layer::Lids : Layer::Full;
        // cut the child off above the tub's bottom (the girl sits 50 lower) so no legs or skirt
        // show below it
        cairo_rectangle(cr, 0, 0, W, k.c == 2 ? 215 : 265);
        // The clip has to be set before the child is drawn. It uses up the rectangle and stays in
        // force for the rest of this picture.
        cairo_clip(cr);
        drawKid(cr, k);
    };
    m["standing"] = [](const Entry& e, cairo_t* cr, double W, double) {
        // eyes sit where the cucumber slices go: 90 apart, at layer y 470 / 530 / 495
        Kid k;
        k.c = e.getInt("c", 1);
        // The picture's y of the eyes for looks 1 to 3; entry 0 only fills the unused place, so c
        // must not go beyond 3. Each value and its layer height add up to 720: 250 and 470, 190
        // and 530, 225 and 495.
        static const double eyeLine[4] = {0, 250, 190, 225};
        k.headR = k.c == 2 ? 92 : 96;
        k.cx = W / 2 + 1;
        // The head's centre is placed 5 percent of its radius above the eye line. For look 1 that
        // is 250 - 4.8 = 245.2.
        k.headY = eyeLine[k.c] - k.headR * 0.05;
        k.feetY = 608;  // the feet keep inside the picture
        std::string l = e.get("layer");
        // All layers are drawn with the same measures, so they cover each other exactly. Any name
        // other than these three gives the complete child.
        k.layer = l == "lids"   ? Layer::Lids
                  : l == "tint" ? Layer::Tint
                  : l == "dirt" ? Layer::Dirt
                                : Layer::Full;
        k.tint = col(e, "ffffff");
        // std::stod throws when the text does not begin with a number; a missing value counts as
        // 0.5.
        k.coat = std::stod(e.get("coat", "0.5"));
        drawKid(cr, k);
    };
    m["bigtub"] = [](const Entry&, cairo_t* cr, double W, double) {
        // a claw-foot bathtub behind the standing child; the water surface lies inside the rim
        // around the pour box (layer y 605..705), where the coloured water layers go
        double rimY = LY(700), botY = LY(330);
        RGB enamel = hex("fafafa"), gold = hex("ffc107");
        // feet first, the body covers their tops
        for (int s = -1; s <= 1; s += 2) {
            // The feet are 250 to each side of the middle and start 30 above the tub's bottom, so
            // the body drawn next covers the place where they begin.
            double fx = W / 2 + s * 250;
            cairo_move_to(cr, fx - 30, botY - 30);
            cairo_curve_to(cr, fx - 30, botY + 40, fx + 30, botY + 40, fx + 30, botY - 30);
            cairo_close_path(cr);
            fillStroke(cr, gold, 5);
            ellipse(cr, fx + s * 22, botY + 44, 26, 12);
            fillStroke(cr, gold, 5);
        }
        cairo_move_to(cr, 40, rimY);
        cairo_line_to(cr, 70, botY - 90);
        cairo_curve_to(cr, 80, botY - 10, 120, botY, 200, botY);
        cairo_line_to(cr, W - 200, botY);
        cairo_curve_to(cr, W - 120, botY, W - 80, botY - 10, W - 70, botY - 90);
        cairo_line_to(cr, W - 40, rimY);
        cairo_close_path(cr);
        // The gradient goes from white at the rim to a cool grey at the bottom. It is the source
        // for the fill only; the kept path then gets its edge in a plain colour.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, rimY, 0, botY);
        cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.82, 0.9, 0.95);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        setColor(cr, hex("78909c"));
        cairo_set_line_width(cr, 8);
        cairo_stroke(cr);
        // a cheerful band with dots round the tub's belly
        cairo_move_to(cr, 52, LY(560));
        // The band starts and ends 52 from the sides and hangs down: its control points are at
        // layer 530, 30 lower than the ends at 560.
        cairo_curve_to(cr, W / 3, LY(530), 2 * W / 3, LY(530), W - 52, LY(560));
        setColor(cr, hex("f06292"));
        cairo_set_line_width(cr, 26);
        cairo_stroke(cr);
        for (int i = 0; i < 9; ++i) {
            // t tells how far along the band a dot is. A curve whose control points both hang 30
            // lower drops by 30 * 3 * t * (1 - t), which is what the y value below works out, so
            // the dots follow the band. Dot 4 is at x 384 with t 0.5 and lies 22.5 below the ends.
            double x = 110 + i * 68.5, t = (x - 52) / (W - 104);
            circle(cr, x, LY(560) + 30 * 4 * t * (1 - t) * 0.75, 6);
            setColor(cr, {1, 1, 1});
            cairo_fill(cr);
        }
        // the rim and the water in it
        ellipse(cr, W / 2, rimY, W / 2 - 40, 50);
        fillStroke(cr, enamel, 8);
        // The "tubwater" art repeats this ellipse with its own colour. The two must stay equal, or
        // the plain water would show round the coloured one.
        ellipse(cr, W / 2, rimY + 8, W / 2 - 70, 36);
        setColor(cr, hex("4fc3f7"));
        cairo_fill(cr);
        // foam heaped on the water and over the rim
        for (int i = 0; i < 11; ++i) {
            // Bubbles every 55 at three heights and in two sizes, 20 and 28, drawn after the rim
            // so that the foam hangs over it.
            double x = 110 + i * 55, y = rimY - 6 - (i % 3) * 10;
            bubbleShape(cr, x, y, 20 + (i % 2) * 8);
        }
        // the tap on the right of the rim: a golden spout with a hot and a cold knob
        cairo_move_to(cr, 660, rimY - 10);
        cairo_line_to(cr, 660, LY(830));
        cairo_curve_to(cr, 660, LY(880), 590, LY(880), 590, LY(830));
        setColor(cr, darker(gold, 0.35));
        cairo_set_line_width(cr, 26);
        // The tap is one path stroked twice: 26 wide in dark gold, then 18 wide in gold, which
        // leaves an edge of 4 on each side. The preserving call keeps the path for the second
        // stroke.
        cairo_stroke_preserve(cr);
        setColor(cr, gold);
        cairo_set_line_width(cr, 18);
        cairo_stroke(cr);
        circle(cr, 620, LY(760), 17);
        fillStroke(cr, hex("e53935"), 4);
        circle(cr, 700, LY(760), 17);
        fillStroke(cr, hex("1e88e5"), 4);
    };
    m["tubwater"] = [](const Entry& e, cairo_t* cr, double W, double) {
        // The same centre and half axes as the water surface in the "bigtub" art, so this layer
        // exactly covers it.
        ellipse(cr, W / 2, LY(700) + 8, W / 2 - 70, 36);
        setColor(cr, col(e));
        cairo_fill(cr);
        for (int i = 0; i < 6; ++i) {
            ellipse(cr, 150 + i * 90, LY(700) + 4 + (i % 2) * 10, 24, 6);
            setColor(cr, {1, 1, 1}, 0.5);
            cairo_fill(cr);
        }
    };
    m["puddle"] = [](const Entry& e, cairo_t* cr, double W, double) {
        // The puddle is centred on layer y 110 and slightly see-through, with small bubbles lying
        // across it.
        ellipse(cr, W / 2, LY(110), 300, 46);
        setColor(cr, col(e), 0.85);
        cairo_fill(cr);
        for (int i = 0; i < 5; ++i) bubbleShape(cr, 200 + i * 90, LY(120) - (i % 2) * 12, 14);
    };
    m["cucumber"] = [](const Entry&, cairo_t* cr, double W, double H) {
        cucumber(cr, W / 2, H / 2, W / 2 - 3);
    };
    m["bubble"] = [](const Entry&, cairo_t* cr, double W, double H) {
        bubbleShape(cr, W / 2, H / 2, W / 2 - 3);
    };
    m["panel"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // a wooden tray with handles that the tool stands on (a plain rounded box read as soap)
        RGB wood = hex("d7a06a");
        for (int sd = -1; sd <= 1; sd += 2) {
            // A handle is a ring: outer and inner outline form one path, and the even-odd rule
            // keeps the inner one open. The rings reach from y 62 to 102 and the tray starts at
            // 80, so the tray, drawn next, covers their lower part.
            roundRect(cr, W / 2 + sd * (W / 2 - 30) - 26, 62, 52, 40, 18);
            roundRect(cr, W / 2 + sd * (W / 2 - 30) - 12, 74, 24, 18, 8);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            fillStroke(cr, darker(wood, 0.15), 4);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        }
        roundRect(cr, 4, 80, W - 8, H - 84, 30);
        fillStroke(cr, wood, 6);
        for (int i = 1; i < 4; ++i) {
            // Three grooves divide the tray's height into four equal boards. They are collected in
            // one path and stroked together after the loop.
            cairo_move_to(cr, 14, 80 + i * (H - 84) / 4.0);
            cairo_line_to(cr, W - 14, 80 + i * (H - 84) / 4.0);
        }
        setColor(cr, darker(wood, 0.25), 0.6);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        roundRect(cr, 4, 80, W - 8, 22, 10);
        fillStroke(cr, lighter(wood, 0.2), 4);
        // A soft dark ellipse near the tray's bottom, as a shadow for what is placed above it.
        ellipse(cr, W / 2, H - 90, W * 0.35, 18);
        setColor(cr, darker(wood, 0.3), 0.35);
        cairo_fill(cr);
    };
    m["tool"] = tool;
    m["soap"] = [](const Entry&, cairo_t* cr, double W, double H) {
        roundRect(cr, 10, H * 0.25, W - 20, H * 0.65, 30);
        fillStroke(cr, hex("f48fb1"), 4);
        text(cr, "SOAP", W / 2, H * 0.57, W * 0.6, H * 0.3, {1, 1, 1}, false);
        bubbleShape(cr, W * 0.25, H * 0.2, 14);
        bubbleShape(cr, W * 0.7, H * 0.2, 17);
    };
    m["shower"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // the spray starts at (23, 257) from the bottom left and falls a little to the right of
        // straight down: the holes face it there
        showerShape(cr, W, H, 23, H - 257, 0.17);
    };
    m["towel"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // Upper and lower edge are curves that rise on one side and sink on the other, so the
        // hanging cloth looks slightly wavy. The lower corners are 10 further in than the upper
        // ones.
        cairo_move_to(cr, 10, 20);
        cairo_curve_to(cr, W * 0.5, 0, W * 0.5, 40, W - 10, 20);
        cairo_line_to(cr, W - 20, H - 15);
        cairo_curve_to(cr, W * 0.5, H - 35, W * 0.5, H + 5, 20, H - 15);
        cairo_close_path(cr);
        fillStroke(cr, hex("4dd0e1"), 5);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, 20, 50 + i * 40);
            cairo_line_to(cr, W - 20, 50 + i * 40);
            setColor(cr, {1, 1, 1}, 0.8);
            cairo_set_line_width(cr, 8);
            cairo_stroke(cr);
        }
        // the fringe along the lower edge says "towel" more than anything else
        towelFringe(cr, 28, W - 28, H - 16, 13);
    };
    m["perfume"] = [](const Entry&, cairo_t* cr, double W, double H) { perfumeShape(cr, W, H); };
    m["leaf"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // held at the lower right, tip towards the upper left where it rubs
        leafShape(cr, W * 0.88, H * 0.82, W * 0.05, H * 0.05, 45);
        // The second leaf has the same stem point as the first, so the two look like one sprig.
        // The yellow dab on top is the colour of the paste in the "leafbowl" tool.
        leafShape(cr, W * 0.88, H * 0.82, W * 0.35, H * 0.02, 30);
        circle(cr, W * 0.6, H * 0.35, 10);
        setColor(cr, hex("ffd000"), 0.8);
        cairo_fill(cr);
    };
    m["honeystick"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        bool honey = e.get("part") == "honey";
        if (!honey) {
            roundRect(cr, W / 2 - 10, 3, 20, H * 0.8 - 3, 10);
            fillStroke(cr, hex("a1887f"), 3);
            for (int i = 0; i < 4; ++i) {
                // The four grooves of the dipper get narrower downwards: 80, 74, 68 and 62 wide,
                // each 16 below the last.
                roundRect(cr, W / 2 - 40 + i * 3, H * 0.72 + i * 16, 80 - i * 6, 14, 7);
                fillStroke(cr, hex("8d6e63"), 3);
            }
        } else {
            for (int i = 0; i < 4; ++i) {
                // The honey is a layer of its own over the same four grooves. Each ring is 4 wider
                // on both sides, 4 taller and starts slightly higher, so it covers the wood, and a
                // drop hangs from the lower end.
                roundRect(cr, W / 2 - 44 + i * 3, H * 0.7 + i * 16, 88 - i * 6, 18, 9);
                setColor(cr, hex("ffb300"), 0.9);
                cairo_fill(cr);
            }
            ellipse(cr, W / 2, H - 22, 12, 18);
            setColor(cr, hex("ffa000"), 0.95);
            cairo_fill(cr);
        }
    };
    m["bowl"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        // Here the part comes from the entry, so the layers can be separate pictures. Without a
        // colour the bowl is white.
        bowlShape(cr, W, H, e.get("part"), col(e, "ffffff"));
    };
    m["plate"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        plateShape(cr, W, H, e.get("part"), true);
    };
    m["vbar"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        if (e.get("part") == "back") {
            roundRect(cr, 2, 2, W - 4, H - 4, W / 2 - 2);
            fillStroke(cr, hex("5d4037"), 4);
            roundRect(cr, 10, 12, W - 20, H - 24, (W - 20) / 2);
            setColor(cr, hex("efebe9"));
            cairo_fill(cr);
        } else {
            // The filling has no margin and takes up the whole picture, from green at the top to
            // amber at the bottom. Any part name other than "back" leads here.
            roundRect(cr, 0, 0, W, H, W / 2);
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, H);
            cairo_pattern_add_color_stop_rgb(p, 0, 0.3, 0.85, 0.4);
            cairo_pattern_add_color_stop_rgb(p, 1, 1.0, 0.8, 0.2);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        }
    };
    m["door"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        // One half of a double door. Handle and dark strip lie on the side where the halves meet:
        // on the right of the left door, and on the left of the right one.
        bool left = e.get("side") == "left";
        cairo_rectangle(cr, 0, 0, W, H);
        setColor(cr, hex("a1662f"));
        cairo_fill(cr);
        for (int i = 0; i < 3; ++i) {
            // Three panels, each 290 tall and starting 340 below the last, so 50 of the door's
            // frame remains between them. The positions are fixed and reach down to y 1130.
            roundRect(cr, 40, 160 + i * 340, W - 80, 290, 16);
            fillStroke(cr, hex("c68642"), 6);
        }
        // The grain lines come after the panels and so cross them as well; at 40 percent they only
        // tint the wood.
        for (double x = 10; x < W; x += 60) {
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x, H);
            setColor(cr, hex("8d5524"), 0.4);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        circle(cr, left ? W - 40 : 40, H / 2, 20);
        fillStroke(cr, hex("ffd54f"), 4);
        cairo_rectangle(cr, left ? W - 6 : 0, 0, 6, H);
        setColor(cr, hex("5d3a17"));
        cairo_fill(cr);
    };
    m["face"] = faceArt;
    m["makeup"] = makeupArt;
    m["mkbtn"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        // k is the make-up layer from 1 to 7, as in makeupArt, and directly picks a place in the
        // maps below. The maps translate it to garmentIcon's numbers, which follow a different
        // order.
        int c = e.getInt("c", 1), k = e.getInt("k", 1);
        button(cr, W, H, hex("f8bbd0"), true);
        static const int map1[] = {1, 2, 3, 4, 11, 0, 8};  // icon per make-up layer (0: lips)
        static const int map2[] = {1, 2, 3, 4, 13, 0, 8};
        int icon = (c == 2 ? map2 : map1)[k - 1];
        if (icon == 0) {
            ellipse(cr, W / 2, H / 2, W * 0.25, H * 0.12);
            fillStroke(cr, hex("e53935"), 3);
            cairo_move_to(cr, W * 0.26, H / 2);
            cairo_line_to(cr, W * 0.74, H / 2);
            setColor(cr, hex("8e0000"));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        } else {
            // Layer 7 uses number 8 for every look. That is the bracelet in the first list of
            // garmentIcon and the nose ring in the second, which fits what makeupArt draws for
            // that layer.
            garmentIcon(cr, c == 2 ? 2 : 1, c == 2 && k == 7 ? 8 : (c != 2 && k == 7 ? 8 : icon), W / 2,
                        H / 2, W * 0.55);
        }
    };
    m["garbtn"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        roundRect(cr, 6, 6, W - 12, H - 12, 24);
        fillStroke(cr, hex("fff8e1"), 5);
        garmentIcon(cr, e.getInt("c", 1), e.getInt("k", 1), W / 2, H / 2, W * 0.6);
    };
    m["garland"] = [](const Entry& e, cairo_t* cr, double W, double) {
        // decoration around the swing frame: a flower garland along the top beam and the posts
        int v = e.getInt("v", 1);
        // Two colours, two palette steps apart, so that flowers next to each other can be told
        // apart. Along the beam odd flowers take the first colour; on the posts it is the other
        // way round.
        RGB a = variant(v), b = variant(v + 2);
        for (int i = 0; i < 16; ++i) {
            // Sixteen flowers from x 140 to 627.5, which is the length of the beam in the "swing"
            // background. The sine makes the chain rise and fall once every ten flowers.
            double x = 140 + i * 32.5, y = LY(1100) + 20 * std::sin(i * kPi / 5);
            flower(cr, x, y + 10, 17, i % 2 ? a : b, hex("fff176"));
        }
        for (int i = 0; i < 10; ++i)
            for (double x : {150.0, 618.0})
                flower(cr, x, LY(1040 - i * 90), 15, i % 2 ? b : a, hex("fff176"));
        for (int i = 0; i < 6; ++i) {
            // Six strings hang from the beam in two lengths. Each heart is centred 10 below the
            // end of its string.
            cairo_move_to(cr, 180 + i * 80, LY(1090));
            cairo_line_to(cr, 180 + i * 80, LY(1020 - (i % 2) * 20));
            setColor(cr, hex("66bb6a"));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            heart(cr, 180 + i * 80, LY(1010 - (i % 2) * 20), 10);
            fillStroke(cr, a, 2);
        }
        (void)W;
    };
    m["petal"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        // The offset of 3 is part of the entries' numbering: v 1 takes variant 4 and v 3 wraps
        // round to the last colour.
        RGB c = variant(e.getInt("v", 1) + 3);
        cairo_move_to(cr, W / 2, H - 2);
        cairo_curve_to(cr, -W * 0.1, H * 0.5, W * 0.2, 0, W / 2, H * 0.15);
        cairo_curve_to(cr, W * 0.8, 0, W * 1.1, H * 0.5, W / 2, H - 2);
        cairo_close_path(cr);
        fillStroke(cr, lighter(c, 0.35), 1.5);
    };
    m["tree"] = [](const Entry&, cairo_t* cr, double, double) {
        // a big tree on the left; the far-away children walk behind it
        // (layer y 618..760 is where they walk: the crown stays above it, the trunk hides a part)
        roundRect(cr, 120, LY(900), 60, 400, 20);
        fillStroke(cr, hex("795548"), 4);
        // Four overlapping circles make up the crown. The lowest point of any of them is layer y
        // 885 - 95 = 790, which is above the walking strip; only the trunk, from 900 down to 500,
        // crosses it.
        for (auto [x, y, r] :
             {std::array<double, 3>{150, 950, 120}, {70, 880, 85}, {240, 885, 95}, {150, 1060, 95}}) {
            circle(cr, x, LY(y), r);
            fillStroke(cr, hex("43a047"), 4);
        }
        for (int i = 0; i < 9; ++i) {
            // Fruit is spread by remainders over x 60 to 259 and layer y 860 to 1089, the area of
            // the crown.
            circle(cr, 60 + (i * 37) % 200, LY(860 + (i * 53) % 230), 10);
            fillStroke(cr, hex("e53935"), 2);
        }
        // A slimmer tree at the right whose long branch is the pigeon's perch: the pigeon comes to
        // rest with its feet at layer (549..563, 650), so the branch's top runs there.
        const double perchTop = 650, perchThick = 18;
        // The branch's upper side goes from the trunk at x 700 to its tip at 492 and comes down to
        // about layer 652 near x 570, close to the pigeon's feet. The lower side runs back and
        // gets thicker towards the trunk. Move it only together with the pigeon's resting place.
        cairo_move_to(cr, 700, LY(perchTop + 6));
        cairo_curve_to(cr, 620, LY(perchTop + 2), 560, LY(perchTop), 492, LY(perchTop + 4));
        cairo_line_to(cr, 492, LY(perchTop - perchThick + 6));
        cairo_curve_to(cr, 560, LY(perchTop - perchThick), 620, LY(perchTop - perchThick - 2), 700,
                       LY(perchTop - perchThick - 12));
        cairo_close_path(cr);
        fillStroke(cr, hex("795548"), 4);
        for (auto [x, y, a] : {std::array<double, 3>{505, perchTop + 12, -0.5},
                               {600, perchTop + 14, 0.4},
                               {640, perchTop - 22, 2.6}}) {
            cairo_save(cr);
            // Each leaf is turned about its own centre, so the origin is put there first. The
            // restore keeps the turns from adding up.
            cairo_translate(cr, x, LY(y));
            cairo_rotate(cr, a);
            ellipse(cr, 0, 0, 16, 8);
            fillStroke(cr, hex("66bb6a"), 2);
            cairo_restore(cr);
        }
        // The trunk covers x 692 to 740 and is drawn after the branch, whose end at 700 disappears
        // behind it.
        roundRect(cr, 692, LY(860), 48, 560, 18);
        fillStroke(cr, hex("795548"), 4);
        for (auto [x, y, r] : {std::array<double, 3>{716, 880, 78}, {650, 850, 56}, {760, 800, 60}}) {
            circle(cr, x, LY(y), r);
            fillStroke(cr, hex("43a047"), 4);
        }
    };
    m["butterfly"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        int f = e.getInt("f", 1);
        // wings beat over the four frames; the most closed one still shows them, seen edge-on
        double open = 0.3 + 0.7 * std::fabs(std::cos((f - 1) * kPi / 4));
        for (int s = -1; s <= 1; s += 2) {
            // `open` scales both the distance of the wings from the body and their width. Frames 1
            // to 4 give 1, 0.79, 0.3 and 0.79, so the cycle closes smoothly when it starts again.
            // The added 3 and 2 keep some width in the narrowest frame.
            ellipse(cr, W / 2 + s * W * 0.22 * open, H * 0.38, W * 0.22 * open + 3, H * 0.3);
            fillStroke(cr, hex("ff7043"), 2);
            ellipse(cr, W / 2 + s * W * 0.16 * open, H * 0.72, W * 0.15 * open + 2, H * 0.18);
            fillStroke(cr, hex("ffca28"), 2);
        }
        ellipse(cr, W / 2, H / 2, 6, H * 0.35);
        fillStroke(cr, hex("3e2723"), 0);
    };
    m["pigeon"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        int f = e.getInt("f", 1);
        // The garden mirrors the pigeon while it flies to the right, so it looks left unmirrored.
        cairo_translate(cr, W, 0);
        // The bird below is written facing right, beak at 0.95 W. Every x is mirrored to W - x, so
        // it ends up facing left.
        cairo_scale(cr, -1, 1);
        ellipse(cr, W * 0.45, H * 0.6, W * 0.3, H * 0.22);
        fillStroke(cr, hex("cfd8dc"), 3);
        circle(cr, W * 0.72, H * 0.4, W * 0.12);
        fillStroke(cr, hex("b0bec5"), 3);
        cairo_move_to(cr, W * 0.83, H * 0.38);
        cairo_line_to(cr, W * 0.95, H * 0.42);
        cairo_line_to(cr, W * 0.83, H * 0.46);
        fillStroke(cr, hex("ff9800"), 0);
        circle(cr, W * 0.75, H * 0.37, 4);
        setColor(cr, hex("111111"));
        cairo_fill(cr);
        cairo_move_to(cr, W * 0.18, H * 0.6);
        cairo_line_to(cr, W * 0.02, H * 0.5);
        cairo_line_to(cr, W * 0.05, H * 0.7);
        cairo_close_path(cr);
        fillStroke(cr, hex("90a4ae"), 2);
        // wing: up, down, folded (sitting)
        if (f == 1) {
            // The two flying wings leave their outline open; the close_path after the three cases
            // finishes it for both, and the same fill and edge then serve all frames.
            cairo_move_to(cr, W * 0.35, H * 0.55);
            cairo_curve_to(cr, W * 0.3, H * 0.1, W * 0.5, H * 0.0, W * 0.6, H * 0.1);
            cairo_line_to(cr, W * 0.55, H * 0.55);
        } else if (f == 2) {
            cairo_move_to(cr, W * 0.35, H * 0.6);
            cairo_curve_to(cr, W * 0.3, H * 0.95, W * 0.5, H * 1.0, W * 0.6, H * 0.92);
            cairo_line_to(cr, W * 0.55, H * 0.6);
        } else {
            ellipse(cr, W * 0.42, H * 0.58, W * 0.2, H * 0.12);
            // For the sitting bird the two legs are added to the same path as the folded wing.
            for (double x : {0.4, 0.5}) {
                cairo_move_to(cr, W * x, H * 0.8);
                cairo_line_to(cr, W * x, H * 0.95);
            }
        }
        cairo_close_path(cr);
        fillStroke(cr, hex("90a4ae"), 3);
        // The legs are traced again in orange, a little longer than before, so they do not keep
        // the wing's grey edge. This happens only in the sitting frame.
        if (f == 3) {
            setColor(cr, hex("ff9800"));
            cairo_set_line_width(cr, 4);
            cairo_move_to(cr, W * 0.4, H * 0.8);
            cairo_line_to(cr, W * 0.4, H * 0.97);
            cairo_move_to(cr, W * 0.5, H * 0.8);
            cairo_line_to(cr, W * 0.5, H * 0.97);
            cairo_stroke(cr);
        }
    };
    m["block"] = blockArt;
    m["minifig"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        Kid k;
        k.c = e.getInt("c", 1);
        k.cx = W / 2;
        k.headR = W * 0.24;
        // Placing the head's centre at its radius plus 8 leaves a margin of 8 above it. The feet
        // end 6 above the lower edge, whatever the picture's height.
        k.headY = k.headR + 8;
        k.feetY = H - 6;
        drawKid(cr, k);
    };
    // The program's icon for desktop menus: the hero's head on a round sky badge.
    m["appicon"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        const double r = std::min(W, H) / 2 - 4;
        cairo_arc(cr, W / 2, H / 2, r, 0, 2 * M_PI);
        // Inside this function the name stands for the gradient and hides the sky routine.
        cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, H);
        cairo_pattern_add_color_stop_rgb(sky, 0, 0.45, 0.78, 1.0);
        cairo_pattern_add_color_stop_rgb(sky, 1, 1.0, 0.85, 0.55);
        cairo_set_source(cr, sky);
        // The disc's path is kept, so the white ring can be stroked along the same circle. Half of
        // its width of 6 lies outside the radius and fits into the margin of 4.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(sky);
        cairo_set_line_width(cr, 6);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_stroke(cr);
        drawHead(cr, lookOf(e.getInt("c", 1)), W / 2, H * 0.54, r * 0.62, false, true);
    };
    m["tower"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // a tall sky climb: dawn at the bottom, stars at the top
        cairo_rectangle(cr, 0, 0, W, H);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, H);
        // Dark violet at the top, blue at 40 percent of the height and pale blue at the bottom.
        cairo_pattern_add_color_stop_rgb(p, 0, 0.15, 0.1, 0.4);
        cairo_pattern_add_color_stop_rgb(p, 0.4, 0.4, 0.6, 0.95);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.75, 0.95, 1.0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        for (int i = 0; i < 60; ++i) {
            // The stars stay in the upper 1400 of the picture, while the clouds start at y 1500,
            // 180 apart, so the two do not mix.
            star(cr, (i * 97) % 768, (i * 61) % 1400, 6, 2.5, 5);
            setColor(cr, {1, 1, 1}, 0.8);
            cairo_fill(cr);
        }
        for (int i = 0; i < 14; ++i) cloud(cr, (i * 211) % 768, 1500 + i * 180, 70, 0.8);
        // brick walls at the sides
        for (double y = 0; y < H; y += 40)
            for (int s = 0; s < 2; ++s) {
                // One brick per side and row, 36 tall in rows of 40, which leaves joints of 4. The
                // right column starts at W - 34 and mirrors the left one's margin of 2.
                roundRect(cr, s ? W - 34 : 2, y + 2, 32, 36, 4);
                fillStroke(cr, hex("bcaaa4"), 2);
            }
        hills(cr, W, H - 120, 40, hex("8bc34a"), 0);
        cairo_rectangle(cr, 0, H - 80, W, 80);
        setColor(cr, hex("6d4c41"));
        cairo_fill(cr);
    };
    m["destination"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        if (e.get("part") == "back") {
            // The back part is a beam on two posts, and the front part a row of flowers centred on
            // the beam, at H * 0.05 + 20.
            roundRect(cr, 20, H * 0.05, W - 40, 40, 18);
            fillStroke(cr, hex("8d6e63"), 4);
            for (double x : {60.0, W - 60}) {
                roundRect(cr, x - 16, H * 0.05, 32, H * 0.9, 12);
                fillStroke(cr, hex("795548"), 4);
            }
        } else {
            for (int i = 0; i < 18; ++i)
                flower(cr, 40 + i * (W - 80) / 17, H * 0.05 + 20, 18, variant(i), hex("fff176"));
        }
    };
    m["topbar"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        // The bar fills the bottom `bar=` rows from x `left=` to `right=`; the rest stays clear
        // (the manifest says why the picture is bigger than its bar).
        const double bh = std::min(H, double(e.getInt("bar", int(H)))), x0 = e.getInt("left", 0);
        // Without these parameters the bar takes the whole picture, and a "bar" greater than H is
        // cut to H. For a picture 400 x 100 with bar 60, left 50 and right 350, y0 is 40 and bw is
        // 300, so the shape covers x 54 to 346 and y 44 to 96.
        const double y0 = H - bh, bw = e.getInt("right", int(W)) - x0;
        roundRect(cr, x0 + 4, y0 + 4, bw - 8, bh - 8, bh / 2 - 4);
        fillStroke(cr, hex("6d4c41"), 4);
        roundRect(cr, x0 + 12, y0 + 12, bw - 24, bh - 24, bh / 2 - 12);
        setColor(cr, hex("8d6e63"));
        cairo_fill(cr);
    };
    m["spinner"] = [](const Entry&, cairo_t* cr, double W, double H) {
        star(cr, W / 2, H / 2, W / 2 - 3, W * 0.2, 8);
        fillStroke(cr, hex("e53935"), 4);
        circle(cr, W / 2, H / 2, W * 0.16);
        fillStroke(cr, hex("ffeb3b"), 3);
    };
    m["ledge"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // a spiky ledge pointing to the middle (drawn for the left side; the right one is mirrored)
        roundRect(cr, 0, 8, W * 0.8, H - 16, 10);
        fillStroke(cr, hex("8d6e63"), 3);
        for (int i = 0; i < 3; ++i) {
            // The spikes split the height between 10 and H - 10 into three equal parts. Each has
            // its tip half way down its part, 2 from the right edge.
            cairo_move_to(cr, W * 0.8, 10 + i * (H - 20) / 3);
            cairo_line_to(cr, W - 2, 10 + (i + 0.5) * (H - 20) / 3);
            cairo_line_to(cr, W * 0.8, 10 + (i + 1) * (H - 20) / 3);
            cairo_close_path(cr);
            fillStroke(cr, hex("b0bec5"), 2);
        }
    };
    m["jungle"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        int part = e.getInt("part", 1);
        sky(cr, W, H, hex("80deea"), hex("dcedc8"));
        for (int i = 0; i < 12; ++i) cloud(cr, 150 + i * 340, 150 + (i % 3) * 60, 80, 0.85);
        // The part number serves as the phase, so the two pictures of the course do not show the
        // same hills.
        hills(cr, W, H - 400, 120, hex("a5d6a7"), part);
        // trees along the course
        for (int i = 0; i < 16; ++i) {
            // The trees stand 256 apart, from 128 to 3968. The half gap at the start lets the
            // spacing carry on evenly from one part to the next if the pictures are 4096 wide.
            double x = 128 + i * 256;
            roundRect(cr, x - 25, H - 620, 50, 520, 16);
            fillStroke(cr, hex("6d4c41"), 4);
            circle(cr, x, H - 650, 150);
            fillStroke(cr, hex("388e3c"), 5);
        }
        hills(cr, W, H - 200, 30, hex("7cb342"), part * 2.0);
        // the top beam the vines hang from (world y 1150 = image y 160)
        cairo_rectangle(cr, 0, 140, W, 40);
        // The beam is painted after the trees and hills, so their crowns cannot cover it.
        setColor(cr, hex("5d4037"));
        cairo_fill(cr);
        if (part == 2) {
            // the meeting place at the end
            for (int i = 0; i < 8; ++i) flower(cr, 3600 + i * 60, H - 210, 20, variant(i), hex("fff176"));
        }
    };
    m["vine"] = [](const Entry&, cairo_t* cr, double W, double H) {
        cairo_move_to(cr, W / 2, 0);
        // The sine is 0 at y 0, so the vine begins exactly in the middle of the picture's upper
        // edge and sways 8 to each side further down.
        for (double y = 0; y <= H; y += 10) cairo_line_to(cr, W / 2 + 8 * std::sin(y / 40), y);
        setColor(cr, hex("558b2f"));
        cairo_set_line_width(cr, 14);
        cairo_stroke(cr);
        for (int i = 0; i < 9; ++i)
            leafShape(cr, W / 2, 40 + i * 75, W / 2 + (i % 2 ? 26 : -26), 60 + i * 75, 10);
    };
    m["hanger"] = [](const Entry& e, cairo_t* cr, double W, double) {
        // the vine stands 10 right of the picture's centre: the child hangs on its left
        Kid k;
        k.c = e.getInt("c", 1);
        // Everything here is measured from the vine's line. The child's centre is 1.4 head radii,
        // or 50.4, to its left, which is 40.4 left of the picture's middle.
        const double vineX = W / 2 + 10;
        k.headR = 36;
        k.cx = vineX - k.headR * 1.4;
        k.headY = 122;
        k.feetY = 295;
        k.pose = Pose::Hang;
        std::string l = e.get("layer");
        // "hand" and "leg" are separate so that they can be placed in front of the vine while the
        // child is behind it. Those two are drawn right here and return early; the others go to
        // drawKid.
        k.layer = l == "lids"   ? Layer::Lids
                  : l == "hand" ? Layer::Hand
                  : l == "leg"  ? Layer::Leg
                                : Layer::Full;
        if (k.layer == Layer::Hand) {
            // only the hands gripping the vine, in front of it
            Look L = lookOf(k.c);
            for (double hy : {k.headY - k.headR * 1.9, k.headY - k.headR * 1.1}) {
                // The hands sit at 1.9 and 1.1 head radii above the head's centre: y 53.6 and
                // 82.4. They are centred on the vine, not on the child, and follow the head if it
                // is moved.
                ellipse(cr, vineX, hy, 14, 12);
                fillStroke(cr, L.skin, 2);
                for (int f = -1; f <= 1; ++f) {  // finger lines round the vine
                    cairo_move_to(cr, vineX + 3, hy + f * 5);
                    cairo_line_to(cr, vineX + 12, hy + f * 5);
                }
                setColor(cr, darker(L.skin, 0.35));
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
            }
            return;
        }
        if (k.layer == Layer::Leg) {
            // the legs crossed around the vine
            Look L = lookOf(k.c);
            // the near leg hooks round the vine in front of it: shin across, foot beyond
            double legW = k.headR * 0.36;
            // The shin starts beneath the child and crosses the vine by 16. It is stroked twice,
            // first 3 wider in a darker skin tone, which leaves an edge of 1.5 along both sides.
            cairo_move_to(cr, k.cx + k.headR * 0.35, 228);
            cairo_line_to(cr, vineX + 16, 262);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            setColor(cr, darker(L.skin, 0.3));
            cairo_set_line_width(cr, legW + 3);
            cairo_stroke_preserve(cr);
            setColor(cr, L.skin);
            cairo_set_line_width(cr, legW);
            cairo_stroke(cr);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            ellipse(cr, vineX + 24, 266, 13, 7);
            fillStroke(cr, darker(L.skin, 0.1), 1.5);
            return;
        }
        drawKid(cr, k);
    };
    m["jumper"] = [](const Entry& e, cairo_t* cr, double W, double) {
        Kid k;
        k.c = e.getInt("c", 1);
        k.cx = W / 2;
        k.headR = 38;
        k.headY = 110;
        k.feetY = 290;
        k.pose = Pose::Jump;
        std::string l = e.get("layer");
        // The hands are two discs, 49 to each side at y 64, drawn here without drawKid. These
        // numbers belong to the measures of the jumping child above; change them together.
        if (l == "hand") {
            Look L = lookOf(k.c);
            for (int s = -1; s <= 1; s += 2) {
                circle(cr, W / 2 + s * 49, 64, 12);
                fillStroke(cr, L.skin, 2);
            }
            return;
        }
        k.layer = l == "lids" ? Layer::Lids : Layer::Full;
        drawKid(cr, k);
    };
    m["stander"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        Kid k;
        k.c = e.getInt("c", 1);
        k.cx = W / 2;
        k.headR = 40;
        k.headY = 55;
        k.feetY = H - 4;
        k.pose = Pose::Stand;
        drawKid(cr, k);
        // The closed eyelids go on top of the finished child in the same picture, placed by the
        // head values used for drawKid.
        if (e.getInt("lids")) drawLids(cr, lookOf(k.c), k.cx, k.headY, k.headR);
    };
    m["sky"] = [](const Entry&, cairo_t* cr, double W, double H) {
        sky(cr, W, H, hex("3949ab"), hex("b3e5fc"));
        // Stars fill the upper 700 only, and the clouds begin at y 600 and go down in steps of
        // 150.
        for (int i = 0; i < 40; ++i) {
            star(cr, (i * 131) % 768, (i * 47) % 700, 6, 2.5, 5);
            setColor(cr, {1, 1, 1}, 0.8);
            cairo_fill(cr);
        }
        for (int i = 0; i < 10; ++i) cloud(cr, (i * 233) % 768, 600 + i * 150, 70, 0.8);
        hills(cr, W, H - 130, 40, hex("8bc34a"), 0);
    };
    m["boardplank"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        roundRect(cr, 2, 2, W - 4, H - 4, 10);
        fillStroke(cr, col(e), 3);
        // Nail heads every 40 along the middle line, starting 30 from the left and stopping before
        // the last 10.
        for (double x = 30; x < W - 10; x += 40) {
            circle(cr, x, H / 2, 4);
            setColor(cr, darker(col(e), 0.4));
            cairo_fill(cr);
        }
    };
    m["water"] = waterArt;
    m["mountain"] = [](const Entry&, cairo_t* cr, double W, double) {
        // The range stands on layer y 650, which is also the upper edge of waterArt's first band.
        // The three move up to peaks at 900 and 960 and to the right border, with valleys between.
        cairo_move_to(cr, 0, LY(650));
        cairo_line_to(cr, 150, LY(900));
        cairo_line_to(cr, 300, LY(700));
        cairo_line_to(cr, 480, LY(960));
        cairo_line_to(cr, 650, LY(720));
        cairo_line_to(cr, W, LY(850));
        cairo_line_to(cr, W, LY(650));
        cairo_close_path(cr);
        fillStroke(cr, hex("7e57c2"), 4);
        // Snow on the two inner peaks: each cap has its tip on the summit and is 60 high and 80
        // wide, so the two lists of coordinates must agree.
        for (auto [x, y] : {std::array<double, 2>{150, 900}, {480, 960}}) {
            cairo_move_to(cr, x - 40, LY(y - 60));
            cairo_line_to(cr, x, LY(y));
            cairo_line_to(cr, x + 40, LY(y - 60));
            cairo_close_path(cr);
            setColor(cr, {1, 1, 1});
            cairo_fill(cr);
        }
    };
    m["snake"] = snakeArt;
    m["softdot"] = [](const Entry&, cairo_t* cr, double W, double H) {
        // White that fades from solid in the middle to nothing at W / 2. Beyond that radius cairo
        // continues the last colour, which is fully transparent, so painting the whole surface
        // leaves the corners empty.
        cairo_pattern_t* p = cairo_pattern_create_radial(W / 2, H / 2, 0, W / 2, H / 2, W / 2);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    };
    m["ptex"] = [](const Entry& e, cairo_t* cr, double W, double H) {
        std::string t = e.get("t");
        if (t == "bubble") {
            bubbleShape(cr, W / 2, H / 2, W / 2 - 2);
        } else if (t == "drop") {
            // The drop is pointed at the top and round at the bottom. Both sides are single
            // curves, and the second is the mirror image of the first.
            cairo_move_to(cr, W / 2, 1);
            cairo_curve_to(cr, W * 0.9, H * 0.5, W * 0.95, H - 2, W / 2, H - 2);
            cairo_curve_to(cr, W * 0.05, H - 2, W * 0.1, H * 0.5, W / 2, 1);
            setColor(cr, {1, 1, 1}, 0.95);
            cairo_fill(cr);
        } else if (t == "star") {
            star(cr, W / 2, H / 2, W / 2 - 1, W * 0.2, 5);
            setColor(cr, {1, 1, 1});
            cairo_fill(cr);
        } else if (t == "confetti") {
            roundRect(cr, 1, 1, W - 2, H - 2, 3);
            setColor(cr, {1, 1, 1});
            cairo_fill(cr);
        } else if (t == "smoke") {
            cairo_pattern_t* p = cairo_pattern_create_radial(W / 2, H / 2, 0, W / 2, H / 2, W / 2);
            cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.8);
            // The stop at 0.6 makes the puff fade quickly at first and then slowly, which gives it
            // a softer border than the plain fade of "softdot".
            cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 1, 1, 0.35);
            cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
        } else {
            throw std::runtime_error("unknown particle texture '" + t + "'");
        }
    };
    return m;
}

const std::map<std::string, Fn>& arts() {
    // The table is built on the first call and then kept for the whole run, so later pictures only
    // look up their function. It is const, and callers share this one copy.
    static const std::map<std::string, Fn> m = buildArts();
    return m;
}

}  // namespace

// Looks up the entry's "art" in the table and runs that function on the canvas. An unknown name
// throws before anything is drawn. Themes, tools, pots and particle textures that are unknown
// throw from within their own function, and those errors pass through here unchanged.
void drawImage(const Entry& e, Canvas& c) {
    auto& m = arts();
    auto it = m.find(e.get("art"));
    if (it == m.end()) throw std::runtime_error("unknown art '" + e.get("art") + "'");
    it->second(e, c.cr(), double(c.w()), double(c.h()));
    // A cairo context remembers its first error and ignores the drawing calls after it. One check
    // at the end therefore covers everything the function did.
    if (cairo_status(c.cr()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cairo: ") + cairo_status_to_string(cairo_status(c.cr())));
}

}  // namespace assetgen
