// Bad input never crashes: each case is clamped or ignored, most with a log line, and removals
// from inside running code are safe (checked under AddressSanitizer).
#include <cmath>
#include <functional>
#include <limits>

#include "core_test_util.h"
#include "eng/action.h"

namespace coretest {
namespace {

// Feeds the engine bad arguments and removals at awkward moments, one table entry per case. The
// single parameterized test hands the entry's lambda the driver and the running scene; the lambda
// sets the case up, lets frames pass where it needs them and returns whether the outcome was
// right. The test then compares whether anything was logged with the entry's flag. In several
// removal cases a node type that counts its destructions shows that the node was freed, and freed
// once, after the running callback let go of it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct BadCase {
    const char* name;
    // Runs the case in a running scene; returns whether the outcome was the safe one.
    std::function<bool(HeadlessDriver&, Scene*)> run;
    // Checked both ways: a case with false fails if a single line is logged.
    bool logs;
};

class BadInputTest : public SceneTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInputTest, IsHandledSafely) {
    LogCapture logs;
    EXPECT_TRUE(GetParam().run(drv, scene.get()));
    EXPECT_EQ(!logs.lines.empty(), GetParam().logs);
}

Node* child(Scene* s) {
    // The local reference ends with this function; from then on the scene keeps the node alive, so
    // the returned pointer holds good while the node stays in the scene.
    Ref<Node> n = Node::create();
    s->addChild(n);
    return n.get();
}

// Counts destruction, so a case can tell that a removed node was freed.
struct Mortal : Node {
    // Belongs to the case and must outlive the node, since the destructor writes through it.
    int* dead;
    explicit Mortal(int* d) : dead(d) {}
    ~Mortal() override { ++*dead; }
};

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(BadCase{"NegativeDurationIsZero",
                              [](HeadlessDriver& d, Scene* s) {
                                  Node* n = child(s);
                                  // With the duration taken as 0 the whole move is due in the
                                  // first frame, so x is 10 at once and the action is gone.
                                  n->runAction(moveBy(-3.0, {10, 0}));
                                  d.frames(1);
                                  return n->getPositionX() == 10.f && n->getNumberOfRunningActions() == 0;
                              },
                              true},
                      BadCase{"NaNDurationIsZero",
                              [](HeadlessDriver& d, Scene* s) {
                                  Node* n = child(s);
                                  // NaN makes a check such as d < 0 come out false, so that check
                                  // alone would let it through.
                                  n->runAction(fadeTo(std::nan(""), 0));
                                  d.frames(1);
                                  return n->getOpacity() == 0;
                              },
                              true},
                      BadCase{"NaNPositionIgnored",
                              [](HeadlessDriver&, Scene* s) {
                                  Node* n = child(s);
                                  n->setPosition(3, 4);
                                  // One bad coordinate drops the whole call: y stays 4 although 1
                                  // is a valid value.
                                  n->setPosition(kNaN, 1.f);
                                  return n->getPosition() == Vec2(3, 4);
                              },
                              true},
                      BadCase{"NaNScaleIgnored",
                              [](HeadlessDriver&, Scene* s) {
                                  Node* n = child(s);
                                  n->setScale(kNaN);
                                  n->setScaleY(kNaN);
                                  return n->getScaleX() == 1.f && n->getScaleY() == 1.f;
                              },
                              true},
                      BadCase{"NaNMoveTargetIgnored",
                              [](HeadlessDriver& d, Scene* s) {
                                  Node* n = child(s);
                                  n->runAction(moveTo(0.1, {kNaN, 0}));
                                  d.frames(10);
                                  return n->getPosition() == Vec2(0, 0);
                              },
                              true},
                      BadCase{"EmptySequenceAndSpawnFinishAtOnce",
                              [](HeadlessDriver& d, Scene* s) {
                                  Node* n = child(s);
                                  // An empty list is legal and takes no time: the action is gone
                                  // after one frame and nothing is logged.
                                  n->runAction(sequence(std::vector<ActionPtr>{}));
                                  n->runAction(spawn(std::vector<ActionPtr>{}));
                                  d.frames(1);
                                  return n->getNumberOfRunningActions() == 0;
                              },
                              false},
                      BadCase{"NullActionIgnored",
                              [](HeadlessDriver&, Scene* s) {
                                  Node* n = child(s);
                                  // Null comes back as null, so a caller that goes on to use the
                                  // returned action has to check it.
                                  return n->runAction(nullptr) == nullptr &&
                                         n->getNumberOfRunningActions() == 0;
                              },
                              false},
                      BadCase{"SecondParentIgnored",
                              [](HeadlessDriver&, Scene* s) {
                                  Node* n = child(s);
                                  Ref<Node> other = Node::create();
                                  // The first parent wins: the node is neither moved nor listed
                                  // under both. A caller that wants to move it has to remove it
                                  // first.
                                  other->addChild(n);
                                  return n->getParent() == s && other->getChildrenCount() == 0;
                              },
                              true},
                      BadCase{"OwnAncestorAsChildIgnored",
                              [](HeadlessDriver&, Scene* s) {
                                  Node* n = child(s);
                                  // The scene is n's parent, so this would close a loop in the
                                  // tree, and the next call would make n its own parent. Walks
                                  // from child to parent would then never end, and the nodes would
                                  // hold each other alive.
                                  n->addChild(s);
                                  n->addChild(n);
                                  return n->getChildrenCount() == 0 && s->getParent() == nullptr;
                              },
                              true},
                      BadCase{"RemovedTwiceIsNoOp",
                              [](HeadlessDriver&, Scene* s) {
                                  Ref<Node> n = Node::create();
                                  s->addChild(n);
                                  n->removeFromParent();
                                  n->removeFromParent();
                                  s->removeChild(n);
                                  // A count of 1 is the local reference alone: the scene gave its
                                  // own back once, and the two further removals took nothing more
                                  // away.
                                  return n->getParent() == nullptr && n->refCount() == 1;
                              },
                              false},
                      BadCase{"PopWithOneSceneLeft",
                              [](HeadlessDriver& d, Scene* s) {
                                  Director::get().popScene();
                                  d.frames(1);
                                  return Director::get().getRunningScene() == s;
                              },
                              true},
                      BadCase{"TimerUnscheduledInOwnCallback",
                              [](HeadlessDriver& d, Scene* s) {
                                  Node* n = child(s);
                                  int calls = 0;
                                  // The callback drops its own timer, schedules another under the
                                  // same key and drops that as well, all while it is still
                                  // running. Nothing may be left under the key afterwards, and the
                                  // captured n and calls must stay readable until the callback
                                  // returns.
                                  n->schedule(
                                      [n, &calls](float) {
                                          ++calls;
                                          n->unschedule("self");
                                          n->schedule([](float) {},
                                                      "self");  // and scheduled anew under the same key
                                          n->unschedule("self");
                                      },
                                      "self");
                                  d.frames(3);
                                  return calls == 1 && !n->isScheduled("self");
                              },
                              false},
                      BadCase{"RemovedInsideOwnActionCallback",
                              [](HeadlessDriver& d, Scene* s) {
                                  int dead = 0;
                                  Ref<Node> n = make<Mortal>(&dead);
                                  s->addChild(n);
                                  Node* raw = n.get();
                                  // Leaves the scene as the sole owner, so that removal inside the
                                  // callback would free the node at once if nothing else held it
                                  // for the length of the call.
                                  n = nullptr;
                                  bool after = false;
                                  raw->runAction(sequence(
                                      callFunc([raw] {
                                          raw->removeFromParent();
                                          raw->setPosition(1, 1);  // still alive until the callback returns
                                      }),
                                      callFunc([&] { after = true; })));
                                  // dead == 1 shows that the node is let go once its callback is
                                  // over, and !after that the rest of the sequence went with it.
                                  d.frames(2);
                                  return dead == 1 && !after;
                              },
                              false},
                      BadCase{"RemoveSelfAction",
                              [](HeadlessDriver& d, Scene* s) {
                                  int dead = 0;
                                  Ref<Node> n = make<Mortal>(&dead);
                                  s->addChild(n);
                                  // removeSelf() stands in mid-sequence: after 0.1 s, or 6 frames,
                                  // the node goes, and the moveBy behind it must not run on a
                                  // freed node.
                                  n->runAction(sequence(delay(0.1), removeSelf(), moveBy(1, {5, 5})));
                                  n = nullptr;
                                  d.frames(10);
                                  return dead == 1 && s->getChildrenCount() == 0;
                              },
                              false},
                      BadCase{"RemovedInsideOwnTimer",
                              [](HeadlessDriver& d, Scene* s) {
                                  int dead = 0;
                                  Ref<Node> n = make<Mortal>(&dead);
                                  s->addChild(n);
                                  Node* raw = n.get();
                                  n = nullptr;
                                  int calls = 0;
                                  raw->schedule(
                                      [raw, &calls](float) {
                                          ++calls;
                                          raw->removeFromParent();
                                          raw->getPosition();
                                      },
                                      "t", 0.1f);
                                  Director::get().step(1.0);  // ten intervals passed; removal stops the rest
                                  d.frames(2);
                                  return dead == 1 && calls == 1;
                              },
                              false},
                      BadCase{"RemovedInsideTouchHandler",
                              [](HeadlessDriver& d, Scene* s) {
                                  int dead = 0;
                                  Ref<Node> n = make<Mortal>(&dead);
                                  s->addChild(n);
                                  Node* raw = n.get();
                                  n = nullptr;
                                  int ends = 0;
                                  TouchListener l;
                                  // Returning true claims the touch, so ends == 0 comes from the
                                  // removal and not from a refusal. setVisible() checks that the
                                  // node can still be used after it left the scene.
                                  l.onBegan = [raw](const Touch&) {
                                      raw->removeFromParent();
                                      raw->setVisible(false);
                                      return true;
                                  };
                                  l.onEnded = [&ends](const Touch&) { ++ends; };
                                  raw->addTouchListener(l);
                                  d.tap({5, 5});
                                  return dead == 1 && ends == 0;
                              },
                              false},
                      BadCase{"SiblingsRemovedWhileParentIterates",
                              [](HeadlessDriver& d, Scene* s) {
                                  int dead = 0;
                                  Ref<Node> parent = Node::create();
                                  s->addChild(parent);
                                  std::vector<Node*> kids;
                                  // k goes out of scope on each pass, so parent is the sole owner
                                  // of its children and dropping them frees them. The raw pointers
                                  // in kids are used for launching the actions, before any frame
                                  // runs.
                                  for (int i = 0; i < 4; ++i) {
                                      Ref<Node> k = make<Mortal>(&dead);
                                      parent->addChild(k);
                                      kids.push_back(k.get());
                                  }
                                  int ran = 0;
                                  // The first child to run removes all of them, its own parent included.
                                  for (Node* k : kids)
                                      k->runAction(callFunc([&ran, parent = parent.get()] {
                                          // The captured parent is a plain pointer, so the
                                          // callbacks do not keep it alive. It must survive
                                          // removeFromParent(), since removeAllChildren() is
                                          // called on it next, and the child whose callback this
                                          // is must survive that too.
                                          ++ran;
                                          parent->removeFromParent();
                                          parent->removeAllChildren();
                                      }));
                                  parent = nullptr;
                                  d.frames(2);
                                  // All four actions were due in the same frame; ran == 1 shows
                                  // that the other three were skipped once their nodes were
                                  // removed.
                                  return dead == 4 && ran == 1;
                              },
                              false},
                      BadCase{"SceneChangedInsideCallback",
                              [](HeadlessDriver& d, Scene* s) {
                                  Node* n = child(s);
                                  n->runAction(callFunc([] {
                                      // Two changes are asked for within one callback. The later
                                      // one wins, and it replaces the first rather than being
                                      // stacked on it, so one scene is left.
                                      Director::get().replaceScene(Scene::create("Next"), 0.f);
                                      Director::get().replaceScene(Scene::create("Last"));
                                  }));
                                  d.frames(2);
                                  return d.sceneName() == "Last" && Director::get().getSceneCount() == 1;
                              },
                              false},
                      BadCase{"BadTimerIntervalIsZero",
                              [](HeadlessDriver& d, Scene* s) {
                                  Node* n = child(s);
                                  int calls = 0;
                                  // An interval of -1 counts as 0, which means one call per frame:
                                  // 3 calls in 3 frames.
                                  n->schedule([&calls](float) { ++calls; }, "t", -1.f);
                                  d.frames(3);
                                  // The callback refers to the local calls, so the timer has to go
                                  // before this function returns.
                                  n->unschedule("t");
                                  return calls == 3;
                              },
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace coretest
