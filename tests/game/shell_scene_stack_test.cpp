// The scene stack over long play: the ways through the game that leave a scene nothing can pop
// back to (a level chosen in either popup, the ad popup's Yes, Play on a title pushed over the
// character choice) let go of it, so going round them for a long time holds no more than going
// round them once. A popup's covered activity stays while the popup is up.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "activities/care/garden.h"
#include "activities/frame/activity_frame.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/random.h"
#include "eng/store.h"
#include "eng/texture.h"
#include "eng/trace.h"
#include "menus/ad_popup.h"
#include "menus/character_selection.h"
#include "menus/level_screen.h"
#include "menus/loading_screen.h"
#include "menus/main_screen.h"
#include "menus/popup_level_screen.h"
#include "shell/globals.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"
#include "toolkit/generator_class2.h"

namespace {

size_t nodesUnder(const eng::Node* n) {
    size_t count = 1;
    for (const auto& c : n->getChildren()) count += nodesUnder(c.get());
    return count;
}

// What the whole stack holds at one moment.
struct Held {
    size_t nodes = 0, imageBytes = 0, soundBytes = 0;
};

class SceneStackTest : public GameTest {
protected:
    template <class T>
    T* top() const {
        eng::Scene* s = driver->scene();
        if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<T*>(s->getChildren().front().get());
    }
    static eng::Vec2 onScreen(const eng::Node* n) {
        const eng::Rect box = n->getBoundingBox();
        return n->getParent()->convertToWorldSpace({box.midX(), box.midY()});
    }
    // Runs frame by frame, noting the deepest stack seen.
    void run(double seconds) {
        const int frames = int(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            driver->frames(1);
            deepest = std::max(deepest, eng::Director::get().getSceneCount());
        }
    }
    void tapAndRun(const eng::Node* n, double seconds) {
        ASSERT_NE(n, nullptr);
        driver->tap(onScreen(n));
        run(seconds);
    }
    static Held held() {
        eng::TextureCache::get().releaseUnused();
        Held h;
        for (const auto& s : eng::Director::get().sceneStack()) h.nodes += nodesUnder(s.get());
        h.imageBytes = eng::TextureCache::get().heldBytes();
        h.soundBytes = eng::Audio::get().decodedBytes();
        return h;
    }
    // Every level unplayed again, so the popups' lists keep level 1 in their first slot.
    static void forgetPlays() {
        for (int k = 1; k <= 10; ++k) eng::Store::get().setInt("LevelPlay" + std::to_string(k), 0);
    }

    // The garden started afresh with its flute tune playing; null (and a failure) if it is not.
    View5* gardenWithItsTune(int& tune) {
        tune = -1;
        forgetPlays();
        if (startScreen("View5") == nullptr) return nullptr;
        auto* garden = top<View5>();
        if (garden == nullptr || !driver->runUntil([&] { return !garden->contentLocked(); }, 12.0))
            return nullptr;
        driver->tap(garden->convertToWorldSpace({View5::kFluteArea.midX(), View5::kFluteArea.midY()}));
        run(1.0);
        tune = garden->fluteTuneId();
        return garden;
    }

    size_t deepest = 0;
};

// One round of each loop ends on the screen it started from, settled (header ready, list still).
struct Loop {
    const char* name;
    const char* startScreen;
    std::function<void()> round;
};

TEST_F(SceneStackTest, FiftyRoundsOfEachLoopHoldWhatOneRoundHolds) {
    // The bath's header, then what each popup or screen needs before it takes a tap.
    auto activity = [this] { return top<ActivityFrame>(); };
    const Loop loops[] = {
        {"a level chosen in the level popup", "View1",
         [&] {
             tapAndRun(activity()->gameButton(), 0.1);
             auto* popup = top<PopupLevelScreen>();
             ASSERT_NE(popup, nullptr);
             tapAndRun(popup->buttons().button(1), 3.0);
         }},
        {"a level chosen in the ad popup", "View1",
         [&] {
             tapAndRun(activity()->levelButton(), 2.6);  // the strip glides in locked
             auto* popup = top<Ad_Popup>();
             ASSERT_NE(popup, nullptr);
             tapAndRun(popup->buttons().button(1), 3.0);
         }},
        {"Yes in the ad popup, then a level in the list", "View1",
         [&] {
             tapAndRun(activity()->levelButton(), 0.2);
             auto* popup = top<Ad_Popup>();
             ASSERT_NE(popup, nullptr);
             tapAndRun(popup->yesButton(), 2.7);  // the list glides in locked
             auto* list = top<LevelScreen>();
             ASSERT_NE(list, nullptr);
             tapAndRun(list->thumbnails().button(1), 3.0);
         }},
        {"Back on the character choice, then Play on the title", "CharacterSelection",
         [&] {
             driver->keyBack();
             run(2.6);  // the title's buttons come in
             auto* title = top<MainScreen>();
             ASSERT_NE(title, nullptr);
             tapAndRun(title->playButton(), 2.5);
         }},
    };
    for (const Loop& loop : loops) {
        SCOPED_TRACE(loop.name);
        forgetPlays();
        ASSERT_NE(startScreen(loop.startScreen), nullptr);
        run(3.0);
        deepest = 0;
        Held second;
        for (int round = 1; round <= 50; ++round) {
            // Every round draws the same random numbers, so it builds and plays the same things.
            eng::Random::shared().seed(kSeed);
            forgetPlays();
            loop.round();
            if (HasFatalFailure()) return;
            ASSERT_EQ(driver->sceneName(), loop.startScreen) << "round " << round;
            if (round == 2) second = held();
        }
        const Held last = held();
        EXPECT_LE(deepest, 2u);
        EXPECT_EQ(eng::Director::get().getSceneCount(), 1u);
        EXPECT_LE(last.nodes, second.nodes);
        EXPECT_LE(last.imageBytes, second.imageBytes);
        EXPECT_LE(last.soundBytes, second.soundBytes);
    }
}

// The garden's tune is paused under a popup; once a level chosen there (or Yes) has let go of the
// garden, nothing brings the tune back: not the popup's resume, not the host's background and
// foreground.
TEST_F(SceneStackTest, APausedTuneOfALetGoSceneNeverPlaysAgain) {
    struct Case {
        const char* name;
        bool adPopup;
        bool yes;
    };
    const Case cases[] = {
        {"level popup, a level", false, false},
        {"ad popup, a level", true, false},
        {"ad popup, Yes", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int tune = -1;
        auto* garden = gardenWithItsTune(tune);
        ASSERT_NE(garden, nullptr);
        ASSERT_GT(tune, 0);
        ASSERT_TRUE(eng::Audio::get().isPlaying(tune));

        tapAndRun(c.adPopup ? garden->levelButton() : garden->gameButton(), c.adPopup ? 2.6 : 0.2);
        ASSERT_TRUE(eng::Audio::get().isPaused(tune));
        if (c.yes) {
            auto* popup = top<Ad_Popup>();
            ASSERT_NE(popup, nullptr);
            tapAndRun(popup->yesButton(), 1.0);
        } else {
            const LevelButtons& b =
                c.adPopup ? top<Ad_Popup>()->buttons() : top<PopupLevelScreen>()->buttons();
            tapAndRun(b.button(1), 1.0);
        }
        EXPECT_EQ(eng::Director::get().getSceneCount(), 1u);
        EXPECT_FALSE(eng::Audio::get().isPlaying(tune));
        EXPECT_FALSE(eng::Audio::get().isPaused(tune));
        // What the program does as the host goes to the background and comes back.
        eng::Audio::get().pauseAll();
        eng::Audio::get().resumeAll();
        run(1.0);
        EXPECT_FALSE(eng::Audio::get().isPlaying(tune));
    }
}

// What the level chosen in a popup finds when it is built: the popup alone, the activity under it
// and the images only that activity showed already gone, so the two activities are never held at
// once.
struct AtBuild {
    size_t scenes = 0;
    bool bathImageCached = true;
};
AtBuild gAtBuild;
ScreenFactory gRealMakeUp = nullptr;
eng::Ref<eng::Scene> makeUpNotingWhatIsHeld() {
    gAtBuild.scenes = eng::Director::get().getSceneCount();
    gAtBuild.bathImageCached = eng::TextureCache::get().find("V1BG1.png") != nullptr;
    return gRealMakeUp();
}

TEST_F(SceneStackTest, TheActivityUnderAPopupGoesBeforeTheChosenLevelIsBuilt) {
    // As the game's launch sets it: images go with the last scene that showed them.
    eng::Director::get().setSceneDropHandler([] { eng::TextureCache::get().releaseUnused(); });
    for (const bool adPopup : {false, true}) {
        SCOPED_TRACE(adPopup ? "ad popup" : "level popup");
        forgetPlays();
        ASSERT_NE(startScreen("View1"), nullptr);
        run(3.0);
        ASSERT_NE(eng::TextureCache::get().find("V1BG1.png"), nullptr);
        tapAndRun(adPopup ? top<ActivityFrame>()->levelButton() : top<ActivityFrame>()->gameButton(),
                  adPopup ? 2.6 : 0.2);
        const LevelButtons& b = adPopup ? top<Ad_Popup>()->buttons() : top<PopupLevelScreen>()->buttons();
        gAtBuild = {};
        gRealMakeUp = swapScreenFactory("View2", &makeUpNotingWhatIsHeld);
        tapAndRun(b.button(2), 1.0);
        swapScreenFactory("View2", gRealMakeUp);
        EXPECT_EQ(driver->sceneName(), "View2");
        EXPECT_EQ(gAtBuild.scenes, 1u) << "the bath was still under the popup";
        EXPECT_FALSE(gAtBuild.bathImageCached) << "the bath's background was still held";
    }
    eng::Director::get().setSceneDropHandler(nullptr);
}

// What a screen that takes over without a fade finds when it is built: the pixels only the screen
// that asked for it held already gone, so the two screens' images are never held at once (the loading
// screen's previews while the vine game decodes its backdrops was the whole road's peak).
struct TakeOverAtBuild {
    bool built = false;
    bool oldImageCached = true;
    size_t heldBytes = 0;
};
TakeOverAtBuild gTakeOver;
const char* gOldImage = nullptr;
ScreenFactory gRealTarget = nullptr;
eng::Ref<eng::Scene> targetNotingWhatIsHeld() {
    gTakeOver.built = true;
    gTakeOver.oldImageCached = eng::TextureCache::get().find(gOldImage) != nullptr;
    gTakeOver.heldBytes = eng::TextureCache::get().heldBytes();
    return gRealTarget();
}

TEST_F(SceneStackTest, AScreenThatTakesOverWithoutAFadeBuildsWithNoneOfTheOldOnesPixelsHeld) {
    eng::Director::get().setSceneDropHandler([] { eng::TextureCache::get().releaseUnused(); });
    struct Case {
        const char* what;
        const char* from;
        const char* oldImage;
        const char* target;
        int levelNo;
        std::function<void()> leave;  // on the started screen, until it has asked
    } cases[] = {
        {"loading screen, bar full", "LoadingScreen", "LoadingBG.png", "View8", 8, [this] { run(10.4); }},
        {"loading screen, a thumbnail", "LoadingScreen", "LoadingBG.png", "View7", 4,
         [this] {
             run(3.0);
             auto* s = top<LoadingScreen>();
             ASSERT_NE(s, nullptr);
             s->OnButtonClick(s->levelButtons().button(7), eng::WidgetTouch::Ended);
         }},
        {"level list, a thumbnail", "LevelScreen", "LSBG1.png", "View1", 1,
         [this] {
             run(3.0);
             auto* s = top<LevelScreen>();
             ASSERT_NE(s, nullptr);
             s->OnButtonClick(s->thumbnails().button(1), eng::WidgetTouch::Ended);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetPlays();
        LEVEL_NO = c.levelNo;
        ASSERT_NE(startScreen(c.from), nullptr);
        c.leave();
        const size_t oldHeld = held().imageBytes;
        ASSERT_NE(eng::TextureCache::get().find(c.oldImage), nullptr);
        gTakeOver = {};
        gOldImage = c.oldImage;
        gRealTarget = swapScreenFactory(c.target, &targetNotingWhatIsHeld);
        run(1.0);
        swapScreenFactory(c.target, gRealTarget);
        EXPECT_EQ(driver->sceneName(), c.target);
        ASSERT_TRUE(gTakeOver.built);
        EXPECT_FALSE(gTakeOver.oldImageCached) << c.oldImage << " was still held";
        // Old + new would be held at once otherwise.
        EXPECT_LT(gTakeOver.heldBytes, oldHeld / 10) << "held " << gTakeOver.heldBytes << " of " << oldHeld;
    }
    eng::Director::get().setSceneDropHandler(nullptr);
}

// Through a fade the old screen stays to draw, but what only it shows lets its pixels go before
// the next screen builds: the vine game's Next does not hold its backdrops while the loading
// screen decodes its previews, and the vine game still draws its own picture while it fades out.
// A replay builds the same screen, which takes the images over without decoding them again.
TEST_F(SceneStackTest, AScreenFadingOutForGoodHoldsNoPixelsOfItsOwnWhileTheNextBuilds) {
    eng::Director::get().setSceneDropHandler([] { eng::TextureCache::get().releaseUnused(); });
    struct Case {
        const char* what;
        const char* target;
        std::function<void()> leave;
        bool backdropKept;
    } cases[] = {
        {"Next to the loading screen", "LoadingScreen", [] { navigate(Route::LoadingFromActivityNext); },
         false},
        {"Replay", "View8", [] { replayActivity("View8"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetPlays();
        LEVEL_NO = 8;
        ASSERT_NE(startScreen("View8"), nullptr);
        run(1.0);
        // Not held here: a holder outside the scene would keep its pixels. It lives until the fade ends.
        const eng::Texture* backdrop = eng::TextureCache::get().find("V8BG1.png");
        ASSERT_NE(backdrop, nullptr);
        const std::vector<uint8_t> backdropPixels = backdrop->pixels();
        const size_t oldHeld = held().imageBytes;
        const size_t readBefore = eng::TextureCache::get().imagesRead();
        gTakeOver = {};
        gOldImage = "V8BG1.png";
        gRealTarget = swapScreenFactory(c.target, &targetNotingWhatIsHeld);
        c.leave();
        swapScreenFactory(c.target, gRealTarget);
        ASSERT_TRUE(gTakeOver.built);
        EXPECT_EQ(gTakeOver.oldImageCached, c.backdropKept);
        EXPECT_EQ(backdrop->pixelsDropped(), !c.backdropKept);
        if (c.backdropKept) {
            EXPECT_EQ(eng::TextureCache::get().imagesRead(), readBefore) << "the replay decoded again";
        } else {
            EXPECT_LT(gTakeOver.heldBytes, oldHeld / 4)
                << "held " << gTakeOver.heldBytes << " of " << oldHeld;
        }
        // The first half of the fade draws the old screen, from the same pixels.
        run(0.1);
        EXPECT_EQ(driver->sceneName(), c.target);
        EXPECT_EQ(backdrop->pixels(), backdropPixels);
        run(1.0);
    }
    eng::Director::get().setSceneDropHandler(nullptr);
}

// The garden's tune, playing again once a level is chosen in a popup over it, stops in the frame
// the new activity comes, after it, as when the garden stayed under it.
TEST_F(SceneStackTest, TheLetGoGardensTuneStopsAfterTheNewActivityComes) {
    int tune = -1;
    auto* garden = gardenWithItsTune(tune);
    ASSERT_NE(garden, nullptr);
    ASSERT_GT(tune, 0);
    tapAndRun(garden->gameButton(), 0.2);
    auto* popup = top<PopupLevelScreen>();
    ASSERT_NE(popup, nullptr);
    clearTrace();
    tapAndRun(popup->buttons().button(1), 1.0);
    std::vector<std::string> order;
    double replacedAt = -1, stoppedAt = -2;
    for (const std::string& line : eng::Trace::get().lines()) {
        const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_object()) continue;
        if (e.value("ev", "") == "scene") {
            order.push_back("scene " + e.value("op", "") + " " + e.value("name", ""));
            replacedAt = e.value("t", 0.0);
        } else if (e.value("ev", "") == "sound" && e.value("op", "") == "stop" && e.value("id", 0) == tune) {
            order.push_back("stop tune");
            stoppedAt = e.value("t", 0.0);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"scene replace View1", "stop tune"}));
    EXPECT_DOUBLE_EQ(stoppedAt, replacedAt);
    EXPECT_FALSE(eng::Audio::get().isPlaying(tune));
}

}  // namespace
