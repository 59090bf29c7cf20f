// The scene stack, fade transitions, the design space and the headless driver's clock.
#include <algorithm>
#include <functional>

#include "core_test_util.h"
#include "eng/action.h"

namespace coretest {
namespace {

// A scene that counts its enters, exits and destruction.
struct Probe {
    // The counts live outside the scene, so a test can still read them once the scene itself has
    // been destroyed.
    int enters = 0, exits = 0, destroyed = 0;
};

class ProbeScene : public Scene {
public:
    ProbeScene(std::string name, Probe* p) : Scene(std::move(name)), p_(p) {}
    ~ProbeScene() override { ++p_->destroyed; }
    void onEnter() override {
        // The base handler runs first, here and in onExit, so a count rises only after Scene's own
        // work has returned.
        Scene::onEnter();
        ++p_->enters;
    }
    void onExit() override {
        Scene::onExit();
        ++p_->exits;
    }

private:
    Probe* p_;
};

Ref<Scene> probeScene(const char* name, Probe& p) { return Ref<Scene>(new ProbeScene(name, &p)); }

// Returns the scene entries of the trace in the order written, each cut to start at its "ev" key.
// Whatever stands before that key stays out of the comparison, which is why the expected strings
// end in a brace but do not open with one.
std::vector<std::string> sceneEvents() {
    std::vector<std::string> out;
    for (const auto& l : Trace::get().lines())
        if (l.find("\"ev\":\"scene\"") != std::string::npos) out.push_back(l.substr(l.find("\"ev\"")));
    return out;
}

// Unlike SceneTest, this fixture starts no scene: each test makes its own first request. SetUp
// runs after drv is constructed, so anything traced up to then is dropped and a test sees only its
// own entries.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { Trace::get().clear(); }
    HeadlessDriver drv{Size(768, 1024)};
    Director& d = Director::get();
};

TEST_F(DirectorTest, ChangesApplyInTheFrameStepAndAreTraced) {
    Probe a, b;
    d.runWithScene(probeScene("A", a));
    // The request is only queued; there is no running scene until a frame has been stepped.
    EXPECT_EQ(d.getRunningScene(), nullptr);
    drv.frames(1);
    ASSERT_NE(d.getRunningScene(), nullptr);
    EXPECT_EQ(drv.sceneName(), "A");
    d.replaceScene(probeScene("B", b), 0.5f);
    EXPECT_EQ(drv.sceneName(), "A");  // code after the request still sees the old scene
    drv.frames(1);
    EXPECT_EQ(drv.sceneName(), "B");
    EXPECT_EQ(a.exits, 1);
    // A replace swaps the top of the stack, so the count stays at one where a push would make it
    // two.
    EXPECT_EQ(d.getSceneCount(), 1u);
    EXPECT_EQ(sceneEvents(),
              (std::vector<std::string>{"\"ev\":\"scene\",\"op\":\"run\",\"name\":\"A\"}",
                                        "\"ev\":\"scene\",\"op\":\"replace\",\"name\":\"B\",\"fade\":0.5}"}));
}

TEST_F(DirectorTest, PushPausesTheSceneBelowAndPopResumesItExactly) {
    Ref<Scene> below = Scene::create("Below");
    Ref<Node> mover = Node::create();
    below->addChild(mover);
    int ticks = 0;
    mover->schedule([&](float) { ++ticks; }, "tick");
    d.runWithScene(below);
    drv.frames(1);
    // 60 units in 1 s at 60 frames a second is one unit a frame, so the position doubles as a
    // count of the frames the mover has run: 10 after ten frames.
    mover->runAction(moveBy(1.0, {60, 0}));
    drv.frames(10);
    EXPECT_NEAR(mover->getPositionX(), 10.f, 1e-3f);
    const int ticksBefore = ticks;

    Probe top;
    d.pushScene(probeScene("Top", top));
    // The push is applied after the actions and timers of the first of these frames. The mover
    // therefore gets one more step, to 11, and the other 29 frames leave it alone.
    drv.frames(30);
    EXPECT_NEAR(mover->getPositionX(), 10.f + 1.f, 1e-3f);  // the push frame itself still ran below
    EXPECT_EQ(ticks, ticksBefore + 1);
    // A covered scene is paused, not exited, so its nodes still count as running.
    EXPECT_TRUE(mover->isRunning());
    EXPECT_EQ(d.getSceneCount(), 2u);

    d.popScene();
    drv.frames(1);
    EXPECT_EQ(top.exits, 1);
    EXPECT_EQ(top.destroyed, 1);
    EXPECT_EQ(drv.sceneName(), "Below");
    // The pop frame belonged to the top scene, so the move goes on from 11, and 49 more steps
    // bring it to 60. Time spent covered is neither lost nor caught up.
    drv.frames(49);
    EXPECT_NEAR(mover->getPositionX(), 60.f, 1e-3f);
    EXPECT_EQ(sceneEvents().back(), "\"ev\":\"scene\",\"op\":\"pop\",\"name\":\"Below\"}");
}

TEST_F(DirectorTest, PopWithOneSceneLeftIsLoggedAndIgnored) {
    d.runWithScene(Scene::create("Only"));
    drv.frames(1);
    // Capturing starts after the first frame, so the single line expected below can only come from
    // the refused pop.
    LogCapture logs;
    d.popScene();
    drv.frames(1);
    EXPECT_EQ(drv.sceneName(), "Only");
    EXPECT_EQ(logs.lines.size(), 1u);
}

// The stack goes from A to A, B to A, B, C and back to A, B within one frame. Applying only the
// last request, or applying them in another order, would not leave B on top of two scenes.
TEST_F(DirectorTest, SeveralRequestsInOneFrameApplyInOrder) {
    d.runWithScene(Scene::create("A"));
    d.pushScene(Scene::create("B"));
    d.pushScene(Scene::create("C"));
    d.popScene();
    drv.frames(1);
    EXPECT_EQ(d.getSceneCount(), 2u);
    EXPECT_EQ(drv.sceneName(), "B");
}

struct FadeCase {
    const char* name;
    float fade;
    int blockedFrames;  // frames after the change frame in which input is still held back
};

class FadeTest : public DirectorTest, public ::testing::WithParamInterface<FadeCase> {};

// Follows one replace through its fade from four sides: when input returns, when the old scene is
// freed, how far the new scene's action has come, and what the renderer was asked to draw.
TEST_P(FadeTest, InputWaitsForTheFadeAndTheNewSceneRunsFromItsStart) {
    const FadeCase& c = GetParam();
    Probe oldP;
    Ref<Scene> old = probeScene("Old", oldP);
    old->addChild(NamedNode::create("old"));
    d.runWithScene(old);
    // Gives up the test's own reference, so that from here on the old scene lives only as long as
    // the director keeps it.
    old = nullptr;
    drv.frames(1);
    Ref<Scene> next = Scene::create("New");
    Ref<Node> n = Node::create();
    next->addChild(n);
    // One unit a frame, and far longer than the test runs, so the final position equals the number
    // of frames the new scene has run.
    n->runAction(moveBy(10.0, {600, 0}));
    int touches = 0;
    TouchListener l;
    l.onBegan = [&](const Touch&) {
        ++touches;
        return true;
    };
    n->addTouchListener(l);
    // Installed after the first frame and before the request, so the record starts with the frame
    // that makes the change, and the old scene's earlier drawing is not in it.
    RecordingRenderer rec;
    d.setRenderer(&rec);

    d.replaceScene(next, c.fade);
    drv.frames(1);  // the change is applied at the end of this frame
    EXPECT_TRUE(d.isInTransition());
    EXPECT_EQ(oldP.exits, 1);
    EXPECT_EQ(oldP.destroyed, 0);  // kept for drawing until the fade ends
    // A whole tap goes in during each blocked frame. With no fade the loop does not run, as only
    // the change frame itself is part of the transition.
    for (int i = 0; i < c.blockedFrames; ++i) {
        d.queueTouch(TouchPhase::Began, {10, 10});
        d.queueTouch(TouchPhase::Ended, {10, 10});
        drv.frames(1);
    }
    EXPECT_EQ(touches, 0);
    d.queueTouch(TouchPhase::Began, {10, 10});
    drv.frames(1);
    // One touch, not thirty: those sent during the fade were dropped, not saved up for its end.
    EXPECT_EQ(touches, 1);
    EXPECT_FALSE(d.isInTransition());
    EXPECT_EQ(oldP.destroyed, 1);
    // The new scene's action ran in every frame since the change.
    EXPECT_NEAR(n->getPositionX(), float(c.blockedFrames + 1), 1e-3f);
    // The recorder is a local, so it is detached before the assertion below, which can leave the
    // test early.
    d.setRenderer(nullptr);

    // One black overlay per frame of the fade: it darkens the old scene to black, then the new
    // scene comes out of it. Nothing is laid over once the fade is over.
    ASSERT_EQ(rec.fills.size(), size_t(c.blockedFrames + 1));
    if (c.fade > 0.f) {
        const auto peak = std::max_element(rec.fills.begin(), rec.fills.end());
        EXPECT_EQ(*peak, 255);
        // The peak is the first overlay with the highest alpha. Alpha must not fall before it nor
        // rise from it on, and the first overlay of the fade is fully transparent.
        EXPECT_TRUE(std::is_sorted(rec.fills.begin(), peak));
        EXPECT_TRUE(std::is_sorted(peak, rec.fills.end(), std::greater<int>()));
        EXPECT_EQ(rec.fills.front(), 0);
    }
    // The old scene shows for the first half (to within a frame), and not at all without a fade.
    const auto oldDraws = std::count(rec.events.begin(), rec.events.end(), "old");
    if (c.fade > 0.f) {
        // The 30 frames of the fade are split evenly, 15 for each scene.
        EXPECT_NEAR(double(oldDraws), 15.0, 1.0);
    } else {
        EXPECT_EQ(oldDraws, 0);
    }
}

// Half a second is 30 frames: the change frame and 29 blocked ones. A fade of zero leaves just the
// change frame.
INSTANTIATE_TEST_SUITE_P(Cases, FadeTest,
                         ::testing::Values(FadeCase{"Zero", 0.f, 0}, FadeCase{"HalfSecond", 0.5f, 29}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectorTest, EndStopsTheRunAndIsTraced) {
    d.runWithScene(Scene::create("A"));
    drv.frames(1);
    d.end();
    // Ending takes effect at once, without the frame step that scene changes wait for. The driver
    // can still be asked for frames, but the frame count no longer moves.
    EXPECT_TRUE(d.hasEnded());
    const uint64_t f = d.getFrame();
    drv.frames(5);
    EXPECT_EQ(d.getFrame(), f);
    ASSERT_FALSE(Trace::get().lines().empty());
    EXPECT_NE(Trace::get().lines().back().find("\"ev\":\"end\""), std::string::npos);
}

TEST_F(DirectorTest, DesignSpaceStretchesOverTheSurface) {
    // Constructing a second driver gives the shared director this driver's surface size.
    HeadlessDriver wide(Size(2048, 1536));
    EXPECT_EQ(d.getVisibleSize(), Size(2048, 1536));  // before a design size: pixels
    d.setDesignSize(Size(1024, 768));
    EXPECT_EQ(d.getVisibleSize(), Size(1024, 768));
    EXPECT_FLOAT_EQ(d.scaleX(), 2.f);
    EXPECT_FLOAT_EQ(d.scaleY(), 2.f);
    // Only the width is halved, so x now has scale 1 while y keeps 1536 / 768 = 2.
    d.setSurfaceSize(Size(1024, 1536));  // each axis on its own
    EXPECT_FLOAT_EQ(d.scaleX(), 1.f);
    const Vec2 p = d.pixelToDesign({100, 300});
    EXPECT_FLOAT_EQ(p.x, 100.f);
    // Pixel y counts down from the top and design y up from the bottom: 300 pixels are 150 design
    // units, and 768 - 150 = 618.
    EXPECT_FLOAT_EQ(p.y, 768.f - 150.f);
    const Vec2 back = d.designToPixel(p);
    EXPECT_FLOAT_EQ(back.x, 100.f);
    EXPECT_FLOAT_EQ(back.y, 300.f);
}

TEST_F(DirectorTest, HeadlessClockAdvancesWholeFramesAndStopsInBackground) {
    int observed = 0;
    const int id = d.addFrameObserver([&](double dt) {
        EXPECT_DOUBLE_EQ(dt, HeadlessDriver::kFrame);
        ++observed;
    });
    drv.seconds(1.0);
    EXPECT_EQ(d.getFrame(), 60u);
    EXPECT_NEAR(drv.time(), 1.0, 1e-9);
    drv.background();
    // Frames asked for in the background are not stepped: the count stays at 60 and the observer
    // is not called, so the one frame after the return makes 61 calls.
    drv.frames(10);
    EXPECT_EQ(d.getFrame(), 60u);
    drv.foreground();
    drv.frames(1);
    EXPECT_EQ(observed, 61);
    d.removeFrameObserver(id);
    drv.frames(1);
    EXPECT_EQ(observed, 61);
    // The count stands at 62 here, so 70 is reached well within the second allowed. The next call
    // has a condition that never holds and gives up when its time is over.
    EXPECT_TRUE(drv.runUntil([&] { return d.getFrame() >= 70; }, 1.0));
    EXPECT_FALSE(drv.runUntil([] { return false; }, 0.5));
}

TEST_F(DirectorTest, BackgroundCallsTheProgramHooks) {
    struct P : Program {
        int bg = 0, fg = 0;
        bool onLaunch() override { return true; }
        void onBackground() override { ++bg; }
        void onForeground() override { ++fg; }
    } prog;
    drv.setProgram(&prog);
    // No frame is stepped between the calls, so the hooks must run directly inside background()
    // and foreground().
    drv.background();
    drv.foreground();
    EXPECT_EQ(prog.bg, 1);
    EXPECT_EQ(prog.fg, 1);
    EXPECT_TRUE(d.isAnimating());
}

TEST_F(DirectorTest, QueriesWalkTheRunningSceneInDrawOrder) {
    Ref<Scene> s = Scene::create("Q");
    Ref<Node> a = Node::create();
    Ref<Node> b = Node::create();
    Ref<Node> c = Node::create();
    s->addChild(a, 1);
    s->addChild(b, -1);
    a->addChild(c);
    a->setPosition(10, 20);
    c->setPosition(1, 2);
    c->setTag(5);
    a->setVisible(false);
    d.runWithScene(s);
    drv.frames(1);
    // b comes first for its lower z, and c follows its parent a. Hidden nodes are listed too, but
    // the scene itself is not.
    EXPECT_EQ(drv.all(), (std::vector<Node*>{b.get(), a.get(), c.get()}));
    EXPECT_EQ(drv.byTag(5), (std::vector<Node*>{c.get()}));
    EXPECT_TRUE(drv.byImage("x.png").empty());
    EXPECT_EQ(drv.worldPosition(c), Vec2(11, 22));
    // c was never hidden itself; its invisible parent a is enough.
    EXPECT_FALSE(drv.visibleInTree(c));
    EXPECT_FALSE(drv.screenshot("/nonexistent/never.png"));
}

// The drop handler runs once the director has let go of a scene, never while it still shows.
TEST_F(DirectorTest, SceneDropHandlerRunsAfterTheSceneIsFreed) {
    // Each case changes the stack in its own way. A negative fade frees the old scene in the
    // change frame. The 0.5 s fade holds it for frames 1 to 30, so the handler runs in frame 31. A
    // covered scene is not freed, so no call is expected.
    struct Case {
        const char* what;
        std::function<void(Director&, Probe&)> change;
        std::vector<int> destroyedAtCalls;  // the old scene's destructions seen at each call
        int firstCallFrame;                 // frames after the change (0: none expected)
    } cases[] = {
        {"replaced at once", [](Director& d, Probe& p) { d.replaceScene(probeScene("N", p), -1.f); }, {1}, 1},
        {"replaced through a fade",
         [](Director& d, Probe& p) { d.replaceScene(probeScene("N", p), 0.5f); },
         {1},
         31},
        {"popped", [](Director& d, Probe&) { d.popScene(); }, {1}, 1},
        {"covered by a push", [](Director& d, Probe& p) { d.pushScene(probeScene("N", p), -1.f); }, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe base, old, next;
        // Base lies underneath so that the pop case has a scene to return to.
        d.runWithScene(probeScene("Base", base));
        d.pushScene(probeScene("Old", old));
        drv.frames(1);
        std::vector<int> seen;
        int firstFrame = 0, frame = 0;
        d.setSceneDropHandler([&] {
            // A 1 recorded here means that the old scene's destructor had already run when the
            // handler was called.
            seen.push_back(old.destroyed);
            if (firstFrame == 0) firstFrame = frame;
        });
        c.change(d, next);
        // 60 frames outlast the fade, so a late or repeated call would show up in seen.
        for (frame = 1; frame <= 60; ++frame) drv.frames(1);
        EXPECT_EQ(seen, c.destroyedAtCalls);
        EXPECT_EQ(firstFrame, c.firstCallFrame);
        // The handler refers to locals of this pass, so it is removed before they go. The reset
        // then empties the stack for the next case.
        d.setSceneDropHandler(nullptr);
        d.reset();
    }
}

// Replacing the whole stack lets go of the scenes below the top in the same change: they leave,
// are freed by the end of that frame (before the drop handler runs) and nothing of theirs runs
// again, while the new scene shows as after a plain replace and is traced as one.
TEST_F(DirectorTest, ReplaceAllLetsGoOfEverySceneBelowTheTop) {
    struct Case {
        const char* what;
        int below;  // scenes under the top one
        float fade;
        int topFreedAfter;  // frames until the old top is freed (its fade out)
    } cases[] = {
        {"one scene, no fade", 0, -1.f, 1},
        {"two below, no fade", 2, -1.f, 1},
        {"one below, through a fade", 1, 0.5f, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Probe> probes(size_t(c.below) + 1);
        int belowTimerRuns = 0;
        for (size_t i = 0; i < probes.size(); ++i) {
            Ref<Scene> s = probeScene(i == 0 ? "Base" : "Cover", probes[i]);
            if (i + 1 < probes.size()) s->schedule([&](float) { ++belowTimerRuns; }, "tick");
            if (i == 0)
                d.runWithScene(s);
            else
                d.pushScene(s);
        }
        drv.frames(1);
        const int ranBefore = belowTimerRuns;
        std::vector<int> freedAtDrop;
        d.setSceneDropHandler([&] {
            int freed = 0;
            for (size_t i = 0; i + 1 < probes.size(); ++i) freed += probes[i].destroyed;
            freedAtDrop.push_back(freed);
        });
        Probe next;
        Trace::get().clear();
        d.replaceAllScenes(probeScene("Next", next), c.fade);
        drv.frames(1);
        ASSERT_EQ(d.getSceneCount(), 1u);
        EXPECT_EQ(drv.sceneName(), "Next");
        EXPECT_EQ(next.enters, 1);
        for (size_t i = 0; i + 1 < probes.size(); ++i) {
            EXPECT_EQ(probes[i].exits, 1) << i;
            EXPECT_EQ(probes[i].destroyed, 1) << i;
        }
        if (c.below > 0) {
            ASSERT_FALSE(freedAtDrop.empty());
            EXPECT_EQ(freedAtDrop[0], c.below);
        }
        const std::string fade = c.fade >= 0.f ? ",\"fade\":0.5" : "";
        EXPECT_EQ(sceneEvents(), std::vector<std::string>{
                                     "\"ev\":\"scene\",\"op\":\"replace\",\"name\":\"Next\"" + fade + "}"});
        const Probe& top = probes.back();
        EXPECT_EQ(top.exits, 1);
        drv.frames(c.topFreedAfter - 1);
        EXPECT_EQ(top.destroyed, 1);
        drv.frames(30);
        EXPECT_EQ(belowTimerRuns, ranBefore) << "a let-go scene ran a timer";
        d.setSceneDropHandler(nullptr);
        d.reset();
    }
}

// Letting go of the scenes under the top one at once: freed before the call returns, the drop
// handler run once after that, the top scene and the trace untouched; with one scene, nothing.
TEST_F(DirectorTest, DropScenesBelowTopFreesThemAtOnce) {
    for (const int below : {0, 2}) {
        SCOPED_TRACE(below);
        std::vector<Probe> probes(size_t(below) + 1);
        d.runWithScene(probeScene("Base", probes[0]));
        for (int i = 1; i <= below; ++i) d.pushScene(probeScene("Cover", probes[size_t(i)]));
        drv.frames(1);
        int calls = 0, freedAtCall = -1;
        d.setSceneDropHandler([&] {
            ++calls;
            freedAtCall = 0;
            for (int i = 0; i < below; ++i) freedAtCall += probes[size_t(i)].destroyed;
        });
        Scene* topScene = d.getRunningScene();
        Trace::get().clear();
        d.dropScenesBelowTop();
        EXPECT_EQ(d.getSceneCount(), 1u);
        EXPECT_EQ(d.getRunningScene(), topScene);
        for (int i = 0; i < below; ++i) {
            EXPECT_EQ(probes[size_t(i)].exits, 1) << i;
            EXPECT_EQ(probes[size_t(i)].destroyed, 1) << i;
        }
        EXPECT_EQ(calls, below > 0 ? 1 : 0);
        if (below > 0) {
            EXPECT_EQ(freedAtCall, below);
        }
        EXPECT_EQ(probes.back().exits, 0);
        EXPECT_TRUE(sceneEvents().empty());
        d.setSceneDropHandler(nullptr);
        d.reset();
    }
}

TEST_F(DirectorTest, ResetDestroysEveryScene) {
    Probe a, b;
    d.runWithScene(probeScene("A", a));
    d.pushScene(probeScene("B", b));
    drv.frames(1);
    // No frame follows: reset frees both the running scene and the paused one below it at once,
    // and sets the clock back to zero.
    d.reset();
    EXPECT_EQ(a.destroyed, 1);
    EXPECT_EQ(b.destroyed, 1);
    EXPECT_EQ(d.getSceneCount(), 0u);
    EXPECT_DOUBLE_EQ(d.getTime(), 0.0);
}

}  // namespace
}  // namespace coretest
