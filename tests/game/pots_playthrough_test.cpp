// The pot-breaking jump game played by taps: the build and the intro, the obstacle motions, the
// hop and the scroll, a fall and a crash costing a pot, the failed popup with Replay and Next,
// the stages skipped by Next up to the celebration, and the checked-in play-through script won
// in-process.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "activities/arcade/pot_jumps.h"
#include "eng/particles.h"
#include "eng/random.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"
#include "toolkit/generator_class2.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr eng::Vec2 kTapLeft{200.f, 300.f};
constexpr eng::Vec2 kTapRight{568.f, 300.f};

::testing::AssertionResult near(eng::Vec2 a, eng::Vec2 b, float tolerance) {
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") is not near (" << b.x << ", " << b.y << ")";
}

using Button = ResultPopup::Button;

class PotsTest : public GameTest {
protected:
    View7* start() {
        eng::Scene* scene = startScreen("View7");
        if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
        game = dynamic_cast<View7*>(scene->getChildren()[0].get());
        return game;
    }

    bool waitUnlocked(double maxSeconds = 10.0) {
        return driver->runUntil([&] { return !game->contentLocked(); }, maxSeconds);
    }
    void startPlaying() {
        ASSERT_NE(start(), nullptr);
        ASSERT_TRUE(waitUnlocked(3.0));
        ASSERT_TRUE(game->playing());
    }

    // A hop every half second (the tap itself takes two frames).
    void hop(eng::Vec2 at) {
        driver->tap(at);
        driver->frames(28);
    }

    eng::Vec2 onScreen(const eng::Node* n) const {
        const eng::Rect box = n->getBoundingBox();
        return n->getParent()->convertToWorldSpace({box.midX(), box.midY()});
    }
    void press(Button b) { driver->tap(onScreen(game->popup().button(b))); }

    // Hops up along the right wall until the floor is gone, then lets the pot drop off the
    // bottom. Answers false when the pot broke on the way or never got high enough.
    bool climbAndDrop() {
        const int lives = game->lives();
        for (int i = 0; i < 14 && game->world()->getPositionY() >= -360.f; ++i) hop(kTapRight);
        if (game->world()->getPositionY() >= -360.f || game->lives() != lives) return false;
        return driver->runUntil([&] { return game->lives() == lives - 1; }, 5.0);
    }

    // Hops left until the pot breaks (on the first ledge in stage 1), and stops in that frame.
    bool hopIntoTheLedge() {
        const int lives = game->lives();
        for (int i = 0; i < 14; ++i) {
            driver->tap(kTapLeft);
            for (int f = 0; f < 28; ++f) {
                if (game->lives() != lives) return game->lives() == lives - 1;
                driver->frames(1);
            }
        }
        return false;
    }
    int hostCalls(const std::string& method) const {
        const auto calls = hostMethods();
        return int(std::count(calls.begin(), calls.end(), method));
    }

    void loseTheStageByFalls() {
        for (int life = 0; life < View7::kLives; ++life) {
            ASSERT_TRUE(waitUnlocked()) << "life " << life;
            ASSERT_TRUE(climbAndDrop()) << "stage " << game->stage() << " life " << life;
        }
        ASSERT_EQ(game->lives(), 0);
    }

    int count(const std::string& sound) const {
        const auto played = soundsPlayed();
        return int(std::count(played.begin(), played.end(), sound));
    }

    View7* game = nullptr;
};

TEST_F(PotsTest, BuildLaysTheCourseOutAndTheIntroScrollsToTheStart) {
    ASSERT_NE(start(), nullptr);
    eng::Sprite* world = game->world();
    EXPECT_EQ(world->getImageFile(), "V7BG.png");
    EXPECT_EQ(world->getAnchorPoint(), eng::Vec2(0.5f, 0.f));
    EXPECT_EQ(world->getPosition(), eng::Vec2(384.f, -2940.f));
    EXPECT_EQ(game->stage(), 1);
    EXPECT_EQ(game->destination()->getParent(), world);
    EXPECT_EQ(game->destination()->getPosition(), eng::Vec2(384.f, 4000.f));
    EXPECT_EQ(game->destinationPot()->getAnchorPoint(), eng::Vec2(0.5f, 0.95f));
    EXPECT_EQ(game->pot()->getParent(), world);
    EXPECT_EQ(game->pot()->getPosition(), View7::kPotStart);
    EXPECT_EQ(game->pot()->getScale(), 0.8f);
    EXPECT_EQ(game->pot()->getLocalZOrder(), 1);
    EXPECT_EQ(game->lifeBar()->getPosition(), eng::Vec2(384.f, 130.f + 960.f));
    EXPECT_EQ(game->lives(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(game->lifePot(i)->getImageFile(), "V7TopPot.png");
        EXPECT_EQ(game->lifePot(i)->getPosition(), eng::Vec2(618.f + 50.f * float(i), 32.5f));
    }
    EXPECT_EQ(game->stageLabel()->getString(), "Level : 1");
    int hints = 0;
    for (const auto& c : world->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(c.get()))
            hints += l->getString() == "Tap Left\nJump Left" || l->getString() == "Tap Right\nJump Right";
    EXPECT_EQ(hints, 2);

    const float leftX[] = {100, 165, 165, 165, 165};
    const float rightX[] = {670, 605, 605, 605, 605};
    const float ys[] = {890, 1390, 1890, 2390, 2890, 3390, 1140, 1640, 2140, 2640, 3140, 3640};
    for (int s = 1; s <= View7::kStages; ++s) {
        for (int i = 0; i < View7::kObstacles; ++i) {
            SCOPED_TRACE("stage " + std::to_string(s) + " obstacle " + std::to_string(i));
            eng::Sprite* o = game->obstacle(s, i);
            EXPECT_EQ(o->getParent(), world);
            const bool ledge = i < 6;
            EXPECT_EQ(o->getImageFile(), ledge ? "V7Obsticle2.png" : "V7Obsticle1.png");
            EXPECT_EQ(o->getTag(), ledge ? View7::kLedgeTag : View7::kSpinnerTag);
            const float x = !ledge ? 384.f : i % 2 == 0 ? leftX[s - 1] : rightX[s - 1];
            EXPECT_EQ(o->getPosition(), eng::Vec2(x, ys[i]));
            EXPECT_EQ(o->isFlippedX(), ledge && i % 2 == 1);
            EXPECT_EQ(o->getOpacity(), s == 1 ? 255 : 0);
        }
    }
    EXPECT_EQ(game->popup().backdrop()->getOpacity(), 0);
    EXPECT_EQ(game->popup().board()->getScale(), 0.f);
    EXPECT_EQ(game->completeText()->getScale(), 0.f);
    EXPECT_EQ(game->failedText()->getScale(), 0.f);
    EXPECT_TRUE(game->contentLocked());

    // The intro: a second at the goal, a second scrolling down, then play.
    driver->seconds(1.0 - 2 * kFrame);
    EXPECT_EQ(world->getPosition(), eng::Vec2(384.f, -2940.f));
    driver->tap(kTapLeft);  // locked: no hop
    EXPECT_EQ(game->pot()->getPosition(), View7::kPotStart);
    driver->seconds(0.9);
    EXPECT_TRUE(game->contentLocked());
    EXPECT_FALSE(game->playing());
    ASSERT_TRUE(waitUnlocked(0.2));
    EXPECT_EQ(world->getPosition(), eng::Vec2(384.f, -130.f));
    EXPECT_TRUE(game->playing());
    EXPECT_EQ(game->pot()->getPosition(), View7::kPotStart);
}

TEST_F(PotsTest, EverySetMovesAsItsStageSaysEvenWhileHidden) {
    ASSERT_NE(start(), nullptr);
    std::vector<std::vector<eng::Vec2>> from(6, std::vector<eng::Vec2>(12));
    for (int s = 1; s <= 5; ++s)
        for (int i = 0; i < 12; ++i) from[size_t(s)][size_t(i)] = game->obstacle(s, i)->getPosition();

    // The first half second of each swing: (stage, obstacle, direction of the move).
    struct Case {
        int stage;
        int index;
        eng::Vec2 direction;
    };
    const Case cases[] = {
        {1, 0, {0, 0}},    {1, 1, {0, 0}},   {1, 6, {0, 0}},  {1, 7, {0, 0}},
        {2, 0, {-1, 0}},   {2, 1, {1, 0}},   {2, 6, {1, 0}},  {2, 7, {-1, 0}},
        {3, 2, {-1, 0}},   {3, 8, {0, 1}},   {3, 9, {0, -1}}, {4, 10, {1, 1}},
        {4, 11, {-1, -1}}, {5, 4, {-1, -1}}, {5, 5, {1, 1}},  {5, 6, {1, 1}},
    };
    driver->seconds(0.5);
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " obstacle " + std::to_string(c.index));
        const eng::Vec2 moved =
            game->obstacle(c.stage, c.index)->getPosition() - from[size_t(c.stage)][size_t(c.index)];
        for (float axis : {0.f, 1.f}) {
            const float m = axis == 0.f ? moved.x : moved.y;
            const float d = axis == 0.f ? c.direction.x : c.direction.y;
            if (d == 0.f)
                EXPECT_EQ(m, 0.f);
            else
                EXPECT_GT(m * d, 2.f);
        }
    }
    // Stage 1's spinners turn from the start.
    EXPECT_GT(std::abs(game->obstacle(1, 6)->getRotation()), 5.f);

    // Over a long while the swings keep to their spans: spinners 300 either side, ledges 65 out.
    float spinMin = 1e9f, spinMax = -1e9f, ledgeMin = 1e9f, ledgeMax = -1e9f;
    for (int f = 0; f < 60 * 20; ++f) {
        driver->frames(1);
        const float sx = game->obstacle(2, 6)->getPositionX();
        spinMin = std::min(spinMin, sx);
        spinMax = std::max(spinMax, sx);
        const float lx = game->obstacle(2, 0)->getPositionX();
        ledgeMin = std::min(ledgeMin, lx);
        ledgeMax = std::max(ledgeMax, lx);
    }
    EXPECT_NEAR(spinMin, 84.f, 3.f);
    EXPECT_NEAR(spinMax, 684.f, 3.f);
    EXPECT_NEAR(ledgeMin, 100.f, 3.f);
    EXPECT_NEAR(ledgeMax, 165.f, 3.f);
}

TEST_F(PotsTest, ATapHopsToItsSideAndTheFloorCatchesTheFirstHops) {
    struct Case {
        float x;
        float dx;
    };
    // The middle line itself hops left.
    const Case cases[] = {{100.f, -1.f}, {384.f, -1.f}, {385.f, 1.f}, {700.f, 1.f}};
    startPlaying();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ASSERT_TRUE(waitUnlocked());
        const eng::Vec2 from = game->pot()->getPosition();
        driver->tap({c.x, 300.f});
        driver->seconds(0.25 - 2 * kFrame);
        // Half way along one arc of height 100 on top of the rise of 100.
        EXPECT_TRUE(near(game->pot()->getPosition(), from + eng::Vec2(37.5f * c.dx, 150.f), 6.f));
        driver->seconds(0.25 + kFrame);
        EXPECT_TRUE(near(game->pot()->getPosition(), from + eng::Vec2(75.f * c.dx, 100.f), 0.01f));
        // Then down to the floor, 100 further to the same side, in (300 - 50) / 500 s.
        driver->seconds(0.5 + kFrame);
        EXPECT_TRUE(near(game->pot()->getPosition(), {from.x + 175.f * c.dx, 200.f}, 0.01f));
        EXPECT_EQ(game->world()->getPositionY(), -130.f);
        EXPECT_EQ(game->lives(), 3);
        // Back to the middle for the next case.
        game->pot()->setPosition(View7::kPotStart);
    }

    // Hops chained every half second climb; the course scrolls only for a hop that starts above
    // layer height 512.
    int scrolls = 0;
    for (int i = 0; i < 6; ++i) {
        const float layerY = game->potOnLayer().y;
        const float worldY = game->world()->getPositionY();
        hop(i % 2 == 0 ? kTapRight : kTapLeft);
        const bool scrolled = game->world()->getPositionY() < worldY - 50.f;
        EXPECT_EQ(scrolled, layerY > 512.f) << "hop " << i << " from layer height " << layerY;
        scrolls += scrolled;
    }
    EXPECT_GE(scrolls, 1);
    EXPECT_EQ(game->lives(), 3);
}

TEST_F(PotsTest, FallingOffTheBottomCostsAPotAndTheStageStartsAgain) {
    startPlaying();
    const int lives = game->lives();
    for (int i = 0; i < 14 && game->world()->getPositionY() >= -360.f; ++i) hop(kTapRight);
    // The wall keeps the pot in the strip.
    EXPECT_EQ(game->pot()->getPositionX(), 715.f);
    ASSERT_LT(game->world()->getPositionY(), -360.f);
    clearTrace();
    ASSERT_TRUE(driver->runUntil([&] { return game->lives() < lives; }, 5.0));
    EXPECT_LT(game->potOnLayer().y - 200.f + 130.f, 0.f);  // it was below the screen's bottom
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"V7PotBreakSnd.mp3"});
    EXPECT_EQ(game->lives(), 2);
    EXPECT_EQ(game->lifePot(2)->getImageFile(), "V7TopPotShd.png");
    EXPECT_EQ(game->lifePot(1)->getImageFile(), "V7TopPot.png");
    EXPECT_EQ(game->pot()->getPosition(), View7::kPotStart);
    EXPECT_TRUE(game->contentLocked());
    EXPECT_FALSE(game->playing());
    driver->seconds(0.2);
    EXPECT_NEAR(game->lifePot(2)->getScale(), 1.5f, 0.05f);
    driver->seconds(0.75);
    EXPECT_TRUE(game->contentLocked());
    ASSERT_TRUE(waitUnlocked(0.1));
    EXPECT_EQ(game->world()->getPosition(), eng::Vec2(384.f, -130.f));
    EXPECT_TRUE(game->playing());
    EXPECT_NEAR(game->lifePot(2)->getScale(), 1.f, 1e-4f);
}

// A spinner touching the pot in the frame the pot passes the top line: just under the line it
// breaks the pot; just over it the stage is reached and that frame costs nothing.
struct TopLineCase {
    const char* name;
    float potY;
    bool reached;
};

class PotsTopLineTest : public PotsTest, public ::testing::WithParamInterface<TopLineCase> {};

TEST_P(PotsTopLineTest, SpinnerAtTheTopBreaksOnlyAPotThatHasNotArrived) {
    const TopLineCase& c = GetParam();
    startPlaying();
    game->obstacle(1, 11)->setPosition({384.f, View7::kStageReachedY - 30.f});
    game->pot()->setPosition({384.f, c.potY});
    clearTrace();
    driver->frames(1);
    EXPECT_FALSE(game->playing());
    EXPECT_EQ(game->lives(), c.reached ? View7::kLives : View7::kLives - 1);
    EXPECT_EQ(count("V7PotBreakSnd.mp3"), c.reached ? 0 : 1);
    EXPECT_EQ(game->pot()->getImageFile(), c.reached ? "V7MainPot1.png" : "V7MainPot2.png");
    EXPECT_EQ(game->completeText()->getScale(), c.reached ? 1.f : 0.f);
    EXPECT_EQ(game->lifePot(2)->getImageFile(), c.reached ? "V7TopPot.png" : "V7TopPotShd.png");
}

INSTANTIATE_TEST_SUITE_P(Top, PotsTopLineTest,
                         ::testing::Values(TopLineCase{"JustUnder", View7::kStageReachedY - 1.f, false},
                                           TopLineCase{"JustOver", View7::kStageReachedY + 1.f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PotsTest, ThreeBrokenPotsOpenTheFailedPopupAndReplayStartsTheStageAgain) {
    startPlaying();
    // The first: a crash on the ledge, its splash, and a restart 1.5 s + 1 s later.
    clearTrace();
    ASSERT_TRUE(hopIntoTheLedge());
    EXPECT_EQ(game->pot()->getImageFile(), "V7MainPot2.png");
    EXPECT_EQ(count("V7PotBreakSnd.mp3"), 1);
    bool splash = false;
    for (const auto& c : game->getChildren())
        if (auto* ps = dynamic_cast<eng::ParticleSystem*>(c.get())) splash |= ps->getLocalZOrder() == 1;
    EXPECT_TRUE(splash);
    const eng::Vec2 brokeAt = game->pot()->getPosition();
    driver->seconds(1.45);
    EXPECT_EQ(game->pot()->getPosition(), brokeAt);
    driver->seconds(0.1);
    EXPECT_EQ(game->pot()->getImageFile(), "V7MainPot1.png");
    EXPECT_EQ(game->pot()->getPosition(), View7::kPotStart);
    EXPECT_TRUE(game->contentLocked());
    driver->seconds(0.9);
    EXPECT_TRUE(game->contentLocked());
    ASSERT_TRUE(waitUnlocked(0.1));

    ASSERT_TRUE(hopIntoTheLedge());
    ASSERT_TRUE(waitUnlocked());
    ASSERT_TRUE(hopIntoTheLedge());
    EXPECT_EQ(game->lives(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(game->lifePot(i)->getImageFile(), "V7TopPotShd.png");

    // The failed popup: the backdrop darkens at once, the board grows 0.5 s later.
    EXPECT_EQ(game->failedText()->getScale(), 1.f);
    EXPECT_EQ(game->completeText()->getScale(), 0.f);
    EXPECT_EQ(game->popup().backdrop()->getTag(), View7::kPopupOpen);
    driver->seconds(0.45);
    EXPECT_GT(game->popup().backdrop()->getOpacity(), 100);
    EXPECT_EQ(game->popup().board()->getScale(), 0.f);
    clearTrace();
    press(Button::Replay);  // locked for its first second
    EXPECT_EQ(count("Other button.mp3"), 0);
    driver->seconds(0.5);
    ASSERT_TRUE(waitUnlocked(0.1));
    EXPECT_EQ(game->popup().board()->getScale(), 1.f);
    EXPECT_EQ(count("ZoomOut1.mp3"), 1);

    // Open: no hop, taps beside the buttons do nothing, More keeps it open.
    const eng::Vec2 potAt = game->pot()->getPosition();
    driver->tap(kTapLeft);
    driver->tap({384.f, 700.f});
    driver->seconds(0.3);
    EXPECT_EQ(game->pot()->getPosition(), potAt);
    EXPECT_TRUE(soundsPlayed().size() == 1);
    press(Button::More);
    EXPECT_EQ(hostCalls("moreApps"), 1);
    EXPECT_EQ(game->popup().board()->getScale(), 1.f);
    EXPECT_FALSE(game->contentLocked());

    // Replay: the popup closes (1 s), the same stage starts again with three pots.
    driver->seconds(0.8);
    press(Button::Replay);
    EXPECT_EQ(game->popup().backdrop()->getTag(), View7::kPopupClosing);
    EXPECT_TRUE(game->contentLocked());
    driver->seconds(1.0);
    EXPECT_NEAR(game->popup().board()->getScale(), 0.f, 1e-6f);
    EXPECT_EQ(game->stage(), 1);
    EXPECT_EQ(game->lives(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(game->lifePot(i)->getImageFile(), "V7TopPot.png");
    EXPECT_EQ(game->pot()->getImageFile(), "V7MainPot1.png");
    EXPECT_EQ(game->pot()->getPosition(), View7::kPotStart);
    EXPECT_TRUE(game->pot()->isVisible());
    driver->seconds(1.0);
    EXPECT_TRUE(game->contentLocked());
    ASSERT_TRUE(waitUnlocked(0.2));
    EXPECT_TRUE(game->playing());
    EXPECT_EQ(game->popup().backdrop()->getOpacity(), 0);
    EXPECT_EQ(game->obstacle(1, 0)->getOpacity(), 255);
    EXPECT_EQ(game->stageLabel()->getString(), "Level : 1");
}

TEST_F(PotsTest, NextOnAFailedStageMovesOnAndAfterStageFiveCompletes) {
    startPlaying();
    for (int stage = 1; stage <= View7::kStages; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        loseTheStageByFalls();
        ASSERT_TRUE(waitUnlocked());
        clearTrace();
        press(Button::Next);
        EXPECT_EQ(count("Other button.mp3"), 1);
        if (stage == View7::kStages) break;
        ASSERT_TRUE(driver->runUntil([&] { return game->stage() == stage + 1; }, 1.2));
        EXPECT_EQ(game->stageLabel()->getString(), "Level : " + std::to_string(stage + 1));
        EXPECT_EQ(game->lives(), 3);
        // The old set fades out while the new one fades in; neither counts until it is opaque.
        driver->seconds(0.5);
        EXPECT_GT(game->obstacle(stage + 1, 6)->getOpacity(), 0);
        EXPECT_LT(game->obstacle(stage + 1, 6)->getOpacity(), 255);
        EXPECT_LT(game->obstacle(stage, 6)->getOpacity(), 255);
        driver->seconds(0.55);
        EXPECT_EQ(game->obstacle(stage + 1, 6)->getOpacity(), 255);
        EXPECT_EQ(game->obstacle(stage, 6)->getOpacity(), 0);
    }
    // Next on the failed fifth stage: the celebration, and the Next button 4 s later.
    ASSERT_TRUE(driver->runUntil([&] { return count("Level Complete particle.mp3") == 1; }, 1.5));
    EXPECT_EQ(game->nextButton()->getPosition(), kHiddenPosition);
    driver->seconds(4.0 - kFrame);
    EXPECT_EQ(game->nextButton()->getPosition(), kHiddenPosition);
    driver->seconds(2 * kFrame);
    EXPECT_NE(game->nextButton()->getPosition(), kHiddenPosition);
    EXPECT_EQ(game->stage(), 5);
    // Over: taps do nothing any more.
    EXPECT_TRUE(game->contentLocked());
    const eng::Vec2 potAt = game->pot()->getPosition();
    driver->tap(kTapRight);
    driver->seconds(0.5);
    EXPECT_EQ(game->pot()->getPosition(), potAt);
}

TEST_F(PotsTest, AHopDoesNotStopTheBackKeyGuardRidingOnTheCourse) {
    // No ad popup: the Back key only sets its guard, which the course clears 0.3 s later.
    struct NoAdPopup {
        ScreenFactory saved = swapScreenFactory("Ad_Popup", nullptr);
        ~NoAdPopup() { swapScreenFactory("Ad_Popup", saved); }
    } noAdPopup;
    startPlaying();
    driver->keyBack();
    EXPECT_TRUE(game->backGuard());
    driver->tap(kTapRight);
    driver->seconds(0.4);
    EXPECT_FALSE(game->backGuard());
}

// ---- the checked-in play-through script, run in-process ----

struct ScriptLine {
    std::string command;
    double a = 0, b = 0;
};

std::vector<ScriptLine> readScript(const std::filesystem::path& path, uint64_t* seed) {
    std::vector<ScriptLine> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const size_t s = line.find("--seed ");
        if (line.rfind("#", 0) == 0 && s != std::string::npos) *seed = std::stoull(line.substr(s + 7));
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        ScriptLine l;
        words >> l.command >> l.a >> l.b;
        lines.push_back(l);
    }
    return lines;
}

// The header's round buttons (Level, More and the revealed Next, which beats) leave the stage
// label and every life pot in sight: none of them reaches into a button's disc in any frame.
TEST_F(PotsTest, TheLifeBarKeepsItsLabelAndPotsClearOfTheHeaderButtons) {
    ASSERT_NE(start(), nullptr);
    game->revealNext();
    auto worldBox = [](const eng::Node* n) {
        const eng::Rect b = n->getBoundingBox();
        const eng::Vec2 lo = n->getParent()->convertToWorldSpace({b.minX(), b.minY()});
        const eng::Vec2 hi = n->getParent()->convertToWorldSpace({b.maxX(), b.maxY()});
        return eng::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    };
    // Points of what must stay seen: the label's box, and the outline of each round pot.
    auto seenPoints = [&] {
        std::vector<std::pair<std::string, std::vector<eng::Vec2>>> seen;
        const eng::Rect label = worldBox(game->stageLabel());
        std::vector<eng::Vec2> points;
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j)
                points.push_back({label.minX() + label.size.width * float(i) / 8,
                                  label.minY() + label.size.height * float(j) / 8});
        seen.push_back({"the stage label", points});
        for (int i = 0; i < View7::kLives; ++i) {
            const eng::Rect pot = worldBox(game->lifePot(i));
            points.clear();
            for (int k = 0; k < 32; ++k) {
                const float a = float(k) * 2.f * 3.14159265f / 32.f;
                points.push_back({pot.midX() + pot.size.width / 2 * std::cos(a),
                                  pot.midY() + pot.size.height / 2 * std::sin(a)});
            }
            seen.push_back({"life pot " + std::to_string(i), points});
        }
        return seen;
    };
    const std::pair<const char*, const eng::Node*> buttons[] = {
        {"Level", game->levelButton()}, {"More", game->moreButton()}, {"Next", game->nextButton()}};
    std::set<std::string> covered;
    for (int frame = 0; frame < 150; ++frame) {
        driver->frames(1);
        for (const auto& [what, pts] : seenPoints())
            for (const auto& [button, node] : buttons) {
                const eng::Rect disc = worldBox(node);
                const float cx = disc.midX(), cy = disc.midY();
                const float rx = disc.size.width / 2, ry = disc.size.height / 2;
                for (eng::Vec2 p : pts)
                    if ((p.x - cx) * (p.x - cx) / (rx * rx) + (p.y - cy) * (p.y - cy) / (ry * ry) < 1.f)
                        covered.insert(what + " lies under " + button);
            }
    }
    std::string all;
    for (const std::string& c : covered) all += c + "; ";
    EXPECT_TRUE(covered.empty()) << all;
}

TEST_F(PotsTest, ThePlayThroughScriptLosesOnceAndWinsEveryStage) {
    const std::filesystem::path script =
        std::filesystem::path(FLORIMBO_PLAY_SCRIPTS) / "pots_playthrough.script";
    uint64_t seed = 0;
    const std::vector<ScriptLine> lines = readScript(script, &seed);
    ASSERT_FALSE(lines.empty()) << script;
    ASSERT_NE(seed, 0u);
    eng::Random::shared().seed(seed);
    ASSERT_NE(start(), nullptr);

    // The program's own clock: the first frame has run already here.
    double at = 0.0;
    int lostLives = 0, stagesReached = 0, lastLives = 3;
    float lowestWorld = 0.f;
    std::vector<int> reachedStages;
    bool wasShown = true;
    auto watch = [&] {
        if (game->lives() < lastLives) ++lostLives;
        lastLives = game->lives();
        lowestWorld = std::min(lowestWorld, game->world()->getPositionY());
        const bool shown = game->pot()->isVisible();
        if (wasShown && !shown) reachedStages.push_back(game->stage());
        wasShown = shown;
        EXPECT_GE(game->pot()->getPositionX(), 50.f);
        EXPECT_LE(game->pot()->getPositionX(), 715.f);
    };
    for (const ScriptLine& l : lines) {
        if (l.command == "wait") {
            at += l.a;
            while (driver->time() < at - 1e-9) {
                driver->frames(1);
                watch();
            }
        } else if (l.command == "tap") {
            driver->press({float(l.a), float(l.b)});
            watch();
            driver->release({float(l.a), float(l.b)});
            watch();
            at += 2 * kFrame;
        }
    }
    stagesReached = int(reachedStages.size());
    EXPECT_EQ(lostLives, 3);
    EXPECT_EQ(stagesReached, 5);
    EXPECT_EQ(reachedStages, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(count("Level Complete particle.mp3"), 1);
    EXPECT_NE(game->nextButton()->getPosition(), kHiddenPosition);
    // The course never scrolls past its top.
    EXPECT_GE(lowestWorld, -2940.f);
}

}  // namespace
