// The title screen: entry timings and the guard, the sound switch, the icon ad and Back.
#include <gtest/gtest.h>

#include <algorithm>

#include "bridge/desktop_host.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/particles.h"
#include "menus/main_screen.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"
#include "toolkit/buttons.h"
#include "toolkit/generator_class2.h"

namespace {

class MainScreenTest : public GameTest {
protected:
    MainScreen* screen() const {
        eng::Scene* s = driver->scene();
        if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<MainScreen*>(s->getChildren().front().get());
    }
    void start() {
        ASSERT_NE(startScreen("MainScreen"), nullptr);
        ASSERT_NE(screen(), nullptr);
    }
    // The screen point over a node's centre (the layer is scaled, so go through world space).
    eng::Vec2 centreOf(const eng::Node* n) const { return n->convertToWorldSpace(Gen.GetCenter(n)); }
    void tapOn(const eng::Node* n) { driver->tap(centreOf(n)); }
    int count(const std::vector<std::string>& v, const std::string& s) const {
        return int(std::count(v.begin(), v.end(), s));
    }
};

// Each button is busy until its entry ends: sound 1.2 s, more 1.7 s, play 2.2 s, title 2.5 s.
TEST_F(MainScreenTest, ButtonsTurnReadyWhenTheirEntryEnds) {
    start();
    struct Case {
        const char* name;
        eng::Sprite* (MainScreen::*button)() const;
        double readyAt;
    };
    const Case cases[] = {
        {"sound", &MainScreen::soundButton, 1.2},
        {"more", &MainScreen::moreButton, 1.7},
        {"play", &MainScreen::playButton, 2.2},
        {"title", &MainScreen::title, 2.5},
    };
    const double t0 = driver->time();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Sprite* b = (screen()->*c.button)();
        driver->runUntil([&] { return driver->time() - t0 >= c.readyAt - 2.0 / 60.0; }, 5);
        EXPECT_EQ(b->getOpacity(), 255);
        driver->frames(4);
        EXPECT_EQ(b->getOpacity(), kTitleButtonStates.ready);
    }
}

TEST_F(MainScreenTest, TappingPlayBeforeItHasRisenDoesNothing) {
    start();
    driver->seconds(2.0);
    clearTrace();
    tapOn(screen()->playButton());
    driver->seconds(1.5);
    EXPECT_NE(screen()->playButton()->getOpacity(), kTitleButtonStates.busy);
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_TRUE(hostMethods().empty());
}

TEST_F(MainScreenTest, PlayGoesBusyAndAsksForTheCharacterChoice) {
    // A light stand-in, so the host calls seen are the title's own.
    struct StandIn {
        ScreenFactory saved =
            swapScreenFactory("CharacterSelection", [] { return eng::Scene::create("CharacterSelection"); });
        ~StandIn() { swapScreenFactory("CharacterSelection", saved); }
    } standIn;
    start();
    driver->seconds(2.5);
    clearTrace();
    tapOn(screen()->playButton());
    EXPECT_EQ(screen()->playButton()->getOpacity(), kTitleButtonStates.busy);
    // A burst without the voice: exactly one sound.
    EXPECT_EQ(soundsPlayed().size(), 1u);
    // Every further touch is ignored while play is busy.
    tapOn(screen()->moreButton());
    EXPECT_EQ(count(hostMethods(), "moreApps"), 0);
    driver->seconds(0.8);
    const auto methods = hostMethods();
    ASSERT_FALSE(methods.empty());
    EXPECT_EQ(methods.back(), "showIconAd");  // the icon is hidden on leaving
    // The character choice is asked for with a 0.5 s fade (or logged while it does not exist).
    const auto changes = sceneChanges();
    const bool replaced = count(changes, "replace CharacterSelection") == 1;
    const bool logged = std::any_of(logLines().begin(), logLines().end(), [](const std::string& l) {
        return l.find("CharacterSelection") != std::string::npos;
    });
    EXPECT_TRUE(replaced || logged);
}

TEST_F(MainScreenTest, SoundSwitchOffStopsEverythingOnRestartsTheMusic) {
    start();
    driver->seconds(2.5);
    clearTrace();
    tapOn(screen()->soundButton());
    EXPECT_EQ(MUSIC, 0.0f);
    EXPECT_EQ(screen()->soundButton()->getImageFile(), "MSSoundOff.png");
    ASSERT_FALSE(events("sound").empty());
    EXPECT_EQ(events("sound").back()["op"], "stopAll");
    // The click is started before the switch, so it plays at the volume of the old state.
    {
        const auto sounds = events("sound");
        ASSERT_EQ(sounds.size(), 2u);
        EXPECT_EQ(sounds[0]["file"], "Other button.mp3");
        EXPECT_EQ(sounds[0]["volume"], 1.0);
    }
    EXPECT_EQ(eng::Audio::get().playingCount(), 0);
    EXPECT_EQ(screen()->soundButton()->getOpacity(), kTitleButtonStates.busy);

    driver->seconds(0.8);
    EXPECT_EQ(screen()->soundButton()->getOpacity(), kTitleButtonStates.ready);
    clearTrace();
    tapOn(screen()->soundButton());
    EXPECT_EQ(MUSIC, 1.0f);
    EXPECT_EQ(screen()->soundButton()->getImageFile(), "MSSoundOn.png");
    const auto sounds = events("sound");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["file"], "Other button.mp3");
    EXPECT_EQ(sounds[0]["volume"], 0.0);
    EXPECT_EQ(sounds.back()["file"], "BGMusic.mp3");
    EXPECT_EQ(sounds.back()["loop"], true);
    EXPECT_EQ(sounds.back()["volume"], 1.0);
}

TEST_F(MainScreenTest, SoundButtonWaitsForPlayToBeReady) {
    start();
    driver->seconds(1.5);  // sound ready, play still rising
    tapOn(screen()->soundButton());
    EXPECT_EQ(MUSIC, 1.0f);
}

TEST_F(MainScreenTest, WithSoundOffEntrySoundsAreSkippedButTheTitleSpeaksSilently) {
    MUSIC = 0.0f;
    start();
    EXPECT_EQ(screen()->soundButton()->getImageFile(), "MSSoundOff.png");
    driver->seconds(3);
    const auto sounds = events("sound");
    for (const auto& s : sounds) EXPECT_NE(s["file"], "entry_sfx.mp3");
    auto voice = std::find_if(sounds.begin(), sounds.end(),
                              [](const auto& s) { return s["file"] == "TitleVoice1.mp3"; });
    ASSERT_NE(voice, sounds.end());
    EXPECT_EQ((*voice)["volume"], 0.0);
}

TEST_F(MainScreenTest, EntrySoundsPlayWithSoundOn) {
    start();
    driver->seconds(3);
    EXPECT_EQ(count(soundsPlayed(), "entry_sfx.mp3"), 3);
    EXPECT_EQ(count(soundsPlayed(), "TitleVoice1.mp3"), 1);
}

// The switch is read when each move starts, not when the screen is built: sound rises at 0.5 s,
// more games at 1.0 s and play at 1.5 s.
TEST_F(MainScreenTest, EntrySoundFollowsTheSwitchAtTheStartOfEachMove) {
    struct Case {
        const char* name;
        float atBuild, after075;
        std::vector<double> soundsAt;  // seconds after the screen went on top
    };
    const Case cases[] = {
        {"on throughout", 1.0f, 1.0f, {0.5, 1.0, 1.5}},
        {"switched on after the sound button rose", 0.0f, 1.0f, {1.0, 1.5}},
        {"switched off after the sound button rose", 1.0f, 0.0f, {0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        MUSIC = c.atBuild;
        start();
        const double t0 = driver->time();
        driver->seconds(0.75);
        MUSIC = c.after075;
        driver->seconds(2.0);
        std::vector<double> at;
        for (const auto& e : events("sound")) {
            if (e.value("file", "") == "entry_sfx.mp3") at.push_back(e.value("t", -1.0) - t0);
        }
        ASSERT_EQ(at.size(), c.soundsAt.size());
        for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], c.soundsAt[i], 1.5 / 60.0) << i;
    }
}

// Ready at 254 and swaying at once: +5 degrees after 1 s, -5 after 3 s, back to 0 after 4 s.
TEST_F(MainScreenTest, TitleSwaysFromTheMomentItIsReady) {
    start();
    eng::Sprite* title = screen()->title();
    ASSERT_TRUE(driver->runUntil([&] { return title->getOpacity() == kTitleButtonStates.ready; }, 5));
    const double ready = driver->time();
    EXPECT_NEAR(title->getRotation(), 0.f, 5.f / 60.f + 1e-3);
    const struct {
        double after;
        float degrees;
    } marks[] = {{1.0, 5.f}, {3.0, -5.f}, {4.0, 0.f}};
    for (const auto& m : marks) {
        driver->runUntil([&] { return driver->time() - ready >= m.after - 1e-6; }, 6);
        EXPECT_NEAR(title->getRotation(), m.degrees, 0.05f) << m.after;
    }
}

// The burst sits on the play button at its own centre; after the 0.7 s pulse the icon ad is hidden
// and the character choice replaces the screen with a 0.5 s fade.
TEST_F(MainScreenTest, PlayPressBurstsPulsesThenHidesTheIconAndFades) {
    // A light stand-in, restored however the test ends.
    struct StandIn {
        ScreenFactory saved =
            swapScreenFactory("CharacterSelection", [] { return eng::Scene::create("CharacterSelection"); });
        ~StandIn() { swapScreenFactory("CharacterSelection", saved); }
    } standIn;
    start();
    driver->seconds(2.5);
    clearTrace();
    eng::Sprite* playBtn = screen()->playButton();
    const size_t childrenBefore = playBtn->getChildrenCount();
    tapOn(playBtn);
    const double pressed = driver->time();
    EXPECT_EQ(playBtn->getOpacity(), kTitleButtonStates.busy);
    ASSERT_EQ(playBtn->getChildrenCount(), childrenBefore + 1);
    eng::ParticleSystem* burst = nullptr;
    for (const auto& child : playBtn->getChildren()) {
        if (auto* p = dynamic_cast<eng::ParticleSystem*>(child.get())) burst = p;
    }
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getPosition(), Gen.GetCenter(playBtn));
    EXPECT_EQ(burst->getLocalZOrder(), 50);
    EXPECT_EQ(soundsPlayed().size(), 1u);  // no voice
    EXPECT_TRUE(hostMethods().empty());

    float smallest = playBtn->getScale();
    while (driver->time() - pressed < 0.3) {
        driver->frames(1);
        smallest = std::min(smallest, playBtn->getScale());
    }
    EXPECT_NEAR(smallest, 0.7f, 0.02f);
    EXPECT_TRUE(hostMethods().empty());  // the icon stays until the pulse is over

    ASSERT_TRUE(driver->runUntil([&] { return !events("scene").empty(); }, 2));
    EXPECT_NEAR(driver->time() - pressed, 0.7, 2.0 / 60.0);
    const auto host = events("host");
    ASSERT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0]["method"], "showIconAd");
    EXPECT_EQ(host[0]["args"], nlohmann::json::parse("[0, 1024, 0, 0]"));
    EXPECT_LE(host[0].value("t", 1e9), events("scene")[0].value("t", -1.0));
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"replace CharacterSelection"});
    EXPECT_DOUBLE_EQ(events("scene")[0].value("fade", -1.0), 0.5);
}

TEST_F(MainScreenTest, IconAdSlidesInWhenLoadedElseTheSdkIsAskedToHideIt) {
    {
        start();
        EXPECT_EQ(screen()->adIcon()->getPosition(), eng::Vec2(-366, 188));
        driver->seconds(1.1);
        EXPECT_NEAR(screen()->adIcon()->getPositionX(), 134, 0.01);
        const auto host = events("host");
        auto show =
            std::find_if(host.begin(), host.end(), [](const auto& e) { return e["method"] == "showIconAd"; });
        ASSERT_NE(show, host.end());
        // (134, 257) 100 x 85 on a 768 x 1024 surface: left 84, top 1024 - 299.5 = 724.
        EXPECT_EQ((*show)["args"], nlohmann::json::parse("[84, 724, 100, 85]"));
    }
    TearDown();
    SetUp();
    DesktopHostOptions noIcon;
    noIcon.iconLoaded = false;
    installDesktopHost(noIcon);
    start();
    driver->seconds(1.5);
    EXPECT_EQ(screen()->adIcon()->getPosition(), eng::Vec2(100000, 100000));
    const auto host = events("host");
    auto hide =
        std::find_if(host.begin(), host.end(), [](const auto& e) { return e["method"] == "showIconAd"; });
    ASSERT_NE(hide, host.end());
    EXPECT_EQ((*hide)["args"], nlohmann::json::parse("[0, 1024, 0, 0]"));
}

TEST_F(MainScreenTest, MoreAndSponsorButtonsCallTheHost) {
    start();
    driver->seconds(2.5);
    clearTrace();
    tapOn(screen()->moreButton());
    EXPECT_EQ(screen()->moreButton()->getOpacity(), kTitleButtonStates.busy);
    EXPECT_EQ(count(hostMethods(), "moreApps"), 1);
    EXPECT_EQ(count(soundsPlayed(), "Tap Button.mp3"), 1);
    tapOn(screen()->moreButton());  // busy: nothing
    EXPECT_EQ(count(hostMethods(), "moreApps"), 1);
    driver->seconds(0.8);
    EXPECT_EQ(screen()->moreButton()->getOpacity(), kTitleButtonStates.ready);

    tapOn(screen()->sponsorButton());
    EXPECT_EQ(count(hostMethods(), "showVideoSponsorAdsMethod"), 1);
}

TEST_F(MainScreenTest, TitleTapSpeaksAndHopsThenIsReadyAgain) {
    start();
    driver->seconds(2.6);
    clearTrace();
    tapOn(screen()->title());
    EXPECT_EQ(screen()->title()->getOpacity(), kTitleButtonStates.busy);
    const auto sounds = soundsPlayed();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0], "Other button.mp3");
    EXPECT_EQ(sounds[1], "TitleVoice2.mp3");
    // Two hops of 0.4 s, a pause of 1 s and a fade of 0.1 s.
    driver->seconds(1.7);
    EXPECT_EQ(screen()->title()->getOpacity(), kTitleButtonStates.busy);
    driver->seconds(0.3);
    EXPECT_EQ(screen()->title()->getOpacity(), kTitleButtonStates.ready);
}

TEST_F(MainScreenTest, BackEndsTheApplication) {
    start();
    driver->keyBack();
    driver->frames(2);
    EXPECT_TRUE(eng::Director::get().hasEnded());
    EXPECT_FALSE(events("end").empty());
}

}  // namespace
