// The bath played as a child plays it: the tub tap and the zoom, then every tool dragged from the
// panel over its targets, to the celebration and the Next button; plus dropped tools, locked taps
// and the per-character differences.
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "activities/care/bath.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/particles.h"
#include "eng/texture.h"
#include "shell/globals.h"
#include "support/damaged_pack.h"
#include "support/game_fixture.h"
#include "toolkit/generator_class2.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Positions reached by relative moves carry float rounding.
::testing::AssertionResult near(eng::Vec2 a, eng::Vec2 b, float tolerance = 0.05f) {
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") is not near (" << b.x << ", " << b.y << ")";
}

class BathTest : public GameTest {
protected:
    View1* start(int character) {
        RSCENENO = character;
        eng::Scene* scene = startScreen("View1");
        if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
        bath = dynamic_cast<View1*>(scene->getChildren()[0].get());
        return bath;
    }

    // Screen point of a point in the bath layer's space.
    eng::Vec2 screen(eng::Vec2 layerPoint) const { return bath->convertToWorldSpace(layerPoint); }
    // The middle of a node's box, on the screen.
    static eng::Vec2 middleOf(const eng::Node* n) {
        const eng::Rect box = n->getBoundingBox();
        return n->getParent()->convertToWorldSpace({box.midX(), box.midY()});
    }

    static void collectParticles(eng::Node* n, std::vector<eng::ParticleSystem*>& out) {
        if (auto* ps = dynamic_cast<eng::ParticleSystem*>(n)) out.push_back(ps);
        for (const auto& c : n->getChildren()) collectParticles(c.get(), out);
    }
    static eng::ParticleSystem* particlesOn(eng::Node* n) {
        for (const auto& c : n->getChildren())
            if (auto* ps = dynamic_cast<eng::ParticleSystem*>(c.get())) return ps;
        return nullptr;
    }

    bool waitUnlocked(double maxSeconds = 12.0) {
        return driver->runUntil([&] { return !bath->contentLocked(); }, maxSeconds);
    }

    // Presses on the step's tool in the panel, once the bath is ready for it.
    void pickUp(int step) {
        ASSERT_TRUE(waitUnlocked()) << "step " << step;
        eng::Sprite* target = bath->pickUpTarget(step);
        ASSERT_NE(target, nullptr);
        finger = middleOf(target);
        driver->press(finger);
        ASSERT_TRUE(bath->toolInHand(step)) << "step " << step;
        ASSERT_TRUE(bath->contentLocked());
    }

    // Slides the finger so that the step's probe arrives over `probeTarget` (layer space) in
    // `approach` moves, one a frame, then keeps rubbing there (a pixel to and fro) until `done` or
    // `maxMoves` moves in all. With no approach the first move lands on the target.
    int rub(int step, eng::Vec2 probeTarget, const std::function<bool()>& done, int maxMoves,
            int approach = 8) {
        const eng::Vec2 dest = screen(probeTarget - View1::probeOffset(step));
        const eng::Vec2 from = finger;
        int moves = 0;
        for (int i = 1; i <= approach && !done(); ++i, ++moves) {
            finger = from + (dest - from) * (float(i) / float(approach));
            driver->move(finger);
        }
        while (!done() && moves < maxMoves) {
            finger = dest + eng::Vec2((moves % 2) ? 1.f : -1.f, 0.f);
            driver->move(finger);
            ++moves;
        }
        return moves;
    }

    void lift() { driver->release(finger); }

    // Step 0: the tap on the first tub, then the zoom and the room change.
    void enterBathroom() {
        ASSERT_TRUE(waitUnlocked());
        driver->tap(middleOf(bath->firstTub()));
        ASSERT_TRUE(bath->stepDone(0));
        ASSERT_TRUE(driver->runUntil([&] { return bath->standingCharacter()->isVisible(); }, 4.0));
    }

    void soapAllBubbles() {
        pickUp(1);
        for (int i = 0; i < bath->bubbleCount(); ++i) {
            eng::Sprite* b = bath->bubble(i);
            rub(
                1, b->getPosition(), [&] { return b->getOpacity() == 255; }, 60);
            ASSERT_EQ(b->getOpacity(), 255) << "bubble " << i;
        }
        lift();
        ASSERT_TRUE(bath->stepDone(1));
    }

    void showerAllBubbles() {
        pickUp(2);
        for (int i = 0; i < bath->bubbleCount(); ++i) {
            eng::Sprite* b = bath->bubble(i);
            rub(
                2, b->getPosition(), [&] { return b->getTag() == 1; }, 60);
            ASSERT_EQ(b->getTag(), 1) << "bubble " << i;
        }
        lift();
        ASSERT_TRUE(bath->stepDone(2));
    }

    // Towel, colour showers, turmeric and fragrance: rub the body until the step is done.
    int rubBody(int step, int approach = 8) {
        pickUp(step);
        const int moves = rub(
            step, bath->bodyPoint(), [&] { return bath->stepDone(step); }, 400, approach);
        lift();
        return moves;
    }

    // Milk, honey, rose and flowers: carry the tool to the tub.
    void pour(int step) {
        pickUp(step);
        rub(
            step, View1::kTubPoint, [&] { return bath->stepDone(step); }, 30);
        EXPECT_TRUE(bath->stepDone(step)) << "step " << step;
        lift();
    }

    void placeSlice(int slot) {
        pickUp(16);
        const eng::Vec2 target = bath->eyeSlot(slot)->getPosition();
        rub(
            16, target, [&] { return bath->stepDone(16); }, 30, 0);
        EXPECT_TRUE(bath->stepDone(16));
        lift();
    }

    int countSounds(const std::string& file) const {
        const auto s = soundsPlayed();
        return int(std::count(s.begin(), s.end(), file));
    }

    View1* bath = nullptr;
    eng::Vec2 finger;
};

TEST_F(BathTest, OpensInTheFirstRoomWithTheDoorsOpeningAndLocksForTwoSeconds) {
    ASSERT_NE(start(1), nullptr);
    EXPECT_EQ(bath->background()->getImageFile(), "V1BG1.png");
    EXPECT_EQ(bath->background()->getPosition(), eng::Vec2(384, 512));
    EXPECT_TRUE(bath->contentLocked());
    EXPECT_TRUE(bath->panelTool(1)->isVisible());
    for (int t = 2; t <= View1::kTools; ++t) EXPECT_FALSE(bath->panelTool(t)->isVisible()) << t;
    EXPECT_EQ(bath->panel()->getPosition(), kHiddenPosition);
    EXPECT_FALSE(bath->standingCharacter()->isVisible());
    EXPECT_FALSE(bath->backWater()->isVisible());
    EXPECT_TRUE(bath->dirt()->isVisible());
    EXPECT_EQ(bath->bubbleCount(), 20);
    for (int i = 0; i < bath->bubbleCount(); ++i) EXPECT_EQ(bath->bubble(i)->getOpacity(), 0);
    // Every particle system of the bath waits, stopped, until its tool is used.
    driver->frames(2);
    std::vector<eng::ParticleSystem*> systems;
    collectParticles(bath, systems);
    EXPECT_EQ(systems.size(), 7u);
    for (eng::ParticleSystem* ps : systems) EXPECT_FALSE(ps->isActive()) << ps->getFile();
    // Bubbles of characters 1 and 3 stand 25 above their table.
    EXPECT_EQ(bath->bubble(0)->getPosition(), eng::Vec2(348, 551));

    // A tap on the tub while locked does nothing.
    driver->tap(middleOf(bath->firstTub()));
    EXPECT_FALSE(bath->stepDone(0));
    EXPECT_EQ(countSounds("Tap Button.mp3"), 0);

    driver->seconds(1.6);
    EXPECT_TRUE(near(driver->firstByImage("CmnDoor1.png")->getPosition(), {192 - 384, 512}));
    EXPECT_TRUE(near(driver->firstByImage("CmnDoor2.png")->getPosition(), {576 + 384, 512}));
    EXPECT_TRUE(bath->contentLocked());
    ASSERT_TRUE(waitUnlocked(0.5));
    EXPECT_NEAR(driver->time(), 2.0, 3 * kFrame);
    // The hint pulses on the first tub, in the background's space.
    eng::Node* hint = bath->background()->getChildByTag(GeneratorClass2::kHintTag);
    ASSERT_NE(hint, nullptr);
    driver->seconds(0.1);
    EXPECT_EQ(hint->getPosition(), bath->firstTub()->getPosition());
}

// A backdrop that is missing, unreadable or of an absurd size leaves the scene where the design
// puts it (the first tub is placed in it), in both rooms, and the bath can still be played.
TEST_F(BathTest, DamagedBackdropLeavesTheSceneWhereTheDesignPutsIt) {
    using damaged_pack::Damage;
    struct Room {
        std::vector<damaged_pack::Place> first, second;
    };
    auto play = [&](Room& room) {
        ASSERT_NE(start(1), nullptr);
        driver->seconds(2.5);
        room.first = damaged_pack::layoutOf(bath->getParent(), "V1BG1.png");
        enterBathroom();
        driver->seconds(2.5);
        room.second = damaged_pack::layoutOf(bath->getParent(), "V1BG2.png");
        soapAllBubbles();
    };
    Room clean;
    play(clean);
    ASSERT_GT(clean.first.size(), 20u);
    for (const char* file : {"V1BG1.png", "V1BG2.png"}) {
        for (Damage d : {Damage::Tiny, Damage::Missing, Damage::Huge, Damage::Garbage}) {
            SCOPED_TRACE(std::string(file) + " " + damaged_pack::nameOf(d));
            damaged_pack::Pack pack(dataDir() + "/pack-" + file + "-" + damaged_pack::nameOf(d));
            pack.damage(file, d);
            eng::Director::get().reset();
            eng::TextureCache::get().clear();
            Room damaged;
            play(damaged);
            EXPECT_EQ(damaged_pack::moved(clean.first, damaged.first), std::vector<std::string>{});
            EXPECT_EQ(damaged_pack::moved(clean.second, damaged.second), std::vector<std::string>{});
        }
    }
}

TEST_F(BathTest, TubTapZoomsAndChangesTheRoomAfterThreeSeconds) {
    ASSERT_NE(start(1), nullptr);
    ASSERT_TRUE(waitUnlocked());
    const double tapAt = driver->time();
    driver->tap(middleOf(bath->firstTub()));
    EXPECT_TRUE(bath->stepDone(0));
    EXPECT_TRUE(bath->contentLocked());
    EXPECT_EQ(countSounds("Tap Button.mp3"), 1);
    EXPECT_EQ(bath->background()->getChildByTag(GeneratorClass2::kHintTag), nullptr);

    driver->seconds(2.9);
    EXPECT_FALSE(bath->standingCharacter()->isVisible());
    EXPECT_GT(bath->background()->getScale(), 2.3f);
    ASSERT_TRUE(driver->runUntil([&] { return bath->standingCharacter()->isVisible(); }, 0.3));
    EXPECT_NEAR(driver->time() - tapAt, 3.0, 3 * kFrame);
    EXPECT_EQ(bath->background()->getImageFile(), "V1BG2.png");
    EXPECT_FLOAT_EQ(bath->background()->getScale(), 1.f);
    EXPECT_FLOAT_EQ(bath->background()->getPositionY(), 512.f);
    EXPECT_FALSE(bath->firstTub()->isVisible());
    EXPECT_TRUE(bath->backWater()->isVisible());

    // Panel and bar slide in 1.5 s later; the bath unlocks 2 s after the change with the hint
    // from the panel to the first bubble.
    ASSERT_TRUE(waitUnlocked(2.2));
    EXPECT_TRUE(near(bath->panel()->getPosition(), View1::kPanelHome));
    EXPECT_TRUE(near(bath->progressBar()->getPosition(), View1::kBarHome));
    EXPECT_TRUE(near(driver->firstByImage("CmnDoor1.png")->getPosition(), {192 - 384, 512}));
    eng::Node* hint = bath->getChildByTag(GeneratorClass2::kHintTag);
    ASSERT_NE(hint, nullptr);
    driver->seconds(0.8 + 2 * kFrame);
    EXPECT_NEAR(hint->getPosition().x, bath->bubble(0)->getPosition().x, 1.0);
    EXPECT_NEAR(hint->getPosition().y, bath->bubble(0)->getPosition().y, 1.0);
}

TEST_F(BathTest, DroppedSoapReturnsAndKeepsItsProgress) {
    ASSERT_NE(start(1), nullptr);
    enterBathroom();
    pickUp(1);
    EXPECT_FALSE(bath->panelTool(1)->isVisible());
    const eng::Vec2 home = bath->savedToolPosition();
    eng::Sprite* b = bath->bubble(0);
    rub(
        1, b->getPosition(), [] { return false; }, 8 + 5);
    const uint8_t opacity = b->getOpacity();
    const float bar = bath->progressBar()->getPercentage();
    EXPECT_GT(opacity, 0);
    EXPECT_LT(opacity, 255);
    EXPECT_GT(bar, 0.f);
    EXPECT_TRUE(bath->soundOn());
    eng::ParticleSystem* foam = particlesOn(bath->heldObject(1));
    ASSERT_NE(foam, nullptr);
    EXPECT_EQ(foam->getFile(), "V1SoapPar.plist");
    EXPECT_TRUE(foam->isActive());
    {
        const auto sounds = events("sound");
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back().value("file", ""), "Cmn_SpongSnd.mp3");
        EXPECT_TRUE(sounds.back().value("loop", false));
    }

    clearTrace();
    lift();
    EXPECT_FALSE(foam->isActive());
    EXPECT_TRUE(bath->returning());
    EXPECT_FALSE(bath->toolInHand(1));
    EXPECT_FALSE(bath->soundOn());
    EXPECT_EQ(events("sound").size(), 1u);  // the looping sponge stops
    // A touch while the soap flies back is ignored.
    driver->tap(middleOf(bath->panelTool(1)));
    EXPECT_FALSE(bath->toolInHand(1));
    // Half way through its 0.5 s flight it is half way home.
    driver->seconds(0.2);
    eng::Sprite* soap = bath->heldObject(1);
    EXPECT_TRUE(near(soap->getPosition(), (b->getPosition() + home) * 0.5f, 30.f));
    driver->seconds(0.2);
    ASSERT_TRUE(waitUnlocked(0.2));
    EXPECT_EQ(soap->getPosition(), kHiddenPosition);
    EXPECT_TRUE(bath->panelTool(1)->isVisible());
    EXPECT_FALSE(bath->returning());
    EXPECT_EQ(b->getOpacity(), opacity);
    EXPECT_FLOAT_EQ(bath->progressBar()->getPercentage(), bar);
    EXPECT_NE(bath->getChildByTag(GeneratorClass2::kHintTag), nullptr);

    // Picked up again, the same bubble goes on from where it was.
    pickUp(1);
    rub(
        1, b->getPosition(), [&] { return b->getOpacity() == 255; }, 40);
    EXPECT_EQ(b->getOpacity(), 255);
    EXPECT_FALSE(bath->stepDone(1));
}

TEST_F(BathTest, TouchOutsideTheToolPicksNothingUp) {
    ASSERT_NE(start(2), nullptr);
    enterBathroom();
    ASSERT_TRUE(waitUnlocked());
    driver->press(screen(bath->bodyPoint()));
    EXPECT_FALSE(bath->toolInHand(1));
    EXPECT_FALSE(bath->contentLocked());
    driver->move(screen(bath->bubble(0)->getPosition()));
    EXPECT_EQ(bath->bubble(0)->getOpacity(), 0);
    driver->release(screen(bath->bubble(0)->getPosition()));
    EXPECT_FALSE(bath->returning());
}

TEST_F(BathTest, EachMoveWorksOnlyTheFirstTouchedBubbleInCreationOrder) {
    ASSERT_NE(start(1), nullptr);
    enterBathroom();
    pickUp(1);
    // Over every bubble and between neighbours, where the probe may touch two at once.
    std::vector<eng::Vec2> spots;
    for (int i = 0; i < bath->bubbleCount(); ++i) {
        spots.push_back(bath->bubble(i)->getPosition());
        if (i > 0)
            spots.push_back((bath->bubble(i)->getPosition() + bath->bubble(i - 1)->getPosition()) * 0.5f);
    }
    int worked = 0;
    for (eng::Vec2 spot : spots) {
        std::vector<int> before;
        for (int i = 0; i < bath->bubbleCount(); ++i) before.push_back(bath->bubble(i)->getOpacity());
        driver->move(screen(spot));
        const eng::Rect probe = bath->hitProbe()->getBoundingBox();
        int expected = -1;
        for (int i = 0; i < bath->bubbleCount() && expected < 0; ++i) {
            if (before[size_t(i)] != 255 && probe.intersectsRect(bath->bubble(i)->getBoundingBox()))
                expected = i;
        }
        for (int i = 0; i < bath->bubbleCount(); ++i) {
            const int want = i == expected
                                 ? std::min(255, before[size_t(i)] + 20 >= 240 ? 255 : before[size_t(i)] + 20)
                                 : before[size_t(i)];
            EXPECT_EQ(bath->bubble(i)->getOpacity(), want) << "bubble " << i;
        }
        worked += expected >= 0;
    }
    EXPECT_GT(worked, bath->bubbleCount() / 2);
}

// A dropped soap or shower brings the hint back to the first bubble that still needs work: the
// first one done is skipped, the one only half worked is not.
struct BubbleHintCase {
    int character;
    int step;  // 1 soap, 2 shower
};

void PrintTo(const BubbleHintCase& c, std::ostream* os) {
    *os << "character " << c.character << ", step " << c.step;
}

class BathBubbleHintTest : public BathTest, public ::testing::WithParamInterface<BubbleHintCase> {};

TEST_P(BathBubbleHintTest, HintPointsAtTheFirstBubbleStillToWork) {
    const BubbleHintCase c = GetParam();
    ASSERT_NE(start(c.character), nullptr);
    enterBathroom();
    if (c.step == 2) soapAllBubbles();
    ASSERT_FALSE(HasFatalFailure());
    pickUp(c.step);
    eng::Sprite* first = bath->bubble(0);
    eng::Sprite* second = bath->bubble(1);
    auto finished = [&](eng::Sprite* b) { return c.step == 1 ? b->getOpacity() == 255 : b->getTag() == 1; };
    // Straight onto each bubble, so that the way there works no other one.
    rub(
        c.step, first->getPosition(), [&] { return finished(first); }, 60, 0);
    ASSERT_TRUE(finished(first));
    rub(
        c.step, second->getPosition(), [] { return false; }, 2, 0);
    ASSERT_FALSE(finished(second));
    ASSERT_NE(second->getOpacity(), c.step == 1 ? 0 : 255);
    lift();

    ASSERT_TRUE(waitUnlocked(1.0));
    eng::Node* hint = bath->getChildByTag(GeneratorClass2::kHintTag);
    ASSERT_NE(hint, nullptr);
    driver->seconds(0.8 + 2 * kFrame);
    EXPECT_TRUE(near(hint->getPosition(), second->getPosition(), 1.f));
}

INSTANTIATE_TEST_SUITE_P(Bubbles, BathBubbleHintTest,
                         ::testing::Values(BubbleHintCase{1, 1}, BubbleHintCase{2, 1}, BubbleHintCase{2, 2}),
                         [](const auto& info) {
                             return "Character" + std::to_string(info.param.character) + "Step" +
                                    std::to_string(info.param.step);
                         });

struct CharacterCase {
    int character;
    int bubbles;
    eng::Vec2 body;
    float eyeY;
    int soapHitsPerBubble;
    int showerHitsPerBubble;
};

// Readable in test listings and failure messages.
void PrintTo(const CharacterCase& c, std::ostream* os) {
    *os << "character " << c.character << ", " << c.bubbles << " bubbles";
}

class BathPlaythroughTest : public BathTest, public ::testing::WithParamInterface<CharacterCase> {};

TEST_P(BathPlaythroughTest, WholeBathToTheCelebrationAndTheNextButton) {
    const CharacterCase c = GetParam();
    ASSERT_NE(start(c.character), nullptr);
    ASSERT_EQ(bath->bubbleCount(), c.bubbles);
    EXPECT_EQ(bath->bodyPoint(), c.body);
    EXPECT_FLOAT_EQ(bath->eyeSlot(0)->getPositionY(), c.eyeY);
    enterBathroom();

    // 1 soap: every bubble up to full, the dirt goes.
    {
        pickUp(1);
        for (int i = 0; i < bath->bubbleCount(); ++i) {
            eng::Sprite* b = bath->bubble(i);
            const eng::Vec2 dest = screen(b->getPosition());
            // Arrive without touching: count the hits this bubble needs on its own.
            finger = dest;
            int hits = 0;
            while (b->getOpacity() != 255 && hits < 100) {
                driver->move(dest + eng::Vec2((hits % 2) ? 1.f : -1.f, 0.f));
                ++hits;
            }
            if (i == 0) {
                EXPECT_EQ(hits, c.soapHitsPerBubble);
            }
            ASSERT_EQ(b->getOpacity(), 255) << "bubble " << i;
        }
        EXPECT_TRUE(bath->stepDone(1));
        EXPECT_FALSE(bath->dirt()->isVisible());
        EXPECT_FLOAT_EQ(bath->progressBar()->getPercentage(), 100.f);
        EXPECT_EQ(bath->stepCounter(), 0);
        lift();
        EXPECT_TRUE(bath->returning());
    }
    // The tool change: the panel slides out and back with the shower in it.
    driver->seconds(1.6);
    EXPECT_TRUE(bath->panelTool(2)->isVisible());
    EXPECT_FALSE(bath->panelTool(1)->isVisible());

    // 2 shower on the bubbles, each washed off in its own count of hits.
    {
        pickUp(2);
        for (int i = 0; i < bath->bubbleCount(); ++i) {
            eng::Sprite* b = bath->bubble(i);
            const eng::Vec2 dest = screen(b->getPosition() - View1::probeOffset(2));
            int hits = 0;
            while (b->getTag() != 1 && hits < 100) {
                driver->move(dest + eng::Vec2((hits % 2) ? 1.f : -1.f, 0.f));
                ++hits;
            }
            if (i == 0) {
                EXPECT_EQ(hits, c.showerHitsPerBubble);
            }
            ASSERT_EQ(b->getTag(), 1) << "bubble " << i;
        }
        finger = screen(bath->bubble(0)->getPosition() - View1::probeOffset(2));
        lift();
        ASSERT_TRUE(bath->stepDone(2));
    }

    // 3 towel: 200 hits at +0.5 from an empty bar.
    ASSERT_TRUE(waitUnlocked());
    EXPECT_FLOAT_EQ(bath->progressBar()->getPercentage(), 0.f);
    EXPECT_EQ(rubBody(3, 0), 200) << "towel hits";

    // 4 milk pour: the milk layers fill over the pour.
    pour(4);
    driver->seconds(4.6);
    EXPECT_EQ(bath->colourOverlay(0)->getOpacity(), 255);
    EXPECT_EQ(bath->colourBackWater(0)->getOpacity(), 255);
    EXPECT_EQ(bath->colourFrontWater(0)->getOpacity(), 255);
    ASSERT_TRUE(
        driver->runUntil([&] { return bath->panelTool(4)->getImageFile() == "V1BowlEmpty.png"; }, 1.0));

    // 5 shower off the milk, 6 towel.
    rubBody(5);
    EXPECT_TRUE(bath->stepDone(5));
    EXPECT_FALSE(bath->colourOverlay(0)->isVisible());
    EXPECT_EQ(bath->colourFrontWater(0)->getOpacity(), 0);
    EXPECT_TRUE(bath->colourFrontWater(0)->isVisible());
    rubBody(6);

    // 7 honey, poured twice: half tint, then full.
    pour(7);
    ASSERT_TRUE(waitUnlocked());
    EXPECT_FALSE(bath->stepDone(7));
    EXPECT_EQ(bath->stepCounter(), 1);
    EXPECT_EQ(bath->colourOverlay(1)->getOpacity(), 130);
    EXPECT_EQ(bath->panelTool(5)->getImageFile(), "V1PTool5.png");
    pour(7);
    ASSERT_TRUE(waitUnlocked());
    EXPECT_TRUE(bath->stepDone(7));
    EXPECT_EQ(bath->stepCounter(), 0);
    EXPECT_EQ(bath->colourOverlay(1)->getOpacity(), 255);
    EXPECT_EQ(bath->colourFrontWater(1)->getOpacity(), 255);

    // 8 shower off the honey, 9 towel, 10 rose, 11 shower, 12 towel.
    rubBody(8);
    rubBody(9);
    pour(10);
    driver->seconds(4.6);
    EXPECT_EQ(bath->colourOverlay(2)->getOpacity(), 255);
    rubBody(11);
    rubBody(12);

    // 13 turmeric leaf: 125 strokes raise the turmeric colour from 0 past 249.
    EXPECT_EQ(rubBody(13, 0), 125);
    EXPECT_EQ(bath->colourOverlay(3)->getOpacity(), 255);
    rubBody(14);
    EXPECT_TRUE(bath->stepDone(14));
    rubBody(15);

    // 16 cucumber: left eye first, then the right one.
    placeSlice(0);
    ASSERT_TRUE(waitUnlocked());
    EXPECT_FALSE(bath->stepDone(16));
    EXPECT_TRUE(bath->eyeSlot(0)->isVisible());
    EXPECT_FALSE(bath->eyeSlot(1)->isVisible());
    EXPECT_FALSE(bath->plateSlice(1)->isVisible());
    placeSlice(1);
    EXPECT_EQ(bath->stepCounter(), 1);
    ASSERT_TRUE(driver->runUntil([&] { return bath->eyeSlot(1)->isVisible(); }, 1.0));
    driver->frames(1);
    EXPECT_EQ(bath->standingEyeBlink()->getOpacity(), 0);
    ASSERT_TRUE(waitUnlocked(6.0));
    EXPECT_TRUE(bath->stepDone(16));
    EXPECT_FALSE(bath->eyeSlot(0)->isVisible());
    EXPECT_TRUE(bath->panelTool(9)->isVisible());

    // 17 fragrance, 18 flowers.
    EXPECT_FLOAT_EQ(bath->progressBar()->getPercentage(), 0.f);
    rubBody(17);
    EXPECT_TRUE(bath->stepDone(17));
    clearTrace();
    pour(18);
    EXPECT_EQ(bath->currentStep(), View1::kSteps);

    // The celebration after the plate's pour, then Next 4 s later.
    ASSERT_TRUE(driver->runUntil([&] { return countSounds("Level Complete particle.mp3") == 1; }, 5.5));
    EXPECT_EQ(countSounds("vac_snd_8.mp3") + countSounds("vac_snd_9.mp3") >= 1, true);
    int bursts = 0;
    for (const auto& child : bath->getChildren()) {
        auto* ps = dynamic_cast<eng::ParticleSystem*>(child.get());
        if (ps && ps->getFile().rfind("PhaseCompPar", 0) == 0 && ps->getLocalZOrder() == 500) ++bursts;
    }
    EXPECT_EQ(bursts, 3);
    // The petals float in the tub.
    std::vector<eng::ParticleSystem*> systems;
    collectParticles(bath, systems);
    const auto petals = std::find_if(systems.begin(), systems.end(), [](eng::ParticleSystem* ps) {
        return ps->getFile() == "V1BathFlowerPar.plist";
    });
    ASSERT_NE(petals, systems.end());
    EXPECT_TRUE((*petals)->isActive());
    EXPECT_EQ(bath->panelTool(10)->getImageFile(), "V1PTool10_1.png");
    EXPECT_EQ(bath->nextButton()->getPosition(), kHiddenPosition);
    driver->seconds(4.05);
    EXPECT_EQ(bath->nextButton()->getPosition(), eng::Vec2(700, float(ToolPosI5) + 960));
    EXPECT_EQ(bath->nextButton()->getOpacity(), 255);
    EXPECT_GT(bath->nextButton()->getNumberOfRunningActions(), 0u);
    // The panel stays out and nothing else can be done.
    EXPECT_GT(bath->panel()->getPositionX(), View1::kPanelHome.x + 300);
    driver->tap(screen(bath->bodyPoint()));
    EXPECT_EQ(bath->currentStep(), View1::kSteps);
    // Next on screen, inside the design area after the layer's compensation.
    const eng::Vec2 nextOnScreen = middleOf(bath->nextButton());
    EXPECT_GT(nextOnScreen.y, 0.f);
    EXPECT_LT(nextOnScreen.y, 1024.f);
}

INSTANTIATE_TEST_SUITE_P(Characters, BathPlaythroughTest,
                         ::testing::Values(CharacterCase{1, 20, {385, 315}, 470, 12, 14},
                                           CharacterCase{2, 10, {385, 450}, 530, 24, 26},
                                           CharacterCase{3, 20, {385, 315}, 495, 12, 14}),
                         [](const auto& info) { return "Character" + std::to_string(info.param.character); });

TEST_F(BathTest, LiftingAfterAPourStartsSendsNothingBack) {
    ASSERT_NE(start(1), nullptr);
    enterBathroom();
    soapAllBubbles();
    showerAllBubbles();
    rubBody(3);
    pickUp(4);
    rub(
        4, View1::kTubPoint, [&] { return bath->stepDone(4); }, 30);
    ASSERT_TRUE(bath->stepDone(4));
    lift();
    EXPECT_TRUE(bath->returning());
    EXPECT_TRUE(bath->contentLocked());
    driver->seconds(0.6);
    // The bowl is still at the tub, tilted, pouring.
    eng::Sprite* bowl = bath->heldObject(4);
    EXPECT_EQ(bowl->getPosition(), eng::Vec2(580, 865));
    EXPECT_FLOAT_EQ(bowl->getRotation(), -50.f);
    EXPECT_TRUE(bath->contentLocked());
    EXPECT_EQ(countSounds("Cmn_PourLiqSnd.mp3"), 1);
}

TEST_F(BathTest, SliceDroppedElsewhereGoesBackToThePlate) {
    ASSERT_NE(start(2), nullptr);
    enterBathroom();
    soapAllBubbles();
    showerAllBubbles();
    for (int step = 3; step <= 15; ++step) {
        if (step == 4 || step == 10) {
            pour(step);
        } else if (step == 7) {
            pour(7);
            pour(7);
        } else {
            rubBody(step);
        }
        ASSERT_TRUE(bath->stepDone(step)) << step;
    }
    ASSERT_EQ(bath->currentStep(), 16);
    pickUp(16);
    EXPECT_FALSE(bath->plateSlice(1)->isVisible());
    rub(
        16, {700, 700}, [] { return false; }, 10);
    const eng::Vec2 dropped = bath->heldObject(16)->getPosition();
    lift();
    driver->seconds(0.25);
    EXPECT_TRUE(near(bath->heldObject(16)->getPosition(), (dropped + eng::Vec2(580, 35)) * 0.5f, 30.f));
    driver->seconds(0.2);
    EXPECT_TRUE(bath->contentLocked());
    ASSERT_TRUE(waitUnlocked(0.1));
    EXPECT_TRUE(bath->plateSlice(1)->isVisible());
    EXPECT_EQ(bath->heldObject(16)->getPosition(), kHiddenPosition);

    // The second slice (from the right of the plate) cannot go on the slot already filled.
    placeSlice(0);
    ASSERT_TRUE(waitUnlocked());
    pickUp(16);
    rub(
        16, bath->eyeSlot(0)->getPosition(), [] { return false; }, 12, 0);
    EXPECT_FALSE(bath->stepDone(16));
    lift();
    ASSERT_TRUE(waitUnlocked(1.0));
    // The hint has moved on to the right eye.
    driver->seconds(0.9);
    eng::Node* hint = bath->getChildByTag(GeneratorClass2::kHintTag);
    ASSERT_NE(hint, nullptr);
    EXPECT_NEAR(hint->getPosition().x, bath->eyeSlot(1)->getPositionX(), 2.f);
}

// Every step end in time after its goal: when the panel swaps its tools, when its exit and entry
// sounds play, whether and when the bar comes back (and with which sound), when the bath unlocks.
// The common end flies the tool home (0.5 s) before its routine; a pour's routine comes after
// the 0.5 s move to the tub, the 4 s pour and the 0.5 s flight home.
struct StepEndCase {
    int step;
    int pass;      // steps 7 and 16 end twice
    double endAt;  // the end routine starts, after the goal
    int oldTool;   // the panel swaps oldTool for newTool (0: no swap)
    int newTool;
    double barDelay;   // re-entry delay after the end routine (< 0: the bar stays away)
    bool barSound;     // the re-entry plays "entry_sfx.mp3"
    bool barLeaves;    // the common end sends the bar away, with "exit_sfx.mp3"
    double panelBack;  // the panel's entry sound, after the end routine (< 0: none)
    double unlockAt;   // after the goal
};

void PrintTo(const StepEndCase& c, std::ostream* os) { *os << "step " << c.step << " pass " << c.pass; }

constexpr StepEndCase kStepEnds[] = {
    {1, 1, 0.5, 1, 2, 1.0, false, true, 1.0, 2.5},  {2, 1, 0.5, 2, 3, 1.0, false, true, 1.0, 2.5},
    {3, 1, 0.5, 3, 4, -1, false, true, 1.0, 2.5},   {4, 1, 5.0, 4, 2, 1.5, true, false, 1.0, 7.0},
    {5, 1, 0.5, 2, 3, 1.0, false, true, 1.0, 2.5},  {6, 1, 0.5, 3, 5, -1, false, true, 1.0, 2.5},
    {7, 1, 5.0, 0, 0, -1, false, false, -1, 5.0},   {7, 2, 5.0, 5, 2, 1.5, true, false, 1.0, 7.0},
    {8, 1, 0.5, 2, 3, 1.0, false, true, 1.0, 2.5},  {9, 1, 0.5, 3, 6, -1, false, true, 1.0, 2.5},
    {10, 1, 5.0, 6, 2, 1.5, true, false, 1.0, 7.0}, {11, 1, 0.5, 2, 3, 1.0, false, true, 1.0, 2.5},
    {12, 1, 0.5, 3, 7, -1, false, true, 1.0, 2.5},  {13, 1, 0.5, 7, 2, 1.5, true, true, 1.0, 2.5},
    {14, 1, 0.5, 2, 3, 1.0, false, true, 1.0, 2.5}, {15, 1, 0.5, 3, 8, -1, false, true, 1.0, 2.5},
    {16, 1, 0.5, 0, 0, -1, false, false, -1, 1.0},  {16, 2, 0.5, 8, 9, 5.0, false, false, 5.0, 6.0},
    {17, 1, 0.5, 9, 10, -1, false, true, 1.0, 2.5},
};

TEST_F(BathTest, EveryStepEndSwapsToolsMovesTheBarAndUnlocksOnTime) {
    ASSERT_NE(start(1), nullptr);
    enterBathroom();
    const double tol = 3 * kFrame;
    for (const StepEndCase& c : kStepEnds) {
        SCOPED_TRACE(::testing::PrintToString(c));
        switch (c.step) {
            case 1:
                soapAllBubbles();
                break;
            case 2:
                showerAllBubbles();
                break;
            case 4:
            case 7:
            case 10:
                pour(c.step);
                break;
            case 16:
                placeSlice(c.pass - 1);
                break;
            default:
                rubBody(c.step);
                break;
        }
        ASSERT_FALSE(HasFatalFailure());
        // The goal came with the last move, one frame before the finger was lifted.
        const double goal = driver->time() - kFrame;

        struct Sample {
            double t;
            bool locked, oldShown, newShown;
            float barX, barPercent;
        };
        std::vector<Sample> seen;
        double unlocked = -1;
        const double watch = std::max(c.unlockAt, c.barDelay >= 0 ? c.endAt + c.barDelay + 0.6 : 0.0) + 0.1;
        while (driver->time() - goal < watch) {
            driver->frames(1);
            seen.push_back({driver->time() - goal, bath->contentLocked(),
                            c.oldTool > 0 && bath->panelTool(c.oldTool)->isVisible(),
                            c.newTool > 0 && bath->panelTool(c.newTool)->isVisible(),
                            bath->progressBar()->getPositionX(), bath->progressBar()->getPercentage()});
            if (unlocked < 0 && !bath->contentLocked()) unlocked = driver->time() - goal;
        }
        auto at = [&](double t) {
            return *std::min_element(seen.begin(), seen.end(), [t](const Sample& a, const Sample& b) {
                return std::abs(a.t - t) < std::abs(b.t - t);
            });
        };
        EXPECT_NEAR(unlocked, c.unlockAt, tol);

        // The panel sounds, the bar's exit and its re-entry sound, in order.
        std::vector<double> exits, entries, wantExits, wantEntries;
        for (const auto& e : events("sound")) {
            const double t = e.value("t", 0.0) - goal;
            if (t < -0.5 * kFrame || t > watch) continue;
            if (e.value("file", "") == "exit_sfx.mp3") exits.push_back(t);
            if (e.value("file", "") == "entry_sfx.mp3") entries.push_back(t);
        }
        if (c.barLeaves) wantExits.push_back(0.0);
        if (c.oldTool > 0) wantExits.push_back(c.endAt + 0.5);
        if (c.panelBack >= 0) wantEntries.push_back(c.endAt + c.panelBack);
        if (c.barDelay >= 0 && c.barSound) wantEntries.push_back(c.endAt + c.barDelay);
        std::sort(wantEntries.begin(), wantEntries.end());
        ASSERT_EQ(exits.size(), wantExits.size());
        for (size_t i = 0; i < exits.size(); ++i) EXPECT_NEAR(exits[i], wantExits[i], tol) << "exit " << i;
        ASSERT_EQ(entries.size(), wantEntries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            EXPECT_NEAR(entries[i], wantEntries[i], tol) << "entry " << i;

        // The old tool shows for 1 s after the end routine starts; the new one after 1 s.
        if (c.oldTool > 0) {
            EXPECT_TRUE(at(c.endAt + 0.9).oldShown);
            EXPECT_FALSE(at(c.endAt + 0.9).newShown);
            EXPECT_FALSE(at(c.endAt + 1.1).oldShown);
            EXPECT_TRUE(at(c.endAt + 1.1).newShown);
        }
        // The bar waits beyond the left edge, then slides home empty; or stays away.
        if (c.barDelay >= 0) {
            EXPECT_LT(at(c.endAt + c.barDelay - 0.1).barX, -500.f);
            EXPECT_NEAR(at(c.endAt + c.barDelay + 0.55).barX, View1::kBarHome.x, 0.5f);
            EXPECT_FLOAT_EQ(at(c.endAt + 0.1).barPercent, 0.f);
        } else {
            EXPECT_LT(seen.back().barX, -500.f);
        }
    }
    EXPECT_EQ(bath->currentStep(), 18);
}

// With the sound switched off the panel slides without its own sounds; the bar's exit effect
// still starts its (silent) sound, as every effect with a sound flag does.
TEST_F(BathTest, WithSoundOffThePanelSlidesWithoutItsSounds) {
    MUSIC = 0.f;
    ASSERT_NE(start(1), nullptr);
    enterBathroom();
    soapAllBubbles();
    ASSERT_FALSE(HasFatalFailure());
    const double goal = driver->time() - kFrame;
    ASSERT_TRUE(waitUnlocked());
    EXPECT_TRUE(bath->panelTool(2)->isVisible());
    int barExits = 0, laterExits = 0, entries = 0;
    for (const auto& e : events("sound")) {
        const double t = e.value("t", 0.0) - goal;
        if (t < -0.5 * kFrame) continue;
        if (e.value("file", "") == "entry_sfx.mp3") ++entries;
        if (e.value("file", "") != "exit_sfx.mp3") continue;
        (t < 0.1 ? barExits : laterExits) += 1;
        EXPECT_EQ(e.value("volume", -1.0), 0.0);
    }
    EXPECT_EQ(barExits, 1);
    EXPECT_EQ(laterExits, 0);
    EXPECT_EQ(entries, 0);
}

}  // namespace
