// The headless driver: virtual-time frames, input in design coordinates and scene queries.
#include "eng/headless.h"

#include <cmath>

#include "eng/assets.h"
#include "eng/log.h"
#include "eng/renderer.h"

namespace eng {

namespace {
// The function-local static lives until program exit, so the pointer handed to the Director
// outlasts any one driver.
NullRenderer& nullRenderer() {
    static NullRenderer r;
    return r;
}
}  // namespace

// All drivers work on the one Director that get() returns. The reset comes first so that the
// surface size and renderer are set on a fresh state. A second driver created while one is alive
// resets the first one's Director too.
HeadlessDriver::HeadlessDriver(Size surface) {
    Director& d = Director::get();
    d.reset();
    d.setSurfaceSize(surface);
    d.setRenderer(&nullRenderer());
    Assets::forgetReported();
}

HeadlessDriver::~HeadlessDriver() { Director::get().reset(); }

void HeadlessDriver::frames(int n) {
    Director& d = Director::get();
    // hasEnded() is checked before each step, so a step that ends the director is the last one,
    // even if n asks for more.
    for (int i = 0; i < n && !d.hasEnded(); ++i) d.step(kFrame);
}

void HeadlessDriver::seconds(double s) {
    if (!(s > 0.0) || !std::isfinite(s)) return;
    // Rounds up to whole frames, so at least s seconds pass. Subtracting 1e-6 absorbs division
    // noise: a quotient of 3.0000000001 gives 3 frames, not 4, while 3.2 still gives 4.
    frames(int(std::ceil(s / kFrame - 1e-6)));
}

bool HeadlessDriver::runUntil(const std::function<bool()>& pred, double maxSeconds) {
    Director& d = Director::get();
    // A zero, negative or non-finite limit gives no frames, and pred is then called just once, by
    // the final return.
    const int limit =
        std::isfinite(maxSeconds) && maxSeconds > 0.0 ? int(std::ceil(maxSeconds / kFrame - 1e-6)) : 0;
    for (int i = 0; i < limit; ++i) {
        if (pred()) return true;
        if (d.hasEnded()) break;
        frames(1);
    }
    // Looks once more after the last frame or an early end, so a condition met by that very frame
    // still counts.
    return pred();
}

double HeadlessDriver::time() const { return Director::get().getTime(); }

// Queues one event and steps one frame, as move and release also do. A tap therefore takes two
// frames, with the press and the release in separate ones.
void HeadlessDriver::press(Vec2 p) {
    Director::get().queueTouchAtDesignPoint(TouchPhase::Began, p);
    frames(1);
}

void HeadlessDriver::move(Vec2 p) {
    Director::get().queueTouchAtDesignPoint(TouchPhase::Moved, p);
    frames(1);
}

void HeadlessDriver::release(Vec2 p) {
    Director::get().queueTouchAtDesignPoint(TouchPhase::Ended, p);
    frames(1);
}

void HeadlessDriver::tap(Vec2 p) {
    press(p);
    release(p);
}

void HeadlessDriver::drag(Vec2 from, Vec2 to, double s) {
    press(from);
    // At least one move is made, also for a zero, negative or non-finite s. With n = 4 the moves
    // go to 0.25, 0.5, 0.75 and 1 of the way, and with press and release the drag takes n + 2
    // frames.
    const int n = std::max(1, int(std::lround(std::isfinite(s) ? s / kFrame : 1.0)));
    for (int i = 1; i <= n; ++i) move(from + (to - from) * (float(i) / float(n)));
    release(to);
}

void HeadlessDriver::key(int code) {
    Director::get().queueKey(code, true);
    frames(1);
    Director::get().queueKey(code, false);
    frames(1);
}

void HeadlessDriver::background() {
    if (program_)
        program_->onBackground();
    else
        Director::get().stopAnimation();
}

void HeadlessDriver::foreground() {
    if (program_)
        program_->onForeground();
    else
        Director::get().startAnimation();
}

Scene* HeadlessDriver::scene() const { return Director::get().getRunningScene(); }

std::string HeadlessDriver::sceneName() const {
    Scene* s = scene();
    return s ? s->className() : "";
}

namespace {
// Mirrors the order of Node::visit: children with negative z, the node itself, then the rest.
// Children at z -1, 0 and 2 give child(-1), n, child(0), child(2). The split at the first z >= 0
// relies on getChildren() returning a sorted list.
void drawOrder(Node* n, std::vector<Node*>& out) {
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) drawOrder(kids[i].get(), out);
    out.push_back(n);
    for (; i < kids.size(); ++i) drawOrder(kids[i].get(), out);
}
}  // namespace

std::vector<Node*> HeadlessDriver::all() const {
    std::vector<Node*> out;
    if (Scene* s = scene()) {
        drawOrder(s, out);
        // The scene takes part in the walk but is not reported, so the queries built on all()
        // cannot return it.
        std::erase(out, static_cast<Node*>(s));
    }
    return out;
}

std::vector<Node*> HeadlessDriver::byImage(std::string_view file) const {
    std::vector<Node*> out;
    for (Node* n : all())
        if (!file.empty() && n->imageFileName() == file) out.push_back(n);
    return out;
}

std::vector<Node*> HeadlessDriver::byTag(int tag) const {
    std::vector<Node*> out;
    for (Node* n : all())
        if (n->getTag() == tag) out.push_back(n);
    return out;
}

// Takes the earliest match in drawing order, which is the one painted before the other matches.
Node* HeadlessDriver::firstByImage(std::string_view file) const {
    auto v = byImage(file);
    return v.empty() ? nullptr : v.front();
}

Vec2 HeadlessDriver::worldPosition(const Node* n) const {
    if (!n) return {};
    Node* p = n->getParent();
    // A position is expressed in the parent's space, so the parent's transform converts it; the
    // node's own would apply its offset twice.
    return p ? p->convertToWorldSpace(n->getPosition()) : n->getPosition();
}

bool HeadlessDriver::visibleInTree(const Node* n) const { return n && n->isVisibleInTree(); }

bool HeadlessDriver::screenshot(const std::string& pngPath) {
    if (!shot_) {
        log(LogPriority::Warn, kEngineTag, "screenshot: no drawing renderer installed");
        return false;
    }
    return shot_(pngPath);
}

}  // namespace eng
