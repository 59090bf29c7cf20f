#include "eng/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "render/draw_util.h"

namespace eng {

Ref<ProgressBar> ProgressBar::create(Sprite* fill) {
    Ref<ProgressBar> b = make<ProgressBar>();
    b->fill_ = fill;
    if (fill) b->setContentSize(fill->getContentSize());
    return b;
}

Ref<ProgressBar> ProgressBar::create(std::string_view fillFile) {
    return create(Sprite::create(fillFile).get());
}

// Placed by its centre like the sprite it shows.
ProgressBar::ProgressBar() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

void ProgressBar::setPercentage(float p) {
    if (std::isnan(p)) p = 0.f;
    percent_ = std::clamp(p, 0.f, 100.f);
}

void ProgressBar::draw(Renderer& r, const Affine& world) {
    if (!fill_ || percent_ <= 0.f) return;
    Texture* tex = fill_->getTexture();
    const Size cs = getContentSize();
    if (!tex || cs.width <= 0.f || cs.height <= 0.f) return;
    // The shown share: along each axis the rate blends between the whole image (0) and the
    // fraction (1); the midpoint says where the shown part grows from.
    const float f = percent_ / 100.f;
    auto axis = [f](float mid, float rate, float& lo, float& hi) {
        mid = std::clamp(std::isfinite(mid) ? mid : 0.f, 0.f, 1.f);
        rate = std::clamp(std::isfinite(rate) ? rate : 0.f, 0.f, 1.f);
        const float extent = (1.f - rate) + rate * f;
        lo = mid * (1.f - extent);
        hi = lo + extent;
    };
    float x0, x1, y0, y1;
    axis(midpoint_.x, rate_.x, x0, x1);
    axis(midpoint_.y, rate_.y, y0, y1);
    if (x1 <= x0 || y1 <= y0) return;
    // The fill's own texture rectangle is the whole image here; y runs up in node space and down
    // in the image.
    const float tw = float(tex->width()), th = float(tex->height());
    const Rect local(x0 * cs.width, y0 * cs.height, (x1 - x0) * cs.width, (y1 - y0) * cs.height);
    const bool flip = fill_->isFlippedX();
    const float ux0 = flip ? 1.f - x1 : x0, ux1 = flip ? 1.f - x0 : x1;
    const Rect texPx(ux0 * tw, (1.f - y1) * th, (ux1 - ux0) * tw, (y1 - y0) * th);
    const Color3B own = getColor(), fc = fill_->getColor();
    const Color4B col{uint8_t(own.r * fc.r / 255), uint8_t(own.g * fc.g / 255), uint8_t(own.b * fc.b / 255),
                      uint8_t(getOpacity() * fill_->getOpacity() / 255)};
    drawTexturedBox(r, world, tex, local, texPx, flip, col);
}

}  // namespace eng
