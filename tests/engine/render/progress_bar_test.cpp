// The bar-type progress bar: the shown share of its fill image from the midpoint's side.
#include "eng/progress_bar.h"

#include <cmath>

#include "render_fixture.h"

namespace rtest {
namespace {

using eng::ProgressBar;
using eng::Vec2;

// Draws a ProgressBar through the fixture and reads single pixels back to see how much of its fill
// image shows. Fill, backdrop, design area and surface all measure 64 by 64, so one percent is
// 0.64 of a pixel row or column and probe points need no scaling. The base SetUp comes first
// because it sets up the asset root and the surface. Red means fill, blue the backdrop child, and
// black the cleared surface where nothing was drawn.
class ProgressBarTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        writeSolid(dir_.file("fill.png"), 64, 64, kRed);
        writeSolid(dir_.file("back.png"), 64, 64, kBlue);
    }
};

TEST_F(ProgressBarTest, ShowsThePercentageFromTheMidpointSide) {
    // Probe points: near the bottom, middle, top (vertical) or left, middle, right (horizontal).
    struct Case {
        const char* name;
        Vec2 mid, rate;
        float percent;
        bool low, high;  // red near the start side / the far side
    } cases[] = {
        {"vertical 0", {0.5f, 0.f}, {0.f, 1.f}, 0.f, false, false},
        {"vertical 50", {0.5f, 0.f}, {0.f, 1.f}, 50.f, true, false},
        {"vertical 100", {0.5f, 0.f}, {0.f, 1.f}, 100.f, true, true},
        {"horizontal 0", {0.f, 0.5f}, {1.f, 0.f}, 0.f, false, false},
        {"horizontal 50", {0.f, 0.5f}, {1.f, 0.f}, 50.f, true, false},
        {"horizontal 100", {0.f, 0.5f}, {1.f, 0.f}, 100.f, true, true},
    };
    for (const Case& c : cases) {
        auto root = eng::Node::create();
        auto bar = ProgressBar::create("fill.png");
        bar->setMidpoint(c.mid);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        bar->setPosition(32, 32);
        root->addChild(bar);
        render(root);
        const bool vertical = c.rate.y > 0;
        auto probe = [&](float along) { return vertical ? at(32.5f, along) : at(along, 32.5f); };
        // Half of 64 is 32, so at 50 percent the edge lies between the probes at 30.5 and 33.5.
        // The outer two, 2.5 and 61.5, catch a bar that starts from the wrong side.
        EXPECT_TRUE(near(probe(2.5f), c.low ? kRed : kBlack)) << c.name;
        EXPECT_TRUE(near(probe(30.5f), c.low ? kRed : kBlack)) << c.name;
        EXPECT_TRUE(near(probe(33.5f), c.high ? kRed : kBlack)) << c.name;
        EXPECT_TRUE(near(probe(61.5f), c.high ? kRed : kBlack)) << c.name;
        // The other axis is shown whole.
        if (c.low) {
            EXPECT_TRUE(near(vertical ? at(1.5f, 10.5f) : at(10.5f, 62.5f), kRed)) << c.name;
        }
    }
}

TEST_F(ProgressBarTest, PercentageIsClampedAndNaNCountsAsZero) {
    auto bar = ProgressBar::create("fill.png");
    struct Case {
        float in, out;
    } cases[] = {{-5.f, 0.f}, {150.f, 100.f}, {std::nanf(""), 0.f}, {42.5f, 42.5f}, {INFINITY, 100.f}};
    // One bar serves all cases, so NaN arrives while it holds 100 from the case before; a setter
    // that merely ignored NaN would fail here.
    for (const Case& c : cases) {
        bar->setPercentage(c.in);
        EXPECT_EQ(bar->getPercentage(), c.out) << c.in;
    }
}

TEST_F(ProgressBarTest, SizeIsTheFillImagesAndChildrenDrawBehind) {
    auto root = eng::Node::create();
    auto bar = ProgressBar::create("fill.png");
    EXPECT_EQ(bar->getContentSize(), eng::Size(64, 64));
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 0.5f));
    bar->setMidpoint(Vec2(0.5f, 0.f));
    bar->setBarChangeRate(Vec2(0.f, 1.f));
    // A quarter of 64 is 16 rows from the bottom: 8.5 falls inside the fill and must cover the
    // child, while 40.5 lies above it, where the child shows.
    bar->setPercentage(25.f);
    bar->setPosition(32, 32);
    auto back = eng::Sprite::create("back.png");
    back->setPosition(32, 32);
    bar->addChild(back, -1);
    root->addChild(bar);
    render(root);
    EXPECT_TRUE(near(at(32.5f, 8.5f), kRed));
    EXPECT_TRUE(near(at(32.5f, 40.5f), kBlue));
    // A missing fill image: an empty bar, no crash.
    auto none = ProgressBar::create("nope.png");
    none->setPercentage(50.f);
    root->addChild(none);
    render(root);
    EXPECT_EQ(none->getContentSize(), eng::Size(0, 0));
}

}  // namespace
}  // namespace rtest
