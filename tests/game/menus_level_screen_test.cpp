// The level list: the layout of the thumbnails, the entry glide and its lock, the knob and its
// clamps, the tap that counts a play and opens the activity once, and Back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bridge/desktop_host.h"
#include "eng/director.h"
#include "eng/store.h"
#include "menus/level_screen.h"
#include "shell/globals.h"
#include "shell/levels.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"
#include "support/stand_in_screens.h"
#include "toolkit/generator_class2.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
class LevelScreenTest : public GameTest {
protected:
    LevelScreen* screen() const {
        eng::Scene* s = driver->scene();
        if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<LevelScreen*>(s->getChildren().front().get());
    }
    void start() {
        ASSERT_NE(startScreen("LevelScreen"), nullptr);
        ASSERT_NE(screen(), nullptr);
        t0 = driver->time();
        clearTrace();
    }
    // Runs until `t` seconds after the screen went on top.
    void until(double t) {
        driver->runUntil([&] { return driver->time() - t0 >= t - 1e-9; }, t + 1);
    }
    // Entry over and the list open.
    void startOpen() {
        start();
        until(LevelScreen::kGlideDelay + LevelScreen::kGlideSeconds + 2 * kFrame);
        ASSERT_TRUE(screen()->list()->isEnabled());
    }
    static eng::Vec2 centreOf(const eng::Node* n) { return n->convertToWorldSpace(Gen.GetCenter(n)); }
    eng::Vec2 thumbnail(int level) const { return centreOf(screen()->thumbnails().button(level)); }
    float knobY() const { return screen()->knob()->getPositionY(); }
    // Swipes the list up twice: its bottom end is in view.
    void scrollToBottom() {
        for (int i = 0; i < 2; ++i) {
            driver->drag({384, 150}, {384, 600}, 0.3);
            driver->seconds(1.0);
        }
        ASSERT_NEAR(screen()->list()->getScrolledPercentVertical(), 100.f, 0.01f);
    }
    // Moves the list up (positive) or down by a finger that stops before it lifts (no glide), until
    // the thumbnail's centre is in view.
    void bringIntoView(int level) {
        for (int i = 0; i < 12 && !screen()->list()->hitTest(thumbnail(level)); ++i) {
            const float step = thumbnail(level).y < 300.f ? 200.f : -200.f;
            driver->press({384, 300});
            for (int f = 1; f <= 10; ++f) driver->move({384, 300.f + step * float(f) / 10.f});
            driver->seconds(0.2);
            driver->release({384, 300.f + step});
            driver->seconds(0.5);
        }
        ASSERT_TRUE(screen()->list()->hitTest(thumbnail(level))) << "level " << level;
    }
    static int stored(int level) { return eng::Store::get().getInt("LevelPlay" + std::to_string(level), 0); }

    // Every activity (and the character choice) stands in, so these tests see only the list.
    StandInScreens standIns{std::vector<std::string_view>{"CharacterSelection"}};
    double t0 = 0.0;
};

// Two columns, five rows, level 1 top left, in level order, with the play counts reloaded from the
// store before the thumbnails are made (a played level shows no new tag).
TEST_F(LevelScreenTest, ThumbnailsSitInTwoColumnsInLevelOrderWithCountsReloadedFirst) {
    eng::Store::get().setInt("LevelPlay3", 2);
    eng::Store::get().setInt("LevelPlay10", 1);
    start();
    EXPECT_EQ(LevelValue[3], 2);
    EXPECT_EQ(LevelValue[10], 1);
    const struct {
        int level;
        float x, y;
    } cells[] = {{1, 224, 1833.3f}, {2, 544, 1833.3f}, {3, 224, 1425.9f}, {4, 544, 1425.9f},
                 {5, 224, 1018.5f}, {6, 544, 1018.5f}, {7, 224, 611.1f},  {8, 544, 611.1f},
                 {9, 224, 203.7f},  {10, 544, 203.7f}};
    const LevelButtons& thumbs = screen()->thumbnails();
    eng::Node* inner = screen()->list()->getInnerContainer();
    for (const auto& c : cells) {
        SCOPED_TRACE(c.level);
        eng::Button* b = thumbs.button(c.level);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getParent(), inner);
        EXPECT_EQ(b->getTag(), c.level);
        EXPECT_NEAR(b->getPositionX(), c.x, 0.01f);
        EXPECT_NEAR(b->getPositionY(), c.y, 0.05f);
        EXPECT_FLOAT_EQ(b->getScale(), 1.1f);
        EXPECT_EQ(thumbs.order[size_t(c.level - 1)], c.level);
        const bool played = c.level == 3 || c.level == 10;
        EXPECT_EQ(thumbs.level(c.level).newTag->isVisible(), !played);
    }
    EXPECT_FLOAT_EQ(inner->getContentSize().height, 5 * 407.4f);
}

// At the bottom end on entry; the glide to the top starts at 0.5 s with the rectangle banner and
// the list opens at 2.5 s. Until then taps on a thumbnail do nothing.
TEST_F(LevelScreenTest, EntryGlidesToTheTopAndTheListIsClosedForItsFirst2Point5Seconds) {
    start();
    eng::ScrollList* list = screen()->list();
    EXPECT_FLOAT_EQ(list->getScrolledPercentVertical(), 100.f);
    EXPECT_NEAR(knobY(), 177.f, 1e-3f);
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(desktopHostState().rectangleBannerShown);

    until(0.5 - kFrame);
    EXPECT_FLOAT_EQ(list->getScrolledPercentVertical(), 100.f);
    until(0.5 + kFrame);
    EXPECT_TRUE(desktopHostState().rectangleBannerShown);
    until(1.5);
    EXPECT_LT(list->getScrolledPercentVertical(), 50.f);  // eased: most of the way in the first half
    EXPECT_GT(list->getScrolledPercentVertical(), 0.f);

    for (double at : {1.6, 2.5 - 3 * kFrame}) {
        SCOPED_TRACE(at);
        until(at);
        driver->tap(thumbnail(1));
        EXPECT_FALSE(screen()->levelChosen());
    }
    until(2.5 + kFrame);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_FLOAT_EQ(list->getScrolledPercentVertical(), 0.f);
    EXPECT_NEAR(knobY(), 486.f, 1e-3f);
    EXPECT_EQ(stored(1), 0);
    EXPECT_TRUE(sceneChanges().empty());
    driver->frames(3);
    driver->tap(thumbnail(1));
    EXPECT_TRUE(screen()->levelChosen());
}

// The knob follows 487 - 3.1 p, held at 486 above the top and set to 176 once the formula reaches
// 175 or less past the bottom; just above 175 the computed value stands.
TEST_F(LevelScreenTest, KnobFollowsTheScrollingWithItsClampsAtBothEnds) {
    start();
    eng::ScrollList* list = screen()->list();
    eng::Node* inner = list->getInnerContainer();
    const float range = inner->getContentSize().height - LevelScreen::kView.height;
    const struct {
        double percent;
        float knob;
    } cases[] = {
        {0, 486.f},       {-20, 486.f},       {0.2, 486.38f}, {0.4, 485.76f}, {50, 332.f},      {100, 177.f},
        {100.5, 175.45f}, {100.64, 175.016f}, {100.7, 176.f}, {130, 176.f},   {-0.0001, 486.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        inner->setPositionY(float(-range + range * c.percent / 100.0));
        screen()->color_testScroll(list, eng::ScrollEvent::Scrolling);
        EXPECT_NEAR(knobY(), c.knob, 0.01f);
        EXPECT_FLOAT_EQ(screen()->knob()->getPositionX(), 705.f);
    }
}

// The same clamps under a real finger: pulled past either end (the list bounces), the knob holds.
TEST_F(LevelScreenTest, KnobHoldsWhileTheListIsPulledPastEitherEnd) {
    startOpen();
    // Past the top: the finger drags the content down.
    driver->press({384, 300});
    for (int i = 1; i <= 20; ++i) driver->move({384, 300.f - 10.f * float(i)});
    EXPECT_LT(screen()->list()->getScrolledPercentVertical(), 0.f);
    EXPECT_NEAR(knobY(), 486.f, 1e-3f);
    driver->release({384, 100});
    driver->seconds(1.0);
    EXPECT_NEAR(knobY(), 486.f, 1e-3f);

    scrollToBottom();
    EXPECT_NEAR(knobY(), 177.f, 1e-3f);
    driver->press({384, 150});
    for (int i = 1; i <= 20; ++i) driver->move({384, 150.f + 10.f * float(i)});
    EXPECT_GT(screen()->list()->getScrolledPercentVertical(), 101.f);
    EXPECT_NEAR(knobY(), 176.f, 1e-3f);
    driver->release({384, 350});
    driver->seconds(1.0);
    EXPECT_NEAR(knobY(), 177.f, 1e-3f);
}

// A tap counts one play, reloads the count, asks for the ads and opens the level's activity in the
// next frame with a fade of 0; every level of the table.
TEST_F(LevelScreenTest, ATapCountsAPlayAndOpensTheLevelsActivityInTheNextFrame) {
    for (const Level& l : kLevels) {
        const int level = l.number;
        const std::string activity(l.screen);
        SCOPED_TRACE(activity);
        TearDown();
        SetUp();
        eng::Store::get().setInt("LevelPlay" + std::to_string(level), 4);
        startOpen();
        bringIntoView(level);
        clearTrace();
        driver->tap(thumbnail(level));
        EXPECT_TRUE(screen()->levelChosen());
        EXPECT_EQ(stored(level), 5);
        EXPECT_EQ(LevelValue[level], 5);
        EXPECT_EQ(LEVEL_NO, level);
        EXPECT_EQ(hostMethods(), (std::vector<std::string>{"hideNativeAds", "rectangleBannerHide",
                                                           "interstitialAd", "bannerAdTop"}));
        EXPECT_TRUE(sceneChanges().empty());
        driver->frames(1);
        EXPECT_EQ(sceneChanges(), std::vector<std::string>{std::string("replace ") + activity});
        EXPECT_DOUBLE_EQ(events("scene")[0].value("fade", -1.0), 0.0);
        // Only that level's count moved.
        for (int k = 1; k <= 10; ++k)
            if (k != level) {
                EXPECT_EQ(stored(k), 0) << k;
            }
    }
}

// Two taps land in the same frame: the first one chooses, the second is ignored.
TEST_F(LevelScreenTest, ASecondTapInTheSameFrameIsIgnored) {
    startOpen();
    clearTrace();
    eng::Director& d = eng::Director::get();
    for (int level : {1, 2}) {
        d.queueTouch(eng::TouchPhase::Began, d.designToPixel(thumbnail(level)));
        d.queueTouch(eng::TouchPhase::Ended, d.designToPixel(thumbnail(level)));
    }
    driver->frames(1);
    EXPECT_EQ(stored(1), 1);
    EXPECT_EQ(stored(2), 0);
    EXPECT_EQ(LEVEL_NO, 1);
    const auto methods = hostMethods();
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "interstitialAd"), 1);
    driver->frames(2);
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"replace View1"});
}

// A swipe over a thumbnail scrolls the list and chooses nothing.
TEST_F(LevelScreenTest, ASwipeOverAThumbnailScrollsAndChoosesNothing) {
    startOpen();
    const eng::Vec2 from = thumbnail(3);
    driver->drag(from, from + eng::Vec2(0, 300), 0.4);
    driver->seconds(1.0);
    EXPECT_GT(screen()->list()->getScrolledPercentVertical(), 10.f);
    EXPECT_FALSE(screen()->levelChosen());
    EXPECT_EQ(stored(3), 0);
}

// When the dispatch opens nothing (no level, or its activity is missing), the list stays and a later
// tap still works.
TEST_F(LevelScreenTest, WhenNothingOpensTheListStaysAndTakesAnotherTap) {
    startOpen();
    driver->tap(thumbnail(1));
    LEVEL_NO = 0;  // changed before the dispatch runs
    driver->frames(2);
    EXPECT_EQ(driver->sceneName(), "LevelScreen");
    EXPECT_FALSE(screen()->levelChosen());

    standIns.remove("View2");
    driver->tap(thumbnail(2));
    driver->frames(2);
    EXPECT_EQ(driver->sceneName(), "LevelScreen");
    EXPECT_EQ(stored(2), 1);  // the tap was counted all the same

    driver->tap(thumbnail(1));
    driver->frames(1);
    EXPECT_EQ(driver->sceneName(), "View1");
    EXPECT_EQ(stored(1), 2);
}

// Back hides the native ad and the rectangle banner and replaces the list by the character choice
// with no fade; other keys do nothing.
TEST_F(LevelScreenTest, BackReplacesTheListByTheCharacterChoice) {
    start();
    until(1.0);  // the rectangle banner is up
    ASSERT_TRUE(desktopHostState().rectangleBannerShown);
    clearTrace();
    driver->key(5);
    driver->frames(1);
    EXPECT_TRUE(hostMethods().empty());
    driver->keyBack();
    driver->frames(1);
    EXPECT_EQ(hostMethods(), (std::vector<std::string>{"hideNativeAds", "rectangleBannerHide"}));
    EXPECT_FALSE(desktopHostState().rectangleBannerShown);
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"replace CharacterSelection"});
    EXPECT_FALSE(events("scene")[0].contains("fade"));
    EXPECT_EQ(eng::Director::get().getSceneCount(), 1u);
}

}  // namespace
