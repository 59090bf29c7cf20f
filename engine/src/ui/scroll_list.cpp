/*
 * Scrolls content by moving an inner container behind a clipping rectangle. Touches arrive from
 * the list's own listener or, through the childTouch methods, from widgets inside it; both feed
 * the same tracking state, and touchMoved shifts the container. When a drag ends, releaseDrag
 * brings the container back into range, lets it glide on or reports the end. Timed scrolls are set
 * up by startAutoScroll and advanced by update. Position changes go through setInnerPosition,
 * which sends the scroll events.
 */
#include <algorithm>
#include <cmath>

#include "eng/director.h"
#include "eng/widgets.h"

namespace eng {
namespace {

constexpr float kEndTolerance = 1e-3f;
constexpr float kBounceBackSeconds = 0.3f;
constexpr float kGlideSeconds = 0.5f;
constexpr float kGlideMinSpeed = 200.f;  // list units per second
constexpr float kGlideReach = 0.25f;     // seconds of the release speed the glide covers
constexpr double kStaleMove = 0.1;       // a pause this long before release means no glide

bool near(float a, float b) { return std::fabs(a - b) <= kEndTolerance; }

}  // namespace

Ref<ScrollList> ScrollList::create() { return make<ScrollList>(); }

ScrollList::ScrollList() {
    inner_ = Node::create();
    Node::addChild(inner_.get());
    setClippingEnabled(true);
    scheduleUpdate();
}

void ScrollList::onEnter() {
    Widget::onEnter();
    scheduleUpdate();  // removal from a parent unschedules it
}

void ScrollList::setDirection(ScrollDirection d) {
    dir_ = d;
    // The other axis may have been scrolled differently, but the position is only pulled into
    // range here, not reset.
    setInnerPosition(clampToRange(inner_->getPosition()));
}

void ScrollList::setViewSize(Size s) { setContentSize(s); }

void ScrollList::setContentSize(Size s) {
    // The new size must be in place first, because setInnerContainerSize reads it back. Passing
    // the container's present size through again enlarges it if the view has outgrown it, and also
    // returns the list to its start.
    Widget::setContentSize(s);
    setClippingRect(Rect(0.f, 0.f, s.width, s.height));
    setInnerContainerSize(inner_->getContentSize());
}

void ScrollList::setInnerContainerSize(Size s) {
    const Size view = getContentSize();
    // Content smaller than the view is padded to the view's size, which leaves no range to scroll
    // on that axis.
    inner_->setContentSize(Size(std::max(s.width, view.width), std::max(s.height, view.height)));
    autoScroll_ = false;
    // Shows the start (top or left) end.
    setInnerPosition(Vec2(0.f, minInner().y));
}

Size ScrollList::getInnerContainerSize() const { return inner_->getContentSize(); }

void ScrollList::addItem(Node* n, int z) { inner_->addChild(n, z); }

// The lowest position on each axis, never above zero. A view 300 high over a container 1000 high
// gives y -700, which shows the top; y 0 shows the bottom. Horizontally the minimum is the right
// end.
Vec2 ScrollList::minInner() const {
    const Size view = getContentSize(), in = inner_->getContentSize();
    return {std::min(0.f, view.width - in.width), std::min(0.f, view.height - in.height)};
}

Vec2 ScrollList::clampToRange(Vec2 p) const {
    const Vec2 lo = minInner(), hi = maxInner();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollList::jumpToTop() {
    autoScroll_ = false;
    setInnerPosition(Vec2(inner_->getPositionX(), minInner().y));
}

void ScrollList::jumpToBottom() {
    autoScroll_ = false;
    setInnerPosition(Vec2(inner_->getPositionX(), 0.f));
}

void ScrollList::jumpToLeft() {
    autoScroll_ = false;
    setInnerPosition(Vec2(0.f, inner_->getPositionY()));
}

void ScrollList::jumpToRight() {
    autoScroll_ = false;
    setInnerPosition(Vec2(minInner().x, inner_->getPositionY()));
}

void ScrollList::scrollToTop(float seconds, bool attenuated) {
    startAutoScroll(Vec2(inner_->getPositionX(), minInner().y), seconds, attenuated);
}

void ScrollList::scrollToBottom(float seconds, bool attenuated) {
    startAutoScroll(Vec2(inner_->getPositionX(), 0.f), seconds, attenuated);
}

void ScrollList::scrollToLeft(float seconds, bool attenuated) {
    startAutoScroll(Vec2(0.f, inner_->getPositionY()), seconds, attenuated);
}

void ScrollList::scrollToRight(float seconds, bool attenuated) {
    startAutoScroll(Vec2(minInner().x, inner_->getPositionY()), seconds, attenuated);
}

// Starts from wherever the container is now, so a new call replaces a running scroll without a
// jump and without an Ended event for the old one. Without a positive duration the move and its
// Ended event happen within the call.
void ScrollList::startAutoScroll(Vec2 to, float seconds, bool attenuated) {
    if (!(seconds > 0.f)) {  // NaN too
        autoScroll_ = false;
        setInnerPosition(to);
        emit(ScrollEvent::Ended);
        return;
    }
    autoScroll_ = true;
    autoFrom_ = inner_->getPosition();
    autoTo_ = to;
    autoTime_ = 0.f;
    autoDuration_ = seconds;
    autoAttenuated_ = attenuated;
}

void ScrollList::update(float dt) {
    if (!autoScroll_) return;
    autoTime_ += dt;
    // Frame times add up to a hair below round figures; that still counts as arrived.
    if (autoTime_ >= autoDuration_ - 1e-4f) {
        // Cleared before the events go out; clearing it afterwards would cancel a new scroll
        // started by a listener.
        autoScroll_ = false;
        setInnerPosition(autoTo_);
        emit(ScrollEvent::Ended);
        return;
    }
    // Below 1 here, and the duration is above zero because startAutoScroll handles the rest.
    // Halfway through, f is 0.5 and the attenuated share is 1 - 0.125 = 0.875 of the distance.
    const float f = autoTime_ / autoDuration_;
    // Attenuated: cubic ease-out, fast at first and settling gently at the end.
    const float e = autoAttenuated_ ? 1.f - (1.f - f) * (1.f - f) * (1.f - f) : f;
    setInnerPosition(autoFrom_ + (autoTo_ - autoFrom_) * e);
}

float ScrollList::getScrolledPercentVertical() const {
    const float range = -minInner().y;
    if (range <= 0.f) return 0.f;
    // With a range of 700, y -700 gives 0, y -350 gives 50 and y 0 gives 100. The result is not
    // clamped, so it leaves 0 to 100 while the content is pulled past an end.
    return (inner_->getPositionY() - minInner().y) / range * 100.f;
}

float ScrollList::getScrolledPercentHorizontal() const {
    const float range = -minInner().x;
    if (range <= 0.f) return 0.f;
    // The sign differs from the vertical case because the start is at x 0 and the end at the
    // negative limit.
    return -inner_->getPositionX() / range * 100.f;
}

float ScrollList::getScrolledPercent() const {
    return dir_ == ScrollDirection::Vertical ? getScrolledPercentVertical() : getScrolledPercentHorizontal();
}

// An unchanged position sends nothing. End events need the old position to lie away from that end,
// so they mark the arrival and do not repeat while the container rests there. If the content just
// fits, both ends are at zero and both events fire.
void ScrollList::setInnerPosition(Vec2 p) {
    const Vec2 old = inner_->getPosition();
    if (old == p) return;
    inner_->setPosition(p);
    Ref<Node> hold(this);
    emit(ScrollEvent::Scrolling);
    // Read after the Scrolling event, whose listener may have resized the list.
    const Vec2 lo = minInner();
    if (dir_ == ScrollDirection::Vertical) {
        if (near(p.y, lo.y) && !near(old.y, lo.y)) emit(ScrollEvent::ScrolledToTop);
        if (near(p.y, 0.f) && !near(old.y, 0.f)) emit(ScrollEvent::ScrolledToBottom);
    } else {
        if (near(p.x, 0.f) && !near(old.x, 0.f)) emit(ScrollEvent::ScrolledToLeft);
        if (near(p.x, lo.x) && !near(old.x, lo.x)) emit(ScrollEvent::ScrolledToRight);
    }
}

void ScrollList::moveInner(Vec2 delta) {
    Vec2 p = inner_->getPosition();
    if (dir_ == ScrollDirection::Vertical) {
        p.y += delta.y;
    } else {
        p.x += delta.x;
    }
    if (bounce_) {
        // Beyond an end the content follows the finger at half speed, up to half the view.
        const Vec2 c = clampToRange(p);
        const Size view = getContentSize();
        auto resist = [](float v, float edge, float limit) {
            const float over = (v - edge) * 0.5f;
            return edge + std::clamp(over, -limit, limit);
        };
        if (p.x != c.x) p.x = resist(p.x, c.x, view.width * 0.5f);
        if (p.y != c.y) p.y = resist(p.y, c.y, view.height * 0.5f);
    } else {
        p = clampToRange(p);
    }
    setInnerPosition(p);
}

void ScrollList::clampInner(bool allowBounce) {
    if (!allowBounce) setInnerPosition(clampToRange(inner_->getPosition()));
}

void ScrollList::emit(ScrollEvent e) {
    if (!scrollFn_) return;
    // The listener may release the last outside reference to the list; this one lasts until the
    // call returns.
    Ref<Node> hold(this);
    ScrollFn fn = scrollFn_;  // the listener may replace itself
    fn(this, e);
}

// ---- touches: the list's own, and those handed over by widgets inside it ----

bool ScrollList::touchBegan(const Touch& t) {
    tracking_ = true;
    dragging_ = false;
    lastTouch_ = t.location;
    // The start location is kept apart from lastTouch_ because PageView measures the whole drag
    // from it.
    dragStart_ = t.startLocation;
    velocity_ = {};
    lastMoveTime_ = Director::get().getTime();
    return true;
}

void ScrollList::touchMoved(const Touch& t) {
    if (!tracking_) return;
    if (!dragging_) {
        // lastTouch_ and lastMoveTime_ stay at their starting values until the threshold is
        // passed. The first real move therefore covers the whole distance so far, and its speed is
        // averaged over the whole time.
        if (t.location.distance(t.startLocation) <= kScrollThreshold) return;
        dragging_ = true;
        autoScroll_ = false;  // the finger takes over from a glide
    }
    // In the list's own space, so a scaled screen scrolls as far as the finger moves.
    const Vec2 delta = convertToNodeSpace(t.location) - convertToNodeSpace(lastTouch_);
    lastTouch_ = t.location;
    const double now = Director::get().getTime();
    const double elapsed = now - lastMoveTime_;
    // Two moves with the same clock reading would divide by zero; the second still scrolls but
    // leaves the velocity alone. The average favours recent moves: from rest, two moves at 400
    // give 200 and then 300.
    if (elapsed > 0.0) {
        const Vec2 v = delta / static_cast<float>(elapsed);
        velocity_ = (velocity_ + v) * 0.5f;
    }
    lastMoveTime_ = now;
    moveInner(delta);
}

void ScrollList::touchEnded(const Touch& t) {
    if (!tracking_) return;
    tracking_ = false;
    // A tap that never became a drag ends without an event and leaves a running glide alone.
    if (!dragging_) return;
    lastTouch_ = t.location;
    dragging_ = false;
    releaseDrag();
}

// A cancelled touch must also release the drag, or content pulled past an end would stay there.
void ScrollList::touchCancelled(const Touch& t) { touchEnded(t); }

void ScrollList::releaseDrag() {
    const Vec2 p = inner_->getPosition();
    const Vec2 inside = clampToRange(p);
    if (!(inside == p)) {
        startAutoScroll(inside, kBounceBackSeconds, true);
        return;
    }
    // No moves arrive while the finger rests, so velocity_ keeps its old value and only the time
    // since the last move reveals the pause.
    const bool fresh = Director::get().getTime() - lastMoveTime_ < kStaleMove;
    const float speed = dir_ == ScrollDirection::Vertical ? velocity_.y : velocity_.x;
    if (fresh && std::fabs(speed) >= kGlideMinSpeed) {
        // A release at 800 units per second aims 200 units further on, cut short at the end of the
        // range.
        Vec2 to = p;
        (dir_ == ScrollDirection::Vertical ? to.y : to.x) += speed * kGlideReach;
        to = clampToRange(to);
        if (!(to == p)) {
            startAutoScroll(to, kGlideSeconds, true);
            return;
        }
    }
    // Reached when nothing is left to animate; in the branches above, Ended follows once the timed
    // scroll arrives.
    emit(ScrollEvent::Ended);
}

void ScrollList::childTouchBegan(Widget*, const Touch& t) {
    // Leaving tracking_ unset makes the later moves and the end of this touch fall through.
    if (!isActiveInTree()) return;
    touchBegan(t);
}

void ScrollList::childTouchMoved(Widget* child, const Touch& t) {
    if (!tracking_) return;
    // Checked before touchMoved sets dragging_, so the child is cancelled once, on the move that
    // turns the touch into a drag.
    if (!dragging_ && t.location.distance(t.startLocation) > kScrollThreshold && child) child->cancelTouch();
    touchMoved(t);
}

void ScrollList::childTouchEnded(Widget*, const Touch& t) { touchEnded(t); }

void ScrollList::childTouchCancelled(Widget*, const Touch& t) { touchCancelled(t); }

}  // namespace eng
