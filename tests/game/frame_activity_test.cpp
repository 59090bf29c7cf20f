// The activity frame: root-layer set-up, header buttons and their guard, the Back key, the
// celebration, the Next reveal and the per-activity options, on a bare activity of its own.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "activities/frame/activity_frame.h"
#include "bridge/desktop_host.h"
#include "bridge/kestro.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/particles.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"
#include "toolkit/buttons.h"
#include "toolkit/generator_class2.h"

namespace {

// An activity with nothing of its own, counting the touches the frame hands on.
class FrameProbeActivity : public ActivityFrame {
public:
    static inline ActivityFrameOptions nextOptions;
    static eng::Ref<eng::Scene> createScene() { return sceneOf(new FrameProbeActivity(nextOptions)); }
    const char* className() const override { return "FrameProbeActivity"; }

    int contentBegan = 0;
    int contentEnded = 0;

protected:
    explicit FrameProbeActivity(ActivityFrameOptions o) : ActivityFrame(std::move(o)) {}
    eng::Sprite* createBackground() override { return Gen.GetSprite(this, 1.0f, "V1BG1.png", {384, 512}, 0); }
    void buildContent() override {}
    void onActivityTouchBegan(const eng::Touch&) override { ++contentBegan; }
    void onActivityTouchEnded(const eng::Touch&) override { ++contentEnded; }
};
FLORIMBO_SCREEN(FrameProbeActivity);

struct NoListener : KestroRewardListener {};

class FrameTest : public GameTest {
protected:
    void TearDown() override {
        FrameProbeActivity::nextOptions = {};
        GameTest::TearDown();
    }

    FrameProbeActivity* start(ActivityFrameOptions options = {}) {
        FrameProbeActivity::nextOptions = std::move(options);
        eng::Scene* scene = startScreen("FrameProbeActivity");
        if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
        return static_cast<FrameProbeActivity*>(scene->getChildren()[0].get());
    }

    // The middle of a node's box, on the screen.
    static eng::Vec2 onScreen(const eng::Node* n) {
        const eng::Rect box = n->getBoundingBox();
        return n->getParent()->convertToWorldSpace({box.midX(), box.midY()});
    }

    int count(const std::vector<std::string>& v, const std::string& s) const {
        return int(std::count(v.begin(), v.end(), s));
    }
    int soundOps(const std::string& op) const {
        int n = 0;
        for (const auto& e : events("sound")) n += e.value("op", std::string()) == op;
        return n;
    }
};

TEST_F(FrameTest, SetUpBuildsTheHeaderInOrderAndTakesTheBannerRoom) {
    static NoListener listener;
    kestroRewardListener.store(&listener);
    FrameProbeActivity* a = start();
    ASSERT_NE(a, nullptr);

    EXPECT_EQ(kestroRewardListener.load(), nullptr);
    // Portrait compensation, then the banner room: bottom anchor, lifted to 100.
    EXPECT_FLOAT_EQ(a->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(a->getScaleX(), 1.0f);
    EXPECT_EQ(a->getAnchorPoint(), eng::Vec2(0.5f, 0.f));
    EXPECT_FLOAT_EQ(a->getPositionY(), 100.f);

    const float tool = float(ToolPosI5), btn = float(BtnPosI5);
    struct Expect {
        eng::Sprite* s;
        const char* file;
        eng::Vec2 pos;
    };
    const Expect header[] = {{a->levelButton(), "UI_Level.png", {60, tool + 960}},
                             {a->moreButton(), "UI_MoreGames.png", {170, tool + 960}},
                             {a->nextButton(), "UI_Next.png", kHiddenPosition},
                             {a->gameButton(), "UI_GameBtn.png", {60, btn + 850}}};
    for (const Expect& e : header) {
        ASSERT_NE(e.s, nullptr) << e.file;
        EXPECT_EQ(e.s->getImageFile(), e.file);
        EXPECT_EQ(e.s->getPosition(), e.pos) << e.file;
        EXPECT_EQ(e.s->getLocalZOrder(), 8) << e.file;
        EXPECT_EQ(e.s->getParent(), a);
    }
    EXPECT_EQ(a->closeNormalSmall()->getImageFile(), "CloseNormal.png");
    EXPECT_FLOAT_EQ(a->closeNormalSmall()->getScale(), 1.f);
    EXPECT_FLOAT_EQ(a->closeNormalLarge()->getScale(), 3.f);
    for (eng::Sprite* c : {a->closeNormalSmall(), a->closeNormalLarge()}) {
        EXPECT_EQ(c->getLocalZOrder(), -200);
        EXPECT_EQ(c->getPosition(), kHiddenPosition);
    }
    // Creation order: background, the two probes, Level, More, Next, Game (ties in z keep it).
    const auto& kids = a->getChildren();
    auto index = [&](eng::Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
    EXPECT_LT(index(a->closeNormalSmall()), index(a->closeNormalLarge()));
    EXPECT_LT(index(a->levelButton()), index(a->moreButton()));
    EXPECT_LT(index(a->moreButton()), index(a->nextButton()));
    EXPECT_LT(index(a->nextButton()), index(a->gameButton()));
    // More and Game bounce while idle; Level and the hidden Next stand still.
    driver->frames(2);
    EXPECT_GT(a->moreButton()->getNumberOfRunningActions(), 0u);
    EXPECT_GT(a->gameButton()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(a->levelButton()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(a->nextButton()->getNumberOfRunningActions(), 0u);
    // The bounce returns the Game button to its place and full size for the pause of each round.
    driver->seconds(1.2);
    EXPECT_FLOAT_EQ(a->gameButton()->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(a->gameButton()->getScaleY(), 1.f);
    EXPECT_EQ(a->gameButton()->getPosition(), eng::Vec2(60, btn + 850));
}

TEST_F(FrameTest, BannerHeightIsTriedAgainEverySecond) {
    FrameProbeActivity* a = start();
    ASSERT_NE(a, nullptr);
    driver->seconds(1.5);
    EXPECT_FLOAT_EQ(a->getScaleY(), 0.8f);
    // A banner appears: the next periodic call makes room for it, once.
    installDesktopHost(DesktopHostOptions{3, true, 128});
    driver->seconds(1.0);
    EXPECT_NEAR(a->getScaleY(), 0.8f - 128.f / Device_Resosultion_Height, 1e-5);
    const float shrunk = a->getScaleY();
    driver->seconds(2.0);
    EXPECT_FLOAT_EQ(a->getScaleY(), shrunk);
}

TEST_F(FrameTest, WithoutBannerHeightTheLayerKeepsItsCentrePivot) {
    ActivityFrameOptions o;
    o.runsBannerHeight = false;
    FrameProbeActivity* a = start(o);
    ASSERT_NE(a, nullptr);
    installDesktopHost(DesktopHostOptions{3, true, 128});
    driver->seconds(2.0);
    EXPECT_FLOAT_EQ(a->getScaleY(), 0.8f);
    EXPECT_EQ(a->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(a->getPositionY(), 0.f);
}

// While one of Level, Game or Next is busy no touch does anything, not even More.
class FrameBusyTest : public FrameTest, public ::testing::WithParamInterface<int> {};

TEST_P(FrameBusyTest, BusyHeaderButtonSwallowsEveryTouch) {
    FrameProbeActivity* a = start();
    ASSERT_NE(a, nullptr);
    eng::Sprite* busy[] = {a->levelButton(), a->gameButton(), a->nextButton()};
    busy[GetParam()]->setOpacity(kButtonStates.busy);
    clearTrace();

    driver->tap(onScreen(a->moreButton()));
    driver->tap({400, 500});
    EXPECT_EQ(desktopHostState().moreAppsShown, 0);
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_EQ(a->contentBegan, 0);

    busy[GetParam()]->setOpacity(kButtonStates.ready);
    driver->tap(onScreen(a->moreButton()));
    EXPECT_EQ(desktopHostState().moreAppsShown, 1);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Other button.mp3"});
    // More has no busy state of its own.
    EXPECT_EQ(a->moreButton()->getOpacity(), 255);
    driver->tap({400, 500});
    EXPECT_EQ(a->contentBegan, 1);
}

constexpr const char* kBusyButtonNames[] = {"LevelBusy", "GameBusy", "NextBusy"};
INSTANTIATE_TEST_SUITE_P(Header, FrameBusyTest, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return std::string(kBusyButtonNames[info.param]); });

TEST_F(FrameTest, BackTwiceQuicklyOpensTheAdPopupOnce) {
    FrameProbeActivity* a = start();
    ASSERT_NE(a, nullptr);
    clearTrace();
    driver->key(5);  // not Back
    EXPECT_FALSE(a->backGuard());
    // Two presses within one frame both reach the activity: only the first acts.
    for (int i = 0; i < 2; ++i) {
        eng::Director::get().queueKey(eng::keys::kBack, true);
        eng::Director::get().queueKey(eng::keys::kBack, false);
    }
    driver->frames(1);
    EXPECT_TRUE(a->backGuard());
    // The popup pauses whatever still plays when it is built, as the frame did.
    const int pausesPerBack = hasScreen("Ad_Popup") ? 2 : 1;
    EXPECT_EQ(soundOps("pauseAll"), pausesPerBack);
    const int pushes = count(sceneChanges(), "push Ad_Popup");
    if (hasScreen("Ad_Popup")) {
        EXPECT_EQ(pushes, 1);
        eng::Director::get().popScene();
        driver->frames(1);
    } else {
        EXPECT_EQ(pushes, 0);
    }
    // The guard clears 0.3 s after the activity runs again; then Back works once more.
    driver->seconds(0.2);
    EXPECT_TRUE(a->backGuard());
    driver->seconds(0.15);
    EXPECT_FALSE(a->backGuard());
    driver->keyBack();
    driver->frames(1);
    EXPECT_EQ(soundOps("pauseAll"), 2 * pausesPerBack);
}

TEST_F(FrameTest, GameAndLevelTurnBusyAndReadyAgainAfterTheirPopup) {
    FrameProbeActivity* a = start();
    ASSERT_NE(a, nullptr);
    struct Case {
        eng::Sprite* button;
        const char* popup;
        double readyAfter;  // seconds after the activity resumes
    };
    const Case cases[] = {{a->gameButton(), "PopupLevelScreen", 0.7}, {a->levelButton(), "Ad_Popup", 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        clearTrace();
        driver->press(onScreen(c.button));
        EXPECT_EQ(c.button->getOpacity(), kButtonStates.busy);
        EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Other button.mp3"});
        driver->release(onScreen(c.button));
        if (hasScreen(c.popup)) {
            EXPECT_EQ(count(sceneChanges(), std::string("push ") + c.popup), 1);
            driver->seconds(1.0);  // paused underneath: still busy
            EXPECT_EQ(c.button->getOpacity(), kButtonStates.busy);
            eng::Director::get().popScene();
            driver->frames(1);
        }
        EXPECT_EQ(a->contentBegan, 0);
        driver->seconds(c.readyAfter - 0.1);
        EXPECT_EQ(c.button->getOpacity(), kButtonStates.busy);
        driver->seconds(0.2);
        EXPECT_EQ(c.button->getOpacity(), kButtonStates.ready);
    }
}

// The idle bounce of More and Game: two hops of 5 while squashing to X 0.9, then Y 0.9, then a
// still pause, 2.5 s a round.
TEST_F(FrameTest, IdleBounceSquashesHopsAndRestsEveryTwoAndAHalfSeconds) {
    FrameProbeActivity* a = start();
    ASSERT_NE(a, nullptr);
    for (eng::Sprite* b : {a->moreButton(), a->gameButton()}) {
        SCOPED_TRACE(b->getImageFile());
        const float baseY = b->getPositionY();
        struct Sample {
            double t;
            float sx, sy, dy;
        };
        std::vector<Sample> s;
        // Exactly two rounds, whatever the phase at the start.
        for (int i = 0; i < 5 * 60; ++i) {
            driver->frames(1);
            s.push_back({driver->time(), b->getScaleX(), b->getScaleY(), b->getPositionY() - baseY});
        }
        // Frames where X (or Y) is at its lowest, one per round.
        auto minima = [&](auto get) {
            std::vector<size_t> at;
            for (size_t i = 1; i + 1 < s.size(); ++i)
                if (get(s[i]) < 0.95f && get(s[i]) <= get(s[i - 1]) && get(s[i]) < get(s[i + 1]))
                    at.push_back(i);
            return at;
        };
        const auto xMin = minima([](const Sample& x) { return x.sx; });
        const auto yMin = minima([](const Sample& x) { return x.sy; });
        ASSERT_GE(xMin.size(), 2u);
        ASSERT_GE(yMin.size(), 2u);
        EXPECT_NEAR(s[xMin[1]].t - s[xMin[0]].t, 2.5, 2 * (1.0 / 60));
        for (size_t i : xMin) {
            EXPECT_NEAR(s[i].sx, 0.9f, 0.01f);
            EXPECT_NEAR(s[i].sy, 1.0f, 0.01f);
        }
        // Y squashes 0.3 s after X, in the same round.
        const size_t y = *std::find_if(yMin.begin(), yMin.end(), [&](size_t i) { return i > xMin[0]; });
        EXPECT_NEAR(s[y].t - s[xMin[0]].t, 0.3, 2 * (1.0 / 60));
        EXPECT_NEAR(s[y].sy, 0.9f, 0.01f);
        EXPECT_NEAR(s[y].sx, 1.0f, 0.01f);
        float hop = 0.f;
        int still = 0;
        for (const Sample& x : s) {
            hop = std::max(hop, x.dy);
            still += std::abs(x.sx - 1.f) < 1e-4f && std::abs(x.sy - 1.f) < 1e-4f && std::abs(x.dy) < 1e-3f;
        }
        EXPECT_NEAR(hop, 5.f, 0.3f);
        // 1.5 s of every 2.5 s round stand still.
        EXPECT_NEAR(double(still) / double(s.size()), 1.5 / 2.5, 0.02);
    }
}

// The press pulse (seen on Level, which has no idle bounce to mix with it) runs once the popup
// closes: down to 0.7 in 0.2 s, then back to 1.0 with an elastic swing that ends at 0.7 s.
TEST_F(FrameTest, PressPulseShrinksThenSwingsBackWhenTheActivityResumes) {
    FrameProbeActivity* a = start();
    ASSERT_NE(a, nullptr);
    eng::Sprite* level = a->levelButton();
    driver->tap(onScreen(level));
    if (hasScreen("Ad_Popup")) {
        driver->seconds(0.5);
        EXPECT_FLOAT_EQ(level->getScale(), 1.f);  // paused under the popup
        eng::Director::get().popScene();
    }
    const double from = driver->time();
    float lowest = 2.f, highest = 0.f;
    double lowestAt = 0;
    while (driver->time() - from < 0.7 - 0.5 / 60) {
        driver->frames(1);
        const float sc = level->getScaleX();
        if (sc < lowest) {
            lowest = sc;
            lowestAt = driver->time() - from;
        }
        if (driver->time() - from > 0.25) highest = std::max(highest, sc);
    }
    EXPECT_NEAR(lowest, 0.7f, 0.02f);
    EXPECT_NEAR(lowestAt, 0.2, 3.0 / 60);
    EXPECT_GT(highest, 1.0f);  // the elastic swing goes past full size
    driver->seconds(0.1);
    EXPECT_FLOAT_EQ(level->getScale(), 1.f);
}

TEST_F(FrameTest, NextIsRevealedBeatingAndAddsOneLevelTowardsTheLoadingScreen) {
    int hookCalls = 0;
    int levelSeenByHook = -1;
    ActivityFrameOptions o;
    o.onNextPressed = [&] {
        ++hookCalls;
        levelSeenByHook = LEVEL_NO;
    };
    FrameProbeActivity* a = start(o);
    ASSERT_NE(a, nullptr);
    LEVEL_NO = 9;

    a->revealNext();
    eng::Sprite* next = a->nextButton();
    EXPECT_EQ(next->getPosition(), eng::Vec2(700, float(ToolPosI5) + 960));
    EXPECT_EQ(next->getOpacity(), 255);
    driver->seconds(0.2);
    EXPECT_LT(next->getScale(), 0.8f);  // the pulse runs
    driver->seconds(5.0);
    EXPECT_GT(next->getNumberOfRunningActions(), 0u);

    clearTrace();
    driver->tap(onScreen(next));
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(levelSeenByHook, 9);
    EXPECT_EQ(LEVEL_NO, 10);
    EXPECT_EQ(next->getOpacity(), kButtonStates.busy);
    EXPECT_EQ(count(soundsPlayed(), "Other button.mp3"), 1);
    if (hasScreen("LoadingScreen")) {
        const auto scenes = events("scene");
        ASSERT_FALSE(scenes.empty());
        EXPECT_EQ(scenes.front().value("op", ""), "replace");
        EXPECT_EQ(scenes.front().value("name", ""), "LoadingScreen");
        EXPECT_DOUBLE_EQ(scenes.front().value("fade", -1.0), 0.5);
    } else {
        const auto& logs = logLines();
        EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& l) {
            return l.find("LoadingScreen") != std::string::npos;
        }));
        // Next stays busy: a second press does nothing.
        driver->tap(onScreen(next));
        EXPECT_EQ(LEVEL_NO, 10);
        EXPECT_EQ(hookCalls, 1);
    }
}

TEST_F(FrameTest, CelebrationCheersAndBurstsOnTheLayer) {
    FrameProbeActivity* a = start();
    ASSERT_NE(a, nullptr);
    clearTrace();
    a->runCompletionCelebration();
    const auto sounds = soundsPlayed();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_TRUE(sounds[0] == "vac_snd_8.mp3" || sounds[0] == "vac_snd_9.mp3") << sounds[0];
    EXPECT_EQ(sounds[1], "Level Complete particle.mp3");

    std::vector<eng::ParticleSystem*> bursts;
    for (const auto& c : a->getChildren()) {
        if (auto* ps = dynamic_cast<eng::ParticleSystem*>(c.get())) bursts.push_back(ps);
    }
    ASSERT_EQ(bursts.size(), 3u);
    const eng::Vec2 top(384, float(ToolPosI5) + 1024);
    const eng::Vec2 expected[] = {top, top, {WinSize.width / 2, WinSize.height / 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bursts[size_t(i)]->getFile(), "PhaseCompPar" + std::to_string(i + 1) + ".plist");
        EXPECT_EQ(bursts[size_t(i)]->getLocalZOrder(), 500);
        EXPECT_EQ(bursts[size_t(i)]->getPosition(), expected[i]);
    }
}

TEST_F(FrameTest, CelebrationCheerIsEitherVoiceOverManyDraws) {
    FrameProbeActivity* a = start();
    ASSERT_NE(a, nullptr);
    clearTrace();
    for (int i = 0; i < 40; ++i) a->runCompletionCelebration();
    const auto sounds = soundsPlayed();
    EXPECT_GT(count(sounds, "vac_snd_8.mp3"), 0);
    EXPECT_GT(count(sounds, "vac_snd_9.mp3"), 0);
    EXPECT_EQ(count(sounds, "vac_snd_8.mp3") + count(sounds, "vac_snd_9.mp3"), 40);
}

TEST_F(FrameTest, OptionsMoveTheHeaderTheRevealAndTheCelebration) {
    ActivityFrameOptions o;
    o.level.portrait = eng::Vec2(70, 960);
    o.more.portrait = eng::Vec2(170, 960);
    o.game.portrait = eng::Vec2(70, 850);
    o.nextReveal.portrait = eng::Vec2(700, 960);
    o.celebrationTopY = 2248;
    FrameProbeActivity* a = start(o);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->levelButton()->getPosition(), eng::Vec2(70, 960));
    EXPECT_EQ(a->moreButton()->getPosition(), eng::Vec2(170, 960));
    EXPECT_EQ(a->gameButton()->getPosition(), eng::Vec2(70, 850));
    a->revealNext();
    EXPECT_EQ(a->nextButton()->getPosition(), eng::Vec2(700, 960));
    a->runCompletionCelebration();
    int top = 0;
    for (const auto& c : a->getChildren()) {
        if (dynamic_cast<eng::ParticleSystem*>(c.get()) &&
            c->getPosition() == eng::Vec2(384, ToolPosI5 + 2248.f))
            ++top;
    }
    EXPECT_EQ(top, 2);
}

// A camera that scrolls the layer moves the header with it. The Game button's hop lands on its
// own place, so it must take the new place as its own instead of hopping back.
TEST_F(FrameTest, HeaderMovedTogetherKeepsItsNewPlaceAndTheRevealFollowsTheLevelRow) {
    ActivityFrameOptions o;
    o.nextReveal.portrait = eng::Vec2(700, 960);
    o.nextRevealOnLevelRow = true;
    FrameProbeActivity* a = start(o);
    ASSERT_NE(a, nullptr);
    const eng::Vec2 level = a->levelButton()->getPosition();
    const eng::Vec2 game = a->gameButton()->getPosition();
    const float moreY = a->moreButton()->getPositionY();
    driver->seconds(0.4);  // the Game button is mid-hop and squashed
    a->moveHeaderBy({0, 60}, 0.5);
    EXPECT_FLOAT_EQ(a->gameButton()->getScale(), 1.f);
    driver->seconds(0.5);
    EXPECT_NEAR(a->levelButton()->getPositionY(), level.y + 60, 0.01f);
    EXPECT_EQ(a->gameButton()->getPosition(), game + eng::Vec2(0, 60));
    // Several bounce rounds later the Game button still hops on its new place, and still bounces.
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 6 * 60; ++i) {
        driver->frames(1);
        lowest = std::min(lowest, a->gameButton()->getPositionY());
        highest = std::max(highest, a->gameButton()->getPositionY());
    }
    EXPECT_NEAR(lowest, game.y + 60, 0.01f);
    EXPECT_NEAR(highest, game.y + 65, 0.3f);
    EXPECT_NEAR(a->moreButton()->getPositionY(), moreY + 60, 5.1f);
    a->moveHeaderBy({0, 60}, 0.5);
    driver->seconds(0.6);
    a->revealNext();
    EXPECT_EQ(a->nextButton()->getPosition(), eng::Vec2(700, a->levelButton()->getPositionY()));
    EXPECT_NEAR(a->nextButton()->getPositionY(), level.y + 120, 0.01f);
}

TEST_F(FrameTest, HiddenHeaderNextNeverShowsAndMoreCanBeHidden) {
    IS_MORE = false;
    ActivityFrameOptions o;
    o.hideHeaderNext = true;
    FrameProbeActivity* a = start(o);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->moreButton()->getPosition(), kHiddenPosition);
    a->revealNext();
    EXPECT_EQ(a->nextButton()->getPosition(), kHiddenPosition);
    const int level = LEVEL_NO;
    driver->tap({700, 100 + 0.8f * (float(ToolPosI5) + 960)});
    EXPECT_EQ(LEVEL_NO, level);
}

// A touch far off the screen, right where the parked Next and More wait, presses neither: it
// reaches the activity instead.
TEST_F(FrameTest, ParkedButtonsCannotBePressedWhereTheyWait) {
    IS_MORE = false;
    FrameProbeActivity* a = start();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->nextButton()->getPosition(), kHiddenPosition);
    ASSERT_EQ(a->moreButton()->getPosition(), kHiddenPosition);
    const int level = LEVEL_NO;
    clearTrace();
    driver->tap(onScreen(a->nextButton()));
    driver->tap(onScreen(a->moreButton()));
    EXPECT_EQ(LEVEL_NO, level);
    EXPECT_EQ(a->nextButton()->getOpacity(), kButtonStates.ready);
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_TRUE(hostMethods().empty());
    EXPECT_EQ(a->contentBegan, 2);
}

TEST_F(FrameTest, LandscapePlacesTheHeaderOnTheSideRow) {
    setSurface({1024, 768});
    FrameProbeActivity* a = start();
    ASSERT_NE(a, nullptr);
    const float btn = float(BtnPosI5);
    EXPECT_EQ(a->levelButton()->getPosition(), eng::Vec2(60 - btn, 700));
    EXPECT_EQ(a->moreButton()->getPosition(), eng::Vec2(170 - btn, 700));
    EXPECT_EQ(a->gameButton()->getPosition(), eng::Vec2(60, btn + 850));
    // Landscape compresses X and leaves the banner room alone.
    EXPECT_FLOAT_EQ(a->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(a->getScaleY(), 1.0f);
    a->revealNext();
    EXPECT_EQ(a->nextButton()->getPosition(), eng::Vec2(btn + 960, 700));
    // The celebration's first two bursts come from the top middle of the wide screen.
    a->runCompletionCelebration();
    std::vector<eng::Vec2> bursts;
    for (const auto& c : a->getChildren())
        if (dynamic_cast<eng::ParticleSystem*>(c.get())) bursts.push_back(c->getPosition());
    const std::vector<eng::Vec2> expected = {{512, 768}, {512, 768}, {WinSize.width / 2, WinSize.height / 2}};
    EXPECT_EQ(bursts, expected);
}

}  // namespace
