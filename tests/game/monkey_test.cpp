// Random input ("monkey") over every screen: taps anywhere (far outside the screen too), long
// drags, stray releases, presses in a row, Back in quick repeats, background / foreground, bursts
// of input in one frame and idle waits, in virtual time, while the invariants that must always
// hold are checked after every input. A failure prints the seed and the last inputs, so the run
// can be repeated. Also: the bath played through with random jitter between the real moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "activities/care/bath.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/random.h"
#include "menus/character_selection.h"
#include "menus/level_screen.h"
#include "menus/loading_screen_start.h"
#include "menus/main_screen.h"
#include "menus/popup_level_screen.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/levels.h"
#include "shell/scene_flow.h"
#include "support/game_fixture.h"
#include "toolkit/buttons.h"
#include "toolkit/generator_class2.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
// A generous ceiling: the music, a loop, a few effects and a celebration at most.
constexpr int kMaxPlayingSounds = 16;
const std::set<std::string> kScreens = {"LoadingScreenStart", "MainScreen", "View1"};
// Where Play leads by taps alone: the character choice, the level list, the activities and the
// loading screen between them.
std::set<std::string> roadScreens() {
    std::set<std::string> road = {"CharacterSelection", "LevelScreen", "LoadingScreen"};
    for (const Level& l : kLevels) road.insert(std::string(l.screen));
    return road;
}
const std::set<std::string> kRoad = roadScreens();

enum class Target { Bath, Title, StartLoading, Launch };

struct MonkeyCase {
    const char* name;
    Target target;
    int character;  // the bath only
    double virtualSeconds;
};

std::ostream& operator<<(std::ostream& os, const MonkeyCase& c) { return os << c.name; }

constexpr uint32_t kSeeds[] = {1u, 0xC0FFEEu, 20240611u};

class Monkey : public GameTest {
protected:
    // ---- randomness and the record of what was done ----
    std::mt19937 rng;
    uint32_t seed = 0;
    std::deque<std::string> recent;

    void reseed(uint32_t s) {
        seed = s;
        rng.seed(s);
        eng::Random::shared().seed(s);
        recent.clear();
    }
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    int between(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    void note(const std::string& what) {
        std::ostringstream os;
        os << "t=" << driver->time() << " " << what;
        recent.push_back(os.str());
        if (recent.size() > 12) recent.pop_front();
    }
    static std::string at(eng::Vec2 p) {
        std::ostringstream os;
        os << "(" << p.x << ", " << p.y << ")";
        return os.str();
    }
    std::string where() const {
        std::ostringstream os;
        os << "seed " << seed << "; last inputs:";
        for (const std::string& s : recent) os << "\n    " << s;
        return os.str();
    }

    // Mostly on the screen, sometimes just off it, now and then absurdly far.
    eng::Vec2 anyPoint() {
        const int kind = between(0, 9);
        if (kind < 7) return {uniform(0.f, 768.f), uniform(0.f, 1024.f)};
        if (kind < 9) return {uniform(-300.f, 1068.f), uniform(-300.f, 1324.f)};
        const float huge[] = {-1e9f, -123456.f, -1.f, 0.f, 1024.f, 99999.f, 1e9f};
        return {huge[between(0, 6)], huge[between(0, 6)]};
    }
    static eng::Vec2 centreOf(const eng::Node* n) { return n->convertToWorldSpace(Gen.GetCenter(n)); }

    // ---- what runs ----
    View1* bath() const {
        eng::Scene* s = driver->scene();
        if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<View1*>(s->getChildren().front().get());
    }
    MainScreen* title() const {
        eng::Scene* s = driver->scene();
        if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<MainScreen*>(s->getChildren().front().get());
    }
    LevelScreen* levelList() const {
        eng::Scene* s = driver->scene();
        if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<LevelScreen*>(s->getChildren().front().get());
    }
    CharacterSelection* chooser() const {
        eng::Scene* s = driver->scene();
        if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<CharacterSelection*>(s->getChildren().front().get());
    }

    // Points worth aiming at on the running screen; the monkey hits them far more often than by luck.
    std::vector<eng::Vec2> interestingPoints() const {
        std::vector<eng::Vec2> pts;
        if (View1* b = bath()) {
            for (eng::Node* n : {(eng::Node*)b->levelButton(), (eng::Node*)b->moreButton(),
                                 (eng::Node*)b->nextButton(), (eng::Node*)b->gameButton()})
                if (n->getPosition() != kHiddenPosition) pts.push_back(centreOf(n));
            if (!b->stepDone(0)) pts.push_back(centreOf(b->firstTub()));
            const int step = b->currentStep();
            if (step >= 1 && step < View1::kSteps)
                if (eng::Sprite* t = b->pickUpTarget(step)) pts.push_back(centreOf(t));
        } else if (MainScreen* m = title()) {
            for (eng::Node* n :
                 {(eng::Node*)m->playButton(), (eng::Node*)m->moreButton(), (eng::Node*)m->soundButton(),
                  (eng::Node*)m->title(), (eng::Node*)m->sponsorButton(), (eng::Node*)m->adIcon()})
                pts.push_back(centreOf(n));
        } else if (CharacterSelection* c = chooser()) {
            const int page = c->pageView()->getCurrentPageIndex();
            if (eng::Node* shown = c->character(page + 1)) pts.push_back(centreOf(shown));
            for (eng::Node* n :
                 {(eng::Node*)c->homeButton(), (eng::Node*)c->moreButton(), (eng::Node*)c->sponsorButton()})
                pts.push_back(centreOf(n));
        } else if (LevelScreen* l = levelList()) {
            // The thumbnails in view.
            for (int k = 1; k <= kLevelCount; ++k) {
                const eng::Vec2 p = centreOf(l->thumbnails().button(k));
                if (l->list()->hitTest(p)) pts.push_back(p);
            }
        }
        return pts;
    }
    eng::Vec2 somePoint() {
        const auto pts = interestingPoints();
        if (!pts.empty() && chance(0.5)) return pts[size_t(between(0, int(pts.size()) - 1))];
        return anyPoint();
    }
    // Where a tool in hand should go for the bath's current step (layer space, probe offset applied).
    eng::Vec2 dragGoal() {
        View1* b = bath();
        if (b == nullptr || chance(0.3)) return anyPoint();
        const int step = b->currentStep();
        if (step < 1 || step >= View1::kSteps) return anyPoint();
        eng::Vec2 goal = b->bodyPoint();
        if (step == 1 || step == 2) {
            // Mostly the first bubble still to do, so that the bubble steps get done now and then.
            goal = b->bubble(between(0, b->bubbleCount() - 1))->getPosition();
            for (int i = 0; i < b->bubbleCount() && chance(0.8); ++i) {
                eng::Sprite* bub = b->bubble(i);
                if (step == 1 ? bub->getOpacity() != 255 : bub->getTag() != 1) {
                    goal = bub->getPosition();
                    break;
                }
            }
        }
        if (step == 4 || step == 7 || step == 10 || step == 18) goal = View1::kTubPoint;
        if (step == 16) goal = b->eyeSlot(between(0, 1))->getPosition();
        return b->convertToWorldSpace(goal - View1::probeOffset(step));
    }

    // ---- the invariants ----
    struct Before {
        std::string scene;
        int level = 0;
        bool nextReady = false;
        std::array<bool, View1::kSteps> done{};
    };
    Before before;
    bool pressedThisAction = false;

    void remember() {
        before.scene = driver->sceneName();
        before.level = LEVEL_NO;
        before.nextReady = false;
        before.done = {};
        if (View1* b = bath()) {
            before.nextReady = b->nextButton()->getOpacity() == kButtonStates.ready &&
                               b->nextButton()->getPosition() != kHiddenPosition;
            for (int s = 0; s < View1::kSteps; ++s) before.done[size_t(s)] = b->stepDone(s);
        }
        pressedThisAction = false;
    }

    // Adds a failure (with the seed and the last inputs) and answers false when an invariant is broken.
    bool check(const std::set<std::string>& allowed) {
        const std::string name = driver->sceneName();
        const bool ended = eng::Director::get().hasEnded();
        if (!ended) {
            EXPECT_TRUE(allowed.count(name) == 1) << "running scene '" << name << "'\n" << where();
            // Only a push leaves a scene below: the character choice under the title its Back
            // pushed, and an activity under a popup (and under what replaced that popup).
            const auto& stack = eng::Director::get().sceneStack();
            for (size_t i = 0; i + 1 < stack.size(); ++i) {
                const std::string below = stack[i]->className();
                EXPECT_TRUE(below == "CharacterSelection" || isActivityScreen(below))
                    << "below the top: " << below << "\n"
                    << where();
            }
        }
        EXPECT_TRUE(MUSIC == 0.0f || MUSIC == 1.0f) << "MUSIC " << MUSIC << "\n" << where();
        EXPECT_LE(eng::Audio::get().playingCount(), kMaxPlayingSounds) << where();
        if (before.scene == "LevelScreen" || before.scene == "Ad_Popup" ||
            before.scene == "PopupLevelScreen") {
            // A level chosen in the list.
            EXPECT_TRUE(LEVEL_NO == before.level || (pressedThisAction && LEVEL_NO >= 1 && LEVEL_NO <= 10))
                << "LEVEL_NO " << LEVEL_NO << "\n"
                << where();
        } else if (LEVEL_NO != before.level) {
            EXPECT_EQ(LEVEL_NO, before.level + 1) << where();
            EXPECT_TRUE(before.nextReady && pressedThisAction) << "LEVEL_NO changed without Next\n"
                                                               << where();
        }
        if (View1* b = bath()) {
            int inHand = 0;
            // A finished step's flag may stay set while its tool flies home; only open steps count.
            for (int s = 1; s < View1::kSteps; ++s) inHand += b->toolInHand(s) && !b->stepDone(s) ? 1 : 0;
            EXPECT_LE(inHand, 1) << where();
            if (inHand > 0) {
                EXPECT_TRUE(b->contentLocked()) << "a tool in hand while unlocked\n" << where();
            }
            const float pct = b->progressBar()->getPercentage();
            EXPECT_TRUE(std::isfinite(pct) && pct >= 0.f && pct <= 100.f) << "bar " << pct << "\n" << where();
            for (int i = 0; i < b->bubbleCount(); ++i) {
                const int o = b->bubble(i)->getOpacity();
                EXPECT_TRUE(o >= 0 && o <= 255) << "bubble " << i << " " << o << "\n" << where();
            }
            for (int s = 0; s < View1::kSteps; ++s)
                if (before.done[size_t(s)]) {
                    EXPECT_TRUE(b->stepDone(s)) << "step " << s << " undone\n" << where();
                }
            for (eng::Sprite* btn : {b->levelButton(), b->moreButton(), b->nextButton(), b->gameButton()}) {
                const int o = btn->getOpacity();
                EXPECT_TRUE(o == 254 || o == 255) << btn->getImageFile() << " opacity " << o << "\n"
                                                  << where();
            }
        }
        if (MainScreen* m = title()) {
            for (eng::Sprite* btn : {m->playButton(), m->moreButton(), m->soundButton(), m->title()}) {
                const int o = btn->getOpacity();
                EXPECT_TRUE(o >= kTitleButtonStates.busy && o <= 255)
                    << btn->getImageFile() << " opacity " << o << "\n"
                    << where();
            }
        }
        return !HasFailure();
    }

    // ---- the inputs ----
    bool fingerDown = false;
    eng::Vec2 finger;

    void queueTouch(eng::TouchPhase phase, eng::Vec2 p) {
        eng::Director& d = eng::Director::get();
        d.queueTouch(phase, d.designToPixel(p));
    }

    // One random input (or a run of them, like a drag), checking the invariants after each frame it
    // takes. False once an invariant is broken.
    bool act(const std::set<std::string>& allowed) {
        remember();
        const int roll = between(0, 99);
        View1* b = bath();
        if (b != nullptr && roll < 25 && b->currentStep() >= 1 && b->currentStep() < View1::kSteps &&
            b->pickUpTarget(b->currentStep()) != nullptr) {
            // A child who knows the game: the step's tool, carried to its goal and rubbed there.
            const int step = b->currentStep();
            finger = centreOf(b->pickUpTarget(step));
            note("tool drag, step " + std::to_string(step) + " from " + at(finger));
            pressedThisAction = true;
            driver->press(finger);
            fingerDown = true;
            if (!check(allowed)) return false;
            const eng::Vec2 from = finger;
            eng::Vec2 goal = dragGoal();
            const int moves = between(20, 260);
            for (int i = 1; i <= moves && bath() && bath()->currentStep() == step; ++i) {
                if (i > 8 && (step == 1 || step == 2) && i % 20 == 0) goal = dragGoal();
                finger = i <= 8 ? from + (goal - from) * (float(i) / 8.f)
                                : goal + eng::Vec2((i % 2) ? 1.f : -1.f, 0.f);
                driver->move(finger);
                if (!check(allowed)) return false;
            }
            note("lift " + at(finger));
            driver->release(finger);
            fingerDown = false;
        } else if (roll < 30) {
            const eng::Vec2 p = somePoint();
            note("tap " + at(p));
            pressedThisAction = true;
            driver->tap(p);
            fingerDown = false;
        } else if (roll < 50) {
            // A long drag: a press, a move every frame, and mostly a lift at the end.
            finger = somePoint();
            note("drag from " + at(finger));
            pressedThisAction = true;
            driver->press(finger);
            fingerDown = true;
            if (!check(allowed)) return false;
            const eng::Vec2 goal = dragGoal();
            const int moves = between(5, 150);
            const eng::Vec2 from = finger;
            for (int i = 1; i <= moves; ++i) {
                const float k = std::min(1.f, float(i) / float(std::max(1, moves / 2)));
                finger = from + (goal - from) * k + eng::Vec2(uniform(-3.f, 3.f), uniform(-3.f, 3.f));
                driver->move(finger);
                if (!check(allowed)) return false;
            }
            if (chance(0.85)) {
                note("lift " + at(finger));
                driver->release(finger);
                fingerDown = false;
            } else {
                note("finger stays down " + at(finger));
            }
        } else if (roll < 56) {
            const eng::Vec2 p = anyPoint();
            note("release without press " + at(p));
            driver->release(p);
            fingerDown = false;
        } else if (roll < 62) {
            const int n = between(2, 4);
            note("presses in a row x" + std::to_string(n));
            pressedThisAction = true;
            for (int i = 0; i < n; ++i) {
                driver->press(somePoint());
                if (!check(allowed)) return false;
            }
            fingerDown = true;
        } else if (roll < 72) {
            const int n = between(1, 4);
            note("Back x" + std::to_string(n));
            for (int i = 0; i < n; ++i) {
                driver->keyBack();
                if (!check(allowed)) return false;
            }
        } else if (roll < 77) {
            const int idle = between(0, 30);
            note("background, " + std::to_string(idle) + " frames, foreground");
            driver->background();
            driver->frames(idle);
            driver->foreground();
        } else if (roll < 87) {
            // Several events land in the same frame.
            const int n = between(2, 6);
            std::string what = "burst:";
            for (int i = 0; i < n; ++i) {
                const int k = between(0, 4);
                const eng::Vec2 p = somePoint();
                if (k <= 1) {
                    queueTouch(eng::TouchPhase::Began, p);
                    pressedThisAction = true;
                    what += " down" + at(p);
                } else if (k == 2) {
                    queueTouch(eng::TouchPhase::Moved, p);
                    what += " move" + at(p);
                } else if (k == 3) {
                    queueTouch(eng::TouchPhase::Ended, p);
                    what += " up" + at(p);
                } else {
                    eng::Director::get().queueKey(6, true);
                    eng::Director::get().queueKey(6, false);
                    what += " back";
                }
            }
            note(what);
            driver->frames(1);
            fingerDown = true;
        } else {
            const double s = uniform(0.05f, 2.5f);
            note("idle " + std::to_string(s) + " s");
            for (int f = 0; f < int(s / kFrame); f += 6) {
                driver->frames(6);
                if (!check(allowed)) return false;
            }
        }
        return check(allowed);
    }

    // Lifts any finger and gives the bath up to 10 s of quiet: the content lock must clear (unless
    // the bath is complete, when it stays as it is).
    void quietThenUnlocked() {
        View1* b = bath();
        if (b == nullptr) return;
        note("final lift and quiet");
        driver->release(finger);
        const bool unlocked = driver->runUntil([&] { return bath() && !bath()->contentLocked(); }, 10.0);
        if (bath() && bath()->currentStep() < View1::kSteps) {
            EXPECT_TRUE(unlocked) << "the content lock never cleared, step " << bath()->currentStep() << "\n"
                                  << where();
        }
    }
};

class MonkeyScreens : public Monkey, public ::testing::WithParamInterface<MonkeyCase> {
protected:
    // Puts the case's screen up; false if it never shows.
    bool bringUp(const MonkeyCase& c) {
        switch (c.target) {
            case Target::Bath:
                RSCENENO = c.character;
                return startScreen("View1") != nullptr;
            case Target::Title:
                return startScreen("MainScreen") != nullptr;
            case Target::StartLoading:
                return startScreen("LoadingScreenStart") != nullptr;
            case Target::Launch:
                launch({});
                driver->frames(1);
                return driver->sceneName() == "LoadingScreenStart";
        }
        return false;
    }
    std::set<std::string> allowedFor(const MonkeyCase& c) const {
        switch (c.target) {
            case Target::Bath: {
                // The header's buttons and Back open the popups, and their lists lead anywhere.
                std::set<std::string> screens = kRoad;
                screens.insert({"Ad_Popup", "PopupLevelScreen", "LoadingScreen"});
                return screens;
            }
            case Target::Title:
            case Target::StartLoading:
            case Target::Launch: {
                std::set<std::string> screens = kRoad;
                screens.insert("MainScreen");
                if (c.target != Target::Title) screens.insert("LoadingScreenStart");
                return screens;
            }
        }
        return kScreens;
    }
};

TEST_P(MonkeyScreens, RandomInputKeepsEveryInvariant) {
    const MonkeyCase c = GetParam();
    for (uint32_t s : kSeeds) {
        SCOPED_TRACE("seed " + std::to_string(s));
        // Every seed starts from a fresh launch.
        TearDown();
        SetUp();
        reseed(s);
        ASSERT_TRUE(bringUp(c)) << where();
        const std::set<std::string> allowed = allowedFor(c);
        int restarts = 0;
        bool sawTitle = false;
        double earlier = 0.0;  // virtual time of the runs before a restart
        while (earlier + driver->time() < c.virtualSeconds) {
            if (!act(allowed)) return;
            sawTitle = sawTitle || driver->sceneName() == "MainScreen";
            if (eng::Director::get().hasEnded()) {
                // Back on the title ends the program: start again where the case starts.
                note("program ended; starting again");
                EXPECT_TRUE(c.target == Target::Title || c.target == Target::Launch ||
                            c.target == Target::StartLoading)
                    << where();
                ++restarts;
                earlier += driver->time();
                GameApplication::destroy();
                setSurface({768, 1024});
                ASSERT_TRUE(bringUp(c)) << where();
            }
        }
        if (c.target == Target::Launch || c.target == Target::StartLoading) {
            // Whatever was thrown at it, the loading screen hands over to the title.
            const bool title = driver->runUntil([&] { return driver->sceneName() == "MainScreen"; }, 15.0);
            EXPECT_TRUE(sawTitle || title || eng::Director::get().hasEnded()) << where();
        }
        quietThenUnlocked();
        if (HasFailure()) return;
        RecordProperty("restarts_seed_" + std::to_string(s), restarts);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, MonkeyScreens,
                         ::testing::Values(MonkeyCase{"BathCharacter1", Target::Bath, 1, 90.0},
                                           MonkeyCase{"BathCharacter2", Target::Bath, 2, 90.0},
                                           MonkeyCase{"BathCharacter3", Target::Bath, 3, 90.0},
                                           MonkeyCase{"Title", Target::Title, 0, 80.0},
                                           MonkeyCase{"StartLoading", Target::StartLoading, 0, 60.0},
                                           MonkeyCase{"WholeLaunch", Target::Launch, 0, 80.0}),
                         [](const ::testing::TestParamInfo<MonkeyCase>& info) { return info.param.name; });

struct JitterCase {
    int character;
    uint32_t seed;
};

class MonkeyJitter : public Monkey, public ::testing::WithParamInterface<JitterCase> {
protected:
    const std::set<std::string> allowed{"View1"};

    // Back and the header's Level and Game buttons open the popups over the bath; a child closes
    // them again (Back in the ad popup, the close button in the level popup) and plays on.
    void closePopups() {
        for (int i = 0; i < 4; ++i) {
            driver->frames(1);
            const std::string top = driver->sceneName();
            if (top == "Ad_Popup") {
                note("closing the ad popup with Back");
                driver->keyBack();
            } else if (top == "PopupLevelScreen") {
                note("closing the level popup");
                auto* popup = static_cast<PopupLevelScreen*>(driver->scene()->getChildren()[0].get());
                const eng::Rect box = popup->closeButton()->getBoundingBox();
                driver->tap(popup->convertToWorldSpace({box.midX(), box.midY()}));
            } else {
                return;
            }
        }
    }

    // Random taps, Back presses and a trip to the background between the real moves.
    bool jitter() {
        remember();
        if (chance(0.5)) {
            const int n = between(1, 3);
            for (int i = 0; i < n; ++i) {
                const eng::Vec2 p = anyPoint();
                note("jitter tap " + at(p));
                pressedThisAction = true;
                driver->tap(p);
                closePopups();
                if (!check(allowed)) return false;
            }
        }
        if (chance(0.3)) {
            note("jitter Back");
            driver->keyBack();
            if (chance(0.5)) driver->keyBack();
            closePopups();
        }
        if (chance(0.1)) {
            note("jitter background / foreground");
            driver->background();
            driver->frames(between(0, 10));
            driver->foreground();
        }
        return check(allowed);
    }

    // Where the probe of the tool in hand must go for the step now (layer space).
    eng::Vec2 goalFor(View1* b, int step) const {
        if (step == 1 || step == 2) {
            for (int i = 0; i < b->bubbleCount(); ++i) {
                eng::Sprite* bub = b->bubble(i);
                if (step == 1 ? bub->getOpacity() != 255 : bub->getTag() != 1) return bub->getPosition();
            }
            return b->bubble(0)->getPosition();
        }
        if (step == 4 || step == 7 || step == 10 || step == 18) return View1::kTubPoint;
        if (step == 16) return b->eyeSlot(b->eyeSlot(0)->isVisible() ? 1 : 0)->getPosition();
        return b->bodyPoint();
    }
};

// The bath, played for real, with a restless child's extra taps and Back presses in between and
// the tool now and then dropped halfway: it still completes, and Next adds one level.
TEST_P(MonkeyJitter, BathStillCompletesOnceTheRealMovesGoOn) {
    const JitterCase c = GetParam();
    reseed(c.seed);
    RSCENENO = c.character;
    ASSERT_NE(startScreen("View1"), nullptr);
    View1* b = bath();
    ASSERT_NE(b, nullptr);
    const int level = LEVEL_NO;

    int drops = 0;
    for (int round = 0; round < 400 && b->currentStep() < View1::kSteps; ++round) {
        if (!jitter()) return;
        ASSERT_TRUE(driver->runUntil([&] { return !b->contentLocked(); }, 12.0))
            << "still locked at step " << b->currentStep() << "\n"
            << where();
        const int step = b->currentStep();
        remember();
        if (step == 0) {
            note("tap the tub");
            driver->tap(centreOf(b->firstTub()));
            ASSERT_TRUE(b->stepDone(0)) << where();
            ASSERT_TRUE(driver->runUntil([&] { return b->standingCharacter()->isVisible(); }, 4.0))
                << where();
            continue;
        }
        eng::Sprite* tool = b->pickUpTarget(step);
        ASSERT_NE(tool, nullptr) << "step " << step << "\n" << where();
        finger = centreOf(tool);
        note("pick up, step " + std::to_string(step));
        driver->press(finger);
        ASSERT_TRUE(b->toolInHand(step)) << "step " << step << "\n" << where();

        const bool dropHalfway = chance(0.25);
        const bool onePass = step == 4 || step == 7 || step == 10 || step == 16 || step == 18;
        const int limit = dropHalfway ? between(2, 40) : (onePass ? 30 : 600);
        const int counter = b->stepCounter();
        const eng::Vec2 from = finger;
        for (int i = 1; i <= limit && !b->stepDone(step); ++i) {
            if ((step == 7 || step == 16) && b->stepCounter() != counter) break;
            const eng::Vec2 dest = b->convertToWorldSpace(goalFor(b, step) - View1::probeOffset(step));
            finger = i <= 8 && step != 16 ? from + (dest - from) * (float(i) / 8.f)
                                          : dest + eng::Vec2((i % 2) ? 1.f : -1.f, 0.f);
            driver->move(finger);
            if (!check(allowed)) return;
        }
        if (dropHalfway && !b->stepDone(step)) {
            ++drops;
            note("dropped halfway");
        }
        driver->release(finger);
        if (!check(allowed)) return;
    }
    ASSERT_EQ(b->currentStep(), View1::kSteps) << where();
    EXPECT_FLOAT_EQ(b->progressBar()->getPercentage(), 100.f);

    // Next comes 4 s after the pour's celebration and adds exactly one level.
    ASSERT_TRUE(driver->runUntil(
        [&] {
            return b->nextButton()->getPosition() != kHiddenPosition &&
                   b->nextButton()->getOpacity() == kButtonStates.ready;
        },
        15.0))
        << where();
    remember();
    pressedThisAction = true;
    note("tap Next");
    driver->tap(centreOf(b->nextButton()));
    EXPECT_EQ(LEVEL_NO, level + 1) << where();
    // Next leaves the bath for the loading screen.
    check({"View1", "LoadingScreen"});
    RecordProperty("drops", drops);
}

INSTANTIATE_TEST_SUITE_P(Characters, MonkeyJitter,
                         ::testing::Values(JitterCase{1, 7u}, JitterCase{1, 0xBADF00Du}, JitterCase{2, 7u},
                                           JitterCase{2, 31337u}, JitterCase{3, 7u}, JitterCase{3, 4242u}),
                         [](const ::testing::TestParamInfo<JitterCase>& info) {
                             return "Character" + std::to_string(info.param.character) + "Seed" +
                                    std::to_string(info.param.seed);
                         });

}  // namespace
