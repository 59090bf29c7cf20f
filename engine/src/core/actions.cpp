// Actions. Interval actions are driven by their progress t (elapsed / duration); compound
// actions pass left-over time from part to part, so timing holds within a frame.
#include <algorithm>
#include <cmath>

#include "core/node_internals.h"
#include "eng/action.h"
#include "eng/log.h"
#include "eng/node.h"

namespace eng {

void Action::start(Node* target) { target_ = target; }
void Action::update(double) {}
void Action::stop() {}

namespace {

double cleanDuration(double d) {
    if (std::isnan(d) || d < 0.0) {
        logf(LogPriority::Warn, kEngineTag, "action: bad duration %f taken as 0", d);
        return 0.0;
    }
    return d;
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

class IntervalAction : public Action {
public:
    explicit IntervalAction(double d) : d_(cleanDuration(d)) {}
    void start(Node* t) override {
        Action::start(t);
        elapsed_ = 0.0;
        done_ = false;
    }
    double step(double dt) override {
        if (done_) return dt;
        elapsed_ += dt;
        if (detail::reached(elapsed_, d_)) {
            done_ = true;
            update(1.0);
            return std::max(0.0, elapsed_ - d_);
        }
        update(elapsed_ / d_);
        return -1.0;
    }
    bool isDone() const override { return done_; }
    double duration() const override { return d_; }

protected:
    double d_;
    double elapsed_ = 0.0;
    bool done_ = false;
};

class InstantAction : public Action {
public:
    void start(Node* t) override {
        Action::start(t);
        done_ = false;
    }
    double step(double dt) override {
        update(1.0);
        return dt;
    }
    void update(double) override {
        if (done_) return;
        done_ = true;
        fire();
    }
    bool isDone() const override { return done_; }
    double duration() const override { return 0.0; }

protected:
    virtual void fire() = 0;
    bool done_ = false;
};

// ---------------- interval actions ----------------

class Delay : public IntervalAction {
public:
    using IntervalAction::IntervalAction;
};

class MoveBy : public IntervalAction {
public:
    MoveBy(double d, Vec2 delta) : IntervalAction(d), delta_(delta) {}
    void start(Node* t) override {
        IntervalAction::start(t);
        prev_ = {};
    }
    void update(double t) override {
        // Only the change since the last step is applied, so other movers add up.
        const Vec2 now = delta_ * float(t);
        target_->setPosition(target_->getPosition() + (now - prev_));
        prev_ = now;
    }

protected:
    Vec2 delta_;
    Vec2 prev_;
};

// Absolute: it lands exactly on the target, whatever else moved the node on the way.
class MoveTo : public IntervalAction {
public:
    MoveTo(double d, Vec2 to) : IntervalAction(d), to_(to) {}
    void start(Node* t) override {
        IntervalAction::start(t);
        from_ = t->getPosition();
    }
    void update(double t) override {
        if (t == 1.0) {
            target_->setPosition(to_);
            return;
        }
        const double x = from_.x + (double(to_.x) - from_.x) * t;
        const double y = from_.y + (double(to_.y) - from_.y) * t;
        target_->setPosition(Vec2(float(x), float(y)));
    }

private:
    Vec2 from_;
    Vec2 to_;
};

class JumpBy : public IntervalAction {
public:
    JumpBy(double d, Vec2 delta, float h, int jumps)
        : IntervalAction(d), delta_(delta), height_(std::isfinite(h) ? h : 0.f), jumps_(std::max(0, jumps)) {}
    void start(Node* t) override {
        IntervalAction::start(t);
        prev_ = {};
    }
    void update(double t) override {
        double f = std::fmod(t * jumps_, 1.0);
        if (f < 0.0) f += 1.0;
        const double hop = t >= 1.0 ? 0.0 : height_ * 4.0 * f * (1.0 - f);
        const Vec2 now(float(delta_.x * t), float(delta_.y * t + hop));
        target_->setPosition(target_->getPosition() + (now - prev_));
        prev_ = now;
    }

protected:
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 prev_;
};

class JumpTo : public JumpBy {
public:
    JumpTo(double d, Vec2 to, float h, int jumps) : JumpBy(d, {}, h, jumps), to_(to) {}
    void start(Node* t) override {
        JumpBy::start(t);
        delta_ = to_ - t->getPosition();
    }
    void update(double t) override {
        JumpBy::update(t);
        if (t == 1.0) target_->setPosition(to_);
    }

private:
    Vec2 to_;
};

class ScaleTo : public IntervalAction {
public:
    ScaleTo(double d, float sx, float sy, bool by) : IntervalAction(d), sx_(sx), sy_(sy), by_(by) {}
    void start(Node* t) override {
        IntervalAction::start(t);
        x0_ = t->getScaleX();
        y0_ = t->getScaleY();
        x1_ = by_ ? x0_ * sx_ : sx_;
        y1_ = by_ ? y0_ * sy_ : sy_;
    }
    void update(double t) override {
        target_->setScale(float(x0_ + (x1_ - x0_) * t), float(y0_ + (y1_ - y0_) * t));
    }

private:
    float sx_, sy_;
    bool by_;
    float x0_ = 1.f, y0_ = 1.f, x1_ = 1.f, y1_ = 1.f;
};

class RotateBy : public IntervalAction {
public:
    RotateBy(double d, float deg) : IntervalAction(d), deg_(deg) {}
    void start(Node* t) override {
        IntervalAction::start(t);
        prev_ = 0.0;
    }
    void update(double t) override {
        const double now = deg_ * t;
        target_->setRotation(float(target_->getRotation() + (now - prev_)));
        prev_ = now;
    }

private:
    float deg_;
    double prev_ = 0.0;
};

class RotateTo : public IntervalAction {
public:
    RotateTo(double d, float deg) : IntervalAction(d), to_(deg) {}
    void start(Node* t) override {
        IntervalAction::start(t);
        from_ = t->getRotation();
        double diff = std::fmod(double(to_) - from_, 360.0);
        if (diff > 180.0) diff -= 360.0;
        if (diff < -180.0) diff += 360.0;
        diff_ = diff;
    }
    void update(double t) override { target_->setRotation(float(from_ + diff_ * t)); }

private:
    float to_;
    double from_ = 0.0, diff_ = 0.0;
};

class FadeTo : public IntervalAction {
public:
    FadeTo(double d, uint8_t to) : IntervalAction(d), to_(to) {}
    void start(Node* t) override {
        IntervalAction::start(t);
        from_ = t->getOpacity();
    }
    void update(double t) override {
        const double v = std::clamp(from_ + (double(to_) - from_) * t, 0.0, 255.0);
        target_->setOpacity(uint8_t(std::lround(v)));
    }

private:
    uint8_t to_;
    double from_ = 255.0;
};

// ---------------- compound actions ----------------

class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> parts) {
        for (auto& p : parts)
            if (p) parts_.push_back(std::move(p));
        ends_.reserve(parts_.size());
        double sum = 0.0;
        for (auto& p : parts_) {
            sum += p->duration();
            ends_.push_back(sum);
        }
        total_ = sum;
    }
    void start(Node* t) override {
        Action::start(t);
        cur_ = 0;
        done_ = parts_.empty();
        if (!done_) startPart(0);
    }
    double step(double dt) override {
        if (done_) return dt;
        double left = dt;
        for (;;) {
            const double r = parts_[cur_]->step(left);
            if (cancelled()) return -1.0;
            if (r < 0.0) return -1.0;
            if (cur_ + 1 >= parts_.size()) {
                done_ = true;
                return r;
            }
            startPart(++cur_);
            left = r;
        }
    }
    void update(double t) override {
        if (parts_.empty() || !std::isfinite(total_)) return;
        const double at = t * total_;
        size_t k = parts_.size() - 1;
        for (size_t i = 0; i < parts_.size(); ++i) {
            if (at < ends_[i]) {
                k = i;
                break;
            }
        }
        while (cur_ < k) {  // finish the parts passed over
            parts_[cur_]->update(1.0);
            if (cancelled()) return;
            startPart(++cur_);
        }
        while (cur_ > k) {  // an ease swinging back
            parts_[cur_]->update(0.0);
            if (cancelled()) return;
            --cur_;
        }
        const double begin = k == 0 ? 0.0 : ends_[k - 1];
        const double d = parts_[k]->duration();
        double local = d > 0.0 ? (at - begin) / d : 1.0;
        if (k > 0) local = std::max(local, 0.0);
        if (k + 1 < parts_.size()) local = std::min(local, 1.0);
        parts_[k]->update(local);
        if (t >= 1.0 && k + 1 == parts_.size()) done_ = true;
    }
    bool isDone() const override { return done_; }
    double duration() const override { return total_; }

private:
    void startPart(size_t i) {
        parts_[i]->setCancelFlag(cancelled_);
        parts_[i]->start(target_);
    }
    std::vector<ActionPtr> parts_;
    std::vector<double> ends_;
    double total_ = 0.0;
    size_t cur_ = 0;
    bool done_ = false;
};

class Spawn : public Action {
public:
    explicit Spawn(std::vector<ActionPtr> parts) {
        for (auto& p : parts)
            if (p) parts_.push_back(std::move(p));
        for (auto& p : parts_) total_ = std::max(total_, p->duration());
        partDone_.assign(parts_.size(), false);
    }
    void start(Node* t) override {
        Action::start(t);
        done_ = parts_.empty();
        std::fill(partDone_.begin(), partDone_.end(), false);
        for (auto& p : parts_) {
            p->setCancelFlag(cancelled_);
            p->start(t);
            if (cancelled()) return;
        }
    }
    double step(double dt) override {
        if (done_) return dt;
        bool all = true;
        double left = dt;
        for (size_t i = 0; i < parts_.size(); ++i) {
            if (partDone_[i]) continue;
            const double r = parts_[i]->step(dt);
            if (cancelled()) return -1.0;
            if (r >= 0.0) {
                partDone_[i] = true;
                left = std::min(left, r);
            } else {
                all = false;
            }
        }
        if (!all) return -1.0;
        done_ = true;
        return left;
    }
    void update(double t) override {
        if (!std::isfinite(total_)) return;
        for (auto& p : parts_) {
            const double d = p->duration();
            if (!std::isfinite(d)) continue;
            double local = d > 0.0 ? t * total_ / d : 1.0;
            local = std::min(local, std::max(1.0, t));
            p->update(local);
            if (cancelled()) return;
        }
        if (t >= 1.0) done_ = true;
    }
    bool isDone() const override { return done_; }
    double duration() const override { return total_; }

private:
    std::vector<ActionPtr> parts_;
    std::vector<bool> partDone_;
    double total_ = 0.0;
    bool done_ = false;
};

class Repeat : public Action {
public:
    Repeat(ActionPtr inner, uint64_t times)
        : inner_(std::move(inner)), times_(times), instant_(!(inner_->duration() > 0.0)) {}
    void start(Node* t) override {
        Action::start(t);
        count_ = 0;
        done_ = times_ == 0;
        if (!done_) startInner();
    }
    double step(double dt) override {
        if (done_) return dt;
        double left = dt;
        for (int cycles = 0;;) {
            const double r = inner_->step(left);
            if (cancelled()) return -1.0;
            if (r < 0.0) return -1.0;
            if (++count_ >= times_) {
                done_ = true;
                return r;
            }
            startInner();
            if (cancelled()) return -1.0;
            // A cycle that takes no time runs once per frame rather than all at once.
            if (instant_ || ++cycles >= detail::kMaxCyclesPerFrame) return -1.0;
            left = r;
        }
    }
    void update(double t) override {
        if (done_ || times_ == 0) return;
        const double x = std::max(0.0, t) * double(times_);
        uint64_t k = x >= double(times_) ? times_ - 1 : uint64_t(x);
        if (k > count_) {
            inner_->update(1.0);
            if (cancelled()) return;
            // Whole cycles skipped in one jump; a few are played for their side effects.
            const uint64_t skip = std::min<uint64_t>(k - count_ - 1, detail::kMaxCyclesPerFrame);
            for (uint64_t i = 0; i < skip; ++i) {
                startInner();
                inner_->update(1.0);
                if (cancelled()) return;
            }
            startInner();
            count_ = k;
        } else if (k < count_) {
            startInner();
            count_ = k;
        }
        inner_->update(x - double(k));
        if (t >= 1.0) done_ = true;
    }
    bool isDone() const override { return done_; }
    double duration() const override { return inner_->duration() * double(times_); }

private:
    void startInner() {
        inner_->setCancelFlag(cancelled_);
        inner_->start(target_);
    }
    ActionPtr inner_;
    uint64_t times_;
    bool instant_;
    uint64_t count_ = 0;
    bool done_ = false;
};

class RepeatForever : public Action {
public:
    explicit RepeatForever(ActionPtr inner)
        : inner_(std::move(inner)), instant_(!(inner_->duration() > 0.0)) {}
    void start(Node* t) override {
        Action::start(t);
        startInner();
    }
    double step(double dt) override {
        double left = dt;
        for (int cycles = 0;;) {
            const double r = inner_->step(left);
            if (cancelled() || r < 0.0) return -1.0;
            startInner();
            if (cancelled() || instant_ || ++cycles >= detail::kMaxCyclesPerFrame) return -1.0;
            left = r;
        }
    }
    bool isDone() const override { return false; }
    double duration() const override { return kForever; }

private:
    void startInner() {
        inner_->setCancelFlag(cancelled_);
        inner_->start(target_);
    }
    ActionPtr inner_;
    bool instant_;
};

// ---------------- instant actions ----------------

class Place : public InstantAction {
public:
    explicit Place(Vec2 p) : p_(p) {}
    void fire() override { target_->setPosition(p_); }

private:
    Vec2 p_;
};

class Show : public InstantAction {
public:
    explicit Show(bool v) : v_(v) {}
    void fire() override { target_->setVisible(v_); }

private:
    bool v_;
};

class CallFunc : public InstantAction {
public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void fire() override {
        if (fn_) fn_();
    }

private:
    std::function<void()> fn_;
};

class RemoveSelf : public InstantAction {
public:
    void fire() override { target_->removeFromParent(); }
};

// ---------------- eases ----------------

class Ease : public IntervalAction {
public:
    Ease(ActionPtr inner, std::function<double(double)> curve)
        : IntervalAction(inner ? std::max(0.0, inner->duration()) : 0.0),
          inner_(std::move(inner)),
          curve_(std::move(curve)) {}
    void start(Node* t) override {
        IntervalAction::start(t);
        inner_->setCancelFlag(cancelled_);
        inner_->start(t);
    }
    double step(double dt) override {
        if (!std::isfinite(d_)) return inner_->step(dt);  // nothing to remap
        return IntervalAction::step(dt);
    }
    void update(double t) override { inner_->update(curve_(t)); }
    bool isDone() const override { return std::isfinite(d_) ? done_ : inner_->isDone(); }

private:
    ActionPtr inner_;
    std::function<double(double)> curve_;
};

ActionPtr makeEase(ActionPtr a, std::function<double(double)> curve) {
    if (!a) return nullptr;
    return std::make_unique<Ease>(std::move(a), std::move(curve));
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;

}  // namespace

// ---------------- factories ----------------

ActionPtr delay(double s) { return std::make_unique<Delay>(s); }

ActionPtr moveBy(double d, Vec2 delta) {
    if (!finite(delta)) {
        log(LogPriority::Warn, kEngineTag, "moveBy: bad offset ignored");
        delta = {};
    }
    return std::make_unique<MoveBy>(d, delta);
}

ActionPtr moveTo(double d, Vec2 pos) {
    if (!finite(pos)) {
        log(LogPriority::Warn, kEngineTag, "moveTo: bad position ignored");
        return delay(d);
    }
    return std::make_unique<MoveTo>(d, pos);
}

ActionPtr jumpBy(double d, Vec2 delta, float height, int jumps) {
    if (!finite(delta)) {
        log(LogPriority::Warn, kEngineTag, "jumpBy: bad offset ignored");
        delta = {};
    }
    return std::make_unique<JumpBy>(d, delta, height, jumps);
}

ActionPtr jumpTo(double d, Vec2 pos, float height, int jumps) {
    if (!finite(pos)) {
        log(LogPriority::Warn, kEngineTag, "jumpTo: bad position ignored");
        return delay(d);
    }
    return std::make_unique<JumpTo>(d, pos, height, jumps);
}

namespace {
ActionPtr scaleAction(double d, float sx, float sy, bool by) {
    if (std::isnan(sx) || std::isnan(sy)) {
        log(LogPriority::Warn, kEngineTag, "scale action: NaN scale ignored");
        return delay(d);
    }
    return std::make_unique<ScaleTo>(d, sx, sy, by);
}
}  // namespace

ActionPtr scaleTo(double d, float s) { return scaleAction(d, s, s, false); }
ActionPtr scaleTo(double d, float sx, float sy) { return scaleAction(d, sx, sy, false); }
ActionPtr scaleBy(double d, float s) { return scaleAction(d, s, s, true); }
ActionPtr scaleBy(double d, float sx, float sy) { return scaleAction(d, sx, sy, true); }

ActionPtr rotateBy(double d, float degrees) {
    if (!std::isfinite(degrees)) return delay(d);
    return std::make_unique<RotateBy>(d, degrees);
}

ActionPtr rotateTo(double d, float degrees) {
    if (!std::isfinite(degrees)) return delay(d);
    return std::make_unique<RotateTo>(d, degrees);
}

ActionPtr fadeIn(double d) { return std::make_unique<FadeTo>(d, 255); }
ActionPtr fadeOut(double d) { return std::make_unique<FadeTo>(d, 0); }
ActionPtr fadeTo(double d, uint8_t opacity) { return std::make_unique<FadeTo>(d, opacity); }

ActionPtr sequence(std::vector<ActionPtr> parts) { return std::make_unique<Sequence>(std::move(parts)); }
ActionPtr spawn(std::vector<ActionPtr> parts) { return std::make_unique<Spawn>(std::move(parts)); }

ActionPtr repeat(ActionPtr inner, unsigned times) {
    if (!inner) return nullptr;
    return std::make_unique<Repeat>(std::move(inner), uint64_t(times));
}

ActionPtr repeatForever(ActionPtr inner) {
    if (!inner) return nullptr;
    return std::make_unique<RepeatForever>(std::move(inner));
}

ActionPtr place(Vec2 pos) {
    if (!finite(pos)) {
        log(LogPriority::Warn, kEngineTag, "place: bad position ignored");
        return callFunc(nullptr);
    }
    return std::make_unique<Place>(pos);
}
ActionPtr show() { return std::make_unique<Show>(true); }
ActionPtr hide() { return std::make_unique<Show>(false); }
ActionPtr callFunc(std::function<void()> fn) { return std::make_unique<CallFunc>(std::move(fn)); }
ActionPtr removeSelf() { return std::make_unique<RemoveSelf>(); }

namespace ease {

double sineIn(double t) { return 1.0 - std::cos(t * kPi / 2.0); }
double sineOut(double t) { return std::sin(t * kPi / 2.0); }
double sineInOut(double t) { return -0.5 * (std::cos(kPi * t) - 1.0); }

double backIn(double t) { return t * t * ((kBack + 1.0) * t - kBack); }
double backOut(double t) {
    t -= 1.0;
    return t * t * ((kBack + 1.0) * t + kBack) + 1.0;
}
double backInOut(double t) {
    const double s = kBack * 1.525;
    t *= 2.0;
    if (t < 1.0) return 0.5 * (t * t * ((s + 1.0) * t - s));
    t -= 2.0;
    return 0.5 * (t * t * ((s + 1.0) * t + s) + 2.0);
}

double bounceOut(double t) {
    if (t < 1.0 / 2.75) return 7.5625 * t * t;
    if (t < 2.0 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
double bounceIn(double t) { return 1.0 - bounceOut(1.0 - t); }
double bounceInOut(double t) {
    if (t < 0.5) return 0.5 * bounceIn(t * 2.0);
    return 0.5 * bounceOut(t * 2.0 - 1.0) + 0.5;
}

double elasticIn(double t, double period) {
    if (t <= 0.0 || t >= 1.0) return t <= 0.0 ? 0.0 : 1.0;
    if (!(period > 0.0)) period = 0.3;
    const double s = period / 4.0;
    t -= 1.0;
    return -std::pow(2.0, 10.0 * t) * std::sin((t - s) * 2.0 * kPi / period);
}
double elasticOut(double t, double period) {
    if (t <= 0.0 || t >= 1.0) return t <= 0.0 ? 0.0 : 1.0;
    if (!(period > 0.0)) period = 0.3;
    const double s = period / 4.0;
    return std::pow(2.0, -10.0 * t) * std::sin((t - s) * 2.0 * kPi / period) + 1.0;
}
double elasticInOut(double t, double period) {
    if (t <= 0.0 || t >= 1.0) return t <= 0.0 ? 0.0 : 1.0;
    if (!(period > 0.0)) period = 0.3 * 1.5;
    const double s = period / 4.0;
    t = t * 2.0 - 1.0;
    if (t < 0.0) return -0.5 * std::pow(2.0, 10.0 * t) * std::sin((t - s) * 2.0 * kPi / period);
    return std::pow(2.0, -10.0 * t) * std::sin((t - s) * 2.0 * kPi / period) * 0.5 + 1.0;
}

double expoIn(double t) { return t <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * (t - 1.0)); }
double expoOut(double t) { return t >= 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t); }
double expoInOut(double t) {
    if (t <= 0.0 || t >= 1.0) return t <= 0.0 ? 0.0 : 1.0;
    t *= 2.0;
    if (t < 1.0) return 0.5 * std::pow(2.0, 10.0 * (t - 1.0));
    return 0.5 * (2.0 - std::pow(2.0, -10.0 * (t - 1.0)));
}

}  // namespace ease

ActionPtr easeSineIn(ActionPtr a) { return makeEase(std::move(a), ease::sineIn); }
ActionPtr easeSineOut(ActionPtr a) { return makeEase(std::move(a), ease::sineOut); }
ActionPtr easeSineInOut(ActionPtr a) { return makeEase(std::move(a), ease::sineInOut); }
ActionPtr easeBackIn(ActionPtr a) { return makeEase(std::move(a), ease::backIn); }
ActionPtr easeBackOut(ActionPtr a) { return makeEase(std::move(a), ease::backOut); }
ActionPtr easeBackInOut(ActionPtr a) { return makeEase(std::move(a), ease::backInOut); }
ActionPtr easeBounceIn(ActionPtr a) { return makeEase(std::move(a), ease::bounceIn); }
ActionPtr easeBounceOut(ActionPtr a) { return makeEase(std::move(a), ease::bounceOut); }
ActionPtr easeBounceInOut(ActionPtr a) { return makeEase(std::move(a), ease::bounceInOut); }
ActionPtr easeElasticIn(ActionPtr a, float p) {
    return makeEase(std::move(a), [p](double t) { return ease::elasticIn(t, p); });
}
ActionPtr easeElasticOut(ActionPtr a, float p) {
    return makeEase(std::move(a), [p](double t) { return ease::elasticOut(t, p); });
}
ActionPtr easeElasticInOut(ActionPtr a, float p) {
    return makeEase(std::move(a), [p](double t) { return ease::elasticInOut(t, p); });
}
ActionPtr easeExponentialIn(ActionPtr a) { return makeEase(std::move(a), ease::expoIn); }
ActionPtr easeExponentialOut(ActionPtr a) { return makeEase(std::move(a), ease::expoOut); }
ActionPtr easeExponentialInOut(ActionPtr a) { return makeEase(std::move(a), ease::expoInOut); }

ActionPtr easeScroll(ActionPtr a, float attenuation) {
    // 1 - (1 - t)^(1 + k): quadratic-out at k = 1, gentler below, harder above.
    const double k = std::isfinite(attenuation) && attenuation > 0.f ? double(attenuation) : 0.0;
    return makeEase(std::move(a), [k](double t) { return 1.0 - std::pow(std::max(0.0, 1.0 - t), 1.0 + k); });
}

}  // namespace eng
