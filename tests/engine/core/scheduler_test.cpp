// Timers and every-frame updates: when they fire, how often, and their order within a frame.
#include "core_test_util.h"
#include "eng/action.h"

namespace coretest {
namespace {

// Drives the director through frames of known length and counts the callbacks that timers,
// one-shots, updates and actions make. Callbacks only bump counters or append to a log in the test
// body, and the checks compare these after a given number of frames. The parameterised cases
// choose their own frame lengths, while drv.frames runs steps of a sixtieth of a second, so 30 of
// them make half a second. Nothing fires at the moment of scheduling; a frame has to run first.
class SchedulerTest : public SceneTest {};

struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    std::vector<double> steps;  // frame lengths
    int expected;
};

class TimerCountTest : public SceneTest, public ::testing::WithParamInterface<TimerCase> {};

// With a delay, the first call comes at the delay and later ones an interval apart: delay 0.5 and
// interval 1 are due at 0.5, 1.5 and 2.5, so one frame of 2.6 fires three times. Without a delay
// the first call waits a whole interval. A repeat of 2 means three calls in all, and interval 0
// means one call a frame, however long it is.
TEST_P(TimerCountTest, FiresOncePerWholeInterval) {
    const TimerCase& c = GetParam();
    Node* n = add(Node::create());
    int fired = 0;
    n->schedule([&](float) { ++fired; }, "t", c.interval, c.repeat, c.delay);
    for (double dt : c.steps) Director::get().step(dt);
    EXPECT_EQ(fired, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerCountTest,
    ::testing::Values(TimerCase{"SeveralInOneLongFrame", 0.1f, kRepeatForever, 0.f, {0.35}, 3},
                      TimerCase{"NotBeforeTheFirstInterval", 0.5f, kRepeatForever, 0.f, {0.2, 0.2}, 0},
                      TimerCase{"EveryFrameAtIntervalZero", 0.f, kRepeatForever, 0.f, {0.01, 0.5, 0.01}, 3},
                      TimerCase{"RepeatCountsAfterTheFirst", 0.1f, 2, 0.f, {1.0, 1.0}, 3},
                      TimerCase{"DelayThenInterval", 1.f, kRepeatForever, 0.5f, {0.4, 0.2, 0.5, 0.5}, 2},
                      TimerCase{"DelayAndIntervalsInOneFrame", 1.f, kRepeatForever, 0.5f, {2.6}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, OneShotFiresInFirstFrameThatReachesItsDelay) {
    Node* n = add(Node::create());
    int firedAtFrame = -1;
    int count = 0;
    n->scheduleOnce(
        [&](float) {
            firedAtFrame = int(frame());
            ++count;
        },
        0.5f, "once");
    const int start = int(frame());
    drv.frames(29);
    EXPECT_EQ(count, 0);
    drv.frames(5);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(firedAtFrame - start, 29);  // during the 30th frame (getFrame counts finished ones)
    EXPECT_FALSE(n->isScheduled("once"));
}

TEST_F(SchedulerTest, FloatTimesLandOnTheirFrame) {
    // 0.6f is a hair above 0.6 and 36 frames a hair below it; neither may cost a frame.
    Node* n = add(Node::create());
    int ticks = 0, actionFrame = -1, frames = 0;
    n->schedule([&](float) { ++ticks; }, "t", 0.6f);
    // The callback reads the loop counter, which is set before each frame runs, so it records the
    // number of the current frame. 0.3 seconds is 18 frames, and 0.3f lies slightly above 0.3, so
    // the delay needs the same tolerance as the timer.
    n->runAction(sequence(delay(double(0.3f)), callFunc([&] { actionFrame = frames; })));
    for (frames = 1; frames <= 35; ++frames) drv.frames(1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(actionFrame, 18);
    drv.frames(1);
    EXPECT_EQ(ticks, 1);
    drv.frames(36);
    EXPECT_EQ(ticks, 2);
}

TEST_F(SchedulerTest, ZeroDelayOneShotFiresInTheNextFrame) {
    Node* n = add(Node::create());
    int fired = 0;
    n->scheduleOnce([&](float) { ++fired; }, 0.f, "once");
    EXPECT_EQ(fired, 0);
    drv.frames(1);
    EXPECT_EQ(fired, 1);
    drv.frames(3);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, TimerStartedInsideAFrameWaitsForTheNext) {
    Node* n = add(Node::create());
    int inner = 0;
    // The starter runs while timers are being processed. The timer it adds must not join that same
    // pass, so inner is still 0 after the first frame.
    n->scheduleOnce([&](float) { n->schedule([&](float) { ++inner; }, "every"); }, 0.f, "starter");
    drv.frames(1);
    EXPECT_EQ(inner, 0);
    drv.frames(1);
    EXPECT_EQ(inner, 1);
}

TEST_F(SchedulerTest, UnscheduleFromInsideOwnCallbackAndReplaceByKey) {
    Node* n = add(Node::create());
    int a = 0, b = 0;
    n->schedule(
        [&](float) {
            ++a;
            n->unschedule("a");
        },
        "a", 0.1f);
    Director::get().step(1.0);  // ten intervals passed, but it stopped itself after one
    EXPECT_EQ(a, 1);
    n->schedule([&](float) { ++b; }, "b");
    // Keys are unique per node: had the first "b" timer survived, the two frames would give 202
    // instead of 200.
    n->schedule([&](float) { b += 100; }, "b");  // replaces
    drv.frames(2);
    EXPECT_EQ(b, 200);
    n->unscheduleAllCallbacks();
    drv.frames(2);
    EXPECT_EQ(b, 200);
}

TEST_F(SchedulerTest, FrameOrderIsActionsThenUpdatesThenTimers) {
    struct Updater : Node {
        std::vector<std::string>* log = nullptr;
        void update(float) override { log->push_back("update"); }
    };
    std::vector<std::string> order;
    Ref<Updater> u = make<Updater>();
    // Must be set before the first frame, because update writes through this pointer without a
    // check.
    u->log = &order;
    add(u);
    u->scheduleUpdate();
    u->schedule([&](float) { order.push_back("timer"); }, "t");
    // The action is registered last but must run first, so the order comes from the kind of
    // callback and not from when it was added.
    u->runAction(repeatForever(callFunc([&] { order.push_back("action"); })));
    drv.frames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"action", "update", "timer", "action", "update", "timer"}));
    u->unscheduleUpdate();
    order.clear();
    drv.frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"action", "timer"}));
}

TEST_F(SchedulerTest, TimersPauseWithTheirNode) {
    Node* n = add(Node::create());
    int fired = 0;
    n->schedule([&](float) { ++fired; }, "t", 0.5f);
    // These 20 frames stay credited to the timer across the pause, so after resuming it needs only
    // 10 more to reach 0.5 seconds.
    drv.frames(20);
    n->pause();
    drv.frames(60);
    EXPECT_EQ(fired, 0);
    n->resume();
    drv.frames(9);
    EXPECT_EQ(fired, 0);
    drv.frames(1);  // 30 running frames in all
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace coretest
