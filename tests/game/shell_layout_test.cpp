// The banner-room adjustment and the layout compensation of root layers.
#include <cmath>
#include <string>

#include "bridge/desktop_host.h"
#include "eng/scene.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "support/game_fixture.h"

namespace {

// Checks how a root layer is scaled to the surface and then gives up room to a banner. The banner
// tests install a host with a chosen banner height, bring a layer to a vertical scale of 0.8 and
// call GetBannerHeight, which lowers that scale by the banner's share of the surface height. The
// compensation tests cover the step before it, where the 0.8 comes from the shape of the surface
// and the iPhone5 flag. Both steps read globals, so these are set before the calls.
class BannerTest : public GameTest {
protected:
    void withBanner(int pixels) {
        DesktopHostOptions o;
        o.bannerHeight = pixels;
        installDesktopHost(o);
    }
    // GoogleTest builds a new fixture object for each test, so the layer starts fresh there.
    // Within one test it keeps the scale that earlier calls left.
    eng::Ref<eng::Layer> layer = eng::Layer::create();
};

TEST_F(BannerTest, LayerWithoutPortraitCompensationIsLeftAlone) {
    withBanner(96);
    // 0.79 and 0.811 lie just either side of 0.8, so a match with a tolerance of 0.02 would
    // already fail here.
    for (float scaleY : {1.0f, 0.79f, 0.811f, 0.5f}) {
        layer->setScaleY(scaleY);
        layer->setAnchorPoint({0.5f, 0.5f});
        layer->setPosition({0.f, 0.f});
        GameApplication::GetBannerHeight(layer.get());
        EXPECT_EQ(layer->getScaleY(), scaleY);
        EXPECT_EQ(layer->getAnchorPoint(), eng::Vec2(0.5f, 0.5f)) << scaleY;
        EXPECT_EQ(layer->getPosition(), eng::Vec2(0.f, 0.f)) << scaleY;
    }
}

TEST_F(BannerTest, NoBannerYetMovesTheLayerAndKeepsTheScale) {
    withBanner(0);
    layer->setScaleY(0.8f);
    layer->setPositionX(12.f);
    GameApplication::GetBannerHeight(layer.get());
    EXPECT_EQ(layer->getAnchorPoint(), eng::Vec2(0.5f, 0.0f));
    EXPECT_EQ(layer->getPosition(), eng::Vec2(12.f, 100.f));
    EXPECT_EQ(layer->getScaleY(), 0.8f);
    // It stays eligible, so the next call can still take a banner into account.
    withBanner(128);
    GameApplication::GetBannerHeight(layer.get());
    // 128 of 1024 pixels is 0.125, which gives 0.675. Had the first call altered the 0.8, this one
    // would have left the layer alone.
    EXPECT_FLOAT_EQ(layer->getScaleY(), 0.8f - 128.f / 1024.f);
}

TEST_F(BannerTest, BannerShrinksOnceByItsShareOfTheScreenHeight) {
    setSurface({1080, 1920});
    withBanner(96);
    applyLayoutCompensation(layer.get());
    ASSERT_EQ(layer->getScaleY(), 0.8f);
    GameApplication::GetBannerHeight(layer.get());
    // 96 / 1920 is 0.05, so the scale falls to 0.75. Dividing by the design height of 1024 would
    // take off about 0.094, so this also shows that device pixels count.
    const float shrunk = 0.8f - 96.f / 1920.f;
    EXPECT_FLOAT_EQ(layer->getScaleY(), shrunk);
    // Below 0.8 now: the repeated calls of the activities change nothing more.
    for (int i = 0; i < 3; ++i) GameApplication::GetBannerHeight(layer.get());
    EXPECT_FLOAT_EQ(layer->getScaleY(), shrunk);
}

TEST_F(BannerTest, UnknownSurfaceHeightNeverDividesByZero) {
    withBanner(96);
    // In float arithmetic 96 / 0 is infinity, not a crash, so an unguarded division would quietly
    // leave an infinite scale. The move to y = 100 is still expected.
    Device_Resosultion_Height = 0.f;
    layer->setScaleY(0.8f);
    GameApplication::GetBannerHeight(layer.get());
    EXPECT_EQ(layer->getScaleY(), 0.8f);
    EXPECT_TRUE(std::isfinite(layer->getScaleY()));
    EXPECT_EQ(layer->getPositionY(), 100.f);
    GameApplication::GetBannerHeight(nullptr);  // no layer: nothing
}

// Answers no banner can have keep the layer as it is while no banner is known, and a later sound
// answer still applies.
TEST_F(BannerTest, ImpossibleBannerHeightsKeepTheScale) {
    // Taken at face value against a height of 1024, -96 would enlarge the layer to about 0.894,
    // 820 would take off 0.8008 and turn the scale just negative, and 5000 would give about -4.08.
    const struct {
        const char* name;
        int pixels;
    } cases[] = {{"negative", -96}, {"four fifths of the screen", 820}, {"taller than the screen", 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        withBanner(c.pixels);
        // The case before ended at 0.8 - 0.0625 = 0.7375, which is no longer adjusted, so the
        // scale is put back first.
        layer->setScaleY(0.8f);
        GameApplication::GetBannerHeight(layer.get());
        EXPECT_EQ(layer->getScaleY(), 0.8f);
        EXPECT_EQ(layer->getPositionY(), 100.f);
        withBanner(64);
        GameApplication::GetBannerHeight(layer.get());
        EXPECT_FLOAT_EQ(layer->getScaleY(), 0.8f - 64.f / 1024.f);
    }
}

// The host's answer is outside input: a banner is at most a sixth of the screen's height, so a
// taller answer takes that much room and the activity keeps the rest, with a log line; a real
// banner's height is taken as it is.
TEST_F(BannerTest, TallBannersAreClampedToASixthOfTheScreen) {
    // The rows sit on the edges of the limit. 1024 / 6 is about 170.67, so 170 passes and 171 is
    // clamped; 1920 / 6 is exactly 320, which still passes. 819 is just under four fifths of 1024
    // and is clamped, where 820 in the test above changes no scale.
    const struct {
        float surfaceHeight;
        int pixels;
        float share;  // what the layer gives up
        bool clamped;
    } cases[] = {
        {1024, 100, 100.f / 1024.f, false}, {1024, 170, 170.f / 1024.f, false},
        {1920, 320, 320.f / 1920.f, false}, {1920, 150, 150.f / 1920.f, false},
        {1024, 171, 1.f / 6.f, true},       {1024, 700, 1.f / 6.f, true},
        {1024, 819, 1.f / 6.f, true},       {1920, 1200, 1.f / 6.f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixels) + " px of " + std::to_string(int(c.surfaceHeight)));
        setSurface({c.surfaceHeight * 0.75f, c.surfaceHeight});
        withBanner(c.pixels);
        eng::Ref<eng::Layer> screen = eng::Layer::create();
        applyLayoutCompensation(screen.get());
        const size_t logged = logLines().size();
        GameApplication::GetBannerHeight(screen.get());
        EXPECT_FLOAT_EQ(screen->getScaleY(), 0.8f - c.share);
        EXPECT_GT(screen->getScaleY(), 0.63f);  // never the strip of a squashed screen
        std::string told;
        for (size_t i = logged; i < logLines().size(); ++i) told += logLines()[i] + "\n";
        // Comparing two booleans catches both a clamp without its log line and a log line for a
        // height taken as it is.
        EXPECT_EQ(told.find(std::to_string(c.pixels) + " px") != std::string::npos, c.clamped) << told;
        // Clamped or not, it is adjusted once.
        GameApplication::GetBannerHeight(screen.get());
        EXPECT_FLOAT_EQ(screen->getScaleY(), 0.8f - c.share);
    }
}

// The two pairs of scales differ only for a landscape surface with the flag on: a screen then
// shrinks in x, while the popup still shrinks in y.
struct CompensationCase {
    eng::Size surface;
    bool compensation;
    float scaleX, scaleY;            // the screens' form
    float popupScaleX, popupScaleY;  // the level popup's form
};

class CompensationTest : public GameTest, public ::testing::WithParamInterface<CompensationCase> {};

TEST_P(CompensationTest, ScalesTheLongAxis) {
    const CompensationCase c = GetParam();
    setSurface(c.surface);
    iPhone5 = c.compensation;
    eng::Ref<eng::Layer> screen = eng::Layer::create();
    applyLayoutCompensation(screen.get());
    EXPECT_EQ(screen->getScaleX(), c.scaleX);
    EXPECT_EQ(screen->getScaleY(), c.scaleY);

    eng::Ref<eng::Layer> popup = eng::Layer::create();
    applyPopupLayoutCompensation(popup.get());
    EXPECT_EQ(popup->getScaleX(), c.popupScaleX);
    EXPECT_EQ(popup->getScaleY(), c.popupScaleY);
}

INSTANTIATE_TEST_SUITE_P(Orientations, CompensationTest,
                         ::testing::Values(CompensationCase{{768, 1024}, true, 1.f, 0.8f, 1.f, 0.8f},
                                           CompensationCase{{1024, 768}, true, 0.8f, 1.f, 1.f, 0.8f},
                                           CompensationCase{{800, 800}, true, 1.f, 0.8f, 1.f, 0.8f},
                                           CompensationCase{{768, 1024}, false, 1.f, 1.f, 1.f, 1.f},
                                           CompensationCase{{1024, 768}, false, 1.f, 1.f, 1.f, 1.f}),
                         [](const ::testing::TestParamInfo<CompensationCase>& info) {
                             // GoogleTest needs unique names of letters, digits and underscores.
                             // The suffix separates surfaces listed twice, as in
                             // Portrait768x1024On and Portrait768x1024Off.
                             const CompensationCase& c = info.param;
                             const char* shape = c.surface.width > c.surface.height   ? "Landscape"
                                                 : c.surface.width < c.surface.height ? "Portrait"
                                                                                      : "Square";
                             return shape + std::to_string(int(c.surface.width)) + "x" +
                                    std::to_string(int(c.surface.height)) + (c.compensation ? "On" : "Off");
                         });

// Without the fixture, the globals are reset by hand at both ends. WinSize is portrait and the
// argument landscape, so 0.8 in x proves that the argument decides.
TEST(CompensationBySize, TheGivenVisibleSizeDecides) {
    resetGlobalsForTests();
    iPhone5 = true;
    WinSize = {768, 1024};
    eng::Ref<eng::Node> root = eng::Node::create();
    applyLayoutCompensation(root.get(), eng::Size(1024, 768));
    EXPECT_EQ(root->getScaleX(), 0.8f);
    EXPECT_EQ(root->getScaleY(), 1.f);
    applyLayoutCompensation(nullptr, eng::Size(1024, 768));
    resetGlobalsForTests();
}

}  // namespace
