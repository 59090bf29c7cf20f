// Snake jumping played with real taps on the snakes: the draws of many turns over many seeds, the
// tap window, the ways a round ends, and the result popup with Replay, More and Next.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "activities/arcade/snake_jumping.h"
#include "bridge/desktop_host.h"
#include "eng/director.h"
#include "eng/random.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"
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

// The level list may not be built yet; a bare scene of that name stands in until it is.
class StandInLevelList {
public:
    StandInLevelList() {
        if (!hasScreen("LevelScreen")) {
            installed_ = true;
            swapScreenFactory("LevelScreen", [] { return eng::Scene::create("LevelScreen"); });
        }
    }
    ~StandInLevelList() {
        if (installed_) swapScreenFactory("LevelScreen", nullptr);
    }

private:
    bool installed_ = false;
};

class SnakesTest : public GameTest {
protected:
    // A new game, replacing the one before.
    View10* start(uint64_t seed = kSeed) {
        eng::Random::shared().seed(seed);
        eng::Ref<eng::Scene> scene = makeScreen("View10");
        if (!scene || scene->getChildrenCount() != 1) return nullptr;
        eng::Scene* built = scene.get();
        game = dynamic_cast<View10*>(scene->getChildren()[0].get());
        eng::Director& director = eng::Director::get();
        if (director.getRunningScene() == nullptr) {
            director.runWithScene(std::move(scene));
        } else {
            director.replaceScene(std::move(scene));
        }
        if (!driver->runUntil([&] { return driver->scene() == built; }, 1.0)) return nullptr;
        builtAt = driver->time();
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

    // Runs until turn `n` has started; answers the time it started.
    double waitTurn(int n, double maxSeconds = 10.0) {
        EXPECT_TRUE(driver->runUntil([&] { return game->turns() >= n; }, maxSeconds)) << "turn " << n;
        return driver->time();
    }

    // A screen point inside `target`'s box and outside every box in `avoid`.
    eng::Vec2 pointOn(const eng::Sprite* target, std::vector<const eng::Sprite*> avoid = {}) const {
        const eng::Rect box = target->getBoundingBox();
        for (float fy : {0.5f, 0.8f, 0.2f, 0.95f, 0.05f}) {
            for (float fx : {0.5f, 0.2f, 0.8f, 0.05f, 0.95f}) {
                const eng::Vec2 p(box.minX() + box.size.width * fx, box.minY() + box.size.height * fy);
                bool clear = true;
                for (const eng::Sprite* a : avoid) clear = clear && !a->getBoundingBox().containsPoint(p);
                if (clear) return game->convertToWorldSpace(p);
            }
        }
        ADD_FAILURE() << "no point on the snake outside the others";
        return {};
    }

    eng::Sprite* yellow() const { return game->snake(game->yellowIndex()); }
    eng::Sprite* black() const { return game->snake(game->blackIndex()); }
    void tapYellow() { driver->tap(pointOn(yellow())); }
    void tapBlack() { driver->tap(pointOn(black(), {yellow()})); }

    bool sunk(int i) const {
        const eng::Sprite* s = game->snake(i);
        return std::abs(s->getPositionY() - (float(s->getTag()) - View10::kSunkBelowTag)) < 0.5f;
    }
    bool risen(int i) const {
        const eng::Sprite* s = game->snake(i);
        return std::abs(s->getPositionY() - (float(s->getTag()) - View10::kRisenBelowTag)) < 0.5f;
    }

    // Waits for the result popup to be fully open.
    bool waitPopupOpen(double maxSeconds = 4.0) {
        return driver->runUntil([&] { return game->popup()->getOpacity() == 255; }, maxSeconds);
    }
    // Where a popup button is on the screen once the popup is fully open (at scale 1).
    eng::Vec2 onPopup(const eng::Sprite* button) const {
        const eng::Sprite* popup = game->popup();
        const eng::Size size = popup->getContentSize();
        const eng::Vec2 corner = popup->getPosition() - eng::Vec2(size.width / 2, size.height / 2);
        return game->convertToWorldSpace(corner + button->getPosition());
    }

    View10* game = nullptr;
    double builtAt = 0;
};

TEST_F(SnakesTest, TurnDrawsOverManySeedsAvoidTheCurrentSnakeAndEachOther) {
    std::set<int> yellows, blacks;
    int turnsSeen = 0;
    for (uint64_t seed = 1; seed <= 25; ++seed) {
        ASSERT_NE(start(seed), nullptr);
        for (int turn = 1; turn <= 6; ++turn) {
            // The turn's draws and the lake as the turn begins, before anything moves.
            const int before = game->currentIndex();
            waitTurn(turn);
            const int y = game->yellowIndex(), b = game->blackIndex();
            ASSERT_GE(y, 0);
            ASSERT_LT(y, View10::kSnakes);
            ASSERT_GE(b, 0);
            ASSERT_LT(b, View10::kSnakes);
            EXPECT_NE(y, before) << "seed " << seed << " turn " << turn;
            EXPECT_NE(b, before) << "seed " << seed << " turn " << turn;
            EXPECT_NE(y, b) << "seed " << seed << " turn " << turn;
            // Every rise has been matched by a sink: only the hero's snake is up.
            for (int i = 0; i < View10::kSnakes; ++i) {
                if (i == before) {
                    EXPECT_TRUE(risen(i)) << "seed " << seed << " turn " << turn << " snake " << i;
                } else {
                    EXPECT_TRUE(sunk(i)) << "seed " << seed << " turn " << turn << " snake " << i;
                }
            }
            EXPECT_EQ(yellow()->getImageFile(), "V10Snake1.png");
            EXPECT_EQ(black()->getImageFile(), "V10Snake2.png");
            yellows.insert(y);
            blacks.insert(b);
            ++turnsSeen;
            driver->seconds(1.1);
            tapYellow();
            ASSERT_EQ(game->currentIndex(), y) << "seed " << seed << " turn " << turn;
        }
    }
    EXPECT_EQ(turnsSeen, 150);
    // Over that many turns every snake has risen as each colour.
    EXPECT_EQ(yellows.size(), size_t(View10::kSnakes));
    EXPECT_EQ(blacks.size(), size_t(View10::kSnakes));
}

TEST_F(SnakesTest, YellowTappedInItsWindowCarriesTheHeroOnToTheNextTurn) {
    ASSERT_NE(start(), nullptr);
    const double turnAt = waitTurn(1, 8.5);
    EXPECT_NEAR(turnAt - builtAt, 8.0, 2 * kFrame);
    EXPECT_TRUE(game->touchLocked());
    const int y = game->yellowIndex(), b = game->blackIndex();
    eng::Sprite* oldSnake = game->snake(View10::kFirstSnake);

    // Too early: the new snakes are still rising.
    driver->seconds(0.8);
    clearTrace();
    tapYellow();
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_EQ(game->currentIndex(), View10::kFirstSnake);

    ASSERT_TRUE(driver->runUntil([&] { return !game->touchLocked(); }, 0.3));
    EXPECT_NEAR(driver->time() - turnAt, 1.0, 2 * kFrame);
    EXPECT_TRUE(risen(y));
    EXPECT_TRUE(risen(b));
    driver->seconds(0.2);
    const double tappedAt = driver->time();
    tapYellow();
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"Tap Button.mp3", "ZoomIn1.mp3"}));
    EXPECT_TRUE(game->touchLocked());
    EXPECT_EQ(game->currentIndex(), y);
    EXPECT_EQ(game->hero()->getLocalZOrder(), 5);

    // The hero lands on the yellow snake and takes its row; the drowning never comes.
    driver->seconds(1.05);
    EXPECT_TRUE(near(game->hero()->getPosition(), {yellow()->getPositionX(), float(yellow()->getTag())}));
    EXPECT_EQ(game->hero()->getLocalZOrder(), yellow()->getLocalZOrder());
    EXPECT_FALSE(game->gameOver());
    // The old snake has gone under, the black one follows.
    EXPECT_TRUE(sunk(View10::kFirstSnake)) << oldSnake->getPositionY();
    EXPECT_FALSE(sunk(b));
    const double nextTurn = waitTurn(2, 1.5);
    EXPECT_NEAR(nextTurn - tappedAt, 2.0, 3 * kFrame);
    EXPECT_TRUE(sunk(b));
    EXPECT_FALSE(game->gameOver());
    EXPECT_EQ(count(soundsPlayed(), "ZoomOut1.mp3"), 0);
}

// The ways a round ends: the black snake tapped, or no good tap before the hero is under water.
enum class Ending { TapBlack, Wait, TapOtherSnake, TapWater };

struct EndingCase {
    const char* name;
    Ending ending;
};

class SnakesEndingTest : public SnakesTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(SnakesEndingTest, RoundEndsInTheResultPopup) {
    const EndingCase c = GetParam();
    ASSERT_NE(start(), nullptr);
    const double turnAt = waitTurn(1);
    driver->seconds(1.1);
    const int b = game->blackIndex();
    clearTrace();
    switch (c.ending) {
        case Ending::TapBlack:
            tapBlack();
            break;
        case Ending::Wait:
            break;
        case Ending::TapOtherSnake: {
            int other = 0;
            while (other == game->yellowIndex() || other == game->blackIndex() ||
                   other == game->currentIndex())
                ++other;
            driver->tap(pointOn(game->snake(other), {yellow(), black()}));
            break;
        }
        case Ending::TapWater:
            driver->tap(game->convertToWorldSpace({740.f, 40.f}));
            break;
    }
    const bool fell = c.ending == Ending::TapBlack;
    EXPECT_EQ(count(soundsPlayed(), "Tap Button.mp3"), fell ? 1 : 0);
    ASSERT_TRUE(driver->runUntil([&] { return game->gameOver(); }, 2.0));
    const double endedAt = driver->time();
    // Drowning comes 1.5 s into the turn; the fall at the end of the 1 s jump onto the black one.
    if (!fell) {
        EXPECT_NEAR(endedAt - turnAt, 1.5, 3 * kFrame);
    }
    EXPECT_EQ(count(soundsPlayed(), "V10WaterJump.mp3"), fell ? 1 : 0);
    const eng::Vec2 from = game->hero()->getPosition();
    if (fell) {
        EXPECT_TRUE(near(from, {black()->getPositionX(), float(black()->getTag())}));
        EXPECT_EQ(game->hero()->getLocalZOrder(), black()->getLocalZOrder());
    } else {
        EXPECT_TRUE(near(from, {125.f, 155.f}, 0.5f));
    }
    driver->seconds(1.05);
    EXPECT_TRUE(near(game->hero()->getPosition(),
                     from + (fell ? eng::Vec2(-100, -400) : eng::Vec2(-50, -200)), 0.5f));
    EXPECT_NEAR(game->hero()->getRotation(), -90.f, 0.01);
    if (fell) {
        EXPECT_TRUE(sunk(b));
    }

    // The popup is the result popup, and answers only once it is fully open, 1.5 s after the end.
    EXPECT_NE(game->popup()->getOpacity(), 255);
    ASSERT_TRUE(waitPopupOpen());
    EXPECT_NEAR(driver->time() - endedAt, 1.5, 3 * kFrame);
    EXPECT_EQ(game->backdrop()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(game->instruction()->getScale(), 0.f);
    for (eng::Sprite* s :
         {game->failedText(), game->replayButton(), game->popupMoreButton(), game->popupNextButton()})
        EXPECT_FLOAT_EQ(s->getScale(), 1.f);
    EXPECT_EQ(game->turns(), 1);
    // The header Next never shows in this game.
    EXPECT_EQ(game->nextButton()->getPosition(), kHiddenPosition);
}

INSTANTIATE_TEST_SUITE_P(Round, SnakesEndingTest,
                         ::testing::Values(EndingCase{"BlackSnakeThrowsTheHeroIn", Ending::TapBlack},
                                           EndingCase{"NoTapDrowns", Ending::Wait},
                                           EndingCase{"AnotherSnakeIsNoHelp", Ending::TapOtherSnake},
                                           EndingCase{"WaterIsNoHelp", Ending::TapWater}),
                         [](const auto& info) { return std::string(info.param.name); });

class SnakesPopupTest : public SnakesTest {
protected:
    // Lets the first turn drown and returns as the popup starts to open.
    void drownFirstTurn() {
        waitTurn(1);
        ASSERT_TRUE(driver->runUntil([&] { return game->gameOver(); }, 2.0));
    }
};

TEST_F(SnakesPopupTest, OpeningPopupIgnoresTapsThenMoreStaysAndNextOpensTheLevelList) {
    StandInLevelList levelList;
    LEVEL_NO = 10;
    ASSERT_NE(start(), nullptr);
    drownFirstTurn();
    const eng::Vec2 nextAt = onPopup(game->popupNextButton());
    const eng::Vec2 moreAt = onPopup(game->popupMoreButton());
    // Growing: nothing answers.
    driver->seconds(1.3);
    clearTrace();
    driver->tap(nextAt);
    driver->tap(moreAt);
    EXPECT_TRUE(sceneChanges().empty());
    EXPECT_EQ(desktopHostState().moreAppsShown, 0);
    EXPECT_EQ(LEVEL_NO, 10);

    ASSERT_TRUE(waitPopupOpen());
    driver->tap(moreAt);
    EXPECT_EQ(desktopHostState().moreAppsShown, 1);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Other button.mp3"});
    EXPECT_EQ(game->popup()->getOpacity(), 255);

    clearTrace();
    doubleTapInOneFrame(nextAt);
    EXPECT_EQ(LEVEL_NO, 11);
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"replace LevelScreen"});
    EXPECT_DOUBLE_EQ(events("scene").at(0).value("fade", 0.0), 0.5);
    ASSERT_TRUE(driver->runUntil([&] { return driver->sceneName() == "LevelScreen"; }, 1.0));
}

TEST_F(SnakesPopupTest, ReplayBuildsAFreshGame) {
    ASSERT_NE(start(), nullptr);
    drownFirstTurn();
    ASSERT_TRUE(waitPopupOpen());
    View10* old = game;
    clearTrace();
    driver->tap(onPopup(game->replayButton()));
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"replace View10"});
    EXPECT_EQ(game->backdrop()->getOpacity(), 254);
    ASSERT_TRUE(driver->runUntil(
        [&] {
            return driver->sceneName() == "View10" && driver->scene()->getChildrenCount() == 1 &&
                   driver->scene()->getChildren()[0].get() != old;
        },
        1.0));
    game = dynamic_cast<View10*>(driver->scene()->getChildren()[0].get());
    ASSERT_NE(game, nullptr);
    builtAt = driver->time();
    EXPECT_EQ(game->currentIndex(), View10::kFirstSnake);
    EXPECT_EQ(game->hero()->getPosition(), eng::Vec2(125.f, 455.f));
    EXPECT_TRUE(risen(View10::kFirstSnake));
    EXPECT_FALSE(game->gameOver());
    EXPECT_TRUE(game->touchLocked());
    driver->seconds(2.0);
    EXPECT_FLOAT_EQ(game->popup()->getScale(), 1.f);
    EXPECT_FLOAT_EQ(game->instruction()->getScale(), 1.f);
    // And it plays again.
    waitTurn(1);
    driver->seconds(1.1);
    tapYellow();
    EXPECT_EQ(game->currentIndex(), game->yellowIndex());
}

}  // namespace
