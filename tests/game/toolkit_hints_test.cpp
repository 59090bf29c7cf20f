// Hint animations: where the hint sits over time, its tag and z, and removing or hiding it.
// Times are counted in headless frames from the call.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/scene.h"
#include "support/game_fixture.h"
#include "toolkit/generator_class2.h"

namespace {

// Drives hint sprites made by Gen through virtual time and checks where they are, how large and
// how opaque at chosen moments. The timing tests put a hint into the fixture's layer, note the
// driver's clock, then step frames up to a moment and compare. Moments are picked one or two
// frames past a change, or in the middle of a rest, so the tolerances only have to cover a frame
// or two of travel. Every form starts at the far-off position below, which is how the tests
// recognise a hint that is still waiting.
constexpr eng::Vec2 kHidden{100000.f, 100000.f};

// Gives each test a layer inside the running scene, so that the actions of hints added to it
// advance with the driver's frames.
class HintTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // One frame runs before the test body reads its start time, so the scene's first frame is
        // not counted in the measured times.
        layer = eng::Layer::create();
        eng::Director::get().runWithScene(eng::wrapInScene(layer.get()));
        driver->frames(1);
    }
    // Frames until the virtual time since `start` reaches s.
    void until(double start, double s) {
        while (driver->time() - start < s - 1e-9) driver->frames(1);
    }
    // The tolerance is a straight-line distance and its bound is included. At 600 units per second
    // one 1/60 s frame covers 10 units, so 25 allows about two frames.
    static bool near(eng::Vec2 a, eng::Vec2 b, float tolerance) { return a.distance(b) <= tolerance; }
    eng::Ref<eng::Layer> layer;
};

// One way of creating a hint and the state expected right after it. The function takes the parent
// as a parameter because the test calls it twice, with a real holder and with null.
struct HintForm {
    const char* name;
    std::function<eng::Sprite*(eng::Node*)> make;
    const char* image;
    eng::Vec2 anchor;
    // Forms called without a tag get 101, which is also the tag ClearInstruction removes when none
    // is given.
    int tag;
};

TEST_F(HintTest, EveryFormHasItsImageAnchorTagAndZ) {
    const eng::Vec2 a{100, 100}, b{400, 500}, c{600, 200};
    // The type of the last argument selects the form: 0.5 is a delay and leaves the tag at 101,
    // while the integer 7 is a tag. Writing 7.0 would test the delay form instead.
    const std::vector<HintForm> forms = {
        {"move delay",
         [&](eng::Node* n) { return Gen.SetMoveInstruction(n, a, b, 0.5); },
         "Indication.png",
         {0.2f, 0.9f},
         101},
        {"move tag",
         [&](eng::Node* n) { return Gen.SetMoveInstruction(n, a, b, 7); },
         "Indication.png",
         {0.1f, 0.9f},
         7},
        {"double move",
         [&](eng::Node* n) { return Gen.SetDoubleMoveInstruction(n, a, b, c, 0.5); },
         "Indication.png",
         {0.2f, 0.9f},
         101},
        {"scale delay",
         [&](eng::Node* n) { return Gen.SetScaleInstruction(n, a, 0.5); },
         "Indication.png",
         {0.1f, 0.9f},
         101},
        {"scale tag",
         [&](eng::Node* n) { return Gen.SetScaleInstruction(n, a, 9); },
         "Indication.png",
         {0.1f, 0.9f},
         9},
        {"arrow",
         [&](eng::Node* n) { return Gen.SetArrowInstruction(n, a, 11, 0.5); },
         "arrowHint.png",
         {0.5f, -0.2f},
         11},
        {"round",
         [&](eng::Node* n) { return Gen.SetRoundInstruction(n, a, 12); },
         "CS_1902020_CMN_UT_RedRoundHint.png",
         {0.5f, 0.5f},
         12},
        {"jump",
         [&](eng::Node* n) { return Gen.SetJumpInstruction(n, a, 0.5); },
         "IndicationA.png",
         {0.5f, 1.0f},
         101},
    };
    for (const HintForm& f : forms) {
        SCOPED_TRACE(f.name);
        // A fresh holder for each form keeps the hints apart. No frame is run here, so the checks
        // below see the hint exactly as it was created.
        eng::Ref<eng::Layer> holder = eng::Layer::create();
        eng::Sprite* hint = f.make(holder.get());
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->getParent(), holder.get());
        EXPECT_EQ(hint->getImageFile(), f.image);
        EXPECT_EQ(hint->getAnchorPoint(), f.anchor);
        EXPECT_EQ(hint->getTag(), f.tag);
        EXPECT_EQ(hint->getLocalZOrder(), 100);
        EXPECT_EQ(hint->getScale(), 1.f);
        EXPECT_EQ(hint->getPosition(), kHidden);
        // The whole timeline of a form, pause included, is packed into a single action.
        EXPECT_EQ(hint->getNumberOfRunningActions(), 1u);
        // Without a parent no sprite is returned, so callers must expect null.
        EXPECT_EQ(f.make(nullptr), nullptr);
    }
}

TEST_F(HintTest, MoveHintWaitsHiddenThenLoops) {
    const eng::Vec2 from{100, 100}, to{400, 500};
    const double t0 = driver->time();
    eng::Sprite* hint = Gen.SetMoveInstruction(layer.get(), from, to, 1.0);
    // Two frames before the 1 s pause ends, so rounding cannot push this check into the move.
    until(t0, 58.0 / 60.0);
    EXPECT_EQ(hint->getPosition(), kHidden);  // out of sight during the pause
    until(t0, 1.0 + 2.0 / 60.0);
    EXPECT_TRUE(near(hint->getPosition(), from, 25.f));
    // Half of the 0.8 s move plus one frame: about 260 of the 500 units are covered, some 10 units
    // past the midpoint.
    until(t0, 1.0 + 0.4 + 1.0 / 60.0);
    EXPECT_TRUE(near(hint->getPosition(), (from + to) * 0.5f, 25.f));
    until(t0, 1.0 + 0.8 + 0.15);
    EXPECT_TRUE(near(hint->getPosition(), to, 0.01f));  // the 0.3 s rest at the target
    // Each pass lasts 0.8 + 0.3 s; the next one starts again from `from`.
    for (int pass = 1; pass <= 3; ++pass) {
        until(t0, 1.0 + 1.1 * pass + 2.0 / 60.0);
        EXPECT_TRUE(near(hint->getPosition(), from, 25.f)) << pass;
        until(t0, 1.0 + 1.1 * pass + 0.95);
        EXPECT_TRUE(near(hint->getPosition(), to, 0.01f)) << pass;
    }
}

TEST_F(HintTest, DistanceBasedMoveRunsAt600UnitsPerSecond) {
    const eng::Vec2 from{100, 100}, to{400, 500};  // 500 units: 0.8333 s per pass
    const double t0 = driver->time();
    // The integer 5 is a tag, so this is the form whose duration follows from the distance. A 5.0
    // would ask for a 5 s pause.
    eng::Sprite* hint = Gen.SetMoveInstruction(layer.get(), from, to, 5);
    driver->frames(1);
    EXPECT_TRUE(near(hint->getPosition(), from, 11.f));  // no initial pause
    // 0.8 s at 600 units per second is 480 units, still 20 short of the target.
    until(t0, 0.8);
    EXPECT_FALSE(near(hint->getPosition(), to, 1.f));
    until(t0, 500.0 / 600.0 + 2.0 / 60.0);
    EXPECT_TRUE(near(hint->getPosition(), to, 0.01f));
    // The next pass starts after 0.8333 + 0.3 s. Two frames into it the hint is about 20 units
    // from its start, inside the tolerance of 25.
    until(t0, 500.0 / 600.0 + 0.3 + 2.0 / 60.0);
    EXPECT_TRUE(near(hint->getPosition(), from, 25.f));
}

TEST_F(HintTest, DoubleMoveGoesThroughAllThreePoints) {
    const eng::Vec2 a{0, 0}, b{300, 400}, c{300, 700};  // 500 then 300 units
    const double t0 = driver->time();
    eng::Sprite* hint = Gen.SetDoubleMoveInstruction(layer.get(), a, b, c, 0.5);
    until(t0, 0.45);
    EXPECT_EQ(hint->getPosition(), kHidden);
    // The wait at the first point lasts from 0.5 to 0.6 s. This check falls at about 0.567 s, so
    // the position must match exactly.
    until(t0, 0.5 + 0.05 + 1.0 / 60.0);
    EXPECT_EQ(hint->getPosition(), a);  // the 0.1 s wait at the first point
    // One frame after the 500-unit leg ends, the hint is already about 10 units along the second
    // leg.
    until(t0, 0.5 + 0.1 + 500.0 / 600.0 + 1.0 / 60.0);
    EXPECT_TRUE(near(hint->getPosition(), b, 25.f));
    until(t0, 0.5 + 0.1 + 800.0 / 600.0 + 0.1);
    EXPECT_TRUE(near(hint->getPosition(), c, 0.01f));
}

TEST_F(HintTest, ScaleHintPulsesAtItsPoint) {
    const eng::Vec2 p{250, 350};
    const double t0 = driver->time();
    eng::Sprite* hint = Gen.SetScaleInstruction(layer.get(), p, 0.5);
    until(t0, 0.45);
    EXPECT_EQ(hint->getPosition(), kHidden);
    // One frame past the peak the scale has dropped by about 0.1 / 0.3 / 60 = 0.006 at an even
    // pace, which fits the tolerance of 0.01.
    until(t0, 0.5 + 0.3 + 1.0 / 60.0);
    EXPECT_EQ(hint->getPosition(), p);
    EXPECT_NEAR(hint->getScale(), 1.1f, 0.01f);
    until(t0, 0.5 + 0.6 + 1.0 / 60.0);
    EXPECT_NEAR(hint->getScale(), 1.0f, 0.01f);
    // Period 0.8 s: the next peak comes 0.8 s after the first.
    until(t0, 0.5 + 0.8 + 0.3 + 1.0 / 60.0);
    EXPECT_NEAR(hint->getScale(), 1.1f, 0.01f);
}

TEST_F(HintTest, ArrowFadesInAfterItsDelayThenBobs) {
    const eng::Vec2 p{300, 300};
    const double t0 = driver->time();
    eng::Sprite* hint = Gen.SetArrowInstruction(layer.get(), p, 44, 0.5);
    EXPECT_EQ(hint->getOpacity(), 0);
    until(t0, 0.45);
    EXPECT_EQ(hint->getOpacity(), 0);
    // The delay of 0.5 s is followed by a fade of 0.2 s, and the extra frame makes sure the fade
    // has ended.
    until(t0, 0.7 + 1.0 / 60.0);
    EXPECT_EQ(hint->getOpacity(), 255);
    // The loop starts in the frame after the fade ends: down 15 over 0.4 s, back up over 0.3 s.
    until(t0, 0.7 + 0.4 + 1.0 / 60.0);
    // At an even pace the way down moves about 0.63 units per frame and the way up about 0.83, so
    // 0.9 allows one frame of error.
    EXPECT_TRUE(near(hint->getPosition(), p + eng::Vec2(0, -15), 0.9f));
    // This is 0.1 s after the way back ended, so the arrow must rest at its point before it dips
    // again.
    until(t0, 0.7 + 0.7 + 0.1);
    EXPECT_TRUE(near(hint->getPosition(), p, 0.01f));
}

TEST_F(HintTest, ClearRemovesOneHintAtATimeAndStopsIt) {
    Gen.ClearInstruction(layer.get());  // none yet: nothing happens
    EXPECT_EQ(layer->getChildrenCount(), 0u);

    // The references keep both sprites alive after their removal from the layer. Without them the
    // checks on parent and actions would read freed objects.
    eng::Ref<eng::Sprite> first(Gen.SetMoveInstruction(layer.get(), {0, 0}, {100, 0}, 0.2));
    eng::Ref<eng::Sprite> second(Gen.SetMoveInstruction(layer.get(), {0, 0}, {100, 0}, 0.2));
    Gen.SetScaleInstruction(layer.get(), {5, 5}, 33);  // another tag stays
    // Long enough to pass the 0.2 s delay, so the hints are removed while they are moving.
    driver->seconds(0.5);
    EXPECT_EQ(driver->byTag(101).size(), 2u);

    Gen.ClearInstruction(layer.get());
    EXPECT_EQ(first->getParent(), nullptr);  // the first one goes first
    EXPECT_EQ(first->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(second->getParent(), layer.get());
    Gen.ClearInstruction(layer.get());
    EXPECT_EQ(second->getParent(), nullptr);
    // No hint with the default tag is left, so this call must leave the one tagged 33 in place.
    Gen.ClearInstruction(layer.get());
    EXPECT_EQ(layer->getChildrenCount(), 1u);

    Gen.ClearInstruction(layer.get(), 33);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    Gen.ClearInstruction(nullptr);
    driver->seconds(0.5);  // nothing of the removed hints runs any more
}

TEST_F(HintTest, HideAndShowTheHint) {
    // The delay must be written 0.0, since a plain 0 would be taken as a tag.
    eng::Sprite* hint = Gen.SetScaleInstruction(layer.get(), {10, 10}, 0.0);
    Gen.hide_indication(layer.get());
    EXPECT_FALSE(hint->isVisible());
    driver->seconds(0.5);
    EXPECT_FALSE(hint->isVisible());  // the loop does not show it again
    Gen.show_indication(layer.get());
    EXPECT_TRUE(hint->isVisible());
    eng::Ref<eng::Layer> empty = eng::Layer::create();
    // A layer without a hint and a null parent must both be tolerated.
    Gen.hide_indication(empty.get());
    Gen.show_indication(nullptr);
}

}  // namespace
