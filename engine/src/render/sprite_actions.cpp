// The actions that only make sense on sprites: frame animation and flip x.
#include "eng/sprite_actions.h"

#include <cmath>
#include <string>
#include <vector>

#include "eng/sprite.h"

namespace eng {

namespace {

// Shows the files in turn, spread evenly over the duration. step() turns elapsed time into a 0 to
// 1 progress and update() turns that into a frame, loading an image only when the frame changes.
class FrameAnimation : public Action {
public:
    FrameAnimation(std::vector<std::string> files, double delay)
        : files_(std::move(files)), delay_(std::isfinite(delay) && delay > 0.0 ? delay : 0.0) {}

    void start(Node* target) override {
        Action::start(target);
        elapsed_ = 0.0;
        done_ = false;
        shown_ = -1;  // the first frame shows at the first step, like every action's first change
    }
    // Returns -1 while running, otherwise the time left over: with a duration of 1.0, reaching 1.1
    // returns about 0.1.
    double step(double dt) override {
        if (done_) return dt > 0.0 ? dt : 0.0;
        if (std::isfinite(dt) && dt > 0.0) elapsed_ += dt;
        const double d = duration();
        // Also catches a zero duration (no files or no delay), so the division below never has a
        // zero divisor.
        if (elapsed_ >= d) {
            update(1.0);
            done_ = true;
            return elapsed_ - d;
        }
        update(elapsed_ / d);
        return -1.0;
    }
    void update(double t) override {
        if (files_.empty()) return;
        const double n = double(files_.size());
        // With four files, 0.6 gives floor(2.4), frame 2; 1.0 gives 4, which the clamp below
        // brings back to 3.
        double f = std::isfinite(t) ? std::floor(t * n) : 0.0;
        if (f < 0.0) f = 0.0;
        if (f > n - 1.0) f = n - 1.0;
        const int i = int(f);
        if (i == shown_) return;
        shown_ = i;
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setImage(files_[size_t(i)]);
    }
    bool isDone() const override { return done_; }
    double duration() const override { return delay_ * double(files_.size()); }

private:
    std::vector<std::string> files_;
    double delay_;
    double elapsed_ = 0.0;
    bool done_ = false;
    int shown_ = -1;
};

// Sets the flip at the first step and takes no time, so step() hands back the whole positive dt.
class FlipX : public Action {
public:
    explicit FlipX(bool f) : flipped_(f) {}
    void start(Node* target) override {
        Action::start(target);
        done_ = false;
    }
    double step(double dt) override {
        if (!done_) update(1.0);
        return dt > 0.0 ? dt : 0.0;
    }
    void update(double) override {
        // Set whatever the target is, so the action also ends on a node that is not a sprite.
        done_ = true;
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setFlippedX(flipped_);
    }
    bool isDone() const override { return done_; }
    double duration() const override { return 0.0; }

private:
    bool flipped_;
    bool done_ = false;
};

}  // namespace

ActionPtr frameAnimation(std::vector<std::string> files, double delayPerFrame) {
    return std::make_unique<FrameAnimation>(std::move(files), delayPerFrame);
}

ActionPtr flipX(bool flipped) { return std::make_unique<FlipX>(flipped); }

}  // namespace eng
