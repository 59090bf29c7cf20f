/*
 * Turns raw touches into began, moved, ended and cancelled calls that subclasses override and a
 * listener can receive. An accepted touch sets holding_, and from then on each move and the end go
 * first to the nearest enclosing scroll list and then to the widget. Once the list sees a drag it
 * calls cancelTouch, which sets handedOver_: the widget goes quiet while the list still gets the
 * rest of the touch. That is how a button in a list can be both tapped and dragged.
 */
#include <utility>

#include "core/node_internals.h"
#include "eng/widgets.h"

namespace eng {

// The began handler as a named type, so a widget can tell its own listener from others when it
// re-enters a scene (removal from a parent drops every listener of the node).
struct Widget::Began {
    Widget* w;
    bool operator()(const Touch& t) const {
        bool claimed = false;
        w->onListenerBegan(t, &claimed);
        return claimed;
    }
};

Widget::Widget() { ensureListener(); }

// Can be called repeatedly: a new listener is added only if no live one has a Began handler.
// Entries marked dead after a removal do not count.
void Widget::ensureListener() {
    for (const auto& r : NodeInternals::of(*this).touch)
        if (r->alive && r->l.onBegan.target<Began>()) return;
    TouchListener l;
    l.swallow = true;
    l.onBegan = Began{this};
    l.onMoved = [this](const Touch& t) { onListenerMoved(t); };
    l.onEnded = [this](const Touch& t) { onListenerEnded(t, false); };
    l.onCancelled = [this](const Touch& t) { onListenerEnded(t, true); };
    addTouchListener(l);
}

void Widget::onEnter() {
    ensureListener();
    Node::onEnter();
}

bool Widget::isActiveInTree() const {
    // One hidden node or disabled widget anywhere above is enough to switch this one off.
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (auto* w = dynamic_cast<const Widget*>(n); w && !w->enabled_) return false;
    }
    return true;
}

bool Widget::hitTest(Vec2 world) const {
    const Size s = getContentSize();
    // The clipping test keeps a widget that has scrolled out of its list's view from being hit.
    return Rect(0.f, 0.f, s.width, s.height).containsPoint(convertToNodeSpace(world)) &&
           isInsideAncestorClipping(world);
}

ScrollList* Widget::scrollAncestor() const {
    // Lists handle their own drags; only the widgets inside one hand theirs over.
    if (dynamic_cast<const ScrollList*>(this)) return nullptr;
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* l = dynamic_cast<ScrollList*>(n)) return l;
    return nullptr;
}

void Widget::onListenerBegan(const Touch& t, bool* claimed) {
    holding_ = false;
    handedOver_ = false;
    if (!isActiveInTree() || !hitTest(t.location)) return;
    if (!touchBegan(t)) return;
    holding_ = true;
    *claimed = true;
    // The list hears of the touch only after the widget has accepted it. The counted reference
    // keeps the list alive even if a handler removes it.
    if (Ref<ScrollList> list = scrollAncestor()) list->childTouchBegan(this, t);
}

void Widget::onListenerMoved(const Touch& t) {
    if (!holding_) return;
    Ref<ScrollList> list = scrollAncestor();
    if (list) {
        list->childTouchMoved(this, t);  // may take the touch over (cancelTouch)
        if (handedOver_ || !holding_) return;
    }
    touchMoved(t);
}

void Widget::onListenerEnded(const Touch& t, bool cancelled) {
    if (!holding_) return;
    // Cleared before any callback, so cancelTouch called from one of them does nothing.
    holding_ = false;
    const bool handedOver = std::exchange(handedOver_, false);
    if (Ref<ScrollList> list = scrollAncestor()) {
        cancelled ? list->childTouchCancelled(this, t) : list->childTouchEnded(this, t);
    }
    // cancelTouch has already sent Cancelled, and a second closing event would follow without this
    // return.
    if (handedOver) return;
    cancelled ? touchCancelled(t) : touchEnded(t);
}

void Widget::cancelTouch() {
    if (!holding_ || handedOver_) return;
    // holding_ stays set on purpose: onListenerMoved and onListenerEnded need it to keep feeding
    // the list.
    handedOver_ = true;
    pressed_ = false;
    notify(WidgetTouch::Cancelled);
}

bool Widget::touchBegan(const Touch&) {
    notify(WidgetTouch::Began);
    return true;
}

void Widget::touchMoved(const Touch&) { notify(WidgetTouch::Moved); }

void Widget::touchEnded(const Touch& t) {
    notify(hitTest(t.location) ? WidgetTouch::Ended : WidgetTouch::Cancelled);
}

void Widget::touchCancelled(const Touch&) { notify(WidgetTouch::Cancelled); }

void Widget::notify(WidgetTouch type) {
    if (!touchFn_) return;
    Ref<Node> hold(this);
    TouchEventFn fn = touchFn_;  // the handler may replace itself
    fn(this, type);
}

}  // namespace eng
