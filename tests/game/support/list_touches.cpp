/*
 * Brings an item of a scroll list into view with simulated finger strokes and taps it, as a player
 * would. tapItem relies on scrollIntoView, which compares the world-space boxes of list and item
 * after every finger move. The same coordinates serve for the driver's touches.
 */
#include "list_touches.h"

#include <algorithm>
#include <cmath>

namespace list_touches {

namespace {

// Two opposite corners are converted and then ordered, so scaled or mirrored parents still give a
// box with positive sides.
eng::Rect screenBox(const eng::Node* n) {
    const eng::Size s = n->getContentSize();
    const eng::Vec2 a = n->convertToWorldSpace({0.f, 0.f});
    const eng::Vec2 b = n->convertToWorldSpace({s.width, s.height});
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

constexpr float kStep = 6.f;      // screen units a frame
constexpr int kStrokeMoves = 40;  // a stroke covers 240 units at most
// Bounds the search: an item that cannot be brought into view ends in false after at most 12
// strokes.
constexpr int kMaxStrokes = 12;
constexpr double kRestSeconds = 0.2;  // longer than the list's glide memory

}  // namespace

eng::Vec2 screenCentre(const eng::Node* n) {
    const eng::Size s = n->getContentSize();
    return n->convertToWorldSpace({s.width / 2, s.height / 2});
}

eng::Rect screenView(const eng::ScrollList* list) { return screenBox(list); }

// Half a unit of slack absorbs rounding. An item larger than the view by more than that never
// counts as in view.
bool inView(const eng::ScrollList* list, const eng::Node* item) {
    const eng::Rect view = screenView(list), box = screenBox(item);
    return box.minX() >= view.minX() - 0.5f && box.maxX() <= view.maxX() + 0.5f &&
           box.minY() >= view.minY() - 0.5f && box.maxY() <= view.maxY() + 0.5f;
}

bool scrollIntoView(eng::HeadlessDriver& driver, eng::ScrollList* list, const eng::Node* item) {
    const bool vertical = list->getDirection() == eng::ScrollDirection::Vertical;
    for (int stroke = 0; stroke < kMaxStrokes && !inView(list, item); ++stroke) {
        const eng::Rect view = screenView(list);
        const eng::Vec2 centre(view.midX(), view.midY());
        const eng::Vec2 at = screenCentre(item);
        // Drag the content towards the middle of the view: the finger goes the way the item must.
        eng::Vec2 step;
        if (vertical) {
            // An item below the centre has the smaller y and must rise, so the finger moves up.
            step = {0.f, at.y < centre.y ? kStep : -kStep};
        } else {
            step = {at.x > centre.x ? -kStep : kStep, 0.f};
        }
        // Starting 20 steps of 6 units back puts the finger 120 units before the centre, and a
        // full stroke ends 120 beyond it.
        eng::Vec2 finger = centre - step * float(kStrokeMoves / 2);
        driver.press(finger);
        for (int i = 0; i < kStrokeMoves && !inView(list, item); ++i) {
            finger = finger + step;
            driver.move(finger);
        }
        // The finger rests before lifting, so the list does not glide on and carry the item out of
        // view again.
        driver.seconds(kRestSeconds);
        driver.release(finger);
    }
    return inView(list, item);
}

bool tapItem(eng::HeadlessDriver& driver, eng::ScrollList* list, const eng::Node* item) {
    if (!scrollIntoView(driver, list, item)) return false;
    // The centre is read only now, because scrolling has moved the item.
    driver.tap(screenCentre(item));
    return true;
}

}  // namespace list_touches
