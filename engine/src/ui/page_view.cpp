/*
 * Shows one full-view page at a time on top of the scroll list's dragging and timed scrolling.
 * Pages lie side by side in the inner container, so page i is in view when the container's x is -i
 * times the view width, and layout, jumps and scrolls all compute their target that way. At the
 * end of a drag, releaseDrag replaces the list's glide with a choice of page. current_ holds the
 * chosen index, and setCurrent reports a change of it to the listener.
 */
#include <algorithm>
#include <cmath>

#include "eng/log.h"
#include "eng/widgets.h"

namespace eng {
namespace {
constexpr float kFlickSpeed = 600.f;  // list units per second
constexpr float kTurnSeconds = 0.3f;
}  // namespace

Ref<PageView> PageView::create() { return make<PageView>(); }

PageView::PageView() { dir_ = ScrollDirection::Horizontal; }

void PageView::setContentSize(Size s) {
    // The base call puts the container back at its start; layoutPages then returns it to the
    // current page.
    ScrollList::setContentSize(s);
    layoutPages();
}

size_t PageView::pageCount() const { return pages_.size(); }

Node* PageView::getPage(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= pages_.size()) return nullptr;
    return pages_[static_cast<size_t>(index)].get();
}

void PageView::addPage(Node* page) { insertPage(page, static_cast<int>(pages_.size())); }

void PageView::insertPage(Node* page, int index) {
    if (!page) return;
    if (page->getParent()) {
        log(LogPriority::Warn, kEngineTag, "PageView::insertPage: the page already has a parent; ignored");
        return;
    }
    const int n = static_cast<int>(pages_.size());
    // Out-of-range indices are accepted: -3 inserts in front, anything past the end appends.
    index = std::clamp(index, 0, n);
    pages_.insert(pages_.begin() + index, Ref<Node>(page));
    addItem(page);
    // Keeps showing the page that was shown.
    if (n > 0 && index <= current_) ++current_;
    layoutPages();
}

void PageView::layoutPages() {
    const Size view = getContentSize();
    for (size_t i = 0; i < pages_.size(); ++i) {
        pages_[i]->setContentSize(view);
        pages_[i]->setPosition(static_cast<float>(i) * view.width, 0.f);
    }
    if (!inner_) return;
    // With no pages the container still gets the width of one view.
    const size_t n = std::max<size_t>(pages_.size(), 1);
    inner_->setContentSize(Size(static_cast<float>(n) * view.width, view.height));
    // A scroll still running would pull the container towards a target computed from the old width
    // or page order.
    autoScroll_ = false;
    setInnerPosition(Vec2(-static_cast<float>(current_) * view.width, 0.f));
}

void PageView::setCurrent(int index) {
    if (index == current_) return;
    // Stored before the call, so a listener asking for the current page gets the new one.
    current_ = index;
    if (pageFn_) {
        Ref<Node> hold(this);
        PageFn fn = pageFn_;
        fn(this);
    }
}

void PageView::setCurrentPageIndex(int index) {
    if (pages_.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
    autoScroll_ = false;
    setInnerPosition(Vec2(-static_cast<float>(index) * getContentSize().width, 0.f));
    setCurrent(index);
}

void PageView::scrollToPage(int index, float seconds) {
    if (pages_.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
    startAutoScroll(Vec2(-static_cast<float>(index) * getContentSize().width, 0.f), seconds, true);
    // The index changes as the scroll starts, not when it arrives. This comes last because the
    // listener may release the view.
    setCurrent(index);
}

void PageView::releaseDrag() {
    const float w = getContentSize().width;
    // Written this way round so that a NaN width is caught as well as zero, before the division
    // below.
    if (pages_.empty() || !(w > 0.f)) {
        ScrollList::releaseDrag();
        return;
    }
    // A drag over a share of the page, or a flick, turns one page; otherwise the nearest page
    // settles back into place.
    const float drag = convertToNodeSpace(lastTouch_).x - convertToNodeSpace(dragStart_).x;
    // With a width of 400 and the container at x -620 this is 1.55, which rounds to page 2.
    const float shown = -inner_->getPositionX() / w;
    int target = static_cast<int>(std::lround(shown));
    if (drag <= -kTurnShare * w || velocity_.x <= -kFlickSpeed) {
        target = current_ + 1;
    } else if (drag >= kTurnShare * w || velocity_.x >= kFlickSpeed) {
        target = current_ - 1;
    }
    // The target may be -1 or one past the last page; scrollToPage clamps it, so a turn at either
    // end settles back on the same page.
    scrollToPage(target, kTurnSeconds);
}

}  // namespace eng
