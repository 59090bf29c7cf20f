// The whole frame: the order of its phases from input to drawing, and nodes removed in any
// phase stopping at once and being freed once the frame is over.
#include "core_test_util.h"
#include "eng/action.h"

namespace coretest {
namespace {

// Logs each kind of work it runs, and its drawing.
class Busy : public Node {
public:
    Busy(std::string name, std::vector<std::string>* log, int* destroyed)
        : name_(std::move(name)), log_(log), destroyed_(destroyed) {}
    ~Busy() override {
        if (destroyed_) ++*destroyed_;
    }
    void startWork() {
        runAction(repeatForever(callFunc([this] { log_->push_back(name_ + ":action"); })));
        scheduleUpdate();
        schedule([this](float) { log_->push_back(name_ + ":timer"); }, "work");
    }
    void update(float) override { log_->push_back(name_ + ":update"); }
    void draw(Renderer&, const Affine&) override { log_->push_back(name_ + ":draw"); }

private:
    std::string name_;
    std::vector<std::string>* log_;
    int* destroyed_;
};

class FrameTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Director::get().setRenderer(&rec);
    }
    Busy* busy(const std::string& name, Node* parent = nullptr, int* destroyed = nullptr) {
        Ref<Busy> b = make<Busy>(name, &log, destroyed);
        (parent ? parent : scene.get())->addChild(b);
        return b.get();
    }
    RecordingRenderer rec;
    std::vector<std::string> log;
};

TEST_F(FrameTest, InputActionsUpdatesTimersSceneChangeThenDraw) {
    Busy* a = busy("old");
    a->startWork();
    TouchListener l;
    l.onBegan = [this](const Touch&) {
        log.push_back("input");
        return true;
    };
    a->addTouchListener(l);
    drv.frames(1);
    log.clear();
    // The timer asks for a new scene; it is on screen in the same frame, after the
    // timers (scheduled between frames, it first runs in the next one).
    a->schedule(
        [this](float) {
            log.push_back("request");
            Ref<Scene> next = Scene::create("Next");
            next->addChild(make<Busy>("new", &log, nullptr));
            Director::get().replaceScene(next);
            log.push_back(Director::get().getRunningScene()->sceneName());  // still the old one
        },
        "change", 0.f, 0);
    Director::get().queueTouch(TouchPhase::Began, {10, 10});
    drv.frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "old:action", "old:update", "old:timer", "request",
                                             "TestScene", "new:draw"}));
    EXPECT_EQ(drv.sceneName(), "Next");
}

TEST_F(FrameTest, ActionOrTimerStartedInAnyPhaseFirstRunsNextFrameByItsTime) {
    // Each phase starts a 0 s pause followed by a callback and a 0 s one-shot timer; both
    // must run in the next frame, not in the one that started them.
    struct Starter : Node {
        std::function<void()> onUpdate;
        void update(float) override {
            if (onUpdate) onUpdate();
        }
    };
    Ref<Starter> n = make<Starter>();
    scene->addChild(n);
    std::vector<std::pair<std::string, uint64_t>> ran;
    auto start = [&](const std::string& phase) {
        const uint64_t started = frame();
        n->runAction(sequence(delay(0), callFunc([&ran, phase, started] {
                                  ran.emplace_back(phase + ":action", frame() - started);
                              })));
        n->scheduleOnce(
            [&ran, phase, started](float) { ran.emplace_back(phase + ":timer", frame() - started); }, 0.f,
            phase);
    };
    TouchListener l;
    l.onBegan = [&](const Touch&) {
        start("input");
        return false;
    };
    n->addTouchListener(l);
    n->runAction(callFunc([&] { start("action"); }));
    bool once = true;
    n->onUpdate = [&] {
        if (std::exchange(once, false)) start("update");
    };
    n->scheduleUpdate();
    n->scheduleOnce([&](float) { start("timer"); }, 0.f, "starter");
    Director::get().queueTouch(TouchPhase::Began, {10, 10});
    drv.frames(1);  // input, action, update and timer phases each start their pair
    EXPECT_TRUE(ran.empty());
    drv.frames(1);
    // frame() counts frames stepped; the one that started them was still counting, hence 1.
    ASSERT_EQ(ran.size(), 8u);
    for (const auto& [what, frames] : ran) EXPECT_EQ(frames, 1u) << what;
}

struct RemovalCase {
    const char* name;
    const char* phase;  // where the remover runs: input, action, update or timer
    bool removeParent;  // remove the victim's holder instead of the victim
};

class RemovalTest : public FrameTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalTest, RemovedNodeStopsAtOnceAndIsFreedAfterTheFrame) {
    const RemovalCase& c = GetParam();
    int destroyed = 0;
    // The remover comes first in drawing and work order, so the victim's work of the same
    // phase is still ahead of it when the removal happens.
    Ref<Node> remover = Node::create();
    scene->addChild(remover);
    Ref<Node> holder = Node::create();
    scene->addChild(holder);
    Busy* victim = busy("victim", holder.get(), &destroyed);
    Node* target = c.removeParent ? holder.get() : static_cast<Node*>(victim);
    holder = nullptr;  // only the tree owns them now
    victim->startWork();

    bool armed = false;
    auto removeNow = [&] {
        if (!std::exchange(armed, false)) return;
        log.push_back("removed");
        target->removeFromParent();
        // Still safe to touch inside the frame that removed it.
        target->setPosition(1, 2);
        EXPECT_EQ(destroyed, 0);
    };
    const std::string phase = c.phase;
    if (phase == "input") {
        TouchListener l;
        l.onBegan = [&](const Touch&) {
            removeNow();
            return false;
        };
        // Asked after the victim's holder (drawn earlier) would be; nothing else listens.
        remover->addTouchListener(l);
    } else if (phase == "action") {
        remover->runAction(repeatForever(callFunc(removeNow)));
    } else if (phase == "update") {
        struct Caller : Node {
            std::function<void()> fn;
            void update(float) override { fn(); }
        };
        Ref<Caller> u = make<Caller>();
        u->fn = removeNow;
        remover->addChild(u);
        u->scheduleUpdate();
    } else {
        remover->schedule([&](float) { removeNow(); }, "remove");
    }
    drv.frames(2);
    ASSERT_FALSE(log.empty());
    armed = true;
    if (phase == "input") Director::get().queueTouch(TouchPhase::Began, {10, 10});
    log.clear();
    drv.frames(1);
    ASSERT_FALSE(log.empty());
    const auto at = std::find(log.begin(), log.end(), "removed");
    ASSERT_NE(at, log.end());
    EXPECT_EQ(std::count_if(at, log.end(), [](const std::string& s) { return s.rfind("victim", 0) == 0; }), 0)
        << "ran after its removal";
    EXPECT_EQ(destroyed, 1);  // freed when the frame ended
    log.clear();
    drv.frames(2);
    EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RemovalTest,
                         ::testing::Values(RemovalCase{"InInput", "input", false},
                                           RemovalCase{"InAction", "action", false},
                                           RemovalCase{"InUpdate", "update", false},
                                           RemovalCase{"InTimer", "timer", false},
                                           RemovalCase{"HolderInInput", "input", true},
                                           RemovalCase{"HolderInAction", "action", true},
                                           RemovalCase{"HolderInUpdate", "update", true},
                                           RemovalCase{"HolderInTimer", "timer", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LeaveCase {
    const char* name;
    const char* phase;  // where the request is made: input, action, update or timer
    const char* op;     // pop, replace, fade (replace with a fade) or push
};

class LeaveTest : public FrameTest, public ::testing::WithParamInterface<LeaveCase> {};

// A scene asked to leave the stack runs nothing more of what it scheduled, not even the work
// that falls due later in the frame of the request (a delayed call to the host would act after
// the screen that made it is gone). A push only pauses the scene below, from the next frame.
TEST_P(LeaveTest, ASceneAskedToLeaveRunsNoMoreOfItsWork) {
    const LeaveCase& c = GetParam();
    Ref<Scene> top = Scene::create("Top");
    // The requester comes first in work order, so the busy node's work is still ahead of it.
    Ref<Node> requester = Node::create();
    top->addChild(requester);
    Ref<Busy> b = make<Busy>("top", &log, nullptr);
    top->addChild(b);
    b->startWork();
    Director::get().pushScene(top);
    drv.frames(2);
    ASSERT_EQ(drv.sceneName(), "Top");

    bool armed = false;
    const std::string op = c.op;
    auto request = [&] {
        if (!std::exchange(armed, false)) return;
        log.push_back("request");
        Director& d = Director::get();
        if (op == "pop")
            d.popScene();
        else if (op == "push")
            d.pushScene(Scene::create("Over"));
        else
            d.replaceScene(Scene::create("Next"), op == "fade" ? 0.5f : -1.f);
    };
    const std::string phase = c.phase;
    if (phase == "input") {
        KeyListener k;
        k.onPressed = [&](int) { request(); };
        requester->addKeyListener(k);
    } else if (phase == "action") {
        requester->runAction(repeatForever(callFunc(request)));
    } else if (phase == "update") {
        struct Caller : Node {
            std::function<void()> fn;
            void update(float) override { fn(); }
        };
        Ref<Caller> u = make<Caller>();
        u->fn = request;
        requester->addChild(u);
        u->scheduleUpdate();
    } else {
        requester->schedule([&](float) { request(); }, "request");
    }
    drv.frames(1);
    armed = true;
    if (phase == "input") Director::get().queueKey(keys::kBack, true);
    log.clear();
    drv.frames(1);
    const auto at = std::find(log.begin(), log.end(), "request");
    ASSERT_NE(at, log.end());
    std::vector<std::string> after;
    for (auto i = at + 1; i != log.end(); ++i)
        if (i->rfind("top:", 0) == 0 && *i != "top:draw") after.push_back(*i);
    if (op == "push") {
        // What had not run yet this frame still runs; then the scene stands still below.
        EXPECT_FALSE(after.empty());
        log.clear();
        drv.frames(2);
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s != "top:draw"; }),
                  0);
    } else {
        EXPECT_EQ(after, std::vector<std::string>{}) << "ran after asking to leave";
        EXPECT_NE(drv.sceneName(), "Top");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeaveTest,
    ::testing::Values(LeaveCase{"PopInInput", "input", "pop"}, LeaveCase{"PopInAction", "action", "pop"},
                      LeaveCase{"PopInUpdate", "update", "pop"}, LeaveCase{"PopInTimer", "timer", "pop"},
                      LeaveCase{"ReplaceInInput", "input", "replace"},
                      LeaveCase{"ReplaceInAction", "action", "replace"},
                      LeaveCase{"FadeInInput", "input", "fade"}, LeaveCase{"FadeInUpdate", "update", "fade"},
                      LeaveCase{"PushInInput", "input", "push"}, LeaveCase{"PushInAction", "action", "push"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsAngle, CounterClockwiseRadiansBecomeClockwiseDegrees) {
    struct Case {
        float radians, degrees;
    } cases[] = {{0.f, 0.f}, {1.5707963f, -90.f}, {-3.1415927f, 180.f}, {1.f, -57.29578f}};
    for (const Case& c : cases)
        EXPECT_NEAR(rotationFromPhysicsAngle(c.radians), c.degrees, 1e-3f) << c.radians;
    // Shown on a node, a quarter turn counter-clockwise takes +x to +y.
    Ref<Node> n = Node::create();
    n->setRotation(rotationFromPhysicsAngle(1.5707963f));
    const Vec2 p = n->nodeToParentTransform().apply({1, 0});
    EXPECT_NEAR(p.x, 0.f, 1e-5f);
    EXPECT_NEAR(p.y, 1.f, 1e-5f);
}

}  // namespace
}  // namespace coretest
