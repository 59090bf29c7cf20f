/*
 * Draws a cartoon child with cairo as flat outlined shapes, either whole or as a single part or
 * overlay. Work starts in drawKid, which gets colours and headgear from lookOf and then chooses
 * what to paint by layer. The body takes its joint positions from geometry, while the head and
 * lids need just a centre and a radius, so a head can also be drawn by itself. Later shapes cover
 * earlier ones, which makes the order of calls part of the picture. The tint and dirt layers
 * redraw the child off screen and use its shape as a stencil.
 */
#include "kid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace assetgen {

// Any number other than 2 or 3, not just 1, gets the last look. Each branch turns on one of the
// three flags, which start false, so drawHead adds one kind of headgear or long hair at a time.
Look lookOf(int c) {
    Look L;
    if (c == 2) {
        L.skin = hex("f5c6a0");
        L.hair = hex("2a1b12");
        L.top = hex("ec407a");
        L.bottom = hex("43a047");
        L.accent = hex("ffd54f");
        L.girl = true;
    } else if (c == 3) {
        L.skin = hex("c68642");
        L.hair = hex("3e2723");
        L.top = hex("ff7043");
        L.bottom = hex("fff3c4");
        L.accent = hex("d32f2f");
        L.turban = true;
    } else {
        L.skin = hex("6a9cf0");
        L.hair = hex("1f2633");
        L.top = hex("ffca28");
        L.bottom = hex("ffb300");
        L.accent = hex("00897b");
        L.feather = true;
    }
    return L;
}

// Paints closed eyes over a finished head. The eye centres use the same 0.47 and 0.05 factors as
// drawHead, so both must change together. The skin patch has to hide the eye's outline too: with r
// = 50 its radii are 11.5 by 10.6, against 10 by 8.5 for the eye.
void drawLids(cairo_t* cr, const Look& L, double cx, double cy, double r) {
    double ex = r * 0.47, ey = cy + r * 0.05, rw = r * 0.2, rh = r * 0.17;
    for (int s = -1; s <= 1; s += 2) {
        ellipse(cr, cx + s * ex, ey, rw * 1.15, rh * 1.25);
        setColor(cr, L.skin);
        cairo_fill(cr);
        cairo_move_to(cr, cx + s * ex - rw, ey + rh * 0.1);
        cairo_curve_to(cr, cx + s * ex - rw * 0.4, ey + rh * 0.9, cx + s * ex + rw * 0.4, ey + rh * 0.9,
                       cx + s * ex + rw, ey + rh * 0.1);
        setColor(cr, hex("3b2a20"));
        cairo_set_line_width(cr, std::max(1.5, r * 0.045));
        cairo_stroke(cr);
    }
}

void drawHead(cairo_t* cr, const Look& L, double cx, double cy, double r, bool lids, bool happy) {
    double lw = std::max(1.0, r * 0.035);
    // What the head carries keeps inside the picture (or atlas region) it is drawn in: where the
    // room is short, the hair ends higher, the turban is lower and the feather smaller.
    double clipX0, clipTop, clipX1, clipBottom;
    cairo_clip_extents(cr, &clipX0, &clipTop, &clipX1, &clipBottom);
    // hair behind the head
    if (L.girl) {
        const double hairTop = cy - r * 0.6;
        // The full length of 2.3 r is cut to stay above the clip's lower edge, but 1.6 r is kept
        // even if that runs over. With r = 50, cy = 100 and clipBottom = 180 the height is 180 - 3
        // - 1.75 - 70 = 105.25 instead of 115.
        const double hairH = std::max(r * 1.6, std::min(r * 2.3, clipBottom - 3 - lw - hairTop));
        roundRect(cr, cx - r * 1.1, hairTop, r * 2.2, hairH, r * 0.6);
        fillStroke(cr, L.hair, lw);
    }
    // ears
    circle(cr, cx - r * 0.97, cy + r * 0.1, r * 0.2);
    fillStroke(cr, L.skin, lw);
    circle(cr, cx + r * 0.97, cy + r * 0.1, r * 0.2);
    fillStroke(cr, L.skin, lw);
    circle(cr, cx, cy, r);
    fillStroke(cr, L.skin, lw);
    // hair on top
    cairo_new_sub_path(cr);
    // Angles grow clockwise on screen because y points down, so the arc runs from the left over
    // the crown to the right. The curve then comes back across the forehead as the fringe.
    cairo_arc(cr, cx, cy, r * 1.02, kPi * 1.05, kPi * 1.95);
    cairo_curve_to(cr, cx + r * 0.6, cy - r * 0.55, cx - r * 0.2, cy - r * 0.75, cx - r * 0.98, cy - r * 0.2);
    cairo_close_path(cr);
    fillStroke(cr, L.hair, lw);
    // the feather, where it must be smaller, is tucked in its band
    const double roof = clipTop + 3 + lw;
    if (L.turban) {
        // With r = 50, cy = 60 and clipTop = 0, roof is 4.75 and ty is 22.5, so ry becomes 17.75,
        // between its limits of 15 and 25, and the top just meets the roof.
        const double ty = cy - r * 0.75, ry = std::max(r * 0.3, std::min(r * 0.5, ty - roof));
        ellipse(cr, cx, ty, r * 1.05, ry);
        fillStroke(cr, L.accent, lw);
        circle(cr, cx, cy - r * 0.85, r * 0.14);
        fillStroke(cr, hex("ffd54f"), lw);
    }
    if (L.feather) {
        // peacock feather in a golden band
        const double lean = 0.35;
        // how far the feather reaches above its foot, at full size
        const double reach =
            r * 0.45 * std::cos(lean) + std::hypot(r * 0.5 * std::cos(lean), r * 0.22 * std::sin(lean));
        // reach is the height of the ellipse's centre plus the half height of a leaning ellipse,
        // about 0.9 r. With r = 50, cy = 80 and clipTop = 0, a foot at 30 would put the tip near
        // -15, above the roof of 4.75. The foot then drops to 40, where the band covers it, and
        // size becomes 35.25 / 44.9 = 0.78.
        double footY = cy - r * 1.0, size = 1;
        if (footY - reach < roof) {
            footY = cy - r * 0.8;
            // The lower limit of 0.2 keeps size positive, because it scales the context and also
            // divides the line widths below.
            size = std::clamp((footY - roof) / reach, 0.2, 1.0);
        }
        cairo_save(cr);
        cairo_translate(cr, cx + r * 0.35, footY);
        cairo_rotate(cr, lean);
        // The origin is now the feather's foot, so it shrinks towards the band. Widths are divided
        // by size because the scale would thin the outlines as well.
        cairo_scale(cr, size, size);
        ellipse(cr, 0, -r * 0.45, r * 0.22, r * 0.5);
        fillStroke(cr, hex("2e7d32"), lw / size);
        ellipse(cr, 0, -r * 0.55, r * 0.13, r * 0.2);
        fillStroke(cr, hex("1565c0"), lw * 0.6 / size);
        circle(cr, 0, -r * 0.55, r * 0.06);
        fillStroke(cr, hex("0d1b4a"), 0);
        cairo_restore(cr);
        roundRect(cr, cx - r * 0.8, cy - r * 0.92, r * 1.6, r * 0.22, r * 0.1);
        fillStroke(cr, hex("ffc107"), lw);
    }
    // eyes
    double ex = r * 0.47, ey = cy + r * 0.05;
    for (int s = -1; s <= 1; s += 2) {
        ellipse(cr, cx + s * ex, ey, r * 0.2, r * 0.17);
        fillStroke(cr, {1, 1, 1}, lw);
        circle(cr, cx + s * ex + r * 0.02, ey + r * 0.02, r * 0.11);
        fillStroke(cr, hex("4e342e"), 0);
        circle(cr, cx + s * ex + r * 0.05, ey - r * 0.03, r * 0.04);
        fillStroke(cr, {1, 1, 1}, 0);
    }
    // cheeks and mouth
    for (int s = -1; s <= 1; s += 2) {
        circle(cr, cx + s * r * 0.62, cy + r * 0.42, r * 0.13);
        setColor(cr, hex("ff8a80"), 0.55);
        cairo_fill(cr);
    }
    if (happy) {
        cairo_move_to(cr, cx - r * 0.32, cy + r * 0.45);
        cairo_curve_to(cr, cx - r * 0.2, cy + r * 0.8, cx + r * 0.2, cy + r * 0.8, cx + r * 0.32,
                       cy + r * 0.45);
        cairo_close_path(cr);
        fillStroke(cr, hex("d84343"), lw);
    } else {
        cairo_move_to(cr, cx - r * 0.25, cy + r * 0.5);
        cairo_curve_to(cr, cx - r * 0.1, cy + r * 0.65, cx + r * 0.1, cy + r * 0.65, cx + r * 0.25,
                       cy + r * 0.5);
        setColor(cr, hex("8d3b2f"));
        cairo_set_line_width(cr, lw * 1.5);
        cairo_stroke(cr);
    }
    if (L.girl) {
        circle(cr, cx, cy - r * 0.38, r * 0.07);
        fillStroke(cr, hex("e53935"), 0);
    } else {
        // forehead mark
        cairo_move_to(cr, cx, cy - r * 0.55);
        cairo_line_to(cr, cx, cy - r * 0.3);
        setColor(cr, hex("e53935"));
        cairo_set_line_width(cr, r * 0.06);
        cairo_stroke(cr);
    }
    // Has to come last, since it hides eyes that are already painted.
    if (lids) drawLids(cr, L, cx, cy, r);
}

namespace {

// Makes an outline by stroking the line twice, first wider and darker, then in its own colour. For
// w = 15 the rim is 1.2 on either side, so the first width is 17.4. The path is built again
// because cairo_stroke clears it.
void limb(cairo_t* cr, double x0, double y0, double x1, double y1, double w, RGB c) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, w + 2 * std::max(1.0, w * 0.08));
    setColor(cr, darker(c, 0.45));
    cairo_stroke(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, w);
    setColor(cr, c);
    cairo_stroke(cr);
}

// Hands and feet are absolute positions, but shoulderX and hipX are distances from the centre
// line, to be added to or subtracted from cx.
struct Geo {
    double neckY, hipY, shoulderX, hipX, armW, legW;
    double handLX, handLY, handRX, handRY;
    double footLX, footRX, kneeY;
};

// Widths follow the head radius, while hip and knee divide the distance from neck to feet. With
// headY = 100, headR = 50 and feetY = 350 the neck is at 150, the hip at 150 + 200 * 0.42 = 234
// and the knee at 294. Geo has no default values, so a new pose must set the four hand
// coordinates.
Geo geometry(const Kid& k) {
    Geo g;
    double r = k.headR;
    g.neckY = k.headY + r * 1.0;
    double bodyH = k.feetY - g.neckY;
    g.hipY = g.neckY + bodyH * 0.42;
    g.kneeY = g.hipY + bodyH * 0.3;
    g.shoulderX = r * 0.62;
    g.hipX = r * 0.32;
    g.armW = r * 0.3;
    g.legW = r * 0.36;
    g.footLX = k.cx - r * 0.38;
    g.footRX = k.cx + r * 0.38;
    switch (k.pose) {
        case Pose::Stand:
            g.handLX = k.cx - r * 1.55;
            g.handLY = g.hipY + bodyH * 0.05;
            g.handRX = k.cx + r * 1.55;
            g.handRY = g.hipY + bodyH * 0.05;
            break;
        case Pose::Seat:
            g.handLX = k.cx - r * 1.2;
            g.handLY = g.neckY + r * 0.9;
            g.handRX = k.cx + r * 1.2;
            g.handRY = g.neckY + r * 0.9;
            break;
        case Pose::Hang:
        case Pose::Jump:
            // hanging: the vine runs down the child's right side, both hands grip it one above
            // the other and the feet reach for it
            g.handLX = k.cx + r * 1.4;
            g.handLY = k.headY - r * 1.9;
            g.handRX = k.cx + r * 1.4;
            g.handRY = k.headY - r * 1.1;
            g.footLX = k.cx + r * 0.5;
            g.footRX = k.cx + r * 0.9;
            // Jump shares this case but replaces the six hand and foot values set above, so
            // changes to the hanging position do not reach it.
            if (k.pose == Pose::Jump) {
                g.handLX = k.cx - r * 1.3;
                g.handLY = k.headY - r * 1.2;
                g.handRX = k.cx + r * 1.3;
                g.handRY = k.headY - r * 1.2;
                g.footLX = k.cx - r * 0.9;
                g.footRX = k.cx + r * 0.6;
            }
            break;
        case Pose::Flute:
            g.handLX = k.cx + r * 0.6;
            g.handLY = g.neckY + r * 0.2;
            g.handRX = k.cx + r * 1.5;
            g.handRY = g.neckY - r * 0.1;
            break;
    }
    return g;
}

// Paints from back to front: legs, clothes, then arms. handsOnly goes straight to the arms and
// makes legsOnly irrelevant; legsOnly stops before the clothes. The seated pose has no legs, so
// legsOnly draws nothing for it.
void drawBody(cairo_t* cr, const Kid& k, bool handsOnly, bool legsOnly) {
    Look L = lookOf(k.c);
    Geo g = geometry(k);
    double r = k.headR, lw = std::max(1.0, r * 0.035);
    if (!handsOnly) {
        // legs
        if (k.pose != Pose::Seat) {
            limb(cr, k.cx - g.hipX, g.hipY, g.footLX, k.feetY - g.legW * 0.4, g.legW, L.skin);
            limb(cr, k.cx + g.hipX, g.hipY, g.footRX, k.feetY - g.legW * 0.4, g.legW, L.skin);
            ellipse(cr, g.footLX - r * 0.12, k.feetY - g.legW * 0.3, r * 0.3, r * 0.16);
            fillStroke(cr, darker(L.skin, 0.1), lw);
            ellipse(cr, g.footRX + r * 0.12, k.feetY - g.legW * 0.3, r * 0.3, r * 0.16);
            fillStroke(cr, darker(L.skin, 0.1), lw);
            // anklets
            for (double fx : {g.footLX, g.footRX}) {
                ellipse(cr, fx, k.feetY - g.legW * 0.75, g.legW * 0.55, g.legW * 0.15);
                fillStroke(cr, hex("ffd54f"), lw);
            }
        }
        if (legsOnly) return;
        // lower garment
        double bw = r * (L.girl ? 1.5 : 1.0);
        cairo_move_to(cr, k.cx - r * 0.62, g.hipY - r * 0.2);
        cairo_line_to(cr, k.cx + r * 0.62, g.hipY - r * 0.2);
        cairo_line_to(cr, k.cx + bw, L.girl ? g.kneeY + r * 0.5 : g.kneeY);
        cairo_line_to(cr, k.cx - bw, L.girl ? g.kneeY + r * 0.5 : g.kneeY);
        cairo_close_path(cr);
        fillStroke(cr, L.bottom, lw);
        // torso
        roundRect(cr, k.cx - r * 0.7, g.neckY - r * 0.1, r * 1.4, g.hipY - g.neckY + r * 0.1, r * 0.35);
        fillStroke(cr, L.girl || k.c == 3 ? L.top : L.skin, lw);
        if (k.c == 1) {
            // a yellow scarf across the chest
            cairo_move_to(cr, k.cx - r * 0.65, g.neckY + r * 0.05);
            cairo_line_to(cr, k.cx + r * 0.65, g.hipY - r * 0.3);
            setColor(cr, L.top);
            cairo_set_line_width(cr, r * 0.3);
            cairo_stroke(cr);
        }
        // belt
        roundRect(cr, k.cx - r * 0.72, g.hipY - r * 0.3, r * 1.44, r * 0.2, r * 0.08);
        fillStroke(cr, L.accent, lw);
        // necklace
        cairo_arc(cr, k.cx, g.neckY - r * 0.05, r * 0.45, 0.15 * kPi, 0.85 * kPi);
        setColor(cr, hex("ffd54f"));
        cairo_set_line_width(cr, r * 0.08);
        cairo_stroke(cr);
    }
    // arms and hands
    limb(cr, k.cx - g.shoulderX, g.neckY + r * 0.2, g.handLX, g.handLY, g.armW, L.skin);
    limb(cr, k.cx + g.shoulderX, g.neckY + r * 0.2, g.handRX, g.handRY, g.armW, L.skin);
    circle(cr, g.handLX, g.handLY, g.armW * 0.75);
    fillStroke(cr, L.skin, lw);
    circle(cr, g.handRX, g.handRY, g.armW * 0.75);
    fillStroke(cr, L.skin, lw);
    for (auto [hx, hy, sx, sy] : {std::array<double, 4>{g.handLX, g.handLY, k.cx - g.shoulderX, g.neckY},
                                  std::array<double, 4>{g.handRX, g.handRY, k.cx + g.shoulderX, g.neckY}}) {
        // The ring sits a quarter of the way from hand to shoulder: a hand at x = 100 and a
        // shoulder at 180 give 100 + 80 * 0.25 = 120.
        double t = 0.25;
        ellipse(cr, hx + (sx - hx) * t, hy + (sy - hy) * t, g.armW * 0.62, g.armW * 0.62);
        setColor(cr, hex("ffd54f"));
        cairo_set_line_width(cr, r * 0.07);
        cairo_stroke(cr);
    }
    if (k.pose == Pose::Flute && !handsOnly) {
        cairo_move_to(cr, k.cx + r * 0.2, g.neckY + r * 0.35);
        cairo_line_to(cr, k.cx + r * 2.0, g.neckY - r * 0.35);
        setColor(cr, hex("6d4c41"));
        cairo_set_line_width(cr, r * 0.16);
        cairo_stroke(cr);
    }
}

}  // namespace

void drawKid(cairo_t* cr, const Kid& k) {
    Look L = lookOf(k.c);
    switch (k.layer) {
        case Layer::Full:
            drawBody(cr, k, false, false);
            drawHead(cr, L, k.cx, k.headY, k.headR, false, k.happy);
            if (k.pose == Pose::Hang) {
                // the near arm reaches up past the cheek to the vine, in front of the head
                Geo g = geometry(k);
                double r = k.headR;
                // Repeats the right arm of drawBody from the same geometry. Level with the head's
                // centre this arm is about 1.03 r to the side, while the ear reaches 1.17 r, so
                // the head has just covered part of it. The other arm stays behind.
                limb(cr, k.cx + g.shoulderX, g.neckY + r * 0.2, g.handRX, g.handRY, g.armW, L.skin);
                circle(cr, g.handRX, g.handRY, g.armW * 0.75);
                fillStroke(cr, L.skin, std::max(1.0, r * 0.035));
            }
            return;
        case Layer::Lids:
            drawLids(cr, L, k.cx, k.headY, k.headR);
            return;
        case Layer::Hand:
            drawBody(cr, k, true, false);
            return;
        case Layer::Leg:
            drawBody(cr, k, false, true);
            return;
        case Layer::Tint:
        case Layer::Dirt: {
            // The child goes into a temporary group that comes back as a pattern. cairo_mask reads
            // just its alpha, so the colours painted here do not show and the layer holds the
            // coating alone, cut to the child's outline.
            cairo_push_group(cr);
            drawBody(cr, k, false, false);
            drawHead(cr, L, k.cx, k.headY, k.headR, false, k.happy);
            cairo_pattern_t* mask = cairo_pop_group(cr);
            if (k.layer == Layer::Tint) {
                // a thin even coat, thicker runs dripping from the head and shoulders and a few
                // glossy streaks: it reads as milk, honey or paste on the skin rather than as a
                // dull colour cast
                cairo_push_group(cr);
                setColor(cr, k.tint, k.coat);
                cairo_paint(cr);
                double r = k.headR;
                // The fixed start gives the same drops on each call. The unsigned arithmetic wraps
                // modulo 2^32, and rnd drops the low eight bits because they repeat in short
                // cycles; its first result is 0.257. Drops and streaks share s, so one extra rnd()
                // call shifts whatever is drawn after it.
                uint32_t s = 777;
                auto rnd = [&s] {
                    s = s * 1103515245u + 12345u;
                    return ((s >> 8) % 1000) / 1000.0;
                };
                // a thick cap on the head with drops running down from its edge
                RGB thick = darker(k.tint, 0.04);
                cairo_save(cr);
                // Cuts the cap off flat at headY - 0.35 r. The drops start slightly higher, at
                // headY - 0.4 r, so no gap shows, and they need the restore first or this clip
                // would cut them too.
                cairo_rectangle(cr, 0, 0, 10000, k.headY - r * 0.35);
                cairo_clip(cr);
                ellipse(cr, k.cx, k.headY - r * 0.2, r * 1.25, r * 1.15);
                setColor(cr, thick, 0.85);
                cairo_fill(cr);
                cairo_restore(cr);
                for (int i = 0; i < 7; ++i) {
                    double x = k.cx + (i - 3) * r * 0.33 + (rnd() - 0.5) * r * 0.1;
                    double y0 = k.headY - r * 0.4, len = r * (0.25 + rnd() * 0.35);
                    double w = r * (0.13 + rnd() * 0.06);
                    cairo_move_to(cr, x - w, y0);
                    cairo_line_to(cr, x - w * 0.8, y0 + len);
                    // Going down from kPi to 0 passes the lowest point on screen, which rounds the
                    // tip outwards; cairo_arc would bend up into the drop.
                    cairo_arc_negative(cr, x, y0 + len, w * 0.8, kPi, 0);
                    cairo_line_to(cr, x + w, y0);
                    cairo_close_path(cr);
                    setColor(cr, thick, 0.85);
                    cairo_fill(cr);
                }
                // and on the shoulders
                double shY = k.headY + r * 1.1;
                for (int sd = -1; sd <= 1; sd += 2) {
                    ellipse(cr, k.cx + sd * r * 0.55, shY, r * 0.45, r * 0.2);
                    setColor(cr, thick, 0.8);
                    cairo_fill(cr);
                }
                for (int i = 0; i < 10; ++i) {
                    double x = k.cx + (rnd() - 0.5) * r * 2.4;
                    double y = k.headY - r * 0.5 + rnd() * (k.feetY - k.headY);
                    ellipse(cr, x, y, r * 0.16, r * 0.06);
                    setColor(cr, {1, 1, 1}, 0.55);
                    cairo_fill(cr);
                }
                cairo_pattern_t* coat = cairo_pop_group(cr);
                cairo_set_source(cr, coat);
                // The coat is the paint and the child's alpha the stencil, so streaks that landed
                // beside the child vanish here.
                cairo_mask(cr, mask);
                cairo_pattern_destroy(coat);
            } else {
                cairo_push_group(cr);
                uint32_t s = 12345;
                for (int i = 0; i < 60; ++i) {
                    s = s * 1103515245u + 12345u;
                    double x = (s >> 8) % 1000 / 1000.0;
                    s = s * 1103515245u + 12345u;
                    double y = (s >> 8) % 1000 / 1000.0;
                    s = s * 1103515245u + 12345u;
                    double rr = 4 + (s >> 8) % 12;
                    // Spots spread 1.8 r to either side, enough for the standing pose, whose hands
                    // reach 1.55 r plus a radius of 0.225 r. Their own radius, 4 to 15 units, does
                    // not grow with headR.
                    circle(cr, k.cx + (x - 0.5) * k.headR * 3.6,
                           k.headY - k.headR + y * (k.feetY - k.headY + k.headR), rr);
                    setColor(cr, hex("6d4c2f"), 0.55);
                    cairo_fill(cr);
                }
                cairo_pattern_t* spots = cairo_pop_group(cr);
                cairo_set_source(cr, spots);
                cairo_mask(cr, mask);
                cairo_pattern_destroy(spots);
            }
            // cairo_pop_group hands over ownership, so the mask must be released after either
            // branch.
            cairo_pattern_destroy(mask);
            return;
        }
    }
}

}  // namespace assetgen
