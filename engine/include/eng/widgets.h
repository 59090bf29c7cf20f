// UI widgets: button, scrolling list, page view. They take touches in the same front-to-back
// order as node listeners, only while they and all their ancestors are visible and enabled and the
// touch lies inside them and inside every clipping ancestor. A drag beyond a small threshold turns
// into a scroll and cancels the pressed button below it.
//
// How a list takes a drag over from a button: every widget registers one ordinary swallowing
// touch listener on itself, so a button (drawn after the list that holds it) claims the touch
// first and the list's own listener never sees it. A widget inside a scroll list therefore
// reports its touch to the nearest ScrollList ancestor (began, moved, ended, cancelled). The list
// tracks it; once the touch has moved more than kScrollThreshold from where it began, the list
// calls cancelTouch() on the widget (which reports Cancelled to its listener) and from then on
// the widget only forwards the rest of that touch to the list, which scrolls with it. Touches that
// begin on empty parts of the list go to the list's own listener.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/input.h"
#include "eng/sprite.h"

namespace eng {

enum class WidgetTouch { Began, Moved, Ended, Cancelled };

class ScrollList;

class Widget : public Node {
public:
    // Design units a touch must move before a list takes it over as a scroll.
    static constexpr float kScrollThreshold = 10.f;

    Widget();
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // True when this widget and every widget ancestor is enabled and this node and all its
    // ancestors are visible.
    bool isActiveInTree() const;
    // The touch event listener gets Began, Moved (while held), Ended (released inside) or
    // Cancelled (released outside, taken over by a list, or cancelled by the director).
    using TouchEventFn = std::function<void(Widget* sender, WidgetTouch type)>;
    void addTouchEventListener(TouchEventFn fn) { touchFn_ = std::move(fn); }
    // Hit test in world space (content box, and every clipping ancestor).
    virtual bool hitTest(Vec2 world) const;
    // Called by a scroll list that takes over a drag: ends the widget's part of the touch.
    virtual void cancelTouch();
    void onEnter() override;
    // True while this widget holds a touch (claimed and not yet ended or taken over).
    bool isHoldingTouch() const { return holding_; }

protected:
    virtual bool touchBegan(const Touch& t);
    virtual void touchMoved(const Touch& t);
    virtual void touchEnded(const Touch& t);
    virtual void touchCancelled(const Touch& t);
    void notify(WidgetTouch type);
    // The nearest scroll list above this widget, or null.
    ScrollList* scrollAncestor() const;

    bool enabled_ = true;
    bool pressed_ = false;
    TouchEventFn touchFn_;

private:
    struct Began;  // the listener's began handler (marks the listener as the widget's own)
    void ensureListener();
    void onListenerBegan(const Touch& t, bool* claimed);
    void onListenerMoved(const Touch& t);
    void onListenerEnded(const Touch& t, bool cancelled);
    bool holding_ = false;     // claimed the current touch
    bool handedOver_ = false;  // a list took the current touch over
};

// A button drawn from an image: normal, pressed (optional, else the normal one) and disabled
// (optional, else the normal one). The image is the button's own content (children with a
// negative z are drawn behind it, the others in front); the content size is the normal image's.
class Button : public Widget {
public:
    static Ref<Button> create(std::string_view normal, std::string_view pressed = {},
                              std::string_view disabled = {});
    Button();
    // While pressed the image grows by this factor around its centre (unless switched off).
    static constexpr float kPressedZoom = 1.1f;
    void setPressedZoom(bool on);
    bool isPressed() const { return pressed_; }
    void setEnabled(bool e) override;
    Sprite* getImage() const;
    const std::string& getNormalImage() const { return normal_; }
    // The file shown now (for queries by image).
    std::string_view imageFileName() const override;
    // Opacity and colour are the image's.
    void setOpacity(uint8_t o) override;
    void setColor(Color3B c) override;
    void draw(Renderer& r, const Affine& world) override;
    const char* className() const override { return "Button"; }
    void cancelTouch() override;

protected:
    bool touchBegan(const Touch& t) override;
    void touchMoved(const Touch& t) override;
    void touchEnded(const Touch& t) override;
    void touchCancelled(const Touch& t) override;

private:
    void refreshImage();
    std::string normal_, pressedImg_, disabled_;
    Ref<Sprite> image_;
    bool zoomOnPress_ = true;
};

enum class ScrollDirection { Vertical, Horizontal };
enum class ScrollEvent { Scrolling, ScrolledToTop, ScrolledToBottom, ScrolledToLeft, ScrolledToRight, Ended };

// A list whose inner container scrolls inside the view (the widget's content size), clipped to
// it. Two sizes, not to be confused: the view size is the visible window (setViewSize, same as
// setContentSize); the inner container size is the whole scrolled area, what a screen may call
// the list's "content" (setInnerContainerSize). Items go into the inner container through addItem (addChild
// puts a node on the list itself, where it does not scroll). Vertical: the top end shows the top of the inner
// container. The list has no scroll bar of its own (setScrollBarEnabled is accepted and ignored).
class ScrollList : public Widget {
public:
    static Ref<ScrollList> create();
    ScrollList();
    void setDirection(ScrollDirection d);
    ScrollDirection getDirection() const { return dir_; }
    // The view size is the widget's content size (and its clipping rectangle).
    void setViewSize(Size s);
    void setContentSize(Size s) override;
    // Never smaller than the view; the inner container keeps its top (vertical) or left end.
    void setInnerContainerSize(Size s);
    Size getInnerContainerSize() const;
    Node* getInnerContainer() const { return inner_.get(); }
    // Children added here go into the inner container.
    void addItem(Node* n, int z = 0);
    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }
    void setScrollBarEnabled(bool on) { scrollBar_ = on; }
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // Over `seconds` (0 or less: at once); attenuated: slows down towards the end, else linear.
    void scrollToTop(float seconds, bool attenuated);
    void scrollToBottom(float seconds, bool attenuated);
    void scrollToLeft(float seconds, bool attenuated);
    void scrollToRight(float seconds, bool attenuated);
    // 0 at the top (vertical) or left (horizontal), 100 at the other end; 0 when nothing can
    // scroll. May leave 0..100 while bouncing.
    float getScrolledPercent() const;
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;
    // Called on every movement of the inner container (Scrolling), on reaching an end, and
    // with Ended when a drag or an automatic scroll comes to rest.
    using ScrollFn = std::function<void(ScrollList*, ScrollEvent)>;
    void addEventListener(ScrollFn fn) { scrollFn_ = std::move(fn); }
    bool isScrolling() const { return dragging_; }
    bool isAutoScrolling() const { return autoScroll_; }

    // A widget inside the list reports its touch here (see the top of this file).
    void childTouchBegan(Widget* child, const Touch& t);
    void childTouchMoved(Widget* child, const Touch& t);
    void childTouchEnded(Widget* child, const Touch& t);
    void childTouchCancelled(Widget* child, const Touch& t);

    void update(float dt) override;
    void onEnter() override;
    const char* className() const override { return "ScrollList"; }

protected:
    bool touchBegan(const Touch& t) override;
    void touchMoved(const Touch& t) override;
    void touchEnded(const Touch& t) override;
    void touchCancelled(const Touch& t) override;
    // Keeps the inner container inside its range (or allows the overshoot of a bounce).
    void clampInner(bool allowBounce);
    void moveInner(Vec2 delta);
    void setInnerPosition(Vec2 p);
    void startAutoScroll(Vec2 to, float seconds, bool attenuated);
    // Range of the inner container's position along each axis.
    Vec2 minInner() const;
    Vec2 maxInner() const { return {0.f, 0.f}; }
    Vec2 clampToRange(Vec2 p) const;
    void emit(ScrollEvent e);
    // Ends a drag: bounce back or glide on, or report the rest.
    virtual void releaseDrag();

    ScrollDirection dir_ = ScrollDirection::Vertical;
    Ref<Node> inner_;
    bool bounce_ = false;
    bool scrollBar_ = true;
    bool dragging_ = false;
    bool tracking_ = false;
    Vec2 lastTouch_;
    Vec2 dragStart_;  // where the tracked touch began
    Vec2 velocity_;   // of the inner container, list units per second
    double lastMoveTime_ = 0.0;
    // Auto-scroll state.
    bool autoScroll_ = false;
    Vec2 autoFrom_, autoTo_;
    float autoTime_ = 0.f, autoDuration_ = 0.f;
    bool autoAttenuated_ = false;
    ScrollFn scrollFn_;
};

// Horizontal pages, each of the view size, turned by swiping or by code.
class PageView : public ScrollList {
public:
    // Share of the view width a drag must cover to turn the page (a fast flick also turns it).
    static constexpr float kTurnShare = 0.15f;
    static Ref<PageView> create();
    PageView();
    // Pages are laid out horizontally; each takes the view size. The index is clamped to the
    // page count.
    void insertPage(Node* page, int index);
    void addPage(Node* page);
    size_t pageCount() const;
    Node* getPage(int index) const;
    void setCurrentPageIndex(int index);  // at once
    void scrollToPage(int index, float seconds = 0.3f);
    int getCurrentPageIndex() const { return current_; }
    // Called when the current page changes.
    using PageFn = std::function<void(PageView*)>;
    void addPageTurnListener(PageFn fn) { pageFn_ = std::move(fn); }
    void setContentSize(Size s) override;
    const char* className() const override { return "PageView"; }

protected:
    void releaseDrag() override;

private:
    void layoutPages();
    void setCurrent(int index);
    std::vector<Ref<Node>> pages_;
    int current_ = 0;
    PageFn pageFn_;
};

}  // namespace eng
