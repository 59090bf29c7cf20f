// The start sequence, the native entry point, the application object's life and the host's
// background and foreground.
#include <algorithm>
#include <string>
#include <vector>

#include "eng/audio.h"
#include "eng/director.h"
#include "eng/log.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "florimbo.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"

namespace {

// Runs the program from its native entry point to its first scene, then through replacement,
// destruction and a stay in the background. The empty screen registered here plays no sound of its
// own, so the sound events recorded at launch belong to the start sequence. Tests call nativeMain
// and onLaunch themselves or use the fixture's launch, step frames through the driver, then read
// back events, log lines and the audio and director singletons. That state outlives a single case,
// so tests that start several times reset it in between.
class ShellFirstScreen : public eng::Layer {
public:
    static eng::Ref<eng::Scene> createScene() {
        return eng::wrapInScene(eng::make<ShellFirstScreen>().get());
    }
    const char* className() const override { return "ShellFirstScreen"; }
};
// Registration lets the tests name this screen in startScreen; a name that is not registered makes
// onLaunch return false, as a test below shows.
FLORIMBO_SCREEN(ShellFirstScreen);

using StartTest = GameTest;

struct SurfaceCase {
    eng::Size surface;
    bool designSet;
    eng::Size visibleAfter;  // the design size, or the surface when none is set
};

class StartSurfaceTest : public GameTest, public ::testing::WithParamInterface<SurfaceCase> {};

// The two sizes part ways on purpose: a 1080x1920 surface is laid out as 768x1024, yet WinSize,
// ResolutionSize and the device height keep 1080x1920. The banner's share of the screen is worked
// out from those device pixels.
TEST_P(StartSurfaceTest, DesignSizeFollowsTheSurfaceAndWinSizeKeepsPixels) {
    const SurfaceCase c = GetParam();
    setSurface(c.surface);
    const eng::Director& d = eng::Director::get();
    EXPECT_EQ(d.hasDesignSize(), c.designSet);
    EXPECT_EQ(d.getVisibleSize(), c.visibleAfter);
    // Read before the design size was set: the surface in device pixels.
    EXPECT_EQ(WinSize, c.surface);
    EXPECT_EQ(ResolutionSize, c.surface);
    EXPECT_EQ(Device_Resosultion_Height, c.surface.height);
}

// 1025x1024 is landscape by a single pixel and already gets the 1024x768 design size. Only the
// exact square gets none, so its visible size is the surface itself.
INSTANTIATE_TEST_SUITE_P(Surfaces, StartSurfaceTest,
                         ::testing::Values(SurfaceCase{{768, 1024}, true, {768, 1024}},
                                           SurfaceCase{{1080, 1920}, true, {768, 1024}},
                                           SurfaceCase{{1920, 1080}, true, {1024, 768}},
                                           SurfaceCase{{1025, 1024}, true, {1024, 768}},
                                           SurfaceCase{{800, 800}, false, {800, 800}}),
                         [](const ::testing::TestParamInfo<SurfaceCase>& info) {
                             return "Surface" + std::to_string(int(info.param.surface.width)) + "x" +
                                    std::to_string(int(info.param.surface.height));
                         });

TEST_F(StartTest, DisplaySettings) {
    const eng::Director& d = eng::Director::get();
    EXPECT_EQ(d.getWindowTitle(), "Florimbo");
    // The expected value is divided in float and then widened. A plain double 1.0 / 60.0 differs
    // from it by far more than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(d.getFrameInterval(), static_cast<double>(1.0f / 60.0f));
}

TEST_F(StartTest, PlatformOffsets) {
    // The fixture has run the display set-up as on Android.
    EXPECT_TRUE(iPhone5);
    EXPECT_EQ(BtnPosI5, 130);
    EXPECT_EQ(ToolPosI5, 130);

    struct Case {
        eng::Platform platform;
        bool compensation;
        int offset;
    };
    for (const Case c : {Case{eng::Platform::Android, true, 130}, Case{eng::Platform::Desktop, false, 0}}) {
        // Without the reset, a desktop set-up that left the offsets untouched would still show the
        // 130 of the Android case. The platform is set before setUpDisplay because the result
        // depends on it.
        resetGlobalsForTests();
        eng::Director::get().setPlatform(c.platform);
        GameApplication::setUpDisplay();
        EXPECT_EQ(iPhone5, c.compensation);
        EXPECT_EQ(BtnPosI5, c.offset);
        EXPECT_EQ(ToolPosI5, c.offset);
    }
}

TEST_F(StartTest, LaunchStartsTheMusicAndRunsTheFirstScreen) {
    eng::Program* app = florimbo::nativeMain({.startScreen = "ShellFirstScreen"});
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->onLaunch());
    driver->frames(1);

    const auto sounds = events("sound");
    ASSERT_EQ(sounds.size(), 1u);
    // The defaults passed to value() differ from what is expected, so a missing key fails the
    // check instead of passing for the right answer.
    EXPECT_EQ(sounds[0].value("op", ""), "play");
    EXPECT_EQ(sounds[0].value("file", ""), "BGMusic.mp3");
    EXPECT_EQ(sounds[0].value("loop", false), true);
    EXPECT_DOUBLE_EQ(sounds[0].value("volume", -1.0), 1.0);

    const auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].value("op", ""), "run");
    EXPECT_EQ(scenes[0].value("name", ""), "ShellFirstScreen");
    EXPECT_FALSE(scenes[0].contains("fade"));
    EXPECT_EQ(driver->sceneName(), "ShellFirstScreen");
}

// With sound heard (SDL's dummy driver standing in for a sound card), the music streams from its
// file rather than being decoded whole, and the samples a screen's sounds were decoded into go
// with that screen once nothing plays them.
TEST_F(StartTest, TheMusicStreamsAndSamplesGoWithTheirScreen) {
    // SDL reads this variable when its audio starts, so it has to be set before init.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::Audio& audio = eng::Audio::get();
    audio.init(false);
    if (audio.isSilent()) {
        unsetenv("SDL_AUDIODRIVER");
        GTEST_SKIP() << "no dummy sound device";
    }
    launch({.startScreen = "ShellFirstScreen"});
    driver->frames(2);
    // The pack's music decodes to 3.8 MB; streamed, its 0.3 MB file is all there is.
    const size_t musicOnly = audio.decodedBytes();
    EXPECT_GT(musicOnly, 0u);
    // The bound of 1 MiB lies between the 0.3 MB file and the 3.8 MB of decoded music, so it tells
    // streaming from decoding.
    EXPECT_LT(musicOnly, size_t(1) << 20);

    const int effect = audio.play("Level Complete particle.mp3");
    EXPECT_GT(audio.decodedBytes(), musicOnly);
    // The effect must have ended before the scene is replaced, since samples still playing would
    // not be released and the final count would stay higher.
    driver->seconds(2.0);
    EXPECT_FALSE(audio.isPlaying(effect));
    eng::Director::get().replaceScene(ShellFirstScreen::createScene());
    driver->frames(2);
    EXPECT_EQ(audio.decodedBytes(), musicOnly);
    EXPECT_EQ(driver->sceneName(), "ShellFirstScreen");

    // The audio object is shared by the whole process, so its mode and the environment are put
    // back for the tests that follow.
    audio.init(true);
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(StartTest, MusicStartsAtTheSoundSwitchVolume) {
    MUSIC = 0.0f;
    launch({.startScreen = "ShellFirstScreen"});
    const auto sounds = events("sound");
    ASSERT_EQ(sounds.size(), 1u);
    // Music that is switched off is still started, at volume 0, so one play event is expected. The
    // default of -1 keeps a missing volume from reading as silence.
    EXPECT_DOUBLE_EQ(sounds[0].value("volume", -1.0), 0.0);
}

TEST_F(StartTest, DefaultFirstScreenIsTheStartLoadingScreen) {
    auto* app = static_cast<GameApplication*>(florimbo::nativeMain({}));
    EXPECT_EQ(app->firstScreen(), "LoadingScreenStart");
}

TEST_F(StartTest, MissingFirstScreenLogsAndRunsNothing) {
    eng::Program* app = florimbo::nativeMain({.startScreen = "NoSuchScreen"});
    ASSERT_NE(app, nullptr);
    EXPECT_FALSE(app->onLaunch());
    driver->frames(2);
    EXPECT_TRUE(events("scene").empty());
    EXPECT_EQ(eng::Director::get().getRunningScene(), nullptr);
    const auto& logs = logLines();
    EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& l) {
        return l.find("NoSuchScreen") != std::string::npos;
    }));
    // The music still plays: the start sequence went on.
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"BGMusic.mp3"});
}

TEST_F(StartTest, EntryPointWritesOneDebugLineUnderMain) {
    std::vector<std::pair<eng::LogPriority, std::string>> mainLines;
    eng::setLogSink([&](eng::LogPriority p, std::string_view tag, std::string_view message) {
        if (tag == "_main") mainLines.emplace_back(p, std::string(message));
    });
    launch({.startScreen = "ShellFirstScreen"});
    driver->frames(3);
    // The sink holds a reference to mainLines, so it is removed before that vector goes out of
    // scope, and before an assertion can leave the test early.
    eng::setLogSink(nullptr);
    ASSERT_EQ(mainLines.size(), 1u);
    EXPECT_EQ(mainLines[0].first, eng::LogPriority::Debug);
    EXPECT_NE(mainLines[0].second.find("nativeMain"), std::string::npos);
}

TEST_F(StartTest, StartOptionsSetCharacterAndLevel) {
    florimbo::nativeMain({.startScreen = "", .character = 3, .level = 7});
    EXPECT_EQ(RSCENENO, 3);
    EXPECT_EQ(LEVEL_NO, 7);

    // Zero keeps the values; out-of-range values are refused.
    for (const auto& [character, level] : std::vector<std::pair<int, int>>{{0, 0}, {4, 12}, {-1, -3}}) {
        // The reset clears the 3 and 7 set above, so 1 and 0 can only be the starting values. A
        // refused number leaves them alone; it is not pulled to the nearest valid one, or
        // character 4 would not end as 1.
        resetGlobalsForTests();
        florimbo::nativeMain({.startScreen = "", .character = character, .level = level});
        EXPECT_EQ(RSCENENO, 1) << character;
        EXPECT_EQ(LEVEL_NO, 0) << level;
    }
}

// The image files the running scene's sprites show.
std::vector<std::string> shownFiles(const eng::HeadlessDriver& driver) {
    std::vector<std::string> files;
    for (eng::Node* n : driver.all())
        if (auto* s = dynamic_cast<eng::Sprite*>(n); s && !s->getImageFile().empty())
            files.push_back(s->getImageFile());
    // std::unique drops only neighbouring duplicates, so the list is sorted first. The caller's
    // binary_search relies on the same order.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

TEST_F(StartTest, ImagesGoWithTheLastScreenThatShowedThem) {
    struct Case {
        const char* what;
        bool push;
        float fade;
        bool firstScreensImagesStay;
    } cases[] = {
        {"replaced at once", false, -1.f, false},
        {"replaced through a fade", false, 0.5f, false},
        {"covered by a pushed screen", true, -1.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launch({.startScreen = "MainScreen"});
        driver->seconds(0.5);
        const std::vector<std::string> title = shownFiles(*driver);
        ASSERT_FALSE(title.empty());
        eng::Director& d = eng::Director::get();
        if (c.push)
            d.pushScene(makeScreen("CharacterSelection"), c.fade);
        else
            d.replaceScene(makeScreen("CharacterSelection"), c.fade);
        // One second outlasts the 0.5 second fade, so a replaced screen is gone by the time the
        // cache is examined.
        driver->seconds(1.0);
        const std::vector<std::string> next = shownFiles(*driver);
        ASSERT_FALSE(next.empty());
        for (const std::string& f : next) EXPECT_NE(eng::TextureCache::get().find(f), nullptr) << f;
        int onlyTitle = 0;
        for (const std::string& f : title) {
            // An image both screens show stays cached in each case, so it says nothing about
            // release and is skipped.
            if (std::binary_search(next.begin(), next.end(), f)) continue;
            ++onlyTitle;
            EXPECT_EQ(eng::TextureCache::get().find(f) != nullptr, c.firstScreensImagesStay) << f;
        }
        // Guards against an empty check: if the screens shared all their images, the loop above
        // would have tested nothing.
        EXPECT_GT(onlyTitle, 0);
        // Takes down the application and the director's scenes, so that a pushed stack does not
        // keep images alive into the next case.
        florimbo::destroyApplication();
        d.reset();
    }
}

TEST_F(StartTest, NewApplicationReplacesAndDestroysTheOldOne) {
    eng::Program* first = florimbo::nativeMain({});
    EXPECT_EQ(GameApplication::instance(), first);
    const int id = eng::Audio::get().play("BGMusic.mp3", true, 1.0f);
    ASSERT_GT(id, 0);
    clearTrace();

    eng::Program* second = florimbo::nativeMain({});
    EXPECT_EQ(GameApplication::instance(), second);
    // The old object's destruction stopped and released all audio.
    EXPECT_FALSE(eng::Audio::get().isPlaying(id));
    std::vector<std::string> ops;
    for (const auto& e : events("sound")) ops.push_back(e.value("op", ""));
    // The order counts as well: sounds are stopped before their data is released. The trace was
    // cleared after the play, so these two entries come from the replacement alone.
    EXPECT_EQ(ops, (std::vector<std::string>{"stopAll", "uncacheAll"}));

    clearTrace();
    florimbo::destroyApplication();
    EXPECT_EQ(GameApplication::instance(), nullptr);
    EXPECT_EQ(events("sound").size(), 2u);
    florimbo::destroyApplication();  // none left: nothing happens
    EXPECT_EQ(events("sound").size(), 2u);
}

TEST_F(StartTest, BackgroundAndForegroundResumeExactlyThePausedSounds) {
    launch({.startScreen = "ShellFirstScreen"});
    driver->frames(1);
    eng::Audio& audio = eng::Audio::get();
    const int loop = audio.play("BGMusic.mp3", true, 1.0f);
    const int stopped = audio.play("BGMusic.mp3", true, 1.0f);
    // One of the two extra loops is stopped before going to the background. Resuming must bring
    // back the paused one and leave this one silent, which a restart of all known sounds would not
    // do.
    audio.stop(stopped);
    ASSERT_TRUE(audio.isPlaying(loop));
    const int before = audio.playingCount();

    driver->background();
    EXPECT_FALSE(eng::Director::get().isAnimating());
    EXPECT_TRUE(audio.isPaused(loop));
    EXPECT_EQ(audio.playingCount(), 0);
    const double pausedAt = driver->time();
    driver->frames(10);  // the loop stands still
    EXPECT_DOUBLE_EQ(driver->time(), pausedAt);

    driver->foreground();
    EXPECT_TRUE(eng::Director::get().isAnimating());
    EXPECT_TRUE(audio.isPlaying(loop));
    EXPECT_FALSE(audio.isPlaying(stopped));
    EXPECT_EQ(audio.playingCount(), before);

    std::vector<std::string> ops;
    for (const auto& e : events("sound")) ops.push_back(e.value("op", ""));
    // The launch and the plays above are in the trace too, so only the last two entries are
    // compared. Fewer than two would make the unsigned size() - 2 wrap round, hence the fatal
    // check.
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[ops.size() - 2], "pauseAll");
    EXPECT_EQ(ops.back(), "resumeAll");
}

}  // namespace
