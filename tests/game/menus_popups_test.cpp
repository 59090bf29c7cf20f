// The two popups over a running activity (the bath): the level popup of the Game button and the
// ad popup of the Level button and the Back key. What they pause and resume, where their buttons
// lead, their guards, and that opening and closing them leaves nothing behind.
#include <algorithm>
#include <string>
#include <vector>

#include "activities/care/bath.h"
#include "bridge/desktop_host.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/particles.h"
#include "eng/store.h"
#include "eng/texture.h"
#include "menus/ad_popup.h"
#include "menus/popup_level_screen.h"
#include "shell/globals.h"
#include "shell/persistent_keys.h"
#include "support/game_fixture.h"
#include "toolkit/generator_class2.h"

namespace {

class PopupsTest : public GameTest {
protected:
    // The bath with the music playing, as after a normal road.
    View1* startBath() {
        music_ = eng::Audio::get().play("BGMusic.mp3", true, MUSIC);
        eng::Scene* scene = startScreen("View1");
        if (scene == nullptr) return nullptr;
        driver->seconds(3.0);  // past the doors and the first lock
        return static_cast<View1*>(scene->getChildren()[0].get());
    }

    static eng::Vec2 onScreen(const eng::Node* n) {
        const eng::Rect box = n->getBoundingBox();
        return n->getParent()->convertToWorldSpace({box.midX(), box.midY()});
    }

    template <class T>
    T* top(const char* name) {
        if (driver->sceneName() != name) return nullptr;
        return static_cast<T*>(driver->scene()->getChildren()[0].get());
    }

    PopupLevelScreen* openLevelPopup(View1* bath) {
        driver->tap(onScreen(bath->gameButton()));
        driver->frames(1);
        return top<PopupLevelScreen>("PopupLevelScreen");
    }
    Ad_Popup* openAdPopup(View1* bath) {
        driver->tap(onScreen(bath->levelButton()));
        driver->frames(1);
        return top<Ad_Popup>("Ad_Popup");
    }

    static int count(const std::vector<std::string>& v, const std::string& s) {
        return int(std::count(v.begin(), v.end(), s));
    }
    size_t stackSize() const { return eng::Director::get().sceneStack().size(); }
    int soundOps(const std::string& op) const {
        int n = 0;
        for (const auto& e : events("sound")) n += e.value("op", "") == op;
        return n;
    }

    int music_ = 0;
};

// What an activity is doing, read off nodes that are always moving: the header's idle bounce and
// the blinking eyes. Equal snapshots mean nothing ran.
struct Snapshot {
    std::vector<float> values;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(const View1* bath) {
    Snapshot s;
    for (const eng::Sprite* n : {bath->gameButton(), bath->moreButton()}) {
        s.values.push_back(n->getPositionX());
        s.values.push_back(n->getPositionY());
        s.values.push_back(n->getScaleX());
        s.values.push_back(n->getScaleY());
    }
    return s;
}

// Close (level popup) and No and Back (ad popup) go back to the bath exactly where it stood: it
// did not run underneath, the music was paused, and both go on afterwards.
TEST_F(PopupsTest, EveryWayBackResumesTheActivityWhereItStood) {
    struct Case {
        const char* name;
        bool adPopup;
        int way;  // 0 close / No, 1 Back
    };
    const Case cases[] = {
        {"level popup close", false, 0}, {"ad popup No", true, 0}, {"ad popup Back", true, 1}};
    View1* bath = startBath();
    ASSERT_NE(bath, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearTrace();
        eng::Node* popup = nullptr;
        if (c.adPopup)
            popup = openAdPopup(bath);
        else
            popup = openLevelPopup(bath);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(stackSize(), 2u);
        EXPECT_FALSE(eng::Audio::get().isPlaying(music_));
        const Snapshot under = snapshot(bath);
        driver->seconds(3.0);
        EXPECT_EQ(snapshot(bath), under) << "the bath ran under the popup";

        if (!c.adPopup) {
            driver->tap(onScreen(static_cast<PopupLevelScreen*>(popup)->closeButton()));
        } else if (c.way == 0) {
            driver->tap(onScreen(static_cast<Ad_Popup*>(popup)->noButton()));
        } else {
            driver->keyBack();
        }
        driver->frames(1);
        EXPECT_EQ(driver->sceneName(), "View1");
        EXPECT_EQ(stackSize(), 1u);
        EXPECT_TRUE(eng::Audio::get().isPlaying(music_));
        EXPECT_EQ(desktopHostState().banner, DesktopBanner::Top);
        driver->seconds(1.0);
        EXPECT_NE(snapshot(bath), under) << "the bath did not go on";
        driver->seconds(1.0);  // the header's guards clear
    }
}

TEST_F(PopupsTest, YesRestartsTheMusicAndOpensTheLevelListInPlaceOfTheActivity) {
    View1* bath = startBath();
    ASSERT_NE(bath, nullptr);
    Ad_Popup* popup = openAdPopup(bath);
    ASSERT_NE(popup, nullptr);
    clearTrace();
    driver->tap(onScreen(popup->yesButton()));
    driver->frames(2);
    std::vector<std::string> ops;
    for (const auto& e : events("sound")) ops.push_back(e.value("op", "") + " " + e.value("file", ""));
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(ops[0], "uncacheAll ");
    EXPECT_EQ(ops[1], "stopAll ");
    EXPECT_EQ(ops[2], "play BGMusic.mp3");
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"replace LevelScreen"});
    // Nothing pops back to the activity under the list: it is let go.
    EXPECT_EQ(stackSize(), 1u);
    EXPECT_EQ(eng::Director::get().sceneStack()[0]->sceneName(), "LevelScreen");
}

// A level chosen in either popup counts one play, replaces the popup half a second later (letting
// go of the activity under it) and blocks every other way out in between.
TEST_F(PopupsTest, ALevelChosenInAPopupCountsOnePlayAndReplacesThePopup) {
    struct Case {
        bool adPopup;
        int chosen, other;  // both on screen once the list is still
        const char* opens;
    };
    // After the first case level 1 has been played once, so the ad popup's strip puts it last.
    const Case cases[] = {{false, 1, 2, "replace View1"}, {true, 2, 3, "replace View2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adPopup ? "ad popup" : "level popup");
        View1* bath = startBath();
        ASSERT_NE(bath, nullptr);
        const int before = levelPlayCount(c.chosen);
        eng::Node* popup = c.adPopup ? static_cast<eng::Node*>(openAdPopup(bath)) : openLevelPopup(bath);
        ASSERT_NE(popup, nullptr);
        const LevelButtons& b = c.adPopup ? static_cast<Ad_Popup*>(popup)->buttons()
                                          : static_cast<PopupLevelScreen*>(popup)->buttons();
        if (c.adPopup) driver->seconds(2.6);  // the strip glides in locked
        clearTrace();
        driver->tap(onScreen(b.button(c.chosen)));
        EXPECT_EQ(levelPlayCount(c.chosen), before + 1);
        EXPECT_EQ(LEVEL_NO, c.chosen);
        EXPECT_EQ(soundOps("resumeAll"), 1);
        // Everything else is dead now: another level, close / No, Back.
        driver->tap(onScreen(b.button(c.other)));
        if (c.adPopup) {
            driver->tap(onScreen(static_cast<Ad_Popup*>(popup)->noButton()));
        } else {
            driver->tap(onScreen(static_cast<PopupLevelScreen*>(popup)->closeButton()));
        }
        driver->keyBack();
        EXPECT_EQ(levelPlayCount(c.other), 0);
        EXPECT_EQ(LEVEL_NO, c.chosen);
        EXPECT_TRUE(sceneChanges().empty());
        driver->seconds(0.5);
        EXPECT_EQ(sceneChanges(), std::vector<std::string>{c.opens});
        EXPECT_EQ(stackSize(), 1u);
        EXPECT_EQ(levelPlayCount(c.chosen), before + 1);
    }
}

// Opening either popup talks to the host in its own order: the banner goes, the icon ad is placed
// where the SDK has one, and the ad popup asks for its rectangle banner a tenth of a second later.
TEST_F(PopupsTest, OpeningAPopupCallsTheHostInItsOrder) {
    struct Case {
        bool adPopup;
        std::vector<std::string> atOnce, after;
        // The icon box centred on the frame's place, in screen pixels from the top left: the
        // level popup's (640, 146, 100, 82), the ad popup's (630, 587, 100, 82).
        std::vector<int> icon;
    };
    const Case cases[] = {
        {false, {"hideBanner", "isIconLoaded", "showIconAd"}, {}, {590, 837, 100, 82}},
        {true,
         {"hideBanner", "hideBanner", "isIconLoaded", "showIconAd"},
         {"showRectangleBanner"},
         {580, 396, 100, 82}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adPopup ? "ad popup" : "level popup");
        clearTrace();
        eng::Scene* scene = startScreen(c.adPopup ? "Ad_Popup" : "PopupLevelScreen");
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(hostMethods(), c.atOnce);
        const std::vector<nlohmann::json> calls = events("host");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back()["args"].get<std::vector<int>>(), c.icon);
        clearTrace();
        driver->seconds(0.2);
        EXPECT_EQ(hostMethods(), c.after);
        EXPECT_EQ(soundOps("pauseAll"), 0) << "paused once, when built";
    }
}

// A level chosen in the level popup bursts at its thumbnail, where the child sees it, with the
// completion sound and no voice.
TEST_F(PopupsTest, ALevelChosenInTheLevelPopupCelebratesAtItsThumbnail) {
    View1* bath = startBath();
    ASSERT_NE(bath, nullptr);
    PopupLevelScreen* popup = openLevelPopup(bath);
    ASSERT_NE(popup, nullptr);
    eng::Button* chosen = popup->buttons().button(5);
    const eng::Vec2 thumbnail = chosen->convertToWorldSpace(Gen.GetCenter(chosen));
    clearTrace();
    driver->tap(thumbnail);
    const eng::ParticleSystem* burst = nullptr;
    for (const auto& child : popup->getChildren())
        if (auto* p = dynamic_cast<const eng::ParticleSystem*>(child.get());
            p != nullptr && p->getFile().starts_with("EventParticle"))
            burst = p;
    ASSERT_NE(burst, nullptr);
    const eng::Vec2 at = popup->convertToWorldSpace(burst->getPosition());
    EXPECT_NEAR(at.x, thumbnail.x, 0.5f);
    EXPECT_NEAR(at.y, thumbnail.y, 0.5f);
    const std::vector<std::string> sounds = soundsPlayed();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(sounds[0].starts_with("EventCompleteSFX")) << sounds[0];
}

// Yes and No share one ready state: whichever comes first in a frame acts, the other does nothing.
TEST_F(PopupsTest, YesAndNoInOneFrameActOnce) {
    struct Case {
        bool yesFirst;
        std::vector<std::string> changes;
        const char* below;  // Yes puts the list in place of the activity, No pops back to it
    };
    const Case cases[] = {{true, {"replace LevelScreen"}, "LevelScreen"}, {false, {"pop View1"}, "View1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yesFirst ? "Yes, then No" : "No, then Yes");
        View1* bath = startBath();
        ASSERT_NE(bath, nullptr);
        const size_t under = stackSize();
        Ad_Popup* popup = openAdPopup(bath);
        ASSERT_NE(popup, nullptr);
        const eng::Vec2 yes = onScreen(popup->yesButton()), no = onScreen(popup->noButton());
        clearTrace();
        eng::Director& director = eng::Director::get();
        for (eng::Vec2 p : c.yesFirst ? std::vector{yes, no} : std::vector{no, yes}) {
            director.queueTouchAtDesignPoint(eng::TouchPhase::Began, p);
            director.queueTouchAtDesignPoint(eng::TouchPhase::Ended, p);
        }
        driver->frames(2);
        EXPECT_EQ(sceneChanges(), c.changes);
        EXPECT_EQ(stackSize(), under);
        EXPECT_EQ(eng::Director::get().sceneStack()[0]->sceneName(), c.below);
        EXPECT_EQ(count(soundsPlayed(), "BGMusic.mp3"), c.yesFirst ? 1 : 0);
        EXPECT_EQ(count(soundsPlayed(), "Other button.mp3"), 1);
    }
}

TEST_F(PopupsTest, MoreGamesAgainWithinItsGuardIsIgnored) {
    struct Case {
        bool adPopup;
        double guard;
    };
    for (const Case c : {Case{false, 0.7}, Case{true, 0.5}}) {
        SCOPED_TRACE(c.adPopup ? "ad popup" : "level popup");
        View1* bath = startBath();
        ASSERT_NE(bath, nullptr);
        eng::Sprite* more = nullptr;
        if (c.adPopup) {
            Ad_Popup* p = openAdPopup(bath);
            ASSERT_NE(p, nullptr);
            more = p->moreButton();
        } else {
            PopupLevelScreen* p = openLevelPopup(bath);
            ASSERT_NE(p, nullptr);
            more = p->moreButton();
        }
        const int shown = desktopHostState().moreAppsShown;
        const eng::Vec2 at = onScreen(more);
        driver->tap(at);
        EXPECT_EQ(desktopHostState().moreAppsShown, shown + 1);
        driver->seconds(c.guard - 0.15);
        driver->tap(at);
        EXPECT_EQ(desktopHostState().moreAppsShown, shown + 1);
        driver->seconds(0.2);
        driver->tap(at);
        EXPECT_EQ(desktopHostState().moreAppsShown, shown + 2);
    }
}

// Back from the activity opens the ad popup once, however fast it is pressed, and again only
// 0.3 s after the activity is back on top; inside the level popup Back does nothing.
TEST_F(PopupsTest, TheBackKeyOpensTheAdPopupOnceAndNotOverTheLevelPopup) {
    View1* bath = startBath();
    ASSERT_NE(bath, nullptr);
    clearTrace();
    eng::Director::get().queueKey(eng::keys::kBack, true);
    eng::Director::get().queueKey(eng::keys::kBack, false);
    eng::Director::get().queueKey(eng::keys::kBack, true);
    eng::Director::get().queueKey(eng::keys::kBack, false);
    driver->frames(2);
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"push Ad_Popup"});
    // Two Backs in one frame inside the popup pop it, not the bath below.
    eng::Director::get().queueKey(eng::keys::kBack, true);
    eng::Director::get().queueKey(eng::keys::kBack, false);
    eng::Director::get().queueKey(eng::keys::kBack, true);
    eng::Director::get().queueKey(eng::keys::kBack, false);
    driver->frames(2);
    EXPECT_EQ(driver->sceneName(), "View1");
    EXPECT_EQ(stackSize(), 1u);
    driver->seconds(0.2);
    driver->keyBack();
    EXPECT_EQ(count(sceneChanges(), "push Ad_Popup"), 1);
    driver->seconds(0.2);
    driver->keyBack();
    driver->frames(1);
    EXPECT_EQ(count(sceneChanges(), "push Ad_Popup"), 2);
    driver->keyBack();
    driver->frames(1);
    driver->seconds(0.5);

    PopupLevelScreen* levels = openLevelPopup(bath);
    ASSERT_NE(levels, nullptr);
    clearTrace();
    driver->keyBack();
    driver->frames(2);
    EXPECT_EQ(driver->sceneName(), "PopupLevelScreen");
    EXPECT_TRUE(sceneChanges().empty());
}

// However soon the ad popup is left, the rectangle banner it asks for a tenth of a second after
// opening is hidden for good once it is gone, also when the way out falls in the very frame the
// request is due. (Yes is left out: the level list shows a rectangle banner of its own.)
TEST_F(PopupsTest, LeavingTheAdPopupEarlyLeavesNoRectangleBanner) {
    enum class Way { Back, No };
    struct Case {
        const char* name;
        Way way;
    };
    const Case ways[] = {{"Back", Way::Back}, {"No", Way::No}};
    for (const Case& c : ways) {
        // Frames between the opening and the way out: the request falls due in one of them.
        for (int wait = 0; wait <= 8; ++wait) {
            SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(wait) + " frames");
            ASSERT_NE(startBath(), nullptr);
            driver->keyBack();
            Ad_Popup* popup = top<Ad_Popup>("Ad_Popup");
            ASSERT_NE(popup, nullptr);
            driver->frames(wait);
            clearTrace();
            if (c.way == Way::Back)
                driver->keyBack();
            else
                driver->tap(onScreen(popup->noButton()));
            driver->seconds(0.5);
            EXPECT_EQ(driver->sceneName(), "View1");
            EXPECT_FALSE(desktopHostState().rectangleBannerShown);
            const std::vector<std::string> calls = hostMethods();
            const auto hide = std::find(calls.begin(), calls.end(), "rectangleBannerHide");
            ASSERT_NE(hide, calls.end());
            EXPECT_EQ(std::find(hide, calls.end(), "showRectangleBanner"), calls.end())
                << "the banner was asked for after the popup hid it";
        }
    }
}

TEST_F(PopupsTest, OpeningAndClosingAHundredTimesLeavesNothingBehind) {
    View1* bath = startBath();
    ASSERT_NE(bath, nullptr);
    // Textures nothing shows any more are let go first, so the count is of those still held.
    auto texturesHeld = [] {
        eng::TextureCache::get().releaseUnused();
        return eng::TextureCache::get().count();
    };
    size_t nodes = 0, textures = 0;
    for (int i = 0; i < 100; ++i) {
        const bool adPopup = i % 2 == 1;
        eng::Node* popup = adPopup ? static_cast<eng::Node*>(openAdPopup(bath)) : openLevelPopup(bath);
        ASSERT_NE(popup, nullptr) << "round " << i;
        if (adPopup)
            driver->tap(onScreen(static_cast<Ad_Popup*>(popup)->noButton()));
        else
            driver->tap(onScreen(static_cast<PopupLevelScreen*>(popup)->closeButton()));
        driver->frames(1);
        ASSERT_EQ(driver->sceneName(), "View1") << "round " << i;
        driver->seconds(0.8);  // Game and Level ready again
        if (i == 1) {
            nodes = driver->all().size();
            textures = texturesHeld();
        }
    }
    EXPECT_EQ(stackSize(), 1u);
    EXPECT_LE(driver->all().size(), nodes);
    EXPECT_LE(texturesHeld(), textures);
}

// The ad popup's layout follows ToolPosI5 and the orientation it finds when it opens.
TEST_F(PopupsTest, AdPopupLayoutFollowsTheOffsetAndTheOrientation) {
    struct Case {
        eng::Size surface;
        int tool;
        eng::Vec2 background;
        float buttonsY, sponsorY;
    };
    const Case cases[] = {
        {{768, 1024}, 120, {384, 512}, 270, 600},
        {{768, 1024}, 0, {384, 512}, 330, 720},
        {{1024, 768}, 120, {512, 384}, 270, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.surface.width << "x" << c.surface.height << " T " << c.tool);
        setSurface(c.surface);
        ToolPosI5 = c.tool;
        DesktopHostOptions noIcon;
        noIcon.iconLoaded = false;
        installDesktopHost(noIcon);
        eng::Scene* scene = startScreen("Ad_Popup");
        ASSERT_NE(scene, nullptr);
        auto* p = static_cast<Ad_Popup*>(scene->getChildren()[0].get());
        EXPECT_EQ(WinSize.width, c.surface.width);
        EXPECT_EQ(p->background()->getPosition(), c.background);
        for (eng::Sprite* b : {p->yesButton(), p->noButton(), p->moreButton()})
            EXPECT_FLOAT_EQ(b->getPositionY(), c.buttonsY);
        EXPECT_FLOAT_EQ(p->sponsorButton()->getPositionY(), c.sponsorY);
        // No icon ad loaded: the frame stays off-screen.
        EXPECT_EQ(p->adIcon()->getPosition(), eng::Vec2(2000, 2000));
    }
}

TEST_F(PopupsTest, LevelPopupKnobFollowsTheListWithinItsTrack) {
    struct Case {
        double percent;
        float y;
    };
    const Case cases[] = {{0, 643}, {100, 363}, {50, 503}, {-2, 646}, {110, 340}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(PopupLevelScreen::knobY(c.percent), c.y) << c.percent;

    // Level 5 played twice, every other level never: level 5 takes the last slot.
    eng::Store::get().setInt("LevelPlay5", 2);
    eng::Scene* scene = startScreen("PopupLevelScreen");
    ASSERT_NE(scene, nullptr);
    auto* p = static_cast<PopupLevelScreen*>(scene->getChildren()[0].get());
    const PerLevel<eng::Vec2> slots = PopupLevelScreen::gridPositions();
    EXPECT_EQ(p->buttons().button(5)->getPosition(), slots[9]);
    EXPECT_EQ(p->buttons().button(1)->getPosition(), slots[0]);
    EXPECT_EQ(p->buttons().button(6)->getPosition(), slots[4]);
    EXPECT_EQ(p->buttons().button(10)->getPosition(), slots[8]);
    EXPECT_NEAR(slots[0].x, 200.1f, 1e-3f);
    EXPECT_NEAR(slots[0].y, 774.245f, 1e-3f);
    EXPECT_NEAR(slots[9].y, 102.035f, 1e-3f);
}

}  // namespace
