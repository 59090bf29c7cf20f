// Touch claiming, swallowing and order; key delivery; paused scenes and dead listeners.
#include "core_test_util.h"
#include "eng/action.h"

namespace coretest {
namespace {

// All recorders of a test write to one log, so it shows the order between listeners as well as the
// phases each one got.
class InputTest : public SceneTest {
protected:
    // A node with a listener that records "<name>:<phase>" and claims when `claim` says so.
    Node* listening(const std::string& name, int z, bool claim, bool swallow, Node* parent = nullptr) {
        // The tree owns the node; the pointer returned is good only until the node is removed.
        Node* n = add(Node::create(), parent, z);
        n->addTouchListener(recorder(name, claim, swallow));
        return n;
    }
    // The name and the claim are captured by value because the listener lives on after this call.
    // A began is logged even when the touch is not claimed, so the log also shows who was merely
    // asked.
    TouchListener recorder(const std::string& name, bool claim, bool swallow) {
        TouchListener l;
        l.swallow = swallow;
        l.onBegan = [this, name, claim](const Touch& t) {
            log.push_back(name + ":began");
            where = t.location;
            return claim;
        };
        l.onMoved = [this, name](const Touch& t) {
            log.push_back(name + ":moved");
            where = t.location;
        };
        // Does not write where, which therefore keeps the place of the last began or move.
        l.onEnded = [this, name](const Touch&) { log.push_back(name + ":ended"); };
        l.onCancelled = [this, name](const Touch&) { log.push_back(name + ":cancelled"); };
        return l;
    }
    std::vector<std::string> log;
    Vec2 where;
};

// The surface is half the design size, so design point (100, 900) lies at pixel (50, 62). A
// location reported in pixels would miss by far.
TEST_F(InputTest, TouchLocationIsInDesignSpace) {
    listening("a", 0, true, true);
    drv.press({100, 900});
    EXPECT_NEAR(where.x, 100.f, 1e-3f);
    EXPECT_NEAR(where.y, 900.f, 1e-3f);
    drv.move({300, 200});
    EXPECT_NEAR(where.x, 300.f, 1e-3f);
    EXPECT_NEAR(where.y, 200.f, 1e-3f);
}

TEST_F(InputTest, DriverTouchesLandExactlyOnTheirDesignPoint) {
    // A surface whose scale has no short binary form, where a trip through pixels would not
    // come back to the same float.
    Director::get().setSurfaceSize(Size(529, 706));
    listening("a", 0, true, true);
    const Vec2 points[] = {{379.f, 474.4f}, {0.1f, 1023.9f}, {767.7f, 0.3f}, {348.f, 540.8f}};
    for (const Vec2& p : points) {
        drv.press(p);
        // Compared exactly, not within a tolerance: the float handed to the driver must be the one
        // the listener gets.
        EXPECT_EQ(where, p);
        // Makes a second point out of the first, such as (237.2, 379) from (379, 474.4), so that
        // moves are checked as well as presses.
        drv.move({p.y * 0.5f, p.x});
        EXPECT_EQ(where, Vec2(p.y * 0.5f, p.x));
        drv.release(p);
    }
}

struct OrderCase {
    const char* name;
    bool frontClaims, frontSwallows;
    std::vector<std::string> expected;
};

class ClaimTest : public InputTest, public ::testing::WithParamInterface<OrderCase> {};

// The back listener claims without swallowing in each case, so what it logs depends only on the
// front one, which is asked first for its higher z.
TEST_P(ClaimTest, FrontToBackWithSwallowing) {
    const OrderCase& c = GetParam();
    listening("back", 0, true, false);
    listening("front", 5, c.frontClaims, c.frontSwallows);
    drv.tap({10, 10});
    EXPECT_EQ(log, c.expected);
}

// Only a listener that claimed the touch hears its end, so in the last case the front one logs a
// began and nothing more.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClaimTest,
    ::testing::Values(
        OrderCase{"SwallowingClaimHidesTouch", true, true, {"front:began", "front:ended"}},
        OrderCase{"SharedClaim", true, false, {"front:began", "back:began", "front:ended", "back:ended"}},
        // A swallowing listener that does not claim hides nothing.
        OrderCase{"NoClaimPassesOn", false, true, {"front:began", "back:began", "back:ended"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Drawing goes under, parent, over, later, and the touch is offered in reverse. Since none of them
// claims, all four are asked and no end is logged.
TEST_F(InputTest, DrawnLastIsAskedFirstIncludingNegativeZ) {
    Node* parent = listening("parent", 0, false, false);
    listening("under", -1, false, false, parent);
    listening("over", 1, false, false, parent);
    listening("later", 0, false, false);
    drv.tap({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"later:began", "over:began", "parent:began", "under:began"}));
}

// A screen's listener that goes before its children: asked ahead of its whole subtree (widgets
// included), and what it does not claim still reaches the children in their usual order.
TEST_F(InputTest, BeforeChildrenListenerIsAskedAheadOfItsSubtreeOnly) {
    Node* screen = add(Node::create(), nullptr, 0);
    // It is set to swallow but does not claim, so the touch must still get past it.
    TouchListener first = recorder("screen", false, true);
    first.beforeChildren = true;
    screen->addTouchListener(first);
    screen->addTouchListener(recorder("screenAfter", false, false));
    listening("under", -1, false, false, screen);
    Node* over = listening("over", 1, false, false, screen);
    listening("overChild", 0, false, false, over);
    // Outside the screen's subtree and drawn after it, so it is asked first even though the
    // screen's listener goes before its children.
    listening("later", 0, false, false);
    drv.tap({1, 1});
    // The second listener on the same node is an ordinary one and keeps the node's usual place:
    // after the child at z 1 and before the child at z -1.
    EXPECT_EQ(log, (std::vector<std::string>{"later:began", "screen:began", "overChild:began", "over:began",
                                             "screenAfter:began", "under:began"}));
}

TEST_F(InputTest, BeforeChildrenClaimHidesTheTouchFromAButtonBelowIt) {
    Node* screen = add(Node::create(), nullptr, 0);
    bool claim = true;
    TouchListener first = recorder("screen", false, true);
    first.beforeChildren = true;
    // Replaces only the began handler and keeps the recorder's others. The claim is captured by
    // reference, so one registered listener can answer differently on the second tap.
    first.onBegan = [this, &claim](const Touch&) {
        log.push_back("screen:began");
        return claim;
    };
    screen->addTouchListener(first);
    // Drawn in front and swallowing, this child would get the touch first if the screen's listener
    // were an ordinary one.
    listening("child", 5, true, true, screen);
    drv.tap({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"screen:began", "screen:ended"}));
    log.clear();
    claim = false;
    drv.tap({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"screen:began", "child:began", "child:ended"}));
}

TEST_F(InputTest, FixedPrioritiesWrapTheSceneListeners) {
    listening("node", 0, false, false);
    const int late = Director::get().addFixedTouchListener(10, recorder("late", false, false));
    // Added after the late one but asked before it: the priority decides, not the order of adding.
    // The negative value goes ahead of the scene's listeners and the positive one behind them.
    Director::get().addFixedTouchListener(-10, recorder("early", false, false));
    drv.tap({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"early:began", "node:began", "late:began"}));
    Director::get().removeFixedTouchListener(late);
    log.clear();
    drv.tap({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"early:began", "node:began"}));
}

TEST_F(InputTest, PausedSceneListenersGetNothing) {
    listening("below", 0, true, false);
    Ref<Scene> top = Scene::create("Top");
    Director::get().pushScene(top);
    drv.frames(1);
    drv.tap({1, 1});
    EXPECT_TRUE(log.empty());
    // The listener was not added again, so the pop alone must bring it back.
    Director::get().popScene();
    drv.frames(1);
    drv.tap({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"below:began", "below:ended"}));
}

TEST_F(InputTest, ListenerDiesWithItsNode) {
    Node* n = listening("gone", 0, true, true);
    drv.press({1, 1});
    // Removal ends the touch silently: the listener gets no cancel, and neither the rest of this
    // touch nor the next tap reaches it.
    n->removeFromParent();  // mid-touch
    drv.move({2, 2});
    drv.release({2, 2});
    drv.tap({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"gone:began"}));
}

TEST_F(InputTest, DragDeliversAMoveEveryFrame) {
    listening("d", 0, true, true);
    drv.drag({0, 0}, {100, 0}, 0.1);
    // 0.1 s at 60 frames a second gives the 6 moves. The end does not update where, so the last
    // check shows that the final move already reached the target.
    ASSERT_EQ(log.size(), 8u);  // began, 6 moves, ended
    EXPECT_EQ(log.front(), "d:began");
    EXPECT_EQ(log.back(), "d:ended");
    EXPECT_NEAR(where.x, 100.f, 1e-3f);
}

// Both presses are handled in one frame. The listener must hear the cancel of the first before the
// second begins, and it gets no end for the first.
TEST_F(InputTest, NewTouchCancelsTheOneInProgress) {
    listening("a", 0, true, true);
    Director::get().queueTouch(TouchPhase::Began, {1, 1});
    Director::get().queueTouch(TouchPhase::Began, {2, 2});
    drv.frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:began", "a:cancelled", "a:began"}));
}

// Keys are not claimed, so the first listener cannot keep them from the second. They are delivered
// in the order the nodes were added, unlike touches, which start with the node drawn last.
TEST_F(InputTest, KeysReachEveryKeyListenerOfTheRunningScene) {
    std::vector<std::string> keys;
    for (const char* name : {"one", "two"}) {
        KeyListener k;
        k.onPressed = [&keys, name](int code) {
            keys.push_back(std::string(name) + " down " + std::to_string(code));
        };
        k.onReleased = [&keys, name](int code) {
            keys.push_back(std::string(name) + " up " + std::to_string(code));
        };
        add(Node::create())->addKeyListener(k);
    }
    drv.keyBack();
    EXPECT_EQ(keys, (std::vector<std::string>{"one down 6", "two down 6", "one up 6", "two up 6"}));
}

TEST_F(InputTest, PausedNodeAndPausedSceneKeyListenersGetNothing) {
    Node* paused = listening("paused", 0, true, false);
    // Pausing a single node silences its touch listener while the scene around it keeps running.
    paused->pause();
    std::vector<int> keys;
    KeyListener k;
    k.onPressed = [&keys](int code) { keys.push_back(code); };
    add(Node::create())->addKeyListener(k);
    drv.tap({1, 1});
    EXPECT_TRUE(log.empty());
    Director::get().pushScene(Scene::create("Top"), 0.f);
    // Even a fade of zero leaves the change frame in transition. The second frame gets past it, so
    // the silence that follows comes from the paused scene and not from held-back input.
    drv.frames(2);
    drv.keyBack();
    EXPECT_TRUE(keys.empty());
    Director::get().popScene();
    drv.frames(1);
    drv.key(42);
    EXPECT_EQ(keys, (std::vector<int>{42}));
}

// Pushing a scene in mid-touch sends a cancel, whereas removing the node sends nothing. The later
// release belongs to no touch and is not delivered as an end.
TEST_F(InputTest, SceneChangeCancelsTheTouchInProgress) {
    listening("a", 0, true, true);
    drv.press({1, 1});
    Director::get().pushScene(Scene::create("Top"));
    drv.frames(1);
    drv.release({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"a:began", "a:cancelled"}));
}

}  // namespace
}  // namespace coretest
