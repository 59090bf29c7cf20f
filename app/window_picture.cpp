/*
 * Fits the game's picture into the window as a centred letterbox, then maps points back through
 * that rectangle.
 */
#include "window_picture.h"

#include <algorithm>
#include <cmath>

namespace app {

PictureRect fitPicture(int outW, int outH, float shapeW, float shapeH) {
    outW = std::max(1, outW);
    outH = std::max(1, outH);
    // The negated tests also catch NaN; a shape without usable proportions fills the whole area.
    if (!(shapeW > 0.f) || !(shapeH > 0.f) || !std::isfinite(shapeW) || !std::isfinite(shapeH))
        return {0, 0, outW, outH};
    // The tighter axis decides: 768 x 1024 in 1000 x 600 scales by 0.586 to 450 x 600, at x 275.
    const double s = std::min(double(outW) / shapeW, double(outH) / shapeH);
    PictureRect r;
    r.w = std::clamp(int(std::lround(shapeW * s)), 1, outW);
    r.h = std::clamp(int(std::lround(shapeH * s)), 1, outH);
    r.x = (outW - r.w) / 2;
    r.y = (outH - r.h) / 2;
    return r;
}

bool drawableToSurface(const PictureRect& pic, eng::Size surface, eng::Vec2 drawable, eng::Vec2& out) {
    const float px = drawable.x - float(pic.x), py = drawable.y - float(pic.y);
    const float w = float(std::max(1, pic.w)), h = float(std::max(1, pic.h));
    const bool inside = px >= 0.f && py >= 0.f && px <= w && py <= h;
    out = eng::Vec2(std::clamp(px, 0.f, w) * surface.width / w, std::clamp(py, 0.f, h) * surface.height / h);
    return inside;
}

}  // namespace app
