// The loading screen between levels: creation calls, the fill and the hand-over by the loading
// table, the review prompt, thumbnail taps and their lock, the side buttons, damaged play counts,
// and a bath played to its end by touches leading through this screen to the next activity.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "activities/frame/activity_frame.h"
#include "bridge/desktop_host.h"
#include "bridge/kestro.h"
#include "eng/director.h"
#include "eng/store.h"
#include "menus/loading_screen.h"
#include "shell/globals.h"
#include "shell/persistent_keys.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"
#include "support/stand_in_screens.h"
#include "toolkit/generator_class2.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct NoListener : KestroRewardListener {};

class LoadingScreenTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The screens the loading screen opens stand in, so it runs alone.
        standIns_.emplace(std::vector<std::string_view>{"LevelScreen"});
    }
    void TearDown() override {
        standIns_.reset();
        GameTest::TearDown();
    }

    LoadingScreen* screen() const {
        eng::Scene* s = driver->scene();
        if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<LoadingScreen*>(s->getChildren().front().get());
    }
    // Opens the screen for LEVEL_NO = level and answers the time it went on top.
    double open(int level) {
        LEVEL_NO = level;
        EXPECT_NE(startScreen("LoadingScreen"), nullptr);
        EXPECT_NE(screen(), nullptr);
        return driver->time();
    }
    static void storeCounts(const PerLevel<int>& counts) {
        for (int k = 1; k <= kLevelCount; ++k)
            eng::Store::get().setInt("LevelPlay" + std::to_string(k), counts[size_t(k - 1)]);
    }
    static int stored(int level) { return eng::Store::get().getInt("LevelPlay" + std::to_string(level), 0); }
    // The middle of a thumbnail on the screen.
    eng::Vec2 thumbnail(int level) const {
        const eng::Button* b = screen()->levelButtons().button(level);
        const eng::Rect box = b->getBoundingBox();
        return b->getParent()->convertToWorldSpace({box.midX(), box.midY()});
    }
    void useRealScreen(std::string_view name) { standIns_->useReal(name); }
    int count(const std::vector<std::string>& v, const std::string& s) const {
        return int(std::count(v.begin(), v.end(), s));
    }
    // The store writes of one key.
    int writesOf(const std::string& key) const {
        int n = 0;
        for (const auto& e : events("store")) n += e.value("key", std::string()) == key;
        return n;
    }

private:
    std::optional<StandInScreens> standIns_;
};

TEST_F(LoadingScreenTest, CreationCallsTheHostInOrderAndBuildsTheStripLockedAtItsRightEnd) {
    static NoListener listener;
    kestroRewardListener.store(&listener);
    storeCounts({3, 0, 0, 1, 0, 0, 0, 0, 0, 2});
    clearTrace();
    open(4);
    LoadingScreen* s = screen();
    EXPECT_EQ(kestroRewardListener.load(), nullptr);
    const std::vector<std::string> expected = {"hideBanner", "interstitialAd", "rectangleBannerHide",
                                               "isIconLoaded", "showIconAd"};
    // Only the creation calls up to here; the icon ad comes 0.5 s later.
    std::vector<std::string> calls = hostMethods();
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              std::vector<std::string>(expected.begin(), expected.begin() + 4));

    EXPECT_FLOAT_EQ(s->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(s->getScaleX(), 1.f);
    EXPECT_EQ(s->progressBar()->getPercentage(), 0.f);
    EXPECT_EQ(s->loadingText()->getPosition(), eng::Vec2(310, 355 - 130));
    EXPECT_EQ(s->dot(0)->getPosition(), eng::Vec2(470, 340 - 130));
    EXPECT_EQ(s->dot(2)->getPosition(), eng::Vec2(520, 340 - 130));
    EXPECT_FALSE(s->list()->isEnabled());
    EXPECT_EQ(s->list()->getDirection(), eng::ScrollDirection::Horizontal);
    EXPECT_NEAR(s->list()->getScrolledPercentHorizontal(), 100.f, 0.01f);
    // Least played first; every button on the row.
    const PerLevel<int> order = {2, 3, 5, 6, 7, 8, 9, 4, 10, 1};
    EXPECT_EQ(s->levelButtons().order, order);
    for (int i = 0; i < kLevelCount; ++i) {
        const eng::Button* b = s->levelButtons().button(order[size_t(i)]);
        EXPECT_EQ(b->getParent(), s->list()->getInnerContainer());
        EXPECT_NEAR(b->getPositionX(), 126.47f + 252.94f * float(i), 0.01f);
        EXPECT_EQ(b->getPositionY(), 218.5f);
        EXPECT_FLOAT_EQ(b->getScale(), 0.85f);
    }
    // The new tags of this screen: unplayed levels only.
    for (int k = 1; k <= kLevelCount; ++k)
        EXPECT_EQ(s->levelButtons().level(k).newTag->isVisible(), LevelValue[k] == 0) << "level " << k;

    // The rectangle banner and the icon ad at 0.5 s; the strip glides to its left end and is
    // usable at 2.5 s.
    driver->seconds(0.5 + 2 * kFrame);
    calls = hostMethods();
    EXPECT_EQ(count(calls, "showRectangleBanner"), 1);
    EXPECT_EQ(count(calls, "showIconAd"), 1);
    EXPECT_EQ(s->adIcon()->getPosition(), eng::Vec2(384, 405));
    driver->seconds(1.9);
    EXPECT_FALSE(s->list()->isEnabled());
    EXPECT_LT(s->list()->getScrolledPercentHorizontal(), 50.f);
    driver->seconds(0.2);
    EXPECT_TRUE(s->list()->isEnabled());
    EXPECT_NEAR(s->list()->getScrolledPercentHorizontal(), 0.f, 0.01f);
}

TEST_F(LoadingScreenTest, WithoutAnIconAdTheFrameStaysParked) {
    DesktopHostOptions host;
    host.iconLoaded = false;
    installDesktopHost(host);
    clearTrace();
    open(4);
    driver->seconds(1.0);
    EXPECT_EQ(screen()->adIcon()->getPosition(), eng::Vec2(100000, 100000));
    // The bridge hides the icon ad by showing a box of no size.
    const auto calls = events("host");
    ASSERT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const auto& e) { return e.value("method", std::string()) == "showIconAd"; }),
              1);
    for (const auto& e : calls) {
        if (e.value("method", std::string()) == "showIconAd") {
            EXPECT_EQ(e["args"][2], 0);
            EXPECT_EQ(e["args"][3], 0);
        }
    }
}

// The bar starts 0.5 s in, gains 1 % every 0.1 s, and the step after the full one hands over: the
// play of LEVEL_NO counted, the ads put back, the next scene by the loading table.
TEST_F(LoadingScreenTest, FullBarHandsOverByTheLoadingTable) {
    struct Case {
        int levelNo;
        const char* opens;  // null: stays
        float fade;
        bool counts;
    };
    const Case cases[] = {
        {1, "View2", 0.f, true},   {2, "View2", 0.f, true},   {4, "View4", 0.f, true},
        {9, "View9B2", 0.f, true}, {10, "View10", 0.f, true}, {11, "LevelScreen", 0.5f, false},
        {0, nullptr, 0.f, false},  {12, nullptr, 0.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("LEVEL_NO " + std::to_string(c.levelNo));
        TearDown();
        SetUp();
        const double t0 = open(c.levelNo);
        clearTrace();
        driver->seconds(5.5);
        EXPECT_NEAR(screen()->progressBar()->getPercentage(), 50.f, 1.f);
        const bool left = driver->runUntil([&] { return driver->sceneName() != "LoadingScreen"; }, 8.0);
        EXPECT_EQ(left, c.opens != nullptr);
        if (c.opens != nullptr) {
            EXPECT_EQ(driver->sceneName(), c.opens);
            EXPECT_NEAR(driver->time() - t0, 10.6, 3 * kFrame);
            const auto scenes = events("scene");
            ASSERT_EQ(scenes.size(), 1u);
            EXPECT_EQ(scenes[0].value("op", std::string()), "replace");
            EXPECT_FLOAT_EQ(scenes[0].value("fade", -1.f), c.fade);
            // The four ad calls of the hand-over, right before it.
            const std::vector<std::string> calls = hostMethods();
            ASSERT_GE(calls.size(), 4u);
            EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()),
                      (std::vector<std::string>{"hideNativeAds", "rectangleBannerHide", "showIconAd",
                                                "bannerAdTop"}));
        } else {
            // The bar is full and the dots are gone; nothing opens and nothing else happens.
            EXPECT_EQ(screen()->progressBar()->getPercentage(), 100.f);
            EXPECT_FALSE(screen()->loadingText()->isVisible());
            for (int i = 0; i < 3; ++i) EXPECT_EQ(screen()->dot(i)->getOpacity(), 0);
        }
        EXPECT_EQ(events("store").size(), c.counts ? 1u : 0u);
        if (c.counts) {
            EXPECT_EQ(stored(c.levelNo), 1);
        }
    }
}

TEST_F(LoadingScreenTest, DotsComeOneByOneAndGoTogetherUntilTheBarIsFull) {
    open(3);
    LoadingScreen* s = screen();
    // Sampled in the middle of each step of the 1.4 s cycle that starts 0.5 s in.
    driver->seconds(1.4 + 0.5 + 0.15);
    EXPECT_TRUE(s->dot(0)->isVisible());
    EXPECT_FALSE(s->dot(1)->isVisible());
    driver->seconds(0.3);
    EXPECT_TRUE(s->dot(1)->isVisible());
    EXPECT_FALSE(s->dot(2)->isVisible());
    driver->seconds(0.3);
    EXPECT_TRUE(s->dot(2)->isVisible());
    driver->seconds(0.3);
    EXPECT_FALSE(s->dot(0)->isVisible());
}

TEST_F(LoadingScreenTest, ReviewPromptOnceAboveHalfOnlyWhenAllowed) {
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "RateUsManage true" : "RateUsManage false");
        TearDown();
        SetUp();
        RateUsManage = allowed;
        const double t0 = open(5);
        clearTrace();
        double askedAt = -1;
        int asks = 0;
        while (driver->sceneName() == "LoadingScreen" && driver->time() - t0 < 12.0) {
            driver->frames(1);
            const int now = count(hostMethods(), "Review_Popup");
            if (now > asks && askedAt < 0) askedAt = driver->time() - t0;
            asks = now;
        }
        EXPECT_EQ(driver->sceneName(), "View5");
        EXPECT_EQ(asks, allowed ? 1 : 0);
        if (allowed) {
            // The step that finds 51 %: the 52nd, 0.5 + 5.2 s in.
            EXPECT_NEAR(askedAt, 5.7, 3 * kFrame);
        }
    }
}

TEST_F(LoadingScreenTest, ThumbnailTapOpensThatLevelCountsOnePlayAndLocksTheOthers) {
    // Level 7 least played, so it leads the strip.
    storeCounts({1, 1, 1, 1, 1, 1, 0, 1, 1, 1});
    const double t0 = open(4);
    ASSERT_EQ(screen()->levelButtons().order[0], 7);
    driver->seconds(5.0 - (driver->time() - t0));
    clearTrace();
    driver->tap(thumbnail(7));
    LoadingScreen* s = screen();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->levelChosen());
    EXPECT_EQ(LEVEL_NO, 7);
    EXPECT_EQ(stored(7), 1);
    EXPECT_EQ(LevelValue[7], 1);
    EXPECT_EQ(hostMethods(), (std::vector<std::string>{"hideNativeAds", "rectangleBannerHide", "showIconAd",
                                                       "interstitialAd", "bannerAdTop"}));
    // A second tap before the scene changes does nothing.
    s->OnButtonClick(s->levelButtons().button(3), eng::WidgetTouch::Ended);
    EXPECT_EQ(LEVEL_NO, 7);
    EXPECT_EQ(stored(3), 1);
    driver->frames(1);
    EXPECT_EQ(driver->sceneName(), "View7");
    const auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].value("name", std::string()), "View7");
    EXPECT_FLOAT_EQ(scenes[0].value("fade", -1.f), 0.f);
    // Neither the level the bar was loading nor any other was counted.
    EXPECT_EQ(writesOf("LevelPlay7"), 1);
    EXPECT_EQ(events("store").size(), 1u);
    EXPECT_EQ(stored(4), 1);
}

TEST_F(LoadingScreenTest, TapsDuringTheGlideAndBeforeTheEndPhaseDoNothing) {
    const double t0 = open(6);
    LoadingScreen* s = screen();
    clearTrace();
    for (double at : {0.2, 1.0, 2.3}) {
        driver->seconds(at - (driver->time() - t0));
        driver->tap(thumbnail(1));
        EXPECT_FALSE(s->levelChosen()) << "tap at " << at;
    }
    // Phases other than the end are not a choice either.
    for (auto phase : {eng::WidgetTouch::Began, eng::WidgetTouch::Moved, eng::WidgetTouch::Cancelled})
        s->OnButtonClick(s->levelButtons().button(2), phase);
    EXPECT_FALSE(s->levelChosen());
    EXPECT_TRUE(events("store").empty());
    EXPECT_EQ(driver->sceneName(), "LoadingScreen");
    // Once the strip is usable the same tap chooses.
    driver->seconds(2.7 - (driver->time() - t0));
    driver->tap(thumbnail(1));
    EXPECT_TRUE(s->levelChosen());
    driver->frames(1);
    EXPECT_EQ(driver->sceneName(), "View1");
}

TEST_F(LoadingScreenTest, SideButtonsActOnEveryTapAndBackDoesNothing) {
    open(4);
    LoadingScreen* s = screen();
    driver->seconds(3.0);
    clearTrace();
    auto middle = [&](const eng::Node* n) {
        const eng::Rect box = n->getBoundingBox();
        return s->convertToWorldSpace({box.midX(), box.midY()});
    };
    driver->tap(middle(s->sponsorButton()));
    driver->tap(middle(s->sponsorButton()));
    driver->tap(middle(s->moreButton()));
    driver->tap(middle(s->moreButton()));
    const std::vector<std::string> calls = hostMethods();
    EXPECT_EQ(count(calls, "showVideoSponsorAdsMethod"), 2);
    EXPECT_EQ(count(calls, "moreApps"), 2);
    EXPECT_EQ(count(soundsPlayed(), "Tap Button.mp3"), 4);
    EXPECT_LT(s->moreButton()->getScale(), 1.f);  // its press
    driver->seconds(0.3);
    EXPECT_FLOAT_EQ(s->moreButton()->getScale(), 1.f);

    driver->keyBack();
    driver->frames(2);
    EXPECT_EQ(driver->sceneName(), "LoadingScreen");
    EXPECT_TRUE(events("scene").empty());
}

// Counts that no play can give (a damaged or edited save) make a clean screen: every level new,
// each button on its own slot, and the next write stores a sound count.
TEST_F(LoadingScreenTest, DamagedPlayCountsGiveACleanScreenAndRepairOnTheNextWrite) {
    struct Case {
        const char* what;
        std::string file;
    };
    eng::StoreValues negative;
    for (int k = 1; k <= kLevelCount; ++k)
        negative["LevelPlay" + std::to_string(k)] = {eng::StoreValue::Type::Int, k % 2 == 0 ? -1 : -7 * k};
    const Case cases[] = {
        {"negative counts", eng::serializeSaveFile(negative)},
        {"garbage counts", "florimbo-save 1\ni LevelPlay1 lots\ni LevelPlay2 -\x01\x02\nsum zz\n"},
        {"not a save file", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        {
            std::ofstream f(dataDir() + "/" + eng::Store::kFileName, std::ios::binary);
            f << c.file;
        }
        eng::Store::get().open(dataDir());
        open(3);
        LoadingScreen* s = screen();
        ASSERT_NE(s, nullptr);
        for (int k = 1; k <= kLevelCount; ++k) {
            EXPECT_EQ(LevelValue[k], 0) << "level " << k;
            EXPECT_TRUE(s->levelButtons().level(k).newTag->isVisible()) << "level " << k;
            EXPECT_EQ(s->levelButtons().order[size_t(k - 1)], k);
            EXPECT_NEAR(s->levelButtons().button(k)->getPositionX(), 126.47f + 252.94f * float(k - 1), 0.01f);
        }
        ASSERT_TRUE(driver->runUntil([&] { return driver->sceneName() == "View3"; }, 12.0));
        EXPECT_EQ(stored(3), 1);
        // The file written is whole again: a fresh read finds the count.
        eng::Store::get().clearMemory();
        eng::Store::get().open(dataDir());
        EXPECT_EQ(levelPlayCount(3), 1);
    }
}

// ---------------- from a finished bath to the next level ----------------

// Plays a runner script's touches and waits on the driver (screenshots and dumps are left out).
void playScript(eng::HeadlessDriver& d, const std::string& path) {
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string cmd;
        if (!(words >> cmd)) continue;
        float x = 0, y = 0;
        if (cmd == "wait") {
            double s = 0;
            words >> s;
            d.seconds(s);
        } else if (cmd == "tap" && words >> x >> y) {
            d.tap({x, y});
        } else if (cmd == "press" && words >> x >> y) {
            d.press({x, y});
        } else if (cmd == "move" && words >> x >> y) {
            d.move({x, y});
        } else if (cmd == "release" && words >> x >> y) {
            d.release({x, y});
        } else if (cmd != "screenshot" && cmd != "dump") {
            FAIL() << path << ":" << lineNo << ": " << line;
        }
    }
}

TEST_F(LoadingScreenTest, BathFinishedByTouchesLeadsThroughThisScreenToTheMakeUp) {
    // The real bath, and the real make-up once it exists.
    useRealScreen("View1");
    useRealScreen("View2");
    RSCENENO = 1;
    ASSERT_NE(startScreen("View1"), nullptr);
    const std::filesystem::path scripts = std::filesystem::path(FLORIMBO_PLAY_SCRIPTS);
    playScript(*driver, (scripts / "bath_playthrough.script").string());
    ASSERT_EQ(driver->sceneName(), "View1");
    auto* bath = dynamic_cast<ActivityFrame*>(driver->scene()->getChildren().front().get());
    ASSERT_NE(bath, nullptr);
    eng::Sprite* next = bath->nextButton();
    ASSERT_NE(next->getPosition(), kHiddenPosition) << "the bath did not reach its end";
    const eng::Rect box = next->getBoundingBox();
    clearTrace();
    driver->tap(bath->convertToWorldSpace({box.midX(), box.midY()}));
    EXPECT_EQ(LEVEL_NO, 1);
    ASSERT_TRUE(driver->runUntil([&] { return driver->sceneName() == "LoadingScreen"; }, 1.0));
    EXPECT_EQ(sceneChanges().front(), "replace LoadingScreen");
    ASSERT_TRUE(driver->runUntil([&] { return driver->sceneName() == "View2"; }, 12.0));
    EXPECT_EQ(stored(1), 1);  // the loading table opens the make-up for level 1, and counts level 1
}

}  // namespace
