// The swing played by taps: completion in every order of the three buttons and the swing, the
// locks at creation, after a button and while the swing swings, the three cycles (character,
// decoration, swing parts on every skeleton) and the idle cycle around the swing.
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "activities/care/outfit_slots.h"
#include "activities/care/swing.h"
#include "eng/texture.h"
#include "shell/globals.h"
#include "support/game_fixture.h"
#include "toolkit/generator_class2.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
const std::set<std::string> kLooks = {"Laugh", "Look_down", "Look_left", "Look_right", "Look_up"};
const std::set<std::string> kSwingRun = {"Swing_Idle", "Swing", "Swing_Idle_eb"};
const char* const kPartFamilies[] = {"Base", "L_r", "R_r"};

class SwingTest : public GameTest {
protected:
    View4* start(int character) {
        RSCENENO = character;
        eng::Scene* scene = startScreen("View4");
        if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
        swing = dynamic_cast<View4*>(scene->getChildren()[0].get());
        return swing;
    }

    eng::Vec2 screen(eng::Vec2 layerPoint) const { return swing->convertToWorldSpace(layerPoint); }
    eng::Vec2 swingPoint() const { return screen({View4::kSwingArea.midX(), View4::kSwingArea.midY()}); }
    eng::Vec2 buttonPoint(int i) const {
        const eng::Rect box = swing->button(i)->getBoundingBox();
        return screen({box.midX(), box.midY()});
    }

    bool waitUnlocked(double maxSeconds = 8.0) {
        return driver->runUntil([&] { return !swing->contentLocked(); }, maxSeconds);
    }
    // 'S' taps the swing, '1' to '3' the buttons, each once the swing is ready for it.
    void act(char what) {
        ASSERT_TRUE(waitUnlocked()) << what;
        driver->tap(what == 'S' ? swingPoint() : buttonPoint(what - '0'));
    }

    int count(const std::string& file) const {
        const auto s = soundsPlayed();
        return int(std::count(s.begin(), s.end(), file));
    }
    // The swing-part variant shown on a skeleton for a family: 0 for none, -1 for more than one.
    static int shownPart(const eng::SkeletonNode* s, const char* family) {
        int shown = 0;
        for (int v = 1; v <= View4::kSwingParts; ++v) {
            if (!outfit_slots::isSlotShown(s, outfit_slots::slotName(family, v))) continue;
            shown = shown == 0 ? v : -1;
        }
        return shown;
    }
    int visibleSkeleton() const {
        int shown = 0;
        for (int c = 1; c <= View4::kCharacters; ++c) {
            if (!swing->swingCharacter(c)->isVisible()) continue;
            shown = shown == 0 ? c : -1;
        }
        return shown;
    }

    View4* swing = nullptr;
};

TEST_F(SwingTest, OpensWithTheChosenCharacterBareSwingAndButtonsSlidingInWhileLocked) {
    ASSERT_NE(start(2), nullptr);
    EXPECT_EQ(swing->background()->getImageFile(), "V4BG.png");
    EXPECT_EQ(visibleSkeleton(), 2);
    for (int c = 1; c <= View4::kCharacters; ++c) {
        ASSERT_TRUE(swing->swingCharacter(c)->isLoaded()) << c;
        for (const char* family : kPartFamilies) EXPECT_EQ(shownPart(swing->swingCharacter(c), family), 0);
    }
    EXPECT_EQ(swing->flowers()->getFile(), "V4FlowerPar1.plist");
    EXPECT_EQ(swing->flowers()->getPosition(), eng::Vec2(274, 768));
    EXPECT_EQ(swing->decoration()->getImageFile(), "V4Use2_1.png");
    EXPECT_EQ(swing->button(1)->getTag(), 1);
    EXPECT_EQ(swing->button(2)->getTag(), 1);
    EXPECT_EQ(swing->button(3)->getTag(), 0);
    EXPECT_TRUE(swing->contentLocked());

    // A tap on the swing in the first two seconds is lost.
    driver->seconds(1.8);
    driver->tap(swingPoint());
    EXPECT_FALSE(swing->swingStarted());
    EXPECT_EQ(count("Tap Button.mp3"), 0);
    ASSERT_TRUE(waitUnlocked(0.5));
    EXPECT_NEAR(driver->time(), View4::kStartLockSeconds, 2 * kFrame);
    // By then every button has arrived from the left, each with its entry sound.
    driver->frames(2);
    EXPECT_EQ(swing->button(1)->getPosition(), eng::Vec2(100, 280));
    EXPECT_EQ(swing->button(2)->getPosition(), eng::Vec2(100, 130));
    EXPECT_EQ(swing->button(3)->getPosition(), eng::Vec2(100, -20));
    EXPECT_EQ(count("entry_sfx.mp3"), 3);
    EXPECT_TRUE(events("asset-error").empty());
}

struct OrderCase {
    int character;
    const char* taps;  // 'S' the swing, '1'..'3' the buttons
    int completesAt;   // index of the tap that completes
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << "character " << c.character << " taps " << c.taps;
}

class SwingOrderTest : public SwingTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SwingOrderTest, CompletesOnTheTapThatBringsTheLastMissingPart) {
    const OrderCase c = GetParam();
    ASSERT_NE(start(c.character), nullptr);
    const std::string taps = c.taps;
    double completedAt = -1;
    for (size_t i = 0; i < taps.size(); ++i) {
        act(taps[i]);
        const bool shouldBeComplete = int(i) >= c.completesAt;
        ASSERT_EQ(swing->completed(), shouldBeComplete) << "after tap " << i << " (" << taps[i] << ")";
        if (int(i) == c.completesAt) {
            completedAt = driver->time();
            EXPECT_EQ(count("Level Complete particle.mp3"), 1);
        }
    }
    // Taps after completion never celebrate again.
    for (char extra : std::string("S123")) act(extra);
    EXPECT_EQ(count("Level Complete particle.mp3"), 1);
    EXPECT_TRUE(events("asset-error").empty());

    // Next comes onto the header row 4 s after the completing tap.
    ASSERT_GE(completedAt, 0);
    ASSERT_TRUE(
        driver->runUntil([&] { return swing->nextButton()->getPosition() != kHiddenPosition; }, 12.0));
    EXPECT_GE(driver->time() - completedAt, 4.0 - kFrame);
    EXPECT_EQ(swing->nextButton()->getPosition(), eng::Vec2(700, float(ToolPosI5) + 960.f));
}

INSTANTIATE_TEST_SUITE_P(Orders, SwingOrderTest,
                         ::testing::Values(OrderCase{1, "S123", 3},  // swing first
                                           OrderCase{2, "123S",
                                                     3},  // swing last: the swing tap itself completes
                                           OrderCase{3, "2S31", 3},     // swing in the middle
                                           OrderCase{1, "1S1S2S3", 6},  // repeats count once
                                           OrderCase{2, "3332221S", 7}, OrderCase{3, "SSS321", 5}));

TEST_F(SwingTest, SwingLocksEverythingForItsLengthAndPlaysItsThreeAnimations) {
    ASSERT_NE(start(1), nullptr);
    ASSERT_TRUE(waitUnlocked());
    const float length = swing->swingSeconds();
    eng::SkeletonNode* s = swing->swingCharacter(1);
    EXPECT_NEAR(length,
                s->animationDuration("Swing_Idle") + s->animationDuration("Swing") +
                    s->animationDuration("Swing_Idle_eb"),
                1e-4);
    ASSERT_GT(length, 1.f);

    // Late enough that the first idle cycle would end during the swing.
    driver->seconds(1.5);
    driver->tap(swingPoint());
    const double tapped = driver->time();
    EXPECT_TRUE(swing->swingStarted());
    EXPECT_TRUE(swing->contentLocked());
    EXPECT_EQ(count("Tap Button.mp3"), 1);
    EXPECT_EQ(s->currentAnimation(0), "Swing_Idle");

    // Every tap during the swing is lost, and the idle cycle never cuts in.
    std::set<std::string> seen;
    bool tapped1 = false, tapped2 = false;
    while (driver->time() - tapped < length - 4 * kFrame) {
        seen.insert(s->currentAnimation(0));
        if (!tapped1 && driver->time() - tapped > 1.0) {
            driver->tap(buttonPoint(1));
            tapped1 = true;
        } else if (!tapped2 && driver->time() - tapped > length / 2) {
            driver->tap(swingPoint());
            tapped2 = true;
        } else {
            driver->frames(1);
        }
    }
    EXPECT_TRUE(tapped1 && tapped2);
    EXPECT_EQ(seen, kSwingRun);
    EXPECT_FALSE(swing->buttonUsed(1));
    EXPECT_EQ(swing->currentCharacter(), 1);
    EXPECT_EQ(count("Tap Button.mp3"), 1);
    EXPECT_TRUE(swing->contentLocked());

    // It unlocks when the swing ends, and the idle cycle starts again.
    ASSERT_TRUE(waitUnlocked(6 * kFrame));
    EXPECT_NEAR(driver->time() - tapped, length, 2 * kFrame);
    driver->frames(1);
    EXPECT_EQ(kLooks.count(s->currentAnimation(0)), 1u) << s->currentAnimation(0);
}

TEST_F(SwingTest, ButtonPressLocksForOneSecondAndPulsesTheButton) {
    ASSERT_NE(start(3), nullptr);
    ASSERT_TRUE(waitUnlocked());
    driver->tap(buttonPoint(2));
    const double pressed = driver->time();
    EXPECT_TRUE(swing->buttonUsed(2));
    EXPECT_TRUE(swing->contentLocked());
    // Within the second: another button and the swing are ignored.
    driver->tap(buttonPoint(3));
    driver->tap(swingPoint());
    float smallest = swing->button(2)->getScale();
    while (driver->time() - pressed < 0.4) {
        driver->frames(1);
        smallest = std::min(smallest, swing->button(2)->getScale());
    }
    EXPECT_NEAR(smallest, 0.7f, 0.02f);
    EXPECT_FALSE(swing->buttonUsed(3));
    EXPECT_FALSE(swing->swingStarted());
    EXPECT_EQ(count("Tap Button.mp3"), 1);
    ASSERT_TRUE(waitUnlocked(1.0));
    EXPECT_NEAR(driver->time() - pressed, View4::kButtonLockSeconds, 2 * kFrame);
    driver->seconds(0.6);
    EXPECT_FLOAT_EQ(swing->button(2)->getScale(), 1.f);
}

struct StartCase {
    int character;
    std::vector<int> cycle;  // the character shown after each press of button 1
};

class SwingCharacterTest : public SwingTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(SwingCharacterTest, CharacterButtonCyclesFromTheChosenOne) {
    const StartCase c = GetParam();
    ASSERT_NE(start(c.character), nullptr);
    for (size_t i = 0; i < c.cycle.size(); ++i) {
        act('1');
        EXPECT_EQ(swing->currentCharacter(), c.cycle[i]) << "press " << i + 1;
        EXPECT_EQ(visibleSkeleton(), c.cycle[i]) << "press " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, SwingCharacterTest,
                         ::testing::Values(StartCase{1, {2, 3, 1, 2}}, StartCase{2, {3, 1, 2, 3}},
                                           StartCase{3, {1, 2, 3, 1}}));

TEST_F(SwingTest, DecorationButtonWalksSixVariantsOfImageAndFlowers) {
    ASSERT_NE(start(1), nullptr);
    const int shown[] = {2, 3, 4, 5, 6, 1, 2};
    for (int variant : shown) {
        act('2');
        const std::string n = std::to_string(variant);
        EXPECT_EQ(swing->decoration()->getImageFile(), "V4Use2_" + n + ".png");
        ASSERT_NE(swing->flowers()->getTexture(), nullptr) << variant;
        EXPECT_EQ(swing->flowers()->getTexture()->name(), "V4FlowerPar" + n + ".png");
        EXPECT_EQ(swing->button(2)->getTag(), variant == 6 ? 0 : variant);
    }
    EXPECT_TRUE(swing->flowers()->isActive());
    EXPECT_TRUE(events("asset-error").empty());
}

TEST_F(SwingTest, SwingPartsChangeTogetherOnAllThreeSkeletons) {
    ASSERT_NE(start(2), nullptr);
    const int shown[] = {1, 2, 3, 4, 5, 1};
    for (int variant : shown) {
        act('3');
        EXPECT_EQ(swing->button(3)->getTag(), variant == 5 ? 0 : variant);
        for (int c = 1; c <= View4::kCharacters; ++c)
            for (const char* family : kPartFamilies)
                EXPECT_EQ(shownPart(swing->swingCharacter(c), family), variant)
                    << "skeleton " << c << " " << family;
    }
    // Another character takes the swing with the same parts.
    act('1');
    EXPECT_EQ(shownPart(swing->swingCharacter(3), "Base"), 1);

    // Only the swing-part button's number changes the parts.
    for (int k : {1, 2, 4, -1}) {
        swing->HideSlot(k);
        EXPECT_EQ(shownPart(swing->swingCharacter(1), "L_r"), 1) << k;
    }
    swing->HideSlot(0);
    for (int c = 1; c <= View4::kCharacters; ++c)
        for (const char* family : kPartFamilies) EXPECT_EQ(shownPart(swing->swingCharacter(c), family), 0);
}

TEST_F(SwingTest, IdleCycleRunsALookThenAnIdleRunAndComesBackAtItsEnd) {
    ASSERT_NE(start(1), nullptr);
    eng::SkeletonNode* s = swing->swingCharacter(1);
    driver->frames(1);
    const std::string look = s->currentAnimation(0);
    ASSERT_EQ(kLooks.count(look), 1u) << look;
    // The look, then three idle animations of one mood, the last looping.
    std::vector<std::string> played = {look};
    std::vector<double> at = {driver->time()};
    while (driver->time() < 30.0 && played.size() < 5) {
        driver->frames(1);
        const std::string now = s->currentAnimation(0);
        if (now == played.back()) continue;
        played.push_back(now);
        at.push_back(driver->time());
    }
    ASSERT_EQ(played.size(), 5u);
    const std::vector<std::string> plain = {"Idle", "Idle_eb", "Idle"};
    const std::vector<std::string> happy = {"Idle_happy", "Idle_eb_happy", "Idle_happy"};
    const std::vector<std::string> run(played.begin() + 1, played.begin() + 4);
    EXPECT_TRUE(run == plain || run == happy) << run[0] << " " << run[1] << " " << run[2];
    // Each starts when the one before ends; the next cycle's look comes when the last would loop.
    EXPECT_EQ(kLooks.count(played[4]), 1u) << played[4];
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(at[size_t(i + 1)] - at[size_t(i)], s->animationDuration(played[size_t(i)]), 2 * kFrame)
            << i;
}

}  // namespace
