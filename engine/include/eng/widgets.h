// UI widgets: button, scrolling list, page view. They take touches in the same front-to-back
// order as node listeners, only while they and all their ancestors are visible and enabled and the
// touch lies inside them and inside every clipping ancestor. A drag beyond a small threshold turns
// into a scroll and cancels the pressed button below it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "eng/sprite.h"

namespace eng {

enum class WidgetTouch { Began, Moved, Ended, Cancelled };

class Widget : public Node {
public:
    Widget();
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // True when this widget and every widget ancestor is enabled and all are visible.
    bool isActiveInTree() const;
    using TouchEventFn = std::function<void(Widget* sender, WidgetTouch type)>;
    void addTouchEventListener(TouchEventFn fn) { touchFn_ = std::move(fn); }
    // Hit test in world space (content box, and every clipping ancestor).
    virtual bool hitTest(Vec2 world) const;
    // Called by a scroll list that takes over a drag.
    virtual void cancelTouch();
    void onEnter() override;

protected:
    virtual bool touchBegan(const Touch& t);
    virtual void touchMoved(const Touch& t);
    virtual void touchEnded(const Touch& t);
    virtual void touchCancelled(const Touch& t);
    void notify(WidgetTouch type);
    bool enabled_ = true;
    bool pressed_ = false;
    TouchEventFn touchFn_;
};

class Button : public Widget {
public:
    static Ref<Button> create(std::string_view normal, std::string_view pressed = {},
                              std::string_view disabled = {});
    Button();
    void setPressedZoom(bool on) { zoomOnPress_ = on; }
    bool isPressed() const { return pressed_; }
    Sprite* getImage() const;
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

class ScrollList : public Widget {
public:
    static Ref<ScrollList> create();
    ScrollList();
    void setDirection(ScrollDirection d) { dir_ = d; }
    ScrollDirection getDirection() const { return dir_; }
    // The view size is the widget's content size.
    void setViewSize(Size s);
    void setInnerContainerSize(Size s);
    Size getInnerContainerSize() const;
    Node* getInnerContainer() const { return inner_.get(); }
    // Children added here go into the inner container.
    void addItem(Node* n, int z = 0);
    void setBounceEnabled(bool on) { bounce_ = on; }
    void setScrollBarEnabled(bool on) { scrollBar_ = on; }
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // Over `seconds`, with the scroll easing; attenuated: slow towards the end.
    void scrollToTop(float seconds, bool attenuated);
    void scrollToBottom(float seconds, bool attenuated);
    void scrollToLeft(float seconds, bool attenuated);
    void scrollToRight(float seconds, bool attenuated);
    // 0 at the top (vertical) or left (horizontal), 100 at the other end.
    float getScrolledPercent() const;
    using ScrollFn = std::function<void(ScrollList*, ScrollEvent)>;
    void addEventListener(ScrollFn fn) { scrollFn_ = std::move(fn); }
    bool isScrolling() const { return dragging_; }

    void update(float dt) override;
    const char* className() const override { return "ScrollList"; }

protected:
    bool touchBegan(const Touch& t) override;
    void touchMoved(const Touch& t) override;
    void touchEnded(const Touch& t) override;
    void touchCancelled(const Touch& t) override;
    void clampInner(bool allowBounce);
    void moveInner(Vec2 delta);

    ScrollDirection dir_ = ScrollDirection::Vertical;
    Ref<Node> inner_;
    bool bounce_ = false;
    bool scrollBar_ = true;
    bool dragging_ = false;
    bool tracking_ = false;
    Vec2 lastTouch_;
    Vec2 velocity_;
    // Auto-scroll state.
    bool autoScroll_ = false;
    Vec2 autoFrom_, autoTo_;
    float autoTime_ = 0.f, autoDuration_ = 0.f;
    bool autoAttenuated_ = false;
    ScrollFn scrollFn_;
};

class PageView : public ScrollList {
public:
    static Ref<PageView> create();
    PageView();
    // Pages are laid out horizontally; each takes the view size.
    void insertPage(Node* page, int index);
    void addPage(Node* page);
    size_t pageCount() const;
    void setCurrentPageIndex(int index);  // at once
    void scrollToPage(int index, float seconds = 0.3f);
    int getCurrentPageIndex() const { return current_; }
    using PageFn = std::function<void(PageView*)>;
    void addPageTurnListener(PageFn fn) { pageFn_ = std::move(fn); }
    const char* className() const override { return "PageView"; }

protected:
    void touchEnded(const Touch& t) override;

private:
    void layoutPages();
    std::vector<Ref<Node>> pages_;
    int current_ = 0;
    PageFn pageFn_;
};

}  // namespace eng
