// The character choice: the entry glide and its lock, a choice only on a tap that ends on the
// character, the buttons that hang over the page view, home, Back and the ads of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/desktop_host.h"
#include "eng/director.h"
#include "menus/character_selection.h"
#include "menus/main_screen.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"
#include "toolkit/generator_class2.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The level list stands in as an empty scene, so these tests see only the character choice.
struct LevelListStandIn {
    ScreenFactory saved = swapScreenFactory("LevelScreen", [] { return eng::Scene::create("LevelScreen"); });
    ~LevelListStandIn() { swapScreenFactory("LevelScreen", saved); }
};

class CharacterSelectionTest : public GameTest {
protected:
    CharacterSelection* screen() const {
        eng::Scene* s = driver->scene();
        if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<CharacterSelection*>(s->getChildren().front().get());
    }
    // Forgets the trace of the start unless asked to keep it.
    void start(bool keepTrace = false) {
        ASSERT_NE(startScreen("CharacterSelection"), nullptr);
        ASSERT_NE(screen(), nullptr);
        t0 = driver->time();
        if (!keepTrace) clearTrace();
    }
    // The first n host calls.
    std::vector<std::string> firstHostCalls(size_t n) const {
        auto m = hostMethods();
        m.resize(std::min(n, m.size()));
        return m;
    }
    // Runs until `t` seconds after the screen went on top.
    void until(double t) {
        driver->runUntil([&] { return driver->time() - t0 >= t - 1e-9; }, t + 1);
    }
    static eng::Vec2 centreOf(const eng::Node* n) { return n->convertToWorldSpace(Gen.GetCenter(n)); }
    // A point in a node's own box, as fractions of its size, on the screen.
    static eng::Vec2 pointIn(const eng::Node* n, float fx, float fy) {
        const eng::Size s = n->getContentSize();
        return n->convertToWorldSpace({s.width * fx, s.height * fy});
    }
    int count(const std::string& method) const {
        const auto m = hostMethods();
        return int(std::count(m.begin(), m.end(), method));
    }

    LevelListStandIn levelList;
    double t0 = 0.0;
};

// The view shows the third character at once, glides to the first from 0.3 s to 1.3 s and opens
// for touches at 2.3 s; a tap on the character in view does nothing before that.
TEST_F(CharacterSelectionTest, EntryGlidesFromTheThirdToTheFirstAndLocksTheViewFor2Point3Seconds) {
    start();
    eng::PageView* view = screen()->pageView();
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
    EXPECT_FALSE(view->isEnabled());
    const float third = view->getInnerContainer()->getPositionX();
    EXPECT_FLOAT_EQ(third, -2 * 768.f);

    until(0.3 - kFrame);
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getPositionX(), third);  // still waiting
    until(0.8);
    const float mid = view->getInnerContainer()->getPositionX();
    EXPECT_GT(mid, third);
    EXPECT_LT(mid, 0.f);  // under way
    until(1.3 + 2 * kFrame);
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getPositionX(), 0.f);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);

    // Taps on the first character while the view is still closed.
    for (double at : {0.05, 1.35, 2.3 - 3 * kFrame}) {
        SCOPED_TRACE(at);
        until(at);
        driver->tap(centreOf(screen()->character(1)));
        EXPECT_EQ(driver->sceneName(), "CharacterSelection");
        EXPECT_TRUE(sceneChanges().empty());
    }
    EXPECT_EQ(RSCENENO, 1);
    EXPECT_FALSE(view->isEnabled());
    until(2.3 + kFrame);
    EXPECT_TRUE(view->isEnabled());
}

// Whichever page is in view, a tap on its character stores it and opens the list at once.
TEST_F(CharacterSelectionTest, TappingACharacterStoresItAndOpensTheLevelListAtOnce) {
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        TearDown();
        SetUp();
        start();
        RSCENENO = 0;
        until(2.4);
        // Swipe right to left until character n is in view.
        for (int page = 0; page < n - 1; ++page) {
            driver->drag({600, 400}, {150, 400}, 0.3);
            driver->seconds(0.5);
        }
        ASSERT_EQ(screen()->pageView()->getCurrentPageIndex(), n - 1);
        clearTrace();
        // Kept alive past its replacement, to look at its page view afterwards.
        const eng::Ref<eng::Node> chooser(screen());
        driver->tap(centreOf(screen()->character(n)));
        EXPECT_EQ(RSCENENO, n);
        EXPECT_FALSE(static_cast<CharacterSelection*>(chooser.get())->pageView()->isEnabled());
        EXPECT_FALSE(desktopHostState().iconShown);
        EXPECT_FALSE(desktopHostState().rectangleBannerShown);
        // Replaced in the frame of the lift.
        EXPECT_EQ(driver->sceneName(), "LevelScreen");
        ASSERT_EQ(events("scene").size(), 1u);
        EXPECT_EQ(events("scene")[0]["op"], "replace");
        EXPECT_DOUBLE_EQ(events("scene")[0].value("fade", -1.0), 0.0);
    }
}

// A drag across a character turns the page (or settles back) and chooses nothing.
TEST_F(CharacterSelectionTest, ASwipeAcrossACharacterScrollsAndChoosesNothing) {
    struct Case {
        const char* name;
        eng::Vec2 from, to;
        int pageAfter;
    };
    const Case cases[] = {
        {"swipe to the next page", {500, 450}, {120, 450}, 1},
        {"short drag that settles back", {384, 450}, {414, 450}, 0},
        {"drag that ends where it began", {384, 450}, {384, 450}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        start();
        RSCENENO = 0;
        until(2.4);
        ASSERT_TRUE(screen()->character(1)->hitTest(c.from));
        driver->press(c.from);
        // Out a long way and, for the last case, back to the start before lifting.
        const eng::Vec2 far = c.from + eng::Vec2(c.to == c.from ? -200.f : 0.f, 0);
        for (int i = 1; i <= 10; ++i) driver->move(c.from + (far - c.from) * (float(i) / 10.f));
        for (int i = 1; i <= 10; ++i) driver->move(far + (c.to - far) * (float(i) / 10.f));
        driver->release(c.to);
        driver->seconds(0.6);
        EXPECT_EQ(RSCENENO, 0);
        EXPECT_EQ(driver->sceneName(), "CharacterSelection");
        EXPECT_TRUE(sceneChanges().empty());
        EXPECT_EQ(screen()->pageView()->getCurrentPageIndex(), c.pageAfter);
    }
}

// Home and more games hang over the top edge of the page view: a tap on their lower half, where
// the page view lies below them, still presses them.
TEST_F(CharacterSelectionTest, ButtonsOverThePageViewTakeATapOnTheirLowerHalf) {
    start();
    until(2.5);  // slid in, and the page view open for touches
    struct Case {
        const char* name;
        eng::Sprite* button;
        const char* method;
    };
    const Case cases[] = {
        {"more games", screen()->moreButton(), "moreApps"},
        {"home", screen()->homeButton(), "rectangleBannerHide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::Vec2 p = pointIn(c.button, 0.5f, 0.3f);
        ASSERT_TRUE(screen()->pageView()->hitTest(p)) << "the point must lie over the page view";
        clearTrace();
        driver->tap(p);
        driver->seconds(0.25);
        EXPECT_EQ(count(c.method), 1);
        EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Other button.mp3"});
    }
}

// Home: busy at once; after 0.2 s the banner and the icon go, then the title with a 0.5 s fade.
// A character tapped on the way chooses nothing.
TEST_F(CharacterSelectionTest, HomeGoesBusyHidesTheAdsAndReturnsToTheTitle) {
    start();
    until(2.5);
    ASSERT_TRUE(desktopHostState().iconShown);
    clearTrace();
    eng::Sprite* home = screen()->homeButton();
    EXPECT_EQ(home->getOpacity(), 255);
    driver->tap(centreOf(home));
    const double pressed = driver->time();
    EXPECT_EQ(home->getOpacity(), 254);
    driver->tap(centreOf(screen()->character(1)));
    driver->tap(centreOf(home));
    EXPECT_EQ(soundsPlayed().size(), 1u);
    EXPECT_TRUE(hostMethods().empty());
    ASSERT_TRUE(driver->runUntil([&] { return !events("scene").empty(); }, 1));
    EXPECT_NEAR(driver->time() - pressed, 0.2, 1.5 * kFrame);
    EXPECT_EQ(firstHostCalls(2), (std::vector<std::string>{"rectangleBannerHide", "showIconAd"}));
    EXPECT_FALSE(desktopHostState().iconShown);
    EXPECT_EQ(RSCENENO, 1);  // untouched by the tap on the character
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"replace MainScreen"});
    EXPECT_DOUBLE_EQ(events("scene")[0].value("fade", -1.0), 0.5);
    EXPECT_EQ(eng::Director::get().getSceneCount(), 1u);
}

// Back hides the ads and pushes the title over this screen; Play there opens a new character
// choice and lets go of the first one, which nothing could show again.
TEST_F(CharacterSelectionTest, BackPushesTheTitleAndPlayingAgainLetsGoOfTheFirstChoice) {
    start();
    until(1.5);
    CharacterSelection* first = screen();
    clearTrace();
    driver->keyBack();
    driver->frames(1);
    EXPECT_EQ(firstHostCalls(2), (std::vector<std::string>{"rectangleBannerHide", "showIconAd"}));
    EXPECT_EQ(first->adIcon()->getPosition(), kHiddenPosition);
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"push MainScreen"});
    EXPECT_FALSE(events("scene")[0].contains("fade"));
    ASSERT_EQ(eng::Director::get().getSceneCount(), 2u);

    auto* title = dynamic_cast<MainScreen*>(driver->scene()->getChildren().front().get());
    ASSERT_NE(title, nullptr);
    driver->seconds(2.5);
    clearTrace();
    driver->tap(centreOf(title->playButton()));
    ASSERT_TRUE(driver->runUntil([&] { return driver->sceneName() == "CharacterSelection"; }, 3));
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"replace CharacterSelection"});
    EXPECT_EQ(eng::Director::get().getSceneCount(), 1u);
    EXPECT_NE(screen(), nullptr);
}

// A Back that arrives in the frame of a choice is ignored: the level list comes, alone.
TEST_F(CharacterSelectionTest, BackInTheFrameOfAChoiceIsIgnored) {
    start();
    until(2.4);
    eng::Director& d = eng::Director::get();
    const eng::Vec2 at = d.designToPixel(centreOf(screen()->character(1)));
    d.queueTouch(eng::TouchPhase::Began, at);
    d.queueTouch(eng::TouchPhase::Ended, at);
    d.queueKey(eng::keys::kBack, true);
    d.queueKey(eng::keys::kBack, false);
    driver->frames(1);
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"replace LevelScreen"});
    EXPECT_EQ(d.getSceneCount(), 1u);
}

// The icon ad slides in from the right when the SDK has one; otherwise the SDK is asked to hide it.
// The rectangle banner is asked for in both.
TEST_F(CharacterSelectionTest, IconAdSlidesInWhenLoadedElseIsHidden) {
    for (bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        TearDown();
        SetUp();
        DesktopHostOptions options;
        options.iconLoaded = loaded;
        installDesktopHost(options);
        start(true);
        EXPECT_TRUE(desktopHostState().rectangleBannerShown);
        EXPECT_EQ(desktopHostState().rectangleBannerPosition, 1);
        eng::Sprite* icon = screen()->adIcon();
        if (!loaded) {
            EXPECT_EQ(icon->getPosition(), kHiddenPosition);
            EXPECT_EQ(hostMethods(),
                      (std::vector<std::string>{"showRectangleBanner", "isIconLoaded", "showIconAd"}));
            EXPECT_FALSE(desktopHostState().iconShown);
            continue;
        }
        const float y = float(110 - ToolPosI5);
        EXPECT_EQ(icon->getPosition(), eng::Vec2(1180, y));
        until(1.0 + 2 * kFrame);
        EXPECT_NEAR(icon->getPositionX(), 680, 0.01);
        EXPECT_TRUE(desktopHostState().iconShown);
    }
}

// The slide-ins end at their places with full opacity; more games bounces on.
TEST_F(CharacterSelectionTest, SlideInsEndAtTheirPlaces) {
    start();
    const float row = float(BtnPosI5 + 560);
    EXPECT_EQ(screen()->homeButton()->getPosition(), eng::Vec2(-430, row));
    EXPECT_EQ(screen()->moreButton()->getPosition().x, 1190);
    until(1.0 + 2 * kFrame);
    EXPECT_NEAR(screen()->homeButton()->getPositionX(), 70, 0.01);
    EXPECT_NEAR(screen()->homeButton()->getPositionY(), row, 0.01);
    EXPECT_NEAR(screen()->moreButton()->getPositionX(), 690, 0.01);
    EXPECT_NEAR(screen()->sponsorButton()->getPositionX(), 94, 0.01);
    EXPECT_GE(screen()->moreButton()->getNumberOfRunningActions(), 2u);  // two idle bounces
}

}  // namespace
