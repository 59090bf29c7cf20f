// Actions: frame timing, compound timing, relative stacking, eases, repeats and the running count.
#include "eng/action.h"

#include <cmath>
#include <functional>

#include "core_test_util.h"

namespace coretest {
namespace {

// Checks the action system through what it does to nodes: the tests launch actions on a node of a
// running scene, advance the clock and read the node's state back. Time moves in two ways:
// drv.frames(n) runs n frames of 1/60 s, while Director::get().step(t) passes t seconds as one
// frame, which brings out how left-over time is handled. Since runAction itself moves nothing,
// time has to pass before an effect can be checked. Tables of cases feed the end-value, repeat and
// curve suites; the curve tests call the ease functions directly, without a scene.
class ActionTest : public SceneTest {};

TEST_F(ActionTest, StartedBeforeFrameAdvancesInTheNextFrameByItsTime) {
    Node* n = add(Node::create());
    n->runAction(moveBy(1.0, {60, 0}));
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.f);
    drv.frames(1);
    EXPECT_NEAR(n->getPositionX(), 1.f, 1e-4f);
    drv.frames(59);
    EXPECT_NEAR(n->getPositionX(), 60.f, 1e-3f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// The callback launches a second action while the node's actions are being stepped, and that one
// must wait for the next step. delay(0) takes no time, so the inner callback fires in the first
// step its sequence gets, and firstMoveIn records that frame.
TEST_F(ActionTest, ActionStartedDuringFrameWaitsForTheNextOne) {
    Node* n = add(Node::create());
    uint64_t startedIn = 0, firstMoveIn = 0;
    n->runAction(callFunc([&] {
        startedIn = frame();
        n->runAction(sequence(delay(0), callFunc([&] { firstMoveIn = frame(); })));
    }));
    drv.frames(3);
    ASSERT_NE(startedIn, 0u);
    // getFrame() counts finished frames, so the frame in progress is getFrame() + 1 for both.
    EXPECT_EQ(firstMoveIn, startedIn + 1);
}

TEST_F(ActionTest, DelayThenCallbackFiresInTheFrameThatReachesTheDelay) {
    Node* n = add(Node::create());
    int at = -1;
    int frames = 0;
    n->runAction(sequence(delay(1.0), callFunc([&] { at = frames; })));
    // The counter rises only after drv.frames(1) returns, so the callback reads the number of the
    // frame in progress: 60 for one second. The bound of 70 ends the loop if the callback never
    // fires.
    for (frames = 1; frames <= 70 && at < 0; ++frames) drv.frames(1);
    EXPECT_EQ(at, 60);
}

TEST_F(ActionTest, SequencePassesLeftOverTimeOnWithinAFrame) {
    Node* n = add(Node::create());
    int calls = 0;
    // The step of 1.0 s is spent part by part: 0.5 s on the first move, 0.25 s on the second, and
    // the callback fires within what is left. Were each part to wait for a new frame, y and calls
    // would still be 0.
    n->runAction(sequence(moveBy(0.5, {10, 0}), moveBy(0.25, {0, 10}), callFunc([&] { ++calls; })));
    Director::get().step(1.0);
    EXPECT_NEAR(n->getPositionX(), 10.f, 1e-4f);
    EXPECT_NEAR(n->getPositionY(), 10.f, 1e-4f);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, TwoRelativeMovesAddUp) {
    Node* n = add(Node::create());
    n->setPosition(100, 100);
    // After 30 frames both one-second moves are half done, so x is 100 + 30 + 30 = 160, and the
    // half-second move has ended, so y is 100 - 30 = 70. Each action has to add its own change;
    // writing start plus progress would wipe out the others.
    n->runAction(moveBy(1.0, {60, 0}));
    n->runAction(moveBy(0.5, {0, -30}));
    n->runAction(jumpBy(1.0, {60, 0}, 0, 1));
    drv.frames(30);
    EXPECT_NEAR(n->getPositionX(), 160.f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 70.f, 1e-3f);
    drv.frames(30);
    EXPECT_NEAR(n->getPositionX(), 220.f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 70.f, 1e-3f);
}

// Absolute moves land exactly on their target, even while a relative move pushes the node.
TEST_F(ActionTest, MoveToAndJumpToLandExactlyOnTheTarget) {
    // The moves last 42 and 30 frames, so 60 frames finish both. The comparison is exact: start
    // plus difference may round to a neighbouring float for values such as 12.345 and 300, so the
    // last step must not leave such an error behind.
    Node* n = add(Node::create());
    n->setPosition(12.345f, 1670.f);
    n->runAction(moveTo(0.7, {300, 400}));
    Node* m = add(Node::create());
    m->setPosition(-512, -104);
    m->runAction(jumpTo(0.5, {384.1f, 146.3f}, 30, 2));
    drv.frames(60);
    EXPECT_EQ(n->getPosition(), Vec2(300, 400));
    EXPECT_EQ(m->getPosition(), Vec2(384.1f, 146.3f));
}

TEST_F(ActionTest, JumpAddsHopHeightInsideEachHop) {
    Node* n = add(Node::create());
    n->runAction(jumpBy(1.0, {120, 0}, 40, 2));
    drv.frames(15);  // a quarter: the middle of the first hop
    EXPECT_NEAR(n->getPositionX(), 30.f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 40.f, 1e-3f);
    drv.frames(15);  // between hops: on the ground
    EXPECT_NEAR(n->getPositionY(), 0.f, 1e-3f);
    drv.frames(30);
    EXPECT_NEAR(n->getPositionX(), 120.f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 0.f, 1e-3f);
}

struct EndCase {
    const char* name;
    // A factory, not a finished action: the case table is built before any fixture exists, and the
    // action is made inside the test body.
    std::function<ActionPtr()> make;
    std::function<void(Node*)> before;
    std::function<void(Node*)> check;
};

class ActionEndTest : public SceneTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ActionEndTest, ReachesItsEndValue) {
    Node* n = add(Node::create());
    const EndCase& c = GetParam();
    if (c.before) c.before(n);
    n->runAction(c.make());
    drv.frames(40);  // one half-second action plus slack
    c.check(n);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// RotateTo from 350 to 10 turns by +20 and ends at 370, since the rotation is not folded back into
// 0 to 360. ScaleBy multiplies the start: 2 times 3 gives 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionEndTest,
    ::testing::Values(
        EndCase{"MoveTo",
                [] {
                    return moveTo(0.5, {30, -40});
                },
                nullptr, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(30, -40)); }},
        EndCase{"JumpTo",
                [] {
                    return jumpTo(0.5, {30, 40}, 100, 3);
                },
                [](Node* n) { n->setPosition(10, 0); },
                [](Node* n) {
                    EXPECT_NEAR(n->getPositionX(), 30.f, 1e-3f);
                    EXPECT_NEAR(n->getPositionY(), 40.f, 1e-3f);
                }},
        EndCase{"ScaleToXY", [] { return scaleTo(0.5, 2.f, 3.f); }, nullptr,
                [](Node* n) {
                    EXPECT_FLOAT_EQ(n->getScaleX(), 2.f);
                    EXPECT_FLOAT_EQ(n->getScaleY(), 3.f);
                }},
        EndCase{"ScaleByMultipliesStart", [] { return scaleBy(0.5, 3.f); }, [](Node* n) { n->setScale(2.f); },
                [](Node* n) { EXPECT_FLOAT_EQ(n->getScale(), 6.f); }},
        EndCase{"RotateBy", [] { return rotateBy(0.5, 450.f); }, nullptr,
                [](Node* n) { EXPECT_NEAR(n->getRotation(), 450.f, 1e-3f); }},
        EndCase{"RotateToTakesShortWay", [] { return rotateTo(0.5, 10.f); },
                [](Node* n) { n->setRotation(350.f); },
                [](Node* n) { EXPECT_NEAR(n->getRotation(), 370.f, 1e-3f); }},
        EndCase{"FadeInFromCurrent", [] { return fadeIn(0.5); }, [](Node* n) { n->setOpacity(10); },
                [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        EndCase{"FadeOut", [] { return fadeOut(0.5); }, nullptr,
                [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        EndCase{"FadeTo", [] { return fadeTo(0.5, 254); }, nullptr,
                [](Node* n) { EXPECT_EQ(n->getOpacity(), 254); }},
        EndCase{"EasedMoveLandsOnTarget",
                [] {
                    return easeElasticOut(moveTo(0.5, {100, 0}));
                },
                nullptr, [](Node* n) { EXPECT_NEAR(n->getPositionX(), 100.f, 1e-3f); }},
        EndCase{"EasedSequenceRunsEveryPart",
                [] {
                    // The back curve runs below 0 at first and above 1 near the end, yet the
                    // sequence must pass through hide() in its middle and finish both moves: 10 +
                    // 10 = 20.
                    return easeBackInOut(sequence(moveBy(0.25, {10, 0}), hide(), moveBy(0.25, {10, 0})));
                },
                nullptr,
                [](Node* n) {
                    EXPECT_NEAR(n->getPositionX(), 20.f, 1e-3f);
                    EXPECT_FALSE(n->isVisible());
                }},
        EndCase{"SpawnLastsItsLongestPart",
                [] {
                    return spawn(moveBy(0.5, {10, 0}), scaleTo(0.1, 2.f));
                },
                nullptr,
                [](Node* n) {
                    EXPECT_NEAR(n->getPositionX(), 10.f, 1e-3f);
                    EXPECT_FLOAT_EQ(n->getScale(), 2.f);
                }},
        EndCase{"PlaceShowHide",
                [] {
                    return sequence(hide(), place({5, 6}), show());
                },
                nullptr,
                [](Node* n) {
                    EXPECT_TRUE(n->isVisible());
                    EXPECT_EQ(n->getPosition(), Vec2(5, 6));
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionTest, RotateToMovesThroughZeroTheShortWay) {
    Node* n = add(Node::create());
    n->setRotation(350.f);
    n->runAction(rotateTo(1.0, 10.f));
    drv.frames(30);
    EXPECT_NEAR(n->getRotation(), 360.f, 1e-3f);
}

TEST_F(ActionTest, SpawnDurationIsItsLongestPart) {
    EXPECT_DOUBLE_EQ(spawn(delay(0.2), delay(0.7), delay(0.1))->duration(), 0.7);
    EXPECT_DOUBLE_EQ(sequence(delay(0.2), delay(0.7))->duration(), 0.9);
    EXPECT_DOUBLE_EQ(repeat(delay(0.5), 4294967295u)->duration(), 0.5 * 4294967295.0);
    EXPECT_EQ(sequence(delay(1), repeatForever(delay(1)))->duration(), kForever);
}

struct RepeatCase {
    const char* name;
    double innerSeconds;
    unsigned times;
    int frames;
    int expectedCalls;
    bool done;
};

class RepeatTest : public SceneTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatTest, RunsItsCyclesWithoutOverflow) {
    const RepeatCase& c = GetParam();
    Node* n = add(Node::create());
    int calls = 0;
    n->runAction(repeat(sequence(delay(c.innerSeconds), callFunc([&] { ++calls; })), c.times));
    drv.frames(c.frames);
    EXPECT_EQ(calls, c.expectedCalls);
    EXPECT_EQ(n->getNumberOfRunningActions(), c.done ? 0u : 1u);
}

// Three cycles of 0.1 s take 18 of the 60 frames. Five cycles of no length are at 3 after three
// frames and done within ten. The count 4294967295 is the largest 32-bit unsigned value, where
// adding one would wrap to 0 and end the repeat early. ZeroTimes never calls back but must still
// be removed from the node.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatTest,
    ::testing::Values(RepeatCase{"ThreeTimesTimed", 0.1, 3, 60, 3, true},
                      // A zero-length cycle runs once per frame, never all at once.
                      RepeatCase{"ZeroLengthOncePerFrame", 0.0, 5, 3, 3, false},
                      RepeatCase{"ZeroLengthFinishes", 0.0, 5, 10, 5, true},
                      RepeatCase{"MaxCountKeepsRunning", 0.0, 4294967295u, 100, 100, false},
                      RepeatCase{"MaxCountTimed", 1.0 / 60.0, 4294967295u, 120, 120, false},
                      RepeatCase{"ZeroTimes", 0.1, 0, 5, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionTest, LongFrameRunsSeveralCyclesOfARepeat) {
    Node* n = add(Node::create());
    int calls = 0;
    n->runAction(repeatForever(sequence(delay(0.1), callFunc([&] { ++calls; }))));
    Director::get().step(0.35);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionTest, EndlessDelayNeverFinishes) {
    Node* n = add(Node::create());
    n->runAction(delay(kForever));
    Director::get().step(1e6);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, RepeatForeverOfInstantRunsOncePerFrame) {
    Node* n = add(Node::create());
    int calls = 0;
    // A cycle of no length never uses up the frame's time, so looping until the time is spent
    // would hang; one cycle per frame gives 4 calls in 4 frames.
    n->runAction(repeatForever(callFunc([&] { ++calls; })));
    drv.frames(4);
    EXPECT_EQ(calls, 4);
}

TEST_F(ActionTest, SequenceEndingInRepeatForeverRunsPrefixThenTail) {
    Node* n = add(Node::create());
    int prefix = 0, tail = 0;
    n->runAction(sequence(delay(0.5), callFunc([&] { ++prefix; }),
                          repeatForever(sequence(delay(0.25), callFunc([&] { ++tail; })))));
    // 30 frames use up the 0.5 s delay exactly, so the prefix has fired and the tail has completed
    // no cycle. The 1.0 s step then holds 1.0 / 0.25 = 4 tail cycles.
    drv.frames(30);
    EXPECT_EQ(prefix, 1);
    EXPECT_EQ(tail, 0);
    Director::get().step(1.0);
    EXPECT_EQ(prefix, 1);
    EXPECT_EQ(tail, 4);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, FinishedActionCountsUntilTheEndOfItsLastStep) {
    Node* n = add(Node::create());
    size_t seenInCallback = 99;
    n->runAction(sequence(delay(0.1), callFunc([&] { seenInCallback = n->getNumberOfRunningActions(); })));
    n->runAction(delay(10));
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    // The sequence ends in frame 6. It still counts as running inside its last callback, so 2 is
    // seen there, and by the end of the ten frames the long delay alone is left.
    drv.frames(10);
    EXPECT_EQ(seenInCallback, 2u);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, StopFromOwnCallbackSkipsTheRest) {
    Node* n = add(Node::create());
    Action* a = nullptr;
    bool after = false;
    // The callback captures a by reference and reads it in a later frame, when runAction has
    // returned and a is set. Stopping an action from its own callback must leave the parts behind
    // it unrun.
    a = n->runAction(sequence(callFunc([&] { n->stopAction(a); }), callFunc([&] { after = true; })));
    drv.frames(2);
    EXPECT_FALSE(after);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    // In a spawn both callbacks are due in the same step, so the stop has to take effect between
    // them and not at the next frame.
    n->runAction(spawn(callFunc([&] { n->stopAllActions(); }), callFunc([&] { after = true; })));
    drv.frames(2);
    EXPECT_FALSE(after);
}

TEST_F(ActionTest, TagsFindAndStopActions) {
    Node* n = add(Node::create());
    Action* a = n->runAction(delay(1));
    a->setTag(7);
    EXPECT_EQ(n->getActionByTag(7), a);
    n->stopActionByTag(7);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, PausedNodeStandsStillAndResumes) {
    Node* n = add(Node::create());
    Node* child = add(Node::create(), n);
    n->runAction(moveBy(1.0, {60, 0}));
    child->runAction(moveBy(1.0, {60, 0}));
    drv.frames(10);
    n->pause();
    drv.frames(10);
    EXPECT_NEAR(n->getPositionX(), 10.f, 1e-3f);
    EXPECT_NEAR(child->getPositionX(), 20.f, 1e-3f);  // pause is the node's own
    n->resume();
    drv.frames(50);
    EXPECT_NEAR(n->getPositionX(), 60.f, 1e-3f);
}

TEST_F(ActionTest, NodeOutsideTheSceneDoesNotAdvance) {
    Ref<Node> loose = Node::create();
    loose->runAction(moveBy(1.0, {60, 0}));
    drv.frames(10);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 0.f);
    scene->addChild(loose);
    drv.frames(10);
    EXPECT_NEAR(loose->getPositionX(), 10.f, 1e-3f);
}

// ---- ease curves ----

struct CurveCase {
    const char* name;
    double (*f)(double);
};

// CurveCase takes a function of one argument, so these wrappers fix the second one of the elastic
// curves at 0.3.
double elasticInDefault(double t) { return ease::elasticIn(t, 0.3); }
double elasticOutDefault(double t) { return ease::elasticOut(t, 0.3); }
double elasticInOutDefault(double t) { return ease::elasticInOut(t, 0.3); }

class EaseCurveTest : public ::testing::TestWithParam<CurveCase> {};

// Eased actions start and land where the plain ones do only if the curve is 0 and 1 at its ends. A
// bare 2^(10(t-1)), which gives the 2^-5 expected of expoIn(0.5), would be about 0.001 at t = 0,
// far outside the 1e-9 allowed here.
TEST_P(EaseCurveTest, StartsAtZeroEndsAtOne) {
    EXPECT_NEAR(GetParam().f(0.0), 0.0, 1e-9);
    EXPECT_NEAR(GetParam().f(1.0), 1.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, EaseCurveTest,
    ::testing::Values(CurveCase{"SineIn", ease::sineIn}, CurveCase{"SineOut", ease::sineOut},
                      CurveCase{"SineInOut", ease::sineInOut}, CurveCase{"BackIn", ease::backIn},
                      CurveCase{"BackOut", ease::backOut}, CurveCase{"BackInOut", ease::backInOut},
                      CurveCase{"BounceIn", ease::bounceIn}, CurveCase{"BounceOut", ease::bounceOut},
                      CurveCase{"BounceInOut", ease::bounceInOut}, CurveCase{"ElasticIn", elasticInDefault},
                      CurveCase{"ElasticOut", elasticOutDefault},
                      CurveCase{"ElasticInOut", elasticInOutDefault}, CurveCase{"ExpoIn", ease::expoIn},
                      CurveCase{"ExpoOut", ease::expoOut}, CurveCase{"ExpoInOut", ease::expoInOut}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EaseCurve, ShapesMatchTheirNames) {
    EXPECT_NEAR(ease::sineInOut(0.5), 0.5, 1e-9);
    EXPECT_NEAR(ease::sineOut(0.5), std::sqrt(0.5), 1e-9);
    // Back: the overshoot of 1.70158 dips about 10 % below the start.
    double lowest = 1.0;
    // The dip is searched on a grid of 1/1000. The curve t^2 (2.70158 t - 1.70158) is lowest near
    // t = 0.42, at about -0.1000, and so flat there that the grid error stays far below 0.001.
    for (int i = 0; i <= 1000; ++i) lowest = std::min(lowest, ease::backIn(i / 1000.0));
    EXPECT_NEAR(lowest, -0.1, 0.001);
    EXPECT_GT(ease::backOut(0.7), 1.0);
    EXPECT_NEAR(ease::bounceOut(1.0 / 2.75), 1.0, 1e-9);  // the first landing
    EXPECT_NEAR(ease::bounceInOut(0.5), 0.5, 1e-9);
    EXPECT_GT(ease::elasticOut(0.1, 0.3), 1.0);            // the spring overshoots early
    EXPECT_NEAR(ease::elasticOut(0.075, 0.3), 1.0, 1e-9);  // a quarter period in: a zero of the wave
    EXPECT_NEAR(ease::expoIn(0.5), std::pow(2.0, -5.0), 1e-12);
    EXPECT_NEAR(ease::expoInOut(0.5), 0.5, 1e-12);
}

TEST_F(ActionTest, EaseScrollIsQuadraticOutAtUnitAttenuation) {
    Node* n = add(Node::create());
    n->runAction(easeScroll(moveBy(1.0, {100, 0})));
    drv.frames(30);
    EXPECT_NEAR(n->getPositionX(), 75.f, 1e-3f);  // 1 - (1 - 0.5)^2
}

TEST_F(ActionTest, EaseRemapsProgressOfWrappedAction) {
    Node* n = add(Node::create());
    n->runAction(easeSineIn(moveBy(1.0, {100, 0})));
    drv.frames(30);
    // Taking the expected value from ease::sineIn ties this check to the wrapping, not to the
    // curve's shape: 1 - cos 45° is about 0.293, so x is near 29.3.
    EXPECT_NEAR(n->getPositionX(), 100.f * float(ease::sineIn(0.5)), 1e-3f);
}

}  // namespace
}  // namespace coretest
