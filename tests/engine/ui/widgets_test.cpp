/*
 * Sends made-up touches and virtual frames through a HeadlessDriver to a real scene and checks
 * what buttons, scroll lists and page views report, show and draw. The base fixture writes three
 * small images, makes their folder the asset root and runs an empty scene, to which the helpers
 * add a button or a list; the page view fixture builds on it. Touches go from the driver to the
 * widgets by world position, so the tests depend on exact box arithmetic. Scrolling, gliding and
 * bouncing need further frames after the touch before their end position can be checked.
 */
#include "eng/widgets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "eng/assets.h"
#include "eng/headless.h"
#include "eng/renderer.h"
#include "eng/scene.h"
#include "eng/texture.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

void writePng(const std::string& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 80, 40, 255));
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// Records a widget's touch events.
struct Events {
    std::vector<WidgetTouch> seen;
    // The returned function points back at this object, so it has to stay alive and in place while
    // the widget can still send events.
    Widget::TouchEventFn fn() {
        return [this](Widget*, WidgetTouch t) { seen.push_back(t); };
    }
};

using WT = WidgetTouch;

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/florimbo-ui-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        writePng(dir_ + "/btn.png", 100, 50);
        writePng(dir_ + "/btn_p.png", 60, 30);
        writePng(dir_ + "/btn_d.png", 80, 40);
        Assets::setRoot(dir_);
        // The image names are the same for the whole suite but the folder is new, so no texture
        // from an earlier folder may be left.
        TextureCache::get().clear();
        Director::get().setDesignSize(Size(768, 1024));
        scene_ = Scene::create("WidgetScene");
        Director::get().runWithScene(scene_);
        d_.frames(1);
    }
    void TearDown() override {
        scene_ = nullptr;
        Director::get().reset();
        TextureCache::get().clear();
        Assets::setRoot(FLORIMBO_ASSET_DIR);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A 100 x 50 button centred at p (box p +- (50, 25)).
    Ref<Button> button(Node* parent, Vec2 p, Events* ev) {
        // The parent and the returned Ref both hold the button: a test may drop the Ref and the
        // button lives on in the scene, or remove it from the scene and keep it for later.
        Ref<Button> b = Button::create("btn.png", "btn_p.png", "btn_d.png");
        b->setPosition(p);
        if (ev) b->addTouchEventListener(ev->fn());
        parent->addChild(b.get());
        return b;
    }
    // A vertical list at (100, 100), view 200 x 300, inner 200 x 900, shown at its top end.
    Ref<ScrollList> list(ScrollDirection dir = ScrollDirection::Vertical) {
        Ref<ScrollList> l = ScrollList::create();
        l->setDirection(dir);
        l->setPosition(100, 100);
        l->setViewSize(Size(200, 300));
        // The way to scroll is 900 - 300 = 600 units for the vertical list and 900 - 200 = 700 for
        // the horizontal one.
        l->setInnerContainerSize(dir == ScrollDirection::Vertical ? Size(200, 900) : Size(900, 300));
        // Without bounce the ends are hard limits, which lets tests expect exact positions; the
        // bounce test turns it on again.
        l->setBounceEnabled(false);
        l->setScrollBarEnabled(false);
        scene_->addChild(l.get());
        return l;
    }

    // Declared first, so it is built before the scene reference and destroyed after it.
    HeadlessDriver d_;
    Ref<Scene> scene_;
    std::string dir_;
};

TEST_F(WidgetsTest, ButtonTakesItsSizeFromTheNormalImageAndReportsPressAndRelease) {
    Events ev;
    Ref<Button> b = button(scene_.get(), {200, 300}, &ev);
    EXPECT_EQ(b->getContentSize(), Size(100, 50));

    d_.press({151, 276});  // just inside the lower-left corner
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(b->imageFileName(), "btn_p.png");
    EXPECT_FLOAT_EQ(b->getImage()->getScale(), Button::kPressedZoom);
    EXPECT_EQ(b->getContentSize(), Size(100, 50));  // the pressed image does not resize it
    d_.move({160, 280});
    d_.release({160, 280});
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(b->imageFileName(), "btn.png");
    EXPECT_FLOAT_EQ(b->getImage()->getScale(), 1.f);
    EXPECT_EQ(ev.seen, (std::vector<WT>{WT::Began, WT::Moved, WT::Ended}));

    b->setPressedZoom(false);
    d_.press({200, 300});
    EXPECT_FLOAT_EQ(b->getImage()->getScale(), 1.f);
    d_.release({200, 300});
}

// Records what is drawn: texture name, world bounds and alpha of each quad.
struct RecordingRenderer : NullRenderer {
    struct Quad {
        std::string tex;
        Rect bounds;
        uint8_t alpha;
    };
    std::vector<Quad> quads;
    void drawQuad(const Texture* tex, const Vertex v[4]) override {
        // The box is grown from the first corner over the other three, so it holds for any corner
        // order and for a rotated or flipped quad.
        float x0 = v[0].pos.x, x1 = x0, y0 = v[0].pos.y, y1 = y0;
        for (int i = 1; i < 4; ++i) {
            x0 = std::min(x0, v[i].pos.x), x1 = std::max(x1, v[i].pos.x);
            y0 = std::min(y0, v[i].pos.y), y1 = std::max(y1, v[i].pos.y);
        }
        // A quad without a texture gets an empty name, and the first corner's alpha speaks for all
        // four.
        quads.push_back({tex ? tex->name() : "", Rect(x0, y0, x1 - x0, y1 - y0), v[0].color.a});
    }
};

TEST_F(WidgetsTest, ButtonDrawsItsImageBetweenItsBackAndFrontChildren) {
    writePng(dir_ + "/back.png", 10, 10);
    writePng(dir_ + "/front.png", 12, 12);
    Ref<Button> b = button(scene_.get(), {200, 300}, nullptr);
    // Added front first, so the drawing order checked below has to come from the z values 1 and -1
    // and not from the order of adding.
    b->addChild(Sprite::create("front.png").get(), 1);
    b->addChild(Sprite::create("back.png").get(), -1);
    b->setOpacity(128);
    RecordingRenderer r;
    scene_->visit(r, Affine::identity());
    ASSERT_EQ(r.quads.size(), 3u);
    EXPECT_EQ(r.quads[0].tex, "back.png");
    EXPECT_EQ(r.quads[1].tex, "btn.png");
    EXPECT_EQ(r.quads[2].tex, "front.png");
    EXPECT_EQ(r.quads[1].bounds, Rect(150, 275, 100, 50));
    EXPECT_EQ(r.quads[1].alpha, 128);
    EXPECT_EQ(r.quads[0].alpha, 255);  // opacity is the button's own image only

    // Pressed: the pressed image, zoomed about the button's centre.
    d_.press({200, 300});
    r.quads.clear();
    scene_->visit(r, Affine::identity());
    ASSERT_EQ(r.quads.size(), 3u);
    EXPECT_EQ(r.quads[1].tex, "btn_p.png");
    EXPECT_NEAR(r.quads[1].bounds.midX(), 200.f, 1e-3f);
    EXPECT_NEAR(r.quads[1].bounds.midY(), 300.f, 1e-3f);
    // The width comes from the pressed image's own 60 units, not from the button's content width
    // of 100.
    EXPECT_NEAR(r.quads[1].bounds.size.width, 60.f * Button::kPressedZoom, 1e-3f);
    d_.release({200, 300});
}

TEST_F(WidgetsTest, ButtonReleasedOutsideOrCancelledDoesNotEnd) {
    Events ev;
    Ref<Button> b = button(scene_.get(), {200, 300}, &ev);
    d_.press({200, 300});
    d_.move({400, 300});
    EXPECT_FALSE(b->isPressed());  // shown released while the finger is off it
    d_.release({400, 300});
    // The move off the button is still reported; leaving the box (its right edge is x = 250) turns
    // the release into Cancelled instead of Ended.
    EXPECT_EQ(ev.seen, (std::vector<WT>{WT::Began, WT::Moved, WT::Cancelled}));

    ev.seen.clear();
    d_.press({200, 300});
    d_.press({600, 600});  // a new touch cancels the one held
    EXPECT_EQ(ev.seen, (std::vector<WT>{WT::Began, WT::Cancelled}));
    d_.release({600, 600});
}

TEST_F(WidgetsTest, TouchesReachWidgetsOnlyWhenActiveAndHit) {
    struct Case {
        const char* name;
        std::function<void(Node* holder, Button* b)> setup;
        bool reaches;
    };
    const std::vector<Case> cases = {
        {"plain", [](Node*, Button*) {}, true},
        {"disabled", [](Node*, Button* b) { b->setEnabled(false); }, false},
        {"invisible", [](Node*, Button* b) { b->setVisible(false); }, false},
        {"invisible ancestor", [](Node* h, Button*) { h->setVisible(false); }, false},
        {"clipped by ancestor",
         [](Node* h, Button*) {
             h->setClippingEnabled(true);
             h->setClippingRect(Rect(0, 0, 190, 1000));  // stops left of the tap at x = 240
         },
         false},
        {"clipping elsewhere",
         [](Node* h, Button*) {
             h->setClippingEnabled(true);
             h->setClippingRect(Rect(0, 0, 768, 1024));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Node> holder = Node::create();
        scene_->addChild(holder.get());
        Events ev;
        Ref<Button> b = button(holder.get(), {200, 300}, &ev);
        // A plain listener behind the button: it gets what the button does not take.
        bool behind = false;
        Ref<Node> back = Node::create();
        scene_->addChild(back.get(), -1);
        TouchListener l;
        l.swallow = true;
        // Assigns and returns true, so the listener claims the touch as well as noting it.
        l.onBegan = [&](const Touch&) { return behind = true; };
        back->addTouchListener(l);

        c.setup(holder.get(), b.get());
        // Inside the button's box of x 150..250, y 275..325, yet right of the clip edge at 190.
        d_.tap({240, 310});
        EXPECT_EQ(!ev.seen.empty(), c.reaches);
        EXPECT_EQ(behind, !c.reaches);  // a taken touch is swallowed
        // Both go before the pass ends: the callbacks refer to locals of this pass, and a leftover
        // button or listener would take the next case's tap.
        holder->removeFromParent();
        back->removeFromParent();
    }
}

TEST_F(WidgetsTest, DisabledButtonShowsItsDisabledImage) {
    Ref<Button> b = button(scene_.get(), {200, 300}, nullptr);
    b->setEnabled(false);
    EXPECT_EQ(b->imageFileName(), "btn_d.png");
    b->setEnabled(true);
    EXPECT_EQ(b->imageFileName(), "btn.png");
}

TEST_F(WidgetsTest, FrontButtonSwallowsAndARemovedButtonWorksAgainWhenReadded) {
    Events backEv, frontEv;
    Ref<Button> back = button(scene_.get(), {200, 300}, &backEv);
    Ref<Button> front = button(scene_.get(), {220, 300}, &frontEv);
    // x = 210 lies in both boxes, 150..250 and 170..270; with equal order the button added later
    // is in front.
    d_.tap({210, 300});
    EXPECT_TRUE(backEv.seen.empty());
    EXPECT_EQ(frontEv.seen, (std::vector<WT>{WT::Began, WT::Ended}));

    front->removeFromParent();  // drops its listener
    frontEv.seen.clear();
    d_.tap({210, 300});
    EXPECT_TRUE(frontEv.seen.empty());
    EXPECT_EQ(backEv.seen.size(), 2u);
    scene_->addChild(front.get(), 5);
    d_.tap({210, 300});
    // Exactly Began and Ended: adding the button again must not leave it with two listeners.
    EXPECT_EQ(frontEv.seen.size(), 2u);
}

TEST_F(WidgetsTest, ButtonRemovingItselfInItsHandlerIsSafe) {
    Ref<Button> b = button(scene_.get(), {200, 300}, nullptr);
    int ended = 0;
    b->addTouchEventListener([&](Widget* w, WT t) {
        if (t == WT::Ended) {
            ++ended;
            w->removeFromParent();
        }
    });
    Button* raw = b.get();
    // With this reference gone, the removal inside the handler drops the scene's hold while the
    // button is still reporting the touch, so it must outlive its own call.
    b = nullptr;  // only the scene holds it now
    (void)raw;
    d_.tap({200, 300});
    d_.frames(2);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(WidgetsTest, DragBeyondThresholdScrollsTheListAndCancelsThePressedButton) {
    Ref<ScrollList> l = list();
    Events ev;
    // Inner container: top end shown, so inner y = 300 - 900 = -600; the button at inner
    // (100, 750) appears at world (200, 100 - 600 + 750) = (200, 250).
    Ref<Button> b = Button::create("btn.png");
    b->setPosition(100, 750);
    b->addTouchEventListener(ev.fn());
    l->addItem(b.get());
    std::vector<ScrollEvent> scrollEvents;
    l->addEventListener([&](ScrollList*, ScrollEvent e) { scrollEvents.push_back(e); });
    EXPECT_FLOAT_EQ(l->getScrolledPercent(), 0.f);

    d_.press({200, 250});
    d_.move({200, 258});  // within the threshold: still the button's
    EXPECT_TRUE(b->isPressed());
    EXPECT_FLOAT_EQ(l->getInnerContainer()->getPositionY(), -600.f);
    // 40 units from the press, and the list moves by all 40, from -600 to -560: the part spent
    // under the threshold is not lost.
    d_.move({200, 290});  // 40 up: a scroll
    EXPECT_FALSE(b->isPressed());
    EXPECT_TRUE(l->isScrolling());
    EXPECT_FLOAT_EQ(l->getInnerContainer()->getPositionY(), -560.f);  // follows the finger exactly
    d_.move({200, 340});
    EXPECT_FLOAT_EQ(l->getInnerContainer()->getPositionY(), -510.f);
    // 90 units of the 600 that can be scrolled, 15 percent.
    EXPECT_NEAR(l->getScrolledPercent(), 100.f * 90.f / 600.f, 0.01f);
    d_.release({200, 340});
    // The one Moved is the 8-unit move; once the list takes the drag, the button gets a single
    // Cancelled and no further moves.
    EXPECT_EQ(ev.seen, (std::vector<WT>{WT::Began, WT::Moved, WT::Cancelled}));
    ASSERT_FALSE(scrollEvents.empty());
    EXPECT_EQ(scrollEvents.front(), ScrollEvent::Scrolling);
    // A quick release (50 units a frame) glides on, then rests.
    d_.frames(60);
    EXPECT_FALSE(l->isAutoScrolling());
    // The finger let go at -510, so passing -500 proves a glide of more than 10 units.
    EXPECT_GT(l->getInnerContainer()->getPositionY(), -500.f);
    EXPECT_LE(l->getInnerContainer()->getPositionY(), 0.f);
    EXPECT_EQ(scrollEvents.back(), ScrollEvent::Ended);
    EXPECT_EQ(ev.seen.size(), 3u);  // nothing more for the button
}

TEST_F(WidgetsTest, ListDraggedOnItsOwnAreaStopsAtItsEndsWithoutBounce) {
    Ref<ScrollList> l = list();
    // Following the finger would give -630; the end at -600 holds.
    d_.drag({200, 150}, {200, 120}, 0.2);  // down at the top end: nothing to show above
    d_.frames(60);
    EXPECT_FLOAT_EQ(l->getInnerContainer()->getPositionY(), -600.f);
    // 880 units of drag for 600 of way, ending outside the view: the list keeps hold of the touch
    // until the release.
    d_.drag({200, 120}, {200, 1000}, 0.5);  // far past the bottom end
    d_.frames(60);
    EXPECT_FLOAT_EQ(l->getInnerContainer()->getPositionY(), 0.f);
    EXPECT_FLOAT_EQ(l->getScrolledPercent(), 100.f);
}

TEST_F(WidgetsTest, BouncingListOvershootsAndSettlesBackInVirtualTime) {
    Ref<ScrollList> l = list();
    l->setBounceEnabled(true);
    d_.press({200, 300});
    d_.move({200, 200});  // down at the top end: overshoot at half the finger's speed
    // Half of 100 units puts it near -650, between the two limits.
    EXPECT_LT(l->getInnerContainer()->getPositionY(), -600.f);
    EXPECT_GT(l->getInnerContainer()->getPositionY(), -700.f);
    d_.release({200, 200});
    d_.frames(30);  // bounce back lasts 0.3 s
    EXPECT_FLOAT_EQ(l->getInnerContainer()->getPositionY(), -600.f);
}

TEST_F(WidgetsTest, DisabledListNeitherScrollsNorPassesTapsToItsChildren) {
    Ref<ScrollList> l = list();
    Events ev;
    Ref<Button> b = Button::create("btn.png");
    b->setPosition(100, 750);
    b->addTouchEventListener(ev.fn());
    l->addItem(b.get());
    l->setEnabled(false);
    d_.tap({200, 250});
    d_.drag({200, 250}, {200, 400}, 0.3);
    // Starts at y = 150, below the button's box of 225..275, so the list's bare area is tried as
    // well.
    d_.drag({200, 150}, {200, 400}, 0.3);
    EXPECT_TRUE(ev.seen.empty());
    EXPECT_FLOAT_EQ(l->getInnerContainer()->getPositionY(), -600.f);
    l->setEnabled(true);
    d_.tap({200, 250});
    EXPECT_EQ(ev.seen.size(), 2u);
}

TEST_F(WidgetsTest, ListClippingBlocksTouchesOnTheHiddenPartOfAChild) {
    Ref<ScrollList> l = list();
    Events ev;
    // At inner (100, 610) the button spans world y 85..135: its lower part is below the view.
    Ref<Button> b = Button::create("btn.png");
    b->setPosition(100, 610);
    b->addTouchEventListener(ev.fn());
    l->addItem(b.get());
    // World y of the button is 100 - 600 + 610 = 110. The view starts at y = 100, so a tap at 90
    // hits the button's box but not its visible part, and 120 hits both.
    d_.tap({200, 90});
    EXPECT_TRUE(ev.seen.empty());
    d_.tap({200, 120});
    EXPECT_EQ(ev.seen, (std::vector<WT>{WT::Began, WT::Ended}));
}

TEST_F(WidgetsTest, PercentAtTheEndsAndEndEvents) {
    struct Case {
        ScrollDirection dir;
        std::function<void(ScrollList*)> toStart, toEnd;
        ScrollEvent endEvent;
    };
    const std::vector<Case> cases = {
        {ScrollDirection::Vertical, [](ScrollList* l) { l->jumpToTop(); },
         [](ScrollList* l) { l->jumpToBottom(); }, ScrollEvent::ScrolledToBottom},
        {ScrollDirection::Horizontal, [](ScrollList* l) { l->jumpToLeft(); },
         [](ScrollList* l) { l->jumpToRight(); }, ScrollEvent::ScrolledToRight},
    };
    for (const auto& c : cases) {
        Ref<ScrollList> l = list(c.dir);
        std::vector<ScrollEvent> seen;
        l->addEventListener([&](ScrollList*, ScrollEvent e) { seen.push_back(e); });
        c.toEnd(l.get());
        EXPECT_FLOAT_EQ(l->getScrolledPercent(), 100.f);
        // The jump reports at once, with no frame run in between.
        EXPECT_EQ(seen, (std::vector<ScrollEvent>{ScrollEvent::Scrolling, c.endEvent}));
        c.toStart(l.get());
        EXPECT_FLOAT_EQ(l->getScrolledPercent(), 0.f);
        // Takes the list away, or the next one would lie on top of it at the same place.
        l->removeFromParent();
    }
}

TEST_F(WidgetsTest, ScrollToAnEndTakesItsTimeInVirtualFrames) {
    for (bool attenuated : {false, true}) {
        SCOPED_TRACE(attenuated);
        Ref<ScrollList> l = list();
        l->jumpToBottom();
        int ended = 0;
        l->addEventListener([&](ScrollList*, ScrollEvent e) { ended += e == ScrollEvent::Ended; });
        l->scrollToTop(2.f, attenuated);
        d_.frames(60);  // half the time
        const float half = l->getScrolledPercent();
        if (attenuated) {
            EXPECT_LT(half, 25.f);  // most of the way already, slowing down
        } else {
            EXPECT_NEAR(half, 50.f, 1.f);
        }
        EXPECT_TRUE(l->isAutoScrolling());
        // 119 of the 120 frames: not there yet. Two more pass the end, so rounding of the last
        // step does not matter.
        d_.frames(59);
        EXPECT_GT(l->getScrolledPercent(), 0.f);
        d_.frames(2);
        EXPECT_FLOAT_EQ(l->getScrolledPercent(), 0.f);
        EXPECT_FALSE(l->isAutoScrolling());
        EXPECT_EQ(ended, 1);
        l->removeFromParent();
    }
}

class PageViewTest : public WidgetsTest {
protected:
    // Three pages of 768 x 630 at (0, 50), each holding a button at its centre.
    void SetUp() override {
        // Runs first, because the pages need the images and the scene it sets up.
        WidgetsTest::SetUp();
        pv_ = PageView::create();
        pv_->setPosition(0, 50);
        pv_->setContentSize(Size(768, 630));
        pv_->setBounceEnabled(true);
        for (int i = 0; i < 3; ++i) {
            Ref<Node> page = Node::create();
            Ref<Button> b = Button::create("btn.png");
            // World position (384, 50 + 315) = (384, 365), the point the tests tap; the box is
            // 334..434 by 340..390.
            b->setPosition(384, 315);
            // Tags count from 1, page indexes from 0, so page 1 holds the button tagged 2.
            b->setTag(i + 1);
            b->addTouchEventListener([this](Widget* w, WT t) { events_.emplace_back(w->getTag(), t); });
            page->addChild(b.get());
            pv_->insertPage(page.get(), i);
        }
        pv_->addPageTurnListener([this](PageView* p) { turns_.push_back(p->getCurrentPageIndex()); });
        scene_->addChild(pv_.get());
    }
    // At rest this is -768 times the page index.
    float innerX() const { return pv_->getInnerContainer()->getPositionX(); }

    Ref<PageView> pv_;
    std::vector<std::pair<int, WT>> events_;
    std::vector<int> turns_;
};

TEST_F(PageViewTest, SwipeTurnsOnePageAndCancelsTheButton) {
    EXPECT_EQ(pv_->pageCount(), 3u);
    EXPECT_EQ(pv_->getInnerContainerSize(), Size(3 * 768, 630));
    // 300 units of a 768-unit page is less than half, and still turns it.
    d_.drag({420, 365}, {120, 365}, 0.3);  // starts on button 1
    d_.frames(30);
    EXPECT_EQ(pv_->getCurrentPageIndex(), 1);
    EXPECT_FLOAT_EQ(innerX(), -768.f);
    EXPECT_EQ(turns_, std::vector<int>{1});
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.back(), std::make_pair(1, WT::Cancelled));

    events_.clear();
    d_.tap({384, 365});  // the button of the page now shown
    EXPECT_EQ(events_, (std::vector<std::pair<int, WT>>{{2, WT::Began}, {2, WT::Ended}}));
}

TEST_F(PageViewTest, ShortDragSettlesBackAndTheEndsHoldWithBounce) {
    // y = 600 is above the buttons, so the page view itself gets the drag.
    d_.drag({500, 600}, {450, 600}, 0.5);  // 50 units, slowly
    d_.frames(30);
    EXPECT_EQ(pv_->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(innerX(), 0.f);

    d_.press({200, 600});
    d_.move({500, 600});  // right at the first page: overshoot
    EXPECT_GT(innerX(), 0.f);
    d_.release({500, 600});
    d_.frames(30);
    EXPECT_EQ(pv_->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(innerX(), 0.f);
    // Coming to rest on the page it left is not reported as a turn.
    EXPECT_TRUE(turns_.empty());
}

TEST_F(PageViewTest, ShowAtOnceScrollOverTimeAndDisabled) {
    pv_->setCurrentPageIndex(2);
    EXPECT_FLOAT_EQ(innerX(), -2 * 768.f);
    pv_->setEnabled(false);
    // Disabling shuts out touches but not a scroll started by code.
    pv_->scrollToPage(0, 1.f);
    d_.frames(30);
    EXPECT_LT(innerX(), 0.f);
    d_.drag({600, 600}, {100, 600}, 0.2);  // ignored while disabled
    d_.tap({384, 365});
    EXPECT_TRUE(events_.empty());
    d_.frames(31);
    EXPECT_FLOAT_EQ(innerX(), 0.f);
    EXPECT_EQ(pv_->getCurrentPageIndex(), 0);

    // Inserting in front keeps the shown page.
    Ref<Node> extra = Node::create();
    // The shown page moves from index 0 to 1, so the container has to shift by a page, to -768,
    // for the picture to stay the same.
    pv_->insertPage(extra.get(), 0);
    EXPECT_EQ(pv_->pageCount(), 4u);
    EXPECT_EQ(pv_->getCurrentPageIndex(), 1);
    EXPECT_FLOAT_EQ(innerX(), -768.f);
    EXPECT_EQ(pv_->getPage(1)->getPositionX(), 768.f);
}

}  // namespace
