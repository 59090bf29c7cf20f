// The garden played by taps: the hint and the flute player, the panel buttons, every guest's
// arrival in any order, the reactions (only once arrived, with their sounds and locks), the
// children's outfit, the completion and the flute tune stopping when the garden is left.
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "activities/care/garden.h"
#include "activities/care/outfit_slots.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"
#include "toolkit/generator_class2.h"

namespace {

// Drives a garden screen with simulated taps and clock steps, then checks its nodes, the trace of
// sounds and the timing. A test calls start() first, as the helpers work through the pointer it
// stores. playFlute() comes next, since the panel and the guests ignore taps until the flute
// player has been tapped. After that press(i) uses up one panel button and sets its guest moving.
// Two parameterised suites repeat that path for several button orders and for each guest that
// reacts. Many timings allow two kFrame of slack, about 33 ms.
constexpr double kFrame = 1.0 / 60.0;

class GardenTest : public GameTest {
protected:
    // Gives null unless the scene has exactly one child and that child is a View5. Tests assert on
    // the result before they use any helper, because the helpers dereference garden unchecked.
    View5* start() {
        eng::Scene* scene = startScreen("View5");
        if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
        garden = dynamic_cast<View5*>(scene->getChildren()[0].get());
        return garden;
    }

    // The touch areas and node positions are in the layer's coordinates while the driver taps in
    // screen coordinates, so each point has to pass through this conversion.
    eng::Vec2 screen(eng::Vec2 layerPoint) const { return garden->convertToWorldSpace(layerPoint); }
    eng::Vec2 inside(const eng::Rect& layerRect) const {
        return screen({layerRect.midX(), layerRect.midY()});
    }
    // Reads the button's box at the moment of the call, so the point follows a button that slides
    // in or leaves. Ask for it right before the tap instead of keeping it.
    eng::Vec2 panelPoint(int i) const {
        const eng::Rect box = garden->panelButton(i)->getBoundingBox();
        return screen({box.midX(), box.midY()});
    }

    // Returns false when the lock is still closed after maxSeconds. The default of 12 s leaves
    // ample room for the longest lock timed here, the 6 s one after the flute tap.
    bool waitUnlocked(double maxSeconds = 12.0) {
        return driver->runUntil([&] { return !garden->contentLocked(); }, maxSeconds);
    }
    // Waits twice: first for the short opening lock, without which the tap would be ignored, then
    // for the lock that the tap itself starts. On return the panel can be pressed. A failed ASSERT
    // leaves only this helper, not the calling test.
    void playFlute() {
        ASSERT_TRUE(waitUnlocked());
        driver->tap(inside(View5::kFluteArea));
        ASSERT_EQ(garden->flutePlayer()->getTag(), 1);
        ASSERT_TRUE(waitUnlocked());
    }
    // Button 1 calls the two children, 2 the cow, 3 the peacock and 4 the pigeon. The opacity is
    // checked straight after the tap to prove that the button took it; the lock this press starts
    // is still closed on return.
    void press(int i) {
        ASSERT_TRUE(waitUnlocked()) << "button " << i;
        driver->tap(panelPoint(i));
        ASSERT_EQ(garden->panelButton(i)->getOpacity(), View5::kPanelUsed) << "button " << i;
    }

    // Matches the whole file name and tallies everything in the trace, so a test that wants the
    // sounds of one step must call clearTrace() before it.
    int count(const std::string& file) const {
        const auto s = soundsPlayed();
        return int(std::count(s.begin(), s.end(), file));
    }
    // Sounds played since the trace was last cleared, with the number of a numbered file dropped.
    std::vector<std::string> soundKinds() const {
        std::vector<std::string> out;
        for (std::string f : soundsPlayed()) {
            // Removes a single digit just before the extension: "V5CowSnd2.mp3" would become
            // "V5CowSnd.mp3", while a name without a digit there stays as it is. The check on dot
            // keeps f[dot - 1] in range for a name that starts with the extension.
            const size_t dot = f.rfind(".mp3");
            if (dot != std::string::npos && dot > 0 && f[dot - 1] >= '0' && f[dot - 1] <= '9')
                f.erase(dot - 1, 1);
            out.push_back(f);
        }
        return out;
    }

    // Not owned: the view belongs to its scene, so this pointer must not be used once that scene
    // has been replaced. A new call of start() points it at the new garden.
    View5* garden = nullptr;
};

TEST_F(GardenTest, OpensWithTheGuestsAwayAndTheHintOnTheFlutePlayer) {
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(garden->background()->getImageFile(), "V5BG.png");
    // Both children begin small and behind, already walking on the spot where they wait; the order
    // test checks the larger scale and the z-order of 1 they end with.
    for (int c : {2, 3}) {
        ASSERT_TRUE(garden->child(c)->isLoaded()) << c;
        EXPECT_FLOAT_EQ(garden->child(c)->getScale(), 0.15f);
        EXPECT_EQ(garden->child(c)->currentAnimation(0), "Walk");
        EXPECT_LT(garden->child(c)->getLocalZOrder(), 1);
    }
    EXPECT_EQ(garden->child(2)->getPosition(), eng::Vec2(179, 624));
    EXPECT_EQ(garden->child(3)->getPosition(), eng::Vec2(104, 618));
    // The tree is drawn over both children.
    const auto& order = garden->getChildren();
    // Gives a node's place in the layer's child list, where a later place means drawn later and so
    // on top.
    const auto indexOf = [&](const eng::Node* n) {
        return std::find_if(order.begin(), order.end(), [&](const auto& r) { return r.get() == n; }) -
               order.begin();
    };
    EXPECT_GT(indexOf(garden->tree()), indexOf(garden->child(2)));
    EXPECT_GT(indexOf(garden->tree()), indexOf(garden->child(3)));
    EXPECT_EQ(garden->flutePlayer()->getTag(), 0);
    EXPECT_EQ(garden->flutePlayer()->currentAnimation(0), "Idle_eb_happy");
    EXPECT_TRUE(garden->pigeon()->isFlippedX());
    EXPECT_EQ(garden->pigeon()->getAnchorPoint(), eng::Vec2(0.5f, 0.f));
    EXPECT_FLOAT_EQ(garden->peacock()->getScaleX(), -1.f);
    EXPECT_FLOAT_EQ(garden->peacock()->getScaleY(), 1.2f);
    EXPECT_EQ(garden->peacock()->getLocalZOrder(), 2);
    for (int i = 1; i <= View5::kPanelButtons; ++i)
        EXPECT_EQ(garden->panelButton(i)->getPosition(), kHiddenPosition) << i;
    EXPECT_TRUE(garden->contentLocked());
    EXPECT_EQ(garden->getChildByTag(GeneratorClass2::kHintTag), nullptr);

    // The limit of 0.6 s is just above the expected 0.5 s, so a lock that stays too long fails
    // here and one that opens early fails on the next line.
    ASSERT_TRUE(waitUnlocked(0.6));
    EXPECT_NEAR(driver->time(), 0.5, 2 * kFrame);
    // The same lookup gave null while the content was locked, so the hint must have been added by
    // the time the lock opened.
    eng::Node* hint = garden->getChildByTag(GeneratorClass2::kHintTag);
    ASSERT_NE(hint, nullptr);
    driver->seconds(0.1);
    EXPECT_EQ(hint->getPosition(), View5::kHintAt);

    // Before the flute tap nothing but the flute player reacts.
    clearTrace();
    for (const eng::Rect& r : {View5::kCowArea, View5::kPeacockArea, View5::kPigeonArea})
        driver->tap(inside(r));
    // These are the places where the four buttons will stand later. They are still at the hidden
    // position, so a tap here must find nothing.
    for (float x : {610.f, 459.f, 309.f, 159.f}) driver->tap(screen({x, 100.f - float(ToolPosI5)}));
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_FALSE(garden->contentLocked());
    EXPECT_EQ(garden->flutePlayer()->getTag(), 0);
    EXPECT_TRUE(events("asset-error").empty());
}

// One round takes 20 s: the top of the path is reached at 10 s with no tilt, and the tilt is -45
// degrees at 5 s and +45 degrees at 15 s.
TEST_F(GardenTest, ButterflyFliesUpAndAcrossTurningThenStartsOver) {
    ASSERT_NE(start(), nullptr);
    eng::Sprite* b = garden->butterfly();
    EXPECT_EQ(b->getPosition(), eng::Vec2(-50, 750));
    EXPECT_EQ(b->getLocalZOrder(), 5);
    driver->seconds(5.0);
    EXPECT_NEAR(b->getRotation(), -45.f, 1.f);
    std::set<std::string> wings;
    // Collects the distinct wing images over the second quarter of the round and stops about a
    // frame early, so that the single frame after the loop lands on the 10 s mark.
    while (driver->time() < 10.0 - kFrame) {
        driver->frames(1);
        wings.insert(b->getImageFile());
    }
    EXPECT_EQ(wings.size(), 4u);
    driver->frames(1);
    EXPECT_NEAR(b->getPosition().x, 384.f, 2.f);
    EXPECT_NEAR(b->getPosition().y, 1035.f, 2.f);
    EXPECT_NEAR(b->getRotation(), 0.f, 1.f);
    driver->seconds(5.0);
    EXPECT_NEAR(b->getRotation(), 45.f, 1.f);
    // The crossing goes to the right, so an x below zero can only mean the jump back to the start
    // at -50.
    ASSERT_TRUE(driver->runUntil([&] { return b->getPosition().x < 0.f; }, 5.5));
    EXPECT_NEAR(driver->time(), 20.0, 2 * kFrame);
    EXPECT_EQ(b->getPosition(), eng::Vec2(-50, 750));
}

TEST_F(GardenTest, FluteTapPlaysTheTuneAndRaisesThePanelButtonsOneByOne) {
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(waitUnlocked());
    clearTrace();
    driver->tap(inside(View5::kFluteArea));
    // Taken after the tap has been played out; the delays below are all measured from this moment.
    const double tapped = driver->time();
    EXPECT_EQ(garden->getChildByTag(GeneratorClass2::kHintTag), nullptr);
    EXPECT_EQ(garden->flutePlayer()->getTag(), 1);
    EXPECT_EQ(garden->flutePlayer()->currentAnimation(0), "Fluit_idle_eb");
    EXPECT_TRUE(garden->contentLocked());
    const auto sounds = events("sound");
    // Exactly two events are allowed, so the indexed checks below are in range and a tune started
    // twice would fail.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].value("file", ""), "Tap Button.mp3");
    EXPECT_EQ(sounds[1].value("file", ""), "V5FluteSnd.mp3");
    EXPECT_TRUE(sounds[1].value("loop", false));
    EXPECT_GT(garden->fluteTuneId(), 0);
    EXPECT_TRUE(eng::Audio::get().isPlaying(garden->fluteTuneId()));

    // Each button starts its 0.5 s slide from below at its own delay.
    struct Arrival {
        int button;
        float x;
        double delay;
    };
    const Arrival arrivals[] = {{1, 610, 5.0}, {2, 459, 5.25}, {3, 309, 5.5}, {4, 159, 5.75}};
    // The tap has already moved the buttons from the hidden position to a common height below the
    // screen. This height is the reference for "has not started yet".
    const eng::Vec2 low = garden->panelButton(1)->getPosition();
    EXPECT_LT(low.y, -500.f);
    for (const Arrival& a : arrivals) {
        // Waits only for the time still missing, so rounding does not add up over the loop. Button
        // 1 is checked one frame before 5.0 s, then button 2 needs another 0.25 s to be one frame
        // before 5.25 s.
        driver->seconds(tapped + a.delay - driver->time() - kFrame);
        EXPECT_EQ(garden->panelButton(a.button)->getPosition().y, low.y) << a.button;
    }
    // The first has arrived when the last starts; the lock holds 6 s.
    EXPECT_EQ(garden->panelButton(1)->getPosition(), eng::Vec2(610, 100.f - float(ToolPosI5)));
    EXPECT_TRUE(garden->contentLocked());
    ASSERT_TRUE(waitUnlocked(0.5));
    EXPECT_NEAR(driver->time() - tapped, 6.0, 2 * kFrame);
    // The last button starts at 5.75 s and slides for 0.5 s, so it arrives at 6.25 s, a quarter of
    // a second after the lock has opened.
    driver->seconds(tapped + 5.75 + 0.5 + 2 * kFrame - driver->time());
    for (const Arrival& a : arrivals)
        EXPECT_EQ(garden->panelButton(a.button)->getPosition(), eng::Vec2(a.x, 100.f - float(ToolPosI5)))
            << a.button;
    EXPECT_EQ(count("entry_sfx.mp3"), 4);
    // Meanwhile the player has played his way into the looping part.
    driver->seconds(8.0);
    EXPECT_EQ(garden->flutePlayer()->currentAnimation(0), "Fluit_s_4");

    // A second tap on him does nothing.
    clearTrace();
    driver->tap(inside(View5::kFluteArea));
    EXPECT_TRUE(events("sound").empty());
    EXPECT_FALSE(garden->contentLocked());
    EXPECT_EQ(garden->getChildByTag(GeneratorClass2::kHintTag), nullptr);
}

// The buttons must be 1 to 4, each once: the test counts four exits and expects the completion
// with the last entry.
struct OrderCase {
    const char* name;
    std::vector<int> buttons;
};

// GoogleTest finds this overload through the argument's type and prints the case's name in its
// messages instead of the raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class GardenOrderTest : public GardenTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(GardenOrderTest, EveryGuestArrivesAndTheLastButtonCompletes) {
    ASSERT_NE(start(), nullptr);
    playFlute();
    const auto& order = GetParam().buttons;
    double lastPress = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        // Runs before every press, the last one included, so it proves that three used buttons are
        // not enough to complete.
        EXPECT_EQ(count("Level Complete particle.mp3"), 0);
        press(order[k]);
        lastPress = driver->time();
        EXPECT_TRUE(garden->contentLocked());
        // A press locks the content for half a second only, far less than a guest needs to arrive,
        // so the next button can be used while earlier guests are still on their way.
        ASSERT_TRUE(waitUnlocked(0.6));
        EXPECT_NEAR(driver->time() - lastPress, 0.5, 2 * kFrame);
        // A used button cannot be pressed again (it has left; even where it was, nothing happens).
        driver->tap(panelPoint(order[k]));
        EXPECT_FALSE(garden->contentLocked());
    }
    EXPECT_EQ(count("Level Complete particle.mp3"), 1);
    EXPECT_EQ(count("exit_sfx.mp3"), 4);
    ASSERT_TRUE(
        driver->runUntil([&] { return garden->nextButton()->getPosition() != kHiddenPosition; }, 5.0));
    // The delay counts from the last press, not from the arrival of the guests: Next appears after
    // 4 s while a guest may still be travelling.
    EXPECT_NEAR(driver->time() - lastPress, 4.0, 2 * kFrame);

    // Give the slowest guest its ten seconds.
    driver->seconds(10.0);
    EXPECT_EQ(garden->cow()->getTag(), View5::kGuestArrived);
    EXPECT_EQ(garden->cow()->getPosition(), eng::Vec2(700, 100));
    EXPECT_EQ(garden->cow()->currentAnimation(0), "Idle_eb");
    EXPECT_EQ(garden->peacock()->getTag(), View5::kGuestArrived);
    EXPECT_EQ(garden->peacock()->getPosition(), eng::Vec2(250, 50));
    EXPECT_EQ(garden->peacock()->currentAnimation(0), "Idle_normal");
    EXPECT_EQ(garden->pigeon()->getTag(), View5::kGuestArrived);
    EXPECT_EQ(garden->pigeon()->getPosition(), eng::Vec2(549, 644));
    // Its resting state is this image, unflipped, although it began flipped; the reaction must
    // return it to the same state.
    EXPECT_EQ(garden->pigeon()->getImageFile(), "V5Pigeon3.png");
    EXPECT_FALSE(garden->pigeon()->isFlippedX());
    struct ChildEnd {
        int c;
        eng::Vec2 at;
        float scale;
    };
    // The two children end at different scales, 0.35 and 0.37, though both began at 0.15.
    for (const ChildEnd& e : {ChildEnd{2, {190, 280}, 0.35f}, ChildEnd{3, {65, 280}, 0.37f}}) {
        EXPECT_EQ(garden->child(e.c)->getPosition(), e.at) << e.c;
        EXPECT_FLOAT_EQ(garden->child(e.c)->getScale(), e.scale) << e.c;
        EXPECT_EQ(garden->child(e.c)->getLocalZOrder(), 1) << e.c;
        EXPECT_EQ(garden->child(e.c)->currentAnimation(0), "Idle_eb") << e.c;
    }
    EXPECT_TRUE(events("asset-error").empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, GardenOrderTest,
                         ::testing::Values(OrderCase{"InPanelOrder", {1, 2, 3, 4}},
                                           OrderCase{"Reversed", {4, 3, 2, 1}},
                                           OrderCase{"Mixed", {3, 1, 4, 2}}));

struct GuestCase {
    const char* name;
    int button;
    eng::Rect area;
    double travel;                        // seconds from the press to the arrival
    std::vector<std::string> sounds;      // of the reaction, numbers dropped
    std::vector<const char*> animations;  // summed for the reaction's length; empty: 6 s
};

void PrintTo(const GuestCase& c, std::ostream* os) { *os << c.name; }

class GardenGuestTest : public GardenTest, public ::testing::WithParamInterface<GuestCase> {
protected:
    // The children have no entry, as they never react; any number other than 2 or 3 yields the
    // pigeon, so pass only 2, 3 or 4.
    eng::Node* guest(int button) const {
        switch (button) {
            case 2:
                return garden->cow();
            case 3:
                return garden->peacock();
            default:
                return garden->pigeon();
        }
    }
};

TEST_P(GardenGuestTest, ReactsOnlyOnceArrivedWithItsOwnSoundsAndLock) {
    const GuestCase c = GetParam();
    ASSERT_NE(start(), nullptr);
    playFlute();
    eng::Node* g = guest(c.button);

    // Not before its button.
    clearTrace();
    driver->tap(inside(c.area));
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_EQ(g->getTag(), View5::kGuestAway);

    press(c.button);
    const double pressed = driver->time();
    // Waiting for the lock matters: with the content open, the ignored tap below shows that the
    // guest's own state holds it back, not the lock.
    ASSERT_TRUE(waitUnlocked());
    // Not on its way.
    clearTrace();
    driver->tap(inside(c.area));
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_FALSE(garden->contentLocked());
    ASSERT_TRUE(driver->runUntil([&] { return g->getTag() == View5::kGuestArrived; }, c.travel + 1.0));
    EXPECT_NEAR(driver->time() - pressed, c.travel, 2 * kFrame);

    // The second round shows that a reaction leaves the guest ready to react again, with the same
    // sounds and the same length.
    for (int round = 0; round < 2; ++round) {
        clearTrace();
        driver->tap(inside(c.area));
        const double tapped = driver->time();
        EXPECT_EQ(g->getTag(), View5::kGuestReacting);
        EXPECT_TRUE(garden->contentLocked());
        EXPECT_EQ(soundKinds(), c.sounds);
        // A tap while it reacts does nothing.
        driver->seconds(1.0);
        driver->tap(inside(c.area));
        EXPECT_EQ(soundKinds(), c.sounds);

        // The pigeon lists no animations and uses the fixed 6 s. For the others the length comes
        // from the skeleton itself, for the cow "Random" plus "Idle_eb", so changed animation data
        // does not need a new number here.
        double length = 6.0;
        if (!c.animations.empty()) {
            auto* s = dynamic_cast<eng::SkeletonNode*>(g);
            ASSERT_NE(s, nullptr);
            length = 0;
            for (const char* a : c.animations) length += s->animationDuration(a);
            ASSERT_GT(length, 0.5);
        }
        // One second and a tap have already passed, so a limit of the full length is enough; the
        // next line checks the exact total since the tap.
        ASSERT_TRUE(waitUnlocked(length));
        EXPECT_NEAR(driver->time() - tapped, length, 2 * kFrame);
        // The lock may open a frame before the guest's tag goes back to arrived, hence the extra
        // frame.
        driver->frames(1);
        EXPECT_EQ(g->getTag(), View5::kGuestArrived);
    }
    EXPECT_TRUE(events("asset-error").empty());
}

// The cow's reaction begins with the general tap sound, the other two have only their own. The
// lists are compared in full and in order.
INSTANTIATE_TEST_SUITE_P(
    Guests, GardenGuestTest,
    ::testing::Values(
        GuestCase{"Cow", 2, View5::kCowArea, 8.0, {"Tap Button.mp3", "V5CowSnd.mp3"}, {"Random", "Idle_eb"}},
        GuestCase{"Peacock",
                  3,
                  View5::kPeacockArea,
                  8.0,
                  {"V5PeacockSnd.mp3"},
                  {"Feather_1", "Feather_2", "Ramdom"}},
        GuestCase{"Pigeon", 4, View5::kPigeonArea, 10.0, {"V5PigeonSnd.mp3"}, {}}));

TEST_F(GardenTest, PigeonReactionFliesUpAndBackTurningAroundAndSettles) {
    ASSERT_NE(start(), nullptr);
    playFlute();
    press(4);
    ASSERT_TRUE(driver->runUntil([&] { return garden->pigeon()->getTag() == View5::kGuestArrived; }, 11.0));
    eng::Sprite* p = garden->pigeon();
    driver->tap(inside(View5::kPigeonArea));
    const double tapped = driver->time();
    // The reaction began a frame before the tap's release.
    driver->seconds(3.0 - (driver->time() - tapped) - 2 * kFrame);
    EXPECT_NEAR(p->getPosition().x, 549.f - 150.f, 3.f);
    EXPECT_NEAR(p->getPosition().y, 644.f + 200.f, 4.f);
    EXPECT_FALSE(p->isFlippedX());
    // These two frames step over the halfway point at 3 s, where the pigeon turns around for the
    // way back.
    driver->seconds(2 * kFrame);
    EXPECT_TRUE(p->isFlippedX());
    // About 3 s of the 6 s reaction remain, and the limit leaves 0.2 s to spare.
    ASSERT_TRUE(driver->runUntil([&] { return p->getTag() == View5::kGuestArrived; }, 3.2));
    EXPECT_NEAR(p->getPosition().x, 549.f, 0.05f);
    EXPECT_NEAR(p->getPosition().y, 644.f, 0.05f);
    EXPECT_FALSE(p->isFlippedX());
    EXPECT_EQ(p->getImageFile(), "V5Pigeon3.png");
}

TEST_F(GardenTest, ChildrenWalkToTheFrontAndNeverReact) {
    ASSERT_NE(start(), nullptr);
    playFlute();
    press(1);
    // Stops three frames short of 7 s to see the child still behind, then steps over the moment
    // when it comes to the front. At x 153 it has not yet reached its final 190.
    driver->seconds(7.0 - 3 * kFrame);
    EXPECT_LT(garden->child(2)->getLocalZOrder(), 1);
    driver->seconds(3 * kFrame);
    EXPECT_EQ(garden->child(2)->getLocalZOrder(), 1);
    EXPECT_NEAR(garden->child(2)->getPositionX(), 153.f, 1.f);
    driver->seconds(3.5);
    clearTrace();
    // On their bodies, well above their feet.
    for (int c : {2, 3}) driver->tap(screen(garden->child(c)->getPosition() + eng::Vec2(0, 100)));
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_FALSE(garden->contentLocked());
}

TEST_F(GardenTest, BothChildrenWearOneNewRandomOutfitEachVisit) {
    std::set<int> outfits;
    for (int visit = 0; visit < 10; ++visit) {
        // Somewhere else first, so that each visit builds a new garden.
        eng::Director::get().replaceScene(eng::Scene::create("Elsewhere"));
        driver->frames(1);
        ASSERT_NE(start(), nullptr);
        const int outfit = garden->outfit();
        ASSERT_GE(outfit, 1);
        ASSERT_LE(outfit, outfit_slots::kVariants);
        outfits.insert(outfit);
        for (int c : {2, 3}) {
            eng::SkeletonNode* s = garden->child(c);
            for (const outfit_slots::Garment& g : outfit_slots::garmentsOf(c)) {
                for (std::string_view family : g.families) {
                    // A family or default entry may be empty; it names no slot, so there is
                    // nothing to check.
                    if (family.empty()) continue;
                    // Every variant is checked, not just the worn one: with outfit 1, slot 1 must
                    // be shown and all the others hidden, on both children alike.
                    for (int v = 1; v <= outfit_slots::kVariants; ++v)
                        EXPECT_EQ(outfit_slots::isSlotShown(s, outfit_slots::slotName(family, v)),
                                  v == outfit)
                            << "child " << c << " " << family << " " << v;
                }
                for (std::string_view d : g.defaults) {
                    if (!d.empty()) {
                        EXPECT_FALSE(outfit_slots::isSlotShown(s, d)) << "child " << c << " " << d;
                    }
                }
            }
        }
    }
    // The choice is random, so the test asks only for at least three different outfits in ten
    // visits, which a fixed or merely alternating choice would fail.
    EXPECT_GT(outfits.size(), 2u);
}

TEST_F(GardenTest, NextStopsTheTuneFirst) {
    ASSERT_NE(start(), nullptr);
    playFlute();
    for (int i = 1; i <= View5::kPanelButtons; ++i) press(i);
    ASSERT_TRUE(
        driver->runUntil([&] { return garden->nextButton()->getPosition() != kHiddenPosition; }, 5.0));
    driver->frames(2);
    const int tune = garden->fluteTuneId();
    ASSERT_TRUE(eng::Audio::get().isPlaying(tune));
    // Set to a known value just before the tap, so that the step to 6 can be put down to Next.
    LEVEL_NO = 5;
    clearTrace();
    const eng::Rect box = garden->nextButton()->getBoundingBox();
    driver->tap(screen({box.midX(), box.midY()}));
    EXPECT_EQ(LEVEL_NO, 6);
    EXPECT_FALSE(eng::Audio::get().isPlaying(tune));
    const auto sounds = events("sound");
    ASSERT_GE(sounds.size(), 2u);
    // The order is the point: the stop of this very tune has to come before the button's own
    // sound.
    EXPECT_EQ(sounds[0].value("op", ""), "stop");
    EXPECT_EQ(sounds[0].value("id", 0), tune);
    EXPECT_EQ(sounds[1].value("file", ""), "Other button.mp3");
}

// A level chosen from a popup replaces the popup and leaves the garden paused under the new
// activity: its tune must not go on playing there. A popup itself (any other scene) keeps it.
TEST_F(GardenTest, TuneStopsWhenAnotherActivityCoversTheGarden) {
    ASSERT_NE(start(), nullptr);
    playFlute();
    const int tune = garden->fluteTuneId();
    eng::Director::get().pushScene(eng::Scene::create("Popup"));
    driver->seconds(0.5);
    EXPECT_TRUE(eng::Audio::get().isPlaying(tune));
    // Replaces only the popup on top of the stack. The garden stays underneath, which is why two
    // scenes are counted at the end and why leaving it cannot be what stops the tune.
    eng::Director::get().replaceScene(makeScreen("View4"));
    driver->frames(2);
    EXPECT_FALSE(eng::Audio::get().isPlaying(tune));
    EXPECT_EQ(eng::Director::get().getSceneCount(), 2u);
}

TEST_F(GardenTest, LeavingTheGardenStopsTheTune) {
    ASSERT_NE(start(), nullptr);
    playFlute();
    // The id is copied while the garden still exists, because it is needed after the scene has
    // gone; garden is then cleared so that no helper can reach the old view.
    const int tune = garden->fluteTuneId();
    garden = nullptr;
    eng::Director::get().replaceScene(eng::Scene::create("Elsewhere"));
    driver->frames(2);
    EXPECT_FALSE(eng::Audio::get().isPlaying(tune));
}

}  // namespace
