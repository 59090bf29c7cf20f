/*
 * Draws vector shapes with cairo on an ARGB image and saves it as PNG. The shape helpers mostly
 * just add an outline to the context's current path; fillStroke or vGradient then paints that path
 * and clears it, so a shape comes first and its paint second. flower and text do both steps
 * themselves. Colour channels run from 0 to 1.
 */
#include "canvas.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "png_file.h"

namespace assetgen {

RGB hex(const std::string& s) {
    if (s.size() != 6) return {0.6, 0.6, 0.6};
    // Each pair of digits becomes one channel: "ff8000" gives 1, 0.502 and 0. std::stoi throws on
    // a pair that doesn't start as a number, and the catch answers grey.
    auto v = [&](int i) { return std::stoi(s.substr(size_t(i), 2), nullptr, 16) / 255.0; };
    try {
        return {v(0), v(2), v(4)};
    } catch (const std::exception&) {
        return {0.6, 0.6, 0.6};
    }
}

// t runs from 0 (all a) to 1 (all b) and isn't clamped.
RGB mix(RGB a, RGB b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
RGB lighter(RGB c, double t) { return mix(c, {1, 1, 1}, t); }
RGB darker(RGB c, double t) { return mix(c, {0, 0, 0}, t); }

Canvas::Canvas(int w, int h) : w_(w), h_(h) {
    s_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr_ = cairo_create(s_);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(s_);
}

namespace {

// Cairo hands over the PNG in pieces, so each call appends to the vector behind `out`.
cairo_status_t appendBytes(void* out, const unsigned char* data, unsigned int length) {
    auto* v = static_cast<std::vector<unsigned char>*>(out);
    v->insert(v->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void Canvas::save(const std::string& path) const {
    cairo_surface_flush(s_);
    std::vector<unsigned char> png;
    if (cairo_surface_write_to_png_stream(s_, appendBytes, &png) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path);
    writePng(path, png);
}

void setColor(cairo_t* cr, RGB c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Capped at half the shorter side so corners can't overlap: a 40 x 10 box asked for 8 gets 5.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero scale would put the cairo context into an error state that stops all later drawing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // The path outlives the restore, and undoing the scale first keeps a later stroke evenly wide.
    cairo_restore(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
}

void fillStroke(cairo_t* cr, RGB c, double lw, double a) {
    setColor(cr, c, a);
    if (lw > 0) {
        // Keeps the path for the outline, which is centred on the edge and so covers a little of
        // the fill.
        cairo_fill_preserve(cr);
        setColor(cr, darker(c, 0.45), a);
        cairo_set_line_width(cr, lw);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

void vGradient(cairo_t* cr, double y0, double y1, RGB top, RGB bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void star(cairo_t* cr, double cx, double cy, double r1, double r2, int points, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double a = rot + i * kPi / points;
        // Corners alternate between r1 and r2: 5 points make ten corners, 36 degrees apart.
        double r = (i % 2) ? r2 : r1;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void heart(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    // Starts at the bottom tip, climbs the left side to the notch, and mirrors back down.
    cairo_move_to(cr, cx, cy + s * 0.9);
    cairo_curve_to(cr, cx - s * 1.4, cy - s * 0.1, cx - s * 0.7, cy - s * 1.1, cx, cy - s * 0.4);
    cairo_curve_to(cr, cx + s * 0.7, cy - s * 1.1, cx + s * 1.4, cy - s * 0.1, cx, cy + s * 0.9);
    cairo_close_path(cr);
}

void flower(cairo_t* cr, double cx, double cy, double r, RGB petals, RGB centre) {
    for (int i = 0; i < 5; ++i) {
        double a = i * 2 * kPi / 5 - kPi / 2;
        // Petals sit 72 degrees apart from the top; each is painted at once, so later ones overlap
        // earlier ones.
        ellipse(cr, cx + r * 0.55 * std::cos(a), cy + r * 0.55 * std::sin(a), r * 0.45, r * 0.45);
        fillStroke(cr, petals, std::max(1.0, r * 0.06));
    }
    circle(cr, cx, cy, r * 0.3);
    fillStroke(cr, centre, std::max(1.0, r * 0.05));
}

void text(cairo_t* cr, const std::string& s, double cx, double cy, double maxW, double maxH, RGB fill,
          bool outline, RGB edge, double edgeW) {
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    double size = maxH;
    cairo_text_extents_t ex;
    for (int i = 0; i < 40; ++i) {
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, s.c_str(), &ex);
        // The stroke reaches size * edgeW beyond the letters on each side, hence twice that in
        // both directions.
        double pad = outline ? size * edgeW * 2 : 0;
        if (ex.width + pad <= maxW && ex.height + pad <= maxH) break;
        size *= 0.93;
    }
    // Subtracting the bearing centres the visible ink rather than the text's origin.
    double x = cx - ex.width / 2 - ex.x_bearing;
    double y = cy - ex.height / 2 - ex.y_bearing;
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, s.c_str());
    // Stroked before the fill, which then covers the stroke's inner half and keeps the letters'
    // full shape.
    if (outline) {
        setColor(cr, edge);
        cairo_set_line_width(cr, size * edgeW * 2);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace assetgen
