// Dress-up played with real taps on the garment list: the scene per character, the variant cycle of
// every garment on the skeleton, defaults hidden for good, the bursts and their cooldown, the
// locked first moment, the completion, and the idle cycle.
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "activities/care/dress_up.h"
#include "activities/care/outfit_slots.h"
#include "eng/director.h"
#include "eng/particles.h"
#include "shell/globals.h"
#include "support/game_fixture.h"
#include "support/list_touches.h"

namespace {

// Plays the dress-up screen through simulated taps and reads the result back from skeleton slots,
// button tags, sounds and particle nodes. A test picks a character with start(), usually waits in
// settle() until presses are accepted and the list stands still, then presses garments by their
// 1-based button number. The expected outfit comes from the garment table itself: families name
// the slots that cycle through variants, defaults name the slots that a first press hides. Effects
// are measured as differences, so a test takes the current bursts or clears the trace just before
// the press it checks.
constexpr double kFrame = 1.0 / 60.0;
using outfit_slots::Garment;
using outfit_slots::kVariants;
using outfit_slots::slotName;

// Drops the blank entries of the table, so that a garment with fewer families does not make a test
// look up a slot without a name.
std::vector<std::string> familiesOf(const Garment& g) {
    std::vector<std::string> out;
    for (std::string_view f : g.families)
        if (!f.empty()) out.emplace_back(f);
    return out;
}
std::vector<std::string> defaultsOf(const Garment& g) {
    std::vector<std::string> out;
    for (std::string_view d : g.defaults)
        if (!d.empty()) out.emplace_back(d);
    return out;
}

class DressUpTest : public GameTest {
protected:
    // RSCENENO has to be set before the screen is built, because it selects the character. The
    // result is null when the scene is missing, does not hold exactly one child, or that child is
    // not a View3, so callers assert on it before using view.
    View3* start(int character) {
        RSCENENO = character;
        eng::Scene* scene = startScreen("View3");
        if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
        view = dynamic_cast<View3*>(scene->getChildren()[0].get());
        return view;
    }
    // Past the lock and the list's slide.
    void settle() { driver->seconds(1.6); }

    // The assertion sits in a void helper, so a failed tap ends this helper but not the calling
    // test, which goes on to its own checks. Needs a successful start() first, since it works
    // through view.
    void tapButton(int k) {
        ASSERT_TRUE(list_touches::tapItem(*driver, view->garmentList(), view->garmentButton(k)))
            << "button " << k;
    }

    bool shown(const std::string& slot) const { return outfit_slots::isSlotShown(view->skeleton(), slot); }
    // The variant of a family shown now: 0 for none, -1 when more than one is.
    int shownVariant(const std::string& family) const {
        // found holds the first variant seen and turns to -1 on a second one. With variants 2 and
        // 4 both on it goes 0, 2, -1, and a further hit leaves it at -1.
        int found = 0;
        for (int i = 1; i <= kVariants; ++i)
            if (shown(slotName(family, i))) found = found == 0 ? i : -1;
        return found;
    }
    int garmentNumber(std::string_view name) const {
        for (int k = 1; k <= view->buttonCount(); ++k)
            if (view->garment(k).name == name) return k;
        // Fails the test without stopping it. The 1 returned afterwards is a valid button number,
        // so the caller can carry on.
        ADD_FAILURE() << "no garment " << name;
        return 1;
    }

    // Event bursts are direct children of the view and are told apart from other particle systems
    // by the start of their file name. The pointers are borrowed and serve for comparing identity.
    std::vector<const eng::Node*> bursts() const {
        std::vector<const eng::Node*> out;
        for (const auto& c : view->getChildren()) {
            auto* ps = dynamic_cast<eng::ParticleSystem*>(c.get());
            if (ps != nullptr && ps->getFile().starts_with("EventParticle")) out.push_back(ps);
        }
        return out;
    }
    // Gives the positions of bursts that are not in the earlier snapshot, in child order. That
    // order matters to callers, which compare the whole vector: bracelets expect {260, 480} before
    // {510, 480}.
    std::vector<eng::Vec2> burstsSince(const std::vector<const eng::Node*>& before) const {
        std::vector<eng::Vec2> out;
        for (const eng::Node* b : bursts())
            if (std::find(before.begin(), before.end(), b) == before.end()) out.push_back(b->getPosition());
        return out;
    }
    // Matches by prefix, so a full file name counts one sound while "vac_snd_" counts all the
    // numbered voices together. Covers what the trace holds since it was last cleared.
    int count(std::string_view prefix) const {
        int n = 0;
        for (const std::string& s : soundsPlayed()) n += s.starts_with(prefix);
        return n;
    }

    // Borrowed from the running scene and replaced by the next start(), so buttons and garments
    // taken from it must be fetched again after a change of character.
    View3* view = nullptr;
};

TEST_F(DressUpTest, BuildsTheSkeletonAndTheGarmentListOfEachCharacter) {
    struct Case {
        int character;
        int buttons;
        const char* images;
        const char* ownSlot;  // a slot only this character's skeleton has
    };
    // Characters 1 and 3 share one set of button images and have 11 garments each, so the own slot
    // is what tells their skeletons apart.
    for (const Case& c : {Case{1, 11, "V3Char1PnlBtn", "Tilak_1"}, Case{2, 13, "V3Char2PnlBtn", "Bindi_1"},
                          Case{3, 11, "V3Char1PnlBtn", "Dhoti_1"}}) {
        SCOPED_TRACE(c.character);
        ASSERT_NE(start(c.character), nullptr);
        eng::SkeletonNode* skel = view->skeleton();
        ASSERT_NE(skel, nullptr);
        ASSERT_TRUE(skel->isLoaded());
        EXPECT_TRUE(skel->hasSlot(c.ownSlot));
        EXPECT_EQ(skel->getPosition(), View3::kSkeletonAt);
        EXPECT_EQ(skel->getScale(), 1.f);
        EXPECT_EQ(view->background()->getImageFile(), "V3BG.png");

        // The bare look: no variant on, every default as the skeleton has it.
        for (int k = 1; k <= view->buttonCount(); ++k) {
            for (const std::string& f : familiesOf(view->garment(k))) EXPECT_EQ(shownVariant(f), 0) << f;
            for (const std::string& d : defaultsOf(view->garment(k))) EXPECT_TRUE(shown(d)) << d;
        }

        ASSERT_EQ(view->buttonCount(), c.buttons);
        eng::ScrollList* list = view->garmentList();
        // One 175-high cell per button: 11 buttons give 1925, 13 give 2275.
        const float inner = 175.f * float(c.buttons);
        EXPECT_EQ(list->getPosition(), eng::Vec2(-350.f, 0.f));
        EXPECT_EQ(list->getContentSize(), eng::Size(150.f, 900.f));
        EXPECT_EQ(list->getInnerContainerSize(), eng::Size(150.f, inner));
        EXPECT_FLOAT_EQ(list->getScrolledPercentVertical(), 100.f);  // the bottom end
        for (int k = 1; k <= c.buttons; ++k) {
            eng::Button* b = view->garmentButton(k);
            EXPECT_EQ(b->getNormalImage(), c.images + std::to_string(k) + ".png");
            // Y grows upwards, so button 1 is in the top cell and later ones go down. With 11
            // buttons the centres run from 1837.5 for button 1 to 87.5 for button 11, half a cell
            // from either end.
            EXPECT_EQ(b->getPosition(), eng::Vec2(75.f, inner - 87.5f - 175.f * float(k - 1))) << k;
            EXPECT_EQ(b->getTag(), 0);
        }
        // It slides in from the left, then runs up to its top end, showing the first garments.
        driver->seconds(0.9);
        // The checks fall at 0.9, 1.25 and 1.6 s after the start: sliding but not yet scrolled,
        // slide finished, scroll finished. The last of these is the time settle() waits.
        EXPECT_GT(list->getPositionX(), -350.f);
        EXPECT_FLOAT_EQ(list->getScrolledPercentVertical(), 100.f);
        driver->seconds(0.35);
        EXPECT_EQ(list->getPosition(), eng::Vec2(0.f, 0.f));
        driver->seconds(0.35);
        EXPECT_FLOAT_EQ(list->getScrolledPercentVertical(), 0.f);
        EXPECT_TRUE(list_touches::inView(list, view->garmentButton(1)));
    }
}

TEST_F(DressUpTest, EachGarmentCyclesOneToFiveAndBackToOneAndItsDefaultNeverReturns) {
    struct Case {
        int character;
        const char* garment;
    };
    for (const Case& c : {Case{1, "crown"}, Case{1, "arm bands"}, Case{3, "dhoti"}, Case{3, "dupatta"},
                          Case{2, "bracelets"}, Case{2, "skirt"}, Case{2, "flower garland"}}) {
        SCOPED_TRACE(std::to_string(c.character) + " " + c.garment);
        ASSERT_NE(start(c.character), nullptr);
        settle();
        const int k = garmentNumber(c.garment);
        const Garment& g = view->garment(k);
        // The tag is the shown variant modulo 5. The fifth press shows variant 5 but leaves tag 0,
        // from which the sixth press goes on to variant 1.
        const int tags[] = {1, 2, 3, 4, 0, 1};
        for (int press = 1; press <= 6; ++press) {
            tapButton(k);
            const int variant = press == 6 ? 1 : press;
            for (const std::string& f : familiesOf(g))
                EXPECT_EQ(shownVariant(f), variant) << f << " " << press;
            // Checked after all six presses, since the wrap from variant 5 to 1 is where a default
            // could come back.
            for (const std::string& d : defaultsOf(g)) EXPECT_FALSE(shown(d)) << d << " " << press;
            EXPECT_EQ(view->garmentButton(k)->getTag(), tags[press - 1]);
        }
        // Nothing else was put on.
        for (int other = 1; other <= view->buttonCount(); ++other) {
            if (other == k) continue;
            for (const std::string& f : familiesOf(view->garment(other))) EXPECT_EQ(shownVariant(f), 0) << f;
            for (const std::string& d : defaultsOf(view->garment(other))) EXPECT_TRUE(shown(d)) << d;
        }
    }
}

TEST_F(DressUpTest, HideSlotTakesOnlyItsOwnNumbers) {
    ASSERT_NE(start(2), nullptr);
    settle();
    tapButton(2);  // bindi 1
    // Character 2 has 13 garments, so these lie below the range, just past its end and far beyond
    // it. None may touch the bindi put on above.
    for (int k : {-1, 14, 100}) view->HideSlot(k);
    EXPECT_EQ(shownVariant("Bindi"), 1);
    EXPECT_TRUE(shown("Top_0"));
    // 0 takes every variant off and leaves the defaults as they are.
    view->HideSlot(0);
    EXPECT_EQ(shownVariant("Bindi"), 0);
    // The bindi's default was hidden by the press and stays hidden even though no variant is left,
    // while the untouched top still has its default.
    EXPECT_FALSE(shown("Bindi_0"));
    EXPECT_TRUE(shown("Top_0"));
}

TEST_F(DressUpTest, EveryBodyPartBurstsWhereItChanged) {
    struct Case {
        int character;
        const char* garment;
        std::vector<eng::Vec2> bursts;
        int voices;
    };
    const std::vector<Case> cases = {
        {1, "crown", {{384, 780}}, 1},
        {1, "long necklace", {{384, 540}}, 1},
        {1, "dhoti", {{384, 260}}, 0},
        {1, "bracelets", {{260, 480}, {510, 480}}, 1},
        {1, "arm bands", {{260, 480}, {510, 480}}, 1},
        {2, "skirt", {{384, 260}}, 0},
        {2, "nose ring", {{384, 780}}, 1},
        {2, "top", {{384, 540}}, 1},
        {2, "head scarf", {{384, 780}}, 1},
    };
    // Character whose screen is running. Neighbouring rows for one character share a screen, so
    // just the first row of such a group includes the completion.
    int shownFor = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.character) + " " + c.garment);
        if (shownFor != c.character) {
            ASSERT_NE(start(c.character), nullptr);
            settle();
            shownFor = c.character;
        }
        const int k = garmentNumber(c.garment);
        ASSERT_TRUE(list_touches::scrollIntoView(*driver, view->garmentList(), view->garmentButton(k)));
        // A press during the cooldown makes no burst, so the previous row's cooldown must run out
        // first. The scrolling is done before this too, which keeps it out of the snapshot and the
        // cleared trace.
        ASSERT_TRUE(driver->runUntil([&] { return !view->burstCoolingDown(); }, 2.0));
        const auto before = bursts();
        const bool completedBefore = view->completed();
        clearTrace();
        tapButton(k);
        EXPECT_EQ(burstsSince(before), c.bursts);
        // One sound per burst, so bracelets and arm bands, which burst at both wrists, need two.
        EXPECT_EQ(count("EventCompleteSFX"), int(c.bursts.size()));
        // The celebration of the first press adds its own cheer.
        EXPECT_EQ(count("vac_snd_"), c.voices + (completedBefore ? 0 : 1));
    }
}

TEST_F(DressUpTest, PressesWithinTheCooldownChangeTheOutfitButMakeNoBurstAndDoNotCount) {
    ASSERT_NE(start(3), nullptr);
    settle();
    tapButton(1);
    // The background's tag counts presses that burst: it reads 6 after the first one and goes up
    // by one with each further one.
    ASSERT_EQ(view->background()->getTag(), 6);
    const double firstBurst = driver->time();
    for (double at : {0.2, 0.75}) {
        // Waits up to a fixed offset from the first burst. Subtracting the time already passed
        // keeps the time spent by the taps themselves from adding up.
        driver->seconds(firstBurst + at - driver->time());
        const auto before = bursts();
        clearTrace();
        tapButton(2);
        // Makes sure the tap, including the time it took, still ended inside the cooldown;
        // otherwise the checks below would test the wrong case.
        EXPECT_LT(driver->time() - firstBurst, View3::kBurstCooldown);
        EXPECT_EQ(count("Tap Button.mp3"), 1) << at;
        EXPECT_TRUE(burstsSince(before).empty()) << at;
        EXPECT_EQ(view->background()->getTag(), 6) << at;
    }
    EXPECT_EQ(shownVariant("Tilak"), 2);
    driver->seconds(firstBurst + 0.85 - driver->time());
    // This press comes after the cooldown, so it counts and the tag moves to 7. The outfit had
    // advanced on the two uncounted presses as well, hence variant 3 and not 1.
    tapButton(2);
    EXPECT_EQ(view->background()->getTag(), 7);
    EXPECT_EQ(shownVariant("Tilak"), 3);
}

TEST_F(DressUpTest, PressesInTheLockedFirstMomentAreIgnoredCompletely) {
    ASSERT_NE(start(1), nullptr);
    EXPECT_TRUE(view->contentLocked());
    driver->seconds(0.7);
    clearTrace();
    // The list is still sliding in; the press goes to the screen directly.
    view->PnlBtnPressed(view->garmentButton(9), eng::WidgetTouch::Ended);
    EXPECT_EQ(view->garmentButton(9)->getTag(), 0);
    EXPECT_TRUE(shown("Dhoti_0"));
    EXPECT_EQ(shownVariant("Dhoti"), 0);
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_FALSE(view->completed());

    // Waits for whatever is left until one frame past the unlock time, so the lock is seen to open
    // on schedule.
    driver->seconds(View3::kUnlockSeconds + kFrame - driver->time());
    EXPECT_FALSE(view->contentLocked());
    for (auto phase : {eng::WidgetTouch::Began, eng::WidgetTouch::Moved, eng::WidgetTouch::Cancelled})
        view->PnlBtnPressed(view->garmentButton(9), phase);
    EXPECT_EQ(view->garmentButton(9)->getTag(), 0);
    view->PnlBtnPressed(view->garmentButton(9), eng::WidgetTouch::Ended);
    EXPECT_EQ(shownVariant("Dhoti"), 1);
    // A button that was never put in the list, and then a null sender. Neither may act as a
    // garment press.
    eng::Ref<eng::Button> stranger = eng::Button::create("V3Char1PnlBtn1.png");
    view->PnlBtnPressed(stranger.get(), eng::WidgetTouch::Ended);
    view->PnlBtnPressed(nullptr, eng::WidgetTouch::Ended);
    // The trace was cleared before the locked press, so the single sound belongs to the one
    // accepted release on button 9.
    EXPECT_EQ(count("Tap Button.mp3"), 1);
}

TEST_F(DressUpTest, ADragOnTheListScrollsWithoutPressingAGarment) {
    ASSERT_NE(start(2), nullptr);
    settle();
    clearTrace();
    ASSERT_TRUE(list_touches::scrollIntoView(*driver, view->garmentList(), view->garmentButton(13)));
    EXPECT_EQ(count("Tap Button.mp3"), 0);
    // A tag of 0 could also mean five presses, which the missing tap sound above rules out.
    for (int k = 1; k <= view->buttonCount(); ++k) EXPECT_EQ(view->garmentButton(k)->getTag(), 0) << k;
    tapButton(13);
    EXPECT_EQ(shownVariant("Flower_mala"), 1);
}

TEST_F(DressUpTest, TheFirstGarmentCompletesOnceAndNextFollowsFourSecondsLater) {
    ASSERT_NE(start(2), nullptr);
    settle();
    clearTrace();
    tapButton(5);
    EXPECT_TRUE(view->completed());
    EXPECT_EQ(count("Level Complete particle.mp3"), 1);
    const double pressed = driver->time();
    const eng::Vec2 revealed(700.f, float(ToolPosI5) + 960.f);
    // Stops 0.1 s short of the delay to show that Next is not there early. The 0.2 s window that
    // follows then has to contain the reveal.
    driver->seconds(View3::kNextDelay - 0.1);
    EXPECT_NE(view->nextButton()->getPosition(), revealed);
    ASSERT_TRUE(driver->runUntil([&] { return view->nextButton()->getPosition() == revealed; }, 0.2));
    EXPECT_NEAR(driver->time() - pressed, View3::kNextDelay, 2 * kFrame);

    for (int k = 1; k <= view->buttonCount(); ++k) {
        // Waiting out the cooldown makes all 13 presses count, which the final tag of 6 + 13 = 19
        // depends on.
        ASSERT_TRUE(driver->runUntil([&] { return !view->burstCoolingDown(); }, 2.0));
        tapButton(k);
    }
    EXPECT_EQ(count("Level Complete particle.mp3"), 1);
    EXPECT_EQ(view->background()->getTag(), 6 + 13);
}

// The Back key's guard timer runs on the background, which also carries the burst cooldown: a
// press while that timer runs still bursts, and the first one completes.
TEST_F(DressUpTest, APressRightAfterTheBackPopupClosesStillBurstsAndCompletes) {
    ASSERT_NE(start(2), nullptr);
    settle();
    driver->keyBack();
    driver->frames(1);
    ASSERT_TRUE(view->backGuard());
    ASSERT_EQ(sceneChanges().back(), "push Ad_Popup");
    eng::Director::get().popScene();
    driver->frames(1);
    // Confirms that the guard's timer really is running on the background. Without it the press
    // below would not exercise the clash between the two timers.
    ASSERT_GT(view->background()->getNumberOfRunningActions(), 0u);
    const auto before = bursts();
    clearTrace();
    tapButton(4);                    // the short necklace, on the chest
    EXPECT_TRUE(view->backGuard());  // still within its 0.3 s
    EXPECT_EQ(burstsSince(before), std::vector<eng::Vec2>{eng::Vec2(384, 540)});
    EXPECT_TRUE(view->completed());
    EXPECT_EQ(count("Level Complete particle.mp3"), 1);
}

TEST_F(DressUpTest, TheIdleCycleIsAGestureThenThreeIdlesAndStartsAgain) {
    const std::set<std::string> gestures = {"Laugh",   "Look_down", "Look_left", "Look_right",
                                            "Look_up", "Random_1",  "Random_2"};
    const std::set<std::string> firstIdles = {"Idle", "Idle_happy"};
    ASSERT_NE(start(1), nullptr);
    eng::SkeletonNode* skel = view->skeleton();
    std::set<std::string> seenGestures, seenIdles;
    for (int cycle = 0; cycle < 12; ++cycle) {
        SCOPED_TRACE(cycle);
        const std::string gesture = skel->currentAnimation(0);
        EXPECT_TRUE(gestures.contains(gesture)) << gesture;
        seenGestures.insert(gesture);
        const float length = view->idleCycleSeconds();
        const double began = driver->time();
        // Lands two frames into the first idle, past the change of animation, so the name read
        // next is no longer the gesture.
        driver->seconds(skel->animationDuration(gesture) + 2 * kFrame);
        const std::string idle = skel->currentAnimation(0);
        EXPECT_TRUE(firstIdles.contains(idle)) << idle;
        seenIdles.insert(idle);
        // The cycle is one gesture, the chosen idle counted twice and the matching "_eb" animation
        // once, so a happy idle must be paired with "Idle_eb_happy".
        EXPECT_NEAR(length,
                    skel->animationDuration(gesture) + 2 * skel->animationDuration(idle) +
                        skel->animationDuration(idle == "Idle" ? "Idle_eb" : "Idle_eb_happy"),
                    1e-4f);
        // The next cycle starts when this one's four animations are over.
        ASSERT_TRUE(
            driver->runUntil([&] { return gestures.contains(skel->currentAnimation(0)); }, length + 0.5));
        EXPECT_NEAR(driver->time() - began, length, 3 * kFrame);
    }
    // The picks vary from cycle to cycle, so twelve cycles are asked for at least three different
    // gestures, but for both kinds of idle.
    EXPECT_GE(seenGestures.size(), 3u);
    EXPECT_EQ(seenIdles, firstIdles);
}

TEST_F(DressUpTest, EveryGarmentOfEveryCharacterIsInThePack) {
    for (int character = 1; character <= 3; ++character) {
        SCOPED_TRACE(character);
        ASSERT_NE(start(character), nullptr);
        settle();
        for (int k = 1; k <= view->buttonCount(); ++k) {
            // Five presses put on variants 1 to 5 in turn, so each one is really shown besides
            // having its slot looked up below.
            for (int press = 0; press < kVariants; ++press) tapButton(k);
            for (const std::string& f : familiesOf(view->garment(k))) {
                for (int i = 1; i <= kVariants; ++i) EXPECT_TRUE(view->skeleton()->hasSlot(slotName(f, i)));
            }
            for (const std::string& d : defaultsOf(view->garment(k)))
                EXPECT_TRUE(view->skeleton()->hasSlot(d));
        }
        // Longer than the delay before Next, so that the completion's late steps also run and can
        // report a missing asset before the next character starts.
        driver->seconds(5.0);
    }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(events("asset-error").empty()) << events("asset-error").front().dump();
}

TEST_F(DressUpTest, RandomTapsAndDragsKeepEveryGarmentOnOneVariant) {
    for (int character = 1; character <= 3; ++character) {
        SCOPED_TRACE(character);
        ASSERT_NE(start(character), nullptr);
        // A fixed seed per character, 104729 for the first and 209458 for the second, lets a
        // failing run be repeated.
        std::mt19937 rng(uint32_t(character) * 104729u);
        auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        for (int step = 0; step < 250; ++step) {
            // Mostly on the list, sometimes anywhere, now and then a drag along the list.
            const float roll = uniform(0.f, 1.f);
            // About 70 percent of the points fall on the 150-wide list. The rest may lie anywhere,
            // even beyond the screen's edges.
            const eng::Vec2 p = roll < 0.7f ? eng::Vec2(uniform(10.f, 140.f), uniform(100.f, 820.f))
                                            : eng::Vec2(uniform(-50.f, 820.f), uniform(-50.f, 1080.f));
            // Next, once shown, would leave for the loading screen and end the dress-up; Game and Level
            // open the popups, whose lists would start an activity afresh.
            const eng::Vec2 local = view->convertToNodeSpace(p);
            // The boxes are in the view's own coordinates, so the screen point has to be converted
            // before it is compared with them.
            if (view->nextButton()->getBoundingBox().containsPoint(local) ||
                view->gameButton()->getBoundingBox().containsPoint(local) ||
                view->levelButton()->getBoundingBox().containsPoint(local))
                continue;
            // Drags come from the top tenth of the roll, so their start was drawn from the wide
            // area and may be off the list. Keeping p.x makes them vertical.
            if (roll > 0.9f) {
                driver->drag(p, {p.x, uniform(100.f, 820.f)}, uniform(0.05f, 0.6f));
            } else {
                driver->tap(p);
            }
            driver->seconds(uniform(0.f, 0.5f));
            for (int k = 1; k <= view->buttonCount(); ++k) {
                const int tag = view->garmentButton(k)->getTag();
                ASSERT_GE(tag, 0);
                ASSERT_LT(tag, kVariants);
                for (const std::string& f : familiesOf(view->garment(k))) {
                    const int on = shownVariant(f);
                    // Tags 1 to 4 must equal the shown variant. Tag 0 has two meanings, nothing
                    // put on yet or variant 5 after a full round, so both are accepted.
                    ASSERT_TRUE(on == tag || (tag == 0 && on == kVariants)) << f << " shows " << on;
                    // A garment that has not been put on may still show its default, so the check
                    // on defaults applies from the first variant on.
                    if (on == 0) continue;
                    for (const std::string& d : defaultsOf(view->garment(k))) ASSERT_FALSE(shown(d)) << d;
                }
            }
            ASSERT_LE(count("Level Complete particle.mp3"), 1);
        }
        // Drops this character's completion sound, so that the limit of one starts afresh for the
        // next character.
        clearTrace();
    }
    EXPECT_TRUE(events("asset-error").empty());
}

}  // namespace
