// Bar-type progress bar: shows a share of its fill image from the midpoint's side.
#pragma once

#include "eng/sprite.h"

namespace eng {

class ProgressBar : public Node {
public:
    static Ref<ProgressBar> create(Sprite* fill);
    static Ref<ProgressBar> create(std::string_view fillFile);
    ProgressBar();
    // (0.5, 0) with rate (0, 1): bottom-up; (0, 0.5) with rate (1, 0): left to right.
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 getBarChangeRate() const { return rate_; }
    // Clamped to 0..100; NaN counts as 0.
    void setPercentage(float p);
    float getPercentage() const { return percent_; }
    Sprite* getSprite() const { return fill_.get(); }
    void draw(Renderer& r, const Affine& world) override;
    const char* className() const override { return "ProgressBar"; }

private:
    Ref<Sprite> fill_;
    Vec2 midpoint_{0.5f, 0.f};
    Vec2 rate_{0.f, 1.f};
    float percent_ = 0.f;
};

}  // namespace eng
