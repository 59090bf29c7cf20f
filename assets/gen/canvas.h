// Small drawing helpers over cairo shared by every art routine.
#pragma once

#include <cairo.h>

#include <cmath>
#include <string>

namespace assetgen {

struct RGB {
    double r = 0, g = 0, b = 0;
};

RGB hex(const std::string& s);  // "rrggbb"; unknown text gives grey
RGB mix(RGB a, RGB b, double t);
RGB lighter(RGB c, double t);  // towards white
RGB darker(RGB c, double t);   // towards black

class Canvas {
public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return s_; }
    int w() const { return w_; }
    int h() const { return h_; }
    // Writes the picture as PNG; throws on failure.
    void save(const std::string& path) const;

private:
    int w_, h_;
    cairo_surface_t* s_;
    cairo_t* cr_;
};

constexpr double kPi = 3.14159265358979323846;

void setColor(cairo_t* cr, RGB c, double a = 1.0);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void circle(cairo_t* cr, double cx, double cy, double r);
// Fill the current path with c and stroke it with a darker edge of width lw (lw 0: no edge).
void fillStroke(cairo_t* cr, RGB c, double lw, double a = 1.0);
void vGradient(cairo_t* cr, double y0, double y1, RGB top, RGB bottom);
void star(cairo_t* cr, double cx, double cy, double r1, double r2, int points, double rot = -kPi / 2);
void heart(cairo_t* cr, double cx, double cy, double s);
void flower(cairo_t* cr, double cx, double cy, double r, RGB petals, RGB centre);
// Text centred in the box, shrunk to fit, with an optional outline.
void text(cairo_t* cr, const std::string& s, double cx, double cy, double maxW, double maxH, RGB fill,
          bool outline = true, RGB edge = RGB{0.25, 0.15, 0.1}, double edgeW = 0.12);

}  // namespace assetgen
