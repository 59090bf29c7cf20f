// The start loading screen: slow and fast fill, the hand-over and the launch marker.
#include <gtest/gtest.h>

#include "bridge/desktop_host.h"
#include "eng/director.h"
#include "eng/store.h"
#include "eng/trace.h"
#include "menus/loading_screen_start.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"

namespace {

class LoadingScreenStartTest : public GameTest {
protected:
    LoadingScreenStart* screen() const {
        eng::Scene* s = driver->scene();
        if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<LoadingScreenStart*>(s->getChildren().front().get());
    }
    // Starts the screen with the given interstitial readiness and answers the virtual time at
    // which it went on top.
    double start(double interstitialAfter) {
        DesktopHostOptions host;
        host.interstitialAfter = interstitialAfter;
        installDesktopHost(host);
        EXPECT_NE(startScreen("LoadingScreenStart"), nullptr);
        EXPECT_NE(screen(), nullptr);
        return driver->time();
    }
    // Seconds from start until the title screen is on top.
    double secondsUntilTitle(double t0, double max) {
        EXPECT_TRUE(driver->runUntil([&] { return driver->sceneName() == "MainScreen"; }, max));
        return driver->time() - t0;
    }
};

TEST_F(LoadingScreenStartTest, SetsTheOffsetsAndCompensatesTheLayer) {
    start(-1);
    EXPECT_EQ(BtnPosI5, 120);
    EXPECT_EQ(ToolPosI5, 120);
    EXPECT_FLOAT_EQ(screen()->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(screen()->getScaleX(), 1.0f);
    ASSERT_NE(screen()->hero(), nullptr);
    EXPECT_EQ(screen()->hero()->getSlotColor("Moon").a, 0.f);
    EXPECT_EQ(screen()->hero()->getSlotColor("Group-1").a, 0.f);
}

// Slide-in 0.5 s, then the fill: 100 slow ticks without an interstitial; one slow tick and 99
// fast ones when one is ready at the first check; and the mix when one turns up later.
TEST_F(LoadingScreenStartTest, FillTimingFollowsInterstitialReadiness) {
    struct Case {
        const char* name;
        double interstitialAfter;
        double expectedSeconds;
    };
    const Case cases[] = {
        {"never", -1, 0.5 + 100 * 0.6},
        {"ready at the first check", 0, 0.5 + 0.6 + 99 * 0.05 + 0.4},
        // Ready 10 s after install: the check at 10.5 s (16 slow ticks by then) turns fast.
        {"ready later", 10, 0.5 + 10.0 + 84 * 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const double t0 = start(c.interstitialAfter);
        const double took = secondsUntilTitle(t0, 70);
        EXPECT_NEAR(took, c.expectedSeconds, 3.0 / 60.0);
    }
}

TEST_F(LoadingScreenStartTest, OneSlowTickThenFastTicks) {
    start(0);
    // Before the first tick the label is invisible and the count is 0.
    driver->seconds(0.5 + 0.5);
    EXPECT_EQ(screen()->progressCount(), 0);
    EXPECT_EQ(screen()->percentLabel()->getScale(), 0.f);
    driver->seconds(0.15);  // the first slow tick at 0.6 s after the slide-in
    EXPECT_EQ(screen()->progressCount(), 1);
    EXPECT_EQ(screen()->percentLabel()->getString(), "1 %");
    EXPECT_EQ(screen()->percentLabel()->getScale(), 1.f);
    EXPECT_FLOAT_EQ(screen()->progressBar()->getPercentage(), 1.f);
    EXPECT_FALSE(screen()->fastFill());
    driver->seconds(0.37);  // just past the readiness check at 1.0 s; the next tick is 0.05 s later
    EXPECT_TRUE(screen()->fastFill());
    EXPECT_EQ(screen()->progressCount(), 1);
    driver->seconds(0.5);
    EXPECT_NEAR(screen()->progressCount(), 11, 1);
    EXPECT_EQ(screen()->percentLabel()->getString(), std::to_string(screen()->progressCount()) + " %");
}

TEST_F(LoadingScreenStartTest, HandOverAsksForTheAppOpenAdAndReplacesWithoutFade) {
    start(0);
    clearTrace();
    ASSERT_TRUE(driver->runUntil([&] { return driver->sceneName() == "MainScreen"; }, 10));
    const auto methods = hostMethods();
    EXPECT_NE(std::find(methods.begin(), methods.end(), "AppOpenMethod"), methods.end());
    auto scenes = events("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.front()["op"], "replace");
    EXPECT_EQ(scenes.front()["name"], "MainScreen");
    EXPECT_FALSE(scenes.front().contains("fade"));
}

// What the loading screen had done by the time it asked for the title screen.
struct AtHandOver {
    static inline LoadingScreenStart* loading = nullptr;
    static inline bool built = false;
    static inline int count = 0;
    static inline bool labelVisible = true;
    static inline size_t labelActions = 0;
    static inline bool timersLeft = true;
    static inline bool appOpenAsked = false;
    static inline bool launchMarked = false;
    static inline size_t scenesBefore = 0;

    static eng::Ref<eng::Scene> factory() {
        built = true;
        if (loading != nullptr) {
            count = loading->progressCount();
            labelVisible = loading->percentLabel()->isVisible();
            labelActions = loading->percentLabel()->getNumberOfRunningActions();
            timersLeft = loading->isScheduled("fillTick") || loading->isScheduled("readyCheck");
        }
        for (const auto& e : eng::Trace::get().lines()) {
            if (e.find("\"AppOpenMethod\"") != std::string::npos) appOpenAsked = true;
            if (e.find("\"ev\":\"scene\"") != std::string::npos) ++scenesBefore;
        }
        launchMarked = eng::Store::get().getBool("FirstTimeRateUs", false);
        return eng::Scene::create("MainScreen");
    }
};

// Timers stopped, label shrinking and hidden, the app-open ad, the launch marker, and only then
// the title screen, replaced in without a fade in the frame of the hundredth tick.
TEST_F(LoadingScreenStartTest, HandOverRunsItsStepsInOrder) {
    struct StandIn {
        ScreenFactory saved = swapScreenFactory("MainScreen", &AtHandOver::factory);
        ~StandIn() {
            swapScreenFactory("MainScreen", saved);
            AtHandOver::loading = nullptr;
        }
    } standIn;
    start(0);
    eng::Ref<LoadingScreenStart> keep(screen());
    AtHandOver::loading = keep.get();
    clearTrace();
    ASSERT_TRUE(driver->runUntil([&] { return keep->progressCount() == 99; }, 10));
    EXPECT_FALSE(AtHandOver::built);
    driver->runUntil([&] { return keep->progressCount() == 100; }, 1);
    ASSERT_TRUE(AtHandOver::built);
    EXPECT_EQ(AtHandOver::count, 100);
    EXPECT_FALSE(AtHandOver::timersLeft);
    EXPECT_FALSE(AtHandOver::labelVisible);
    EXPECT_EQ(AtHandOver::labelActions, 1u);  // the scale to 0
    EXPECT_TRUE(AtHandOver::appOpenAsked);
    EXPECT_TRUE(AtHandOver::launchMarked);
    EXPECT_EQ(AtHandOver::scenesBefore, 0u);
    EXPECT_EQ(keep->percentLabel()->getString(), "100 %");
    // The replace is applied in the same frame, with no transition.
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"replace MainScreen"});
    EXPECT_FALSE(events("scene")[0].contains("fade"));
}

TEST_F(LoadingScreenStartTest, FirstLaunchMarksTheStoreSecondLaunchMayAskForReview) {
    ASSERT_FALSE(eng::Store::get().getBool("FirstTimeRateUs", false));
    start(0);
    ASSERT_TRUE(driver->runUntil([&] { return driver->sceneName() == "MainScreen"; }, 10));
    EXPECT_TRUE(eng::Store::get().getBool("FirstTimeRateUs", false));
    EXPECT_FALSE(RateUsManage);

    // The second launch reads the marker back from the file.
    eng::Store::get().clearMemory();
    eng::Store::get().open(dataDir());
    start(0);
    ASSERT_TRUE(driver->runUntil([&] { return driver->sceneName() == "MainScreen"; }, 10));
    EXPECT_TRUE(RateUsManage);
}

TEST_F(LoadingScreenStartTest, TouchesAndBackDoNothing) {
    start(-1);
    driver->seconds(2);
    clearTrace();
    driver->tap(eng::Vec2(384, 146));
    driver->tap(eng::Vec2(384, 512));
    driver->keyBack();
    driver->seconds(1);
    EXPECT_EQ(driver->sceneName(), "LoadingScreenStart");
    EXPECT_FALSE(eng::Director::get().hasEnded());
    EXPECT_TRUE(soundsPlayed().empty());
}

TEST_F(LoadingScreenStartTest, HeroCycleKeepsPlaying) {
    start(-1);
    eng::SkeletonNode* hero = screen()->hero();
    ASSERT_NE(hero, nullptr);
    float cycle = 0;
    for (const char* clip : {"Fluit_idle", "Fluit_idle_eb", "Fluit_s_2", "Fluit_s_3", "Fluit_s_4"}) {
        ASSERT_TRUE(hero->hasAnimation(clip)) << clip;
        cycle += hero->animationDuration(clip);
    }
    ASSERT_GT(cycle, 0.f);
    // Two and a half cycles later the hero is still animating, in the middle of a cycle.
    driver->seconds(2.5 * cycle);
    EXPECT_FALSE(hero->currentAnimation(0).empty());
}

}  // namespace
