// Vine jumping played with real taps on the jump buttons: layouts over many builds, games won by
// reading the gaps, falls into a gap, the failed popup with Replay, More and Next, and the times
// when the buttons must not answer.
#include <cmath>
#include <string>
#include <vector>

#include "activities/arcade/vine_jumping.h"
#include "bridge/desktop_host.h"
#include "eng/director.h"
#include "eng/random.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"
#include "toolkit/buttons.h"
#include "toolkit/generator_class2.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

::testing::AssertionResult near(eng::Vec2 a, eng::Vec2 b, float tolerance = 0.05f) {
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") is not near (" << b.x << ", " << b.y << ")";
}

int count(const std::vector<std::string>& v, const std::string& s) {
    int n = 0;
    for (const auto& x : v) n += x == s;
    return n;
}

// The loading screen may not be built yet; a bare scene of that name stands in until it is.
class StandInScreen {
public:
    explicit StandInScreen(const char* name) : name_(name) {
        if (!hasScreen(name)) {
            installed_ = true;
            swapScreenFactory(name, &bare);
        }
    }
    ~StandInScreen() {
        if (installed_) swapScreenFactory(name_, nullptr);
    }

private:
    static eng::Ref<eng::Scene> bare() { return eng::Scene::create("LoadingScreen"); }
    const char* name_;
    bool installed_ = false;
};

class VinesTest : public GameTest {
protected:
    // A new game with its own layout, replacing the one before.
    View8* start(uint64_t seed = kSeed) {
        eng::Random::shared().seed(seed);
        eng::Ref<eng::Scene> scene = makeScreen("View8");
        if (!scene || scene->getChildrenCount() != 1) return nullptr;
        eng::Scene* built = scene.get();
        game = dynamic_cast<View8*>(scene->getChildren()[0].get());
        eng::Director& director = eng::Director::get();
        if (director.getRunningScene() == nullptr) {
            director.runWithScene(std::move(scene));
        } else {
            director.replaceScene(std::move(scene));
        }
        if (!driver->runUntil([&] { return driver->scene() == built; }, 1.0)) return nullptr;
        return game;
    }

    // Two quick taps whose events all arrive in the same frame, before the scene can change.
    void doubleTapInOneFrame(eng::Vec2 p) {
        const eng::Vec2 pixel(p.x, 1024.f - p.y);
        for (int i = 0; i < 2; ++i) {
            eng::Director::get().queueTouch(eng::TouchPhase::Began, pixel);
            eng::Director::get().queueTouch(eng::TouchPhase::Ended, pixel);
        }
        driver->frames(1);
    }

    static eng::Vec2 middleOf(const eng::Node* n) {
        const eng::Rect box = n->getBoundingBox();
        return n->getParent()->convertToWorldSpace({box.midX(), box.midY()});
    }

    bool waitReady(double maxSeconds = 9.0) {
        return driver->runUntil([&] { return !game->contentLocked(); }, maxSeconds);
    }

    void tapSingle() { driver->tap(middleOf(game->singleJumpButton())); }
    void tapDouble() { driver->tap(middleOf(game->doubleJumpButton())); }

    // The vine the hanging pose is on, read from where it hangs in the world.
    int poseVine() const { return int(std::lround((game->hangingPose()->getPositionX() - 165.f) / 250.f)); }

    // Jumps from vine to vine, reading the gaps, until the child hangs on `vine`; every jump must
    // land. A gap is crossed with 2x, anything else with 1x.
    void playTo(int vine) {
        while (game->vineIndex() < vine) {
            const int from = game->vineIndex();
            const bool acrossGap = !game->vineShown(from + 1);
            if (acrossGap) {
                tapDouble();
            } else {
                tapSingle();
            }
            ASSERT_TRUE(game->contentLocked());
            ASSERT_TRUE(waitReady(1.5)) << "jump from vine " << from;
            ASSERT_FALSE(game->fallen()) << "jump from vine " << from;
            const int to = from + (acrossGap ? 2 : 1);
            ASSERT_EQ(game->vineIndex(), to);
            // Child and world keep in step: 250 and 247 a vine.
            ASSERT_TRUE(near(game->world()->getPosition(), {-247.f * float(to), 512.f}, 0.1f))
                << "vine " << to;
            driver->frames(2);
            ASSERT_EQ(poseVine(), to);
            ASSERT_TRUE(game->hangingPose()->isVisible());
            ASSERT_FALSE(game->jumpingPose()->isVisible());
        }
    }

    // The first vine from which a jump of `stride` lands on a missing vine, or -1.
    int vineBeforeGap(int stride) const {
        for (int k = 0; k + stride < View8::kVines; ++k)
            if (!game->vineShown(k + stride) && game->vineShown(k) && (stride == 1 || game->vineShown(k + 1)))
                return k;
        return -1;
    }

    View8* game = nullptr;
};

TEST_F(VinesTest, EveryLayoutHasOneVineGapsAndDrawsAThirdOfTheVinesAfterAShownOne) {
    int afterShown = 0, shownAfterShown = 0;
    std::vector<std::string> layouts;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        ASSERT_NE(start(seed), nullptr);
        std::string layout;
        for (int k = 0; k < View8::kVines; ++k) {
            EXPECT_EQ(game->vine(k)->getPosition(), eng::Vec2(175.f + 250.f * float(k), 800.f));
            layout += game->vineShown(k) ? '|' : '.';
        }
        EXPECT_EQ(layout.front(), '|') << "seed " << seed;
        EXPECT_EQ(layout.back(), '|') << "seed " << seed;
        EXPECT_EQ(layout.find(".."), std::string::npos) << "seed " << seed << ": " << layout;
        for (int k = 1; k < View8::kLastVine; ++k) {
            if (layout[size_t(k - 1)] != '|') continue;
            ++afterShown;
            shownAfterShown += layout[size_t(k)] == '|';
        }
        layouts.push_back(layout);
    }
    // A draw of 2 out of 1..3 keeps a vine after a shown one.
    const double share = double(shownAfterShown) / double(afterShown);
    EXPECT_GT(share, 0.25);
    EXPECT_LT(share, 0.42);
    EXPECT_NE(layouts[0], layouts[1]);
}

// How the last jump is made: from vine 30 with either button, or with 2x from vine 29.
struct FinishCase {
    const char* name;
    int from;
    bool doubleJump;
};

class VinesFinishTest : public VinesTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(VinesFinishTest, GameWonByReadingTheGapsEndsBesideTheFriend) {
    const FinishCase c = GetParam();
    // Vine 29 is missing in some layouts; take the first seed whose layout fits the case.
    for (uint64_t seed = kSeed;; ++seed) {
        ASSERT_NE(start(seed), nullptr);
        if (game->vineShown(c.from)) break;
        ASSERT_LT(seed, kSeed + 20);
    }
    ASSERT_TRUE(waitReady());
    playTo(c.from);
    ASSERT_EQ(game->vineIndex(), c.from);
    clearTrace();

    const double tapped = driver->time();
    if (c.doubleJump) {
        tapDouble();
    } else {
        tapSingle();
    }
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"Tap Button.mp3", "ZoomIn1.mp3"}));
    EXPECT_FALSE(game->hangingPose()->isVisible());
    EXPECT_FALSE(game->hangingHand()->isVisible());
    driver->seconds(0.5);
    EXPECT_TRUE(game->jumpingPose()->isVisible());
    EXPECT_FALSE(game->finished());
    ASSERT_TRUE(driver->runUntil([&] { return game->finished(); }, 0.6));
    EXPECT_NEAR(driver->time() - tapped, 1.0, 3 * kFrame);

    // Down from the vines, beside the friend, whichever way the last jump went.
    EXPECT_TRUE(near(game->jumpingPose()->getPosition(), {7915.f, 350.f}, 0.1f));
    EXPECT_FALSE(game->jumpingPose()->isVisible());
    EXPECT_TRUE(game->arrival()->isVisible());
    EXPECT_TRUE(near(game->world()->getPosition(), {-7410.f, 512.f}, 0.2f));
    EXPECT_EQ(count(soundsPlayed(), "Level Complete particle.mp3"), 1);
    EXPECT_TRUE(game->contentLocked());

    // Next comes 4 s after the finish and leads on.
    eng::Sprite* next = game->nextButton();
    driver->seconds(3.9);
    EXPECT_EQ(next->getPosition(), kHiddenPosition);
    driver->seconds(0.2);
    EXPECT_EQ(next->getPosition(), eng::Vec2(700.f, float(ToolPosI5) + 960.f));
    EXPECT_EQ(next->getOpacity(), 255);

    // The jump buttons are dead now.
    clearTrace();
    tapSingle();
    tapDouble();
    driver->seconds(1.0);
    EXPECT_EQ(count(soundsPlayed(), "Tap Button.mp3"), 0);
}

INSTANTIATE_TEST_SUITE_P(LastJump, VinesFinishTest,
                         ::testing::Values(FinishCase{"SingleFromLastVine", 30, false},
                                           FinishCase{"DoubleFromLastVine", 30, true},
                                           FinishCase{"DoubleFromLastButOne", 29, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VinesTest, DoubleJumpFromTheVineBeforeEveryGapLandsOverManyLayouts) {
    for (uint64_t seed = 100; seed < 104; ++seed) {
        ASSERT_NE(start(seed), nullptr);
        ASSERT_TRUE(waitReady());
        playTo(View8::kLastVine);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(game->fallen()) << "seed " << seed;
    }
}

// Landing where a vine is missing.
struct FallCase {
    const char* name;
    bool doubleJump;
    float turn;
    bool fallSound;
};

class VinesFallTest : public VinesTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(VinesFallTest, JumpOntoAMissingVineFallsAndOpensTheFailedPopup) {
    const FallCase c = GetParam();
    const int stride = c.doubleJump ? 2 : 1;
    int from = -1;
    for (uint64_t seed = kSeed; from < 0; ++seed) {
        ASSERT_LT(seed, kSeed + 20);
        ASSERT_NE(start(seed), nullptr);
        from = vineBeforeGap(stride);
    }
    ASSERT_TRUE(waitReady());
    playTo(from);
    ASSERT_EQ(game->vineIndex(), from);
    clearTrace();

    const double tapped = driver->time();
    if (c.doubleJump) {
        tapDouble();
    } else {
        tapSingle();
    }
    const double jump = c.doubleJump ? 1.0 : 0.5;
    ASSERT_TRUE(driver->runUntil([&] { return game->fallen(); }, jump + 0.1));
    EXPECT_NEAR(driver->time() - tapped, jump, 3 * kFrame);
    driver->frames(1);
    const eng::Vec2 hangAt = game->hangingPose()->getPosition();
    EXPECT_EQ(game->vineIndex(), from + stride);
    EXPECT_EQ(count(soundsPlayed(), "V8CharFallSnd.mp3"), c.fallSound ? 1 : 0);

    // The child drops 550 while turning, hand and body together.
    driver->seconds(1.05);
    for (eng::Sprite* part : {game->hangingPose(), game->hangingHand()}) {
        EXPECT_TRUE(near(part->getPosition(), hangAt + eng::Vec2(0.f, -550.f), 10.f));
        EXPECT_NEAR(part->getRotation(), c.turn, 0.01);
    }
    EXPECT_EQ(game->board()->getOpacity(), kButtonStates.busy);  // still growing
    driver->seconds(0.5);
    EXPECT_EQ(game->board()->getOpacity(), 255);
    EXPECT_EQ(game->backdrop()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(game->board()->getScale(), 1.f);
    EXPECT_EQ(count(soundsPlayed(), "ZoomOut1.mp3"), 1);
    // The failed popup: its text and buttons, no instruction.
    EXPECT_FLOAT_EQ(game->instruction()->getScale(), 0.f);
    for (eng::Sprite* s :
         {game->failedText(), game->replayButton(), game->popupMoreButton(), game->popupNextButton()})
        EXPECT_FLOAT_EQ(s->getScale(), 1.f);

    // Fallen: the jump buttons no longer answer.
    clearTrace();
    tapSingle();
    tapDouble();
    driver->seconds(1.0);
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_EQ(game->vineIndex(), from + stride);
}

INSTANTIATE_TEST_SUITE_P(Gap, VinesFallTest,
                         ::testing::Values(FallCase{"SingleIntoGapIsSilent", false, -80.f, false},
                                           FallCase{"DoubleIntoGapCries", true, -90.f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class VinesPopupTest : public VinesTest {
protected:
    // Plays to the first gap and jumps into it with 1x; returns once the popup starts to grow.
    void fallIntoFirstGap() {
        const int from = vineBeforeGap(1);
        ASSERT_GE(from, 0);
        ASSERT_TRUE(waitReady());
        playTo(from);
        tapSingle();
        ASSERT_TRUE(driver->runUntil([&] { return game->fallen(); }, 0.6));
    }
};

TEST_F(VinesPopupTest, PopupButtonsAnswerOnlyOnceTheFailedPopupIsOpen) {
    ASSERT_NE(start(), nullptr);
    const double built = driver->time();
    StandInScreen loading("LoadingScreen");
    // During the intro the board shows the instruction; where Replay will be nothing answers.
    driver->seconds(2.0);
    EXPECT_FLOAT_EQ(game->board()->getScale(), 1.f);
    EXPECT_FLOAT_EQ(game->instruction()->getScale(), 1.f);
    const eng::Vec2 replayAt = game->board()->convertToWorldSpace(game->replayButton()->getPosition());
    const eng::Vec2 moreAt = game->board()->convertToWorldSpace(game->popupMoreButton()->getPosition());
    clearTrace();
    driver->tap(replayAt);
    driver->tap(moreAt);
    EXPECT_TRUE(sceneChanges().empty());
    EXPECT_EQ(desktopHostState().moreAppsShown, 0);

    // The jump buttons wait for the intro to end, 8 s after building.
    driver->seconds(8.0 - (driver->time() - built) - 0.1);
    tapSingle();
    EXPECT_EQ(game->vineIndex(), 0);
    ASSERT_TRUE(waitReady(0.2));
    EXPECT_NEAR(driver->time() - built, 8.0, 2 * kFrame);
    // No fall yet: the popup's place answers nothing.
    driver->tap(replayAt);
    EXPECT_TRUE(sceneChanges().empty());

    fallIntoFirstGap();
    // Still growing.
    driver->seconds(1.2);
    driver->tap(replayAt);
    EXPECT_TRUE(sceneChanges().empty());
    driver->seconds(0.4);
    ASSERT_EQ(game->board()->getOpacity(), 255);

    // More keeps the popup.
    clearTrace();
    driver->tap(moreAt);
    EXPECT_EQ(desktopHostState().moreAppsShown, 1);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Other button.mp3"});
    EXPECT_EQ(game->board()->getOpacity(), 255);

    // Next goes on to the loading screen with the next level, once even when tapped twice.
    LEVEL_NO = 8;
    const eng::Vec2 nextAt = game->board()->convertToWorldSpace(game->popupNextButton()->getPosition());
    clearTrace();
    doubleTapInOneFrame(nextAt);
    EXPECT_EQ(LEVEL_NO, 9);
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"replace LoadingScreen"});
    EXPECT_DOUBLE_EQ(events("scene").at(0).value("fade", 0.0), 0.5);
}

TEST_F(VinesPopupTest, ReplayAfterAFallStartsAfresh) {
    ASSERT_NE(start(), nullptr);
    fallIntoFirstGap();
    driver->seconds(1.6);
    ASSERT_EQ(game->board()->getOpacity(), 255);
    View8* old = game;
    const eng::Vec2 replayAt = game->board()->convertToWorldSpace(game->replayButton()->getPosition());
    clearTrace();
    driver->tap(replayAt);
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"replace View8"});
    EXPECT_EQ(count(soundsPlayed(), "Other button.mp3"), 1);

    ASSERT_TRUE(driver->runUntil(
        [&] {
            return driver->sceneName() == "View8" && driver->scene()->getChildrenCount() == 1 &&
                   driver->scene()->getChildren()[0].get() != old;
        },
        1.0));
    game = dynamic_cast<View8*>(driver->scene()->getChildren()[0].get());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->vineIndex(), 0);
    EXPECT_FALSE(game->fallen());
    EXPECT_TRUE(game->contentLocked());
    EXPECT_EQ(game->hangingPose()->getPosition(), eng::Vec2(165.f, 750.f));
    EXPECT_EQ(game->world()->getPosition(), eng::Vec2(0.f, 512.f));
    // The instruction shows again, and the game can be played once more.
    driver->seconds(2.0);
    EXPECT_FLOAT_EQ(game->board()->getScale(), 1.f);
    EXPECT_FLOAT_EQ(game->instruction()->getScale(), 1.f);
    ASSERT_TRUE(waitReady());
    playTo(3);
}

TEST_F(VinesTest, JumpButtonsIgnoreTapsDuringAJump) {
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(waitReady());
    ASSERT_TRUE(game->vineShown(1) || game->vineShown(2));
    if (game->vineShown(1)) {
        tapSingle();
    } else {
        tapDouble();
    }
    const int landing = game->vineIndex();
    clearTrace();
    driver->frames(5);
    tapSingle();
    tapDouble();
    EXPECT_TRUE(soundsPlayed().empty());
    ASSERT_TRUE(waitReady(1.2));
    EXPECT_EQ(game->vineIndex(), landing);
}

}  // namespace
