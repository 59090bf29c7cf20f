// Node placement, drawing order and conversions between node spaces.
#include <cmath>

#include "core_test_util.h"

namespace coretest {
namespace {

// Checks where a node ends up once anchor, position, scale and rotation are combined, and what
// follows for points, clipping and drawing. The transform tests place nodes and compare their
// boxes or converted points with results worked out by hand, within small tolerances because the
// values are floats. The drawing tests visit a tree with a recording renderer and compare its
// event list, so a node skipped or drawn out of turn shows up. The rest cover child lookup,
// removal and the link from a node to its scene.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.minX(), x, 1e-3f);
    EXPECT_NEAR(r.minY(), y, 1e-3f);
    EXPECT_NEAR(r.size.width, w, 1e-3f);
    EXPECT_NEAR(r.size.height, h, 1e-3f);
}

// One placement of a 100 x 50 node and the box it must cover in its parent's space. The name
// becomes part of the test's name, so it must be unique and free of spaces and punctuation.
struct BoxCase {
    const char* name;
    Vec2 anchor;
    bool corner;
    Vec2 pos;
    float sx, sy, rot;
    Rect expected;
};

class BoundingBoxTest : public ::testing::TestWithParam<BoxCase> {};

// Without the corner flag the lower-left corner is pos - anchor * size * scale: ScaleAboutAnchor
// gives 0 - 0.5 * 100 * 2 = -100 across and -50 up. With the flag the pivot is at pos + anchor *
// size, so at scale 0.5 the left edge is 50 - 25 = 25. The quarter turn sends (x, y) to (y, -x),
// which hangs the long side below the origin.
TEST_P(BoundingBoxTest, PlacesContentInParentSpace) {
    const BoxCase& c = GetParam();
    Ref<Node> n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(c.anchor);
    n->setPositionIsCorner(c.corner);
    n->setPosition(c.pos);
    n->setScale(c.sx, c.sy);
    n->setRotation(c.rot);
    expectRect(n->getBoundingBox(), c.expected.minX(), c.expected.minY(), c.expected.size.width,
               c.expected.size.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundingBoxTest,
    ::testing::Values(
        BoxCase{"PlainNodeAtLowerLeft", {0, 0}, false, {10, 20}, 1, 1, 0, Rect(10, 20, 100, 50)},
        BoxCase{"AnchorCentred", {0.5f, 0.5f}, false, {200, 300}, 1, 1, 0, Rect(150, 275, 100, 50)},
        BoxCase{"ScaleXAndYApart", {0, 0}, false, {0, 0}, 2, 3, 0, Rect(0, 0, 200, 150)},
        BoxCase{"ScaleAboutAnchor", {0.5f, 0.5f}, false, {0, 0}, 2, 2, 0, Rect(-100, -50, 200, 100)},
        // Layers: the position is the lower-left corner, the anchor only the pivot.
        BoxCase{"CornerPlacement", {0.5f, 0.5f}, true, {10, 20}, 1, 1, 0, Rect(10, 20, 100, 50)},
        BoxCase{"CornerScalesAboutPivot", {0.5f, 0.5f}, true, {0, 0}, 0.5f, 0.5f, 0, Rect(25, 12.5f, 50, 25)},
        BoxCase{"QuarterTurn", {0, 0}, false, {0, 0}, 1, 1, 90, Rect(0, -100, 50, 100)},
        BoxCase{"NegativeScaleMirrors", {0, 0}, false, {0, 0}, -1, 1, 0, Rect(-100, 0, 100, 50)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NodeTransform, PositiveRotationTurnsClockwise) {
    Ref<Node> n = Node::create();
    n->setRotation(90);
    const Vec2 p = n->convertToWorldSpace({10, 0});  // pointing right -> pointing down
    EXPECT_NEAR(p.x, 0.f, 1e-4f);
    EXPECT_NEAR(p.y, -10.f, 1e-4f);
}

TEST(NodeTransform, LayerFillsVisibleSizeAndPivotsOnCentre) {
    HeadlessDriver drv(Size(768, 1024));
    Director::get().setDesignSize(Size(1024, 768));
    Ref<Layer> l = Layer::create();
    EXPECT_EQ(l->getContentSize(), Size(1024, 768));
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The pivot stays at x = 512, so the left edge lands on 512 - 0.8 * 512 = 102.4, while the
    // height keeps its full 768.
    l->setScaleX(0.8f);
    // Scaled about the centre: the lower-left corner moves in by 10 %.
    expectRect(l->getBoundingBox(), 102.4f, 0.f, 819.2f, 768.f);
}

TEST(NodeTransform, BoundingBoxEdgeCountsAsInside) {
    Ref<Node> n = Node::create();
    n->setContentSize(Size(10, 10));
    n->setPosition(5, 5);
    // The box runs from 5 to 15 on both axes. (15, 15) is its far corner and (5, 10) lies on its
    // left edge, so the bounds are closed on both sides.
    const Rect r = n->getBoundingBox();
    EXPECT_TRUE(r.containsPoint({15, 15}));
    EXPECT_TRUE(r.containsPoint({5, 10}));
    EXPECT_FALSE(r.containsPoint({15.01f, 10}));
}

TEST(NodeTransform, PointsConvertBetweenNodeSpaces) {
    Ref<Node> root = Node::create();
    Ref<Node> a = Node::create();
    Ref<Node> b = Node::create();
    root->addChild(a);
    root->addChild(b);
    a->setPosition(100, 100);
    a->setScale(2);
    b->setPosition(-50, 0);
    b->setRotation(180);
    const Vec2 world = a->convertToWorldSpace({10, 10});
    EXPECT_NEAR(world.x, 120.f, 1e-3f);
    EXPECT_NEAR(world.y, 120.f, 1e-3f);
    // Going into b undoes its placement: (120, 120) less (-50, 0) is (170, 120), and the half turn
    // flips both signs.
    const Vec2 inB = b->convertToNodeSpace(world);
    EXPECT_NEAR(inB.x, -170.f, 1e-3f);
    EXPECT_NEAR(inB.y, -120.f, 1e-3f);
    const Vec2 back = a->convertToNodeSpace(b->convertToWorldSpace(inB));
    EXPECT_NEAR(back.x, 10.f, 1e-3f);
    EXPECT_NEAR(back.y, 10.f, 1e-3f);
}

TEST(NodeTransform, ChildFollowsScaledParent) {
    Ref<Node> parent = Node::create();
    parent->setContentSize(Size(200, 200));
    parent->setAnchorPoint({0.5f, 0.5f});
    parent->setPosition(300, 300);
    parent->setScale(0.5f);
    Ref<Node> child = Node::create();
    child->setPosition(200, 200);  // the parent's upper-right corner
    parent->addChild(child);
    // The empty braces are the child's own origin. The parent's lower-left corner lies at 300 -
    // 0.5 * 100 = 250 and the child adds 0.5 * 200, which gives 350.
    const Vec2 w = child->convertToWorldSpace({});
    EXPECT_NEAR(w.x, 350.f, 1e-3f);
    EXPECT_NEAR(w.y, 350.f, 1e-3f);
}

TEST(NodeDrawOrder, NegativeZBehindParentThenArrivalOrder) {
    RecordingRenderer rec;
    Ref<NamedNode> parent = NamedNode::create("parent");
    Ref<NamedNode> back = NamedNode::create("back");
    Ref<NamedNode> first = NamedNode::create("first");
    Ref<NamedNode> second = NamedNode::create("second");
    Ref<NamedNode> top = NamedNode::create("top");
    // The children arrive in an order that differs from the drawing order, so only sorting by z
    // can give the expected list. Among equals, first comes before second because it was added
    // earlier.
    parent->addChild(top, 2);
    parent->addChild(first, 0);
    parent->addChild(back, -1);
    parent->addChild(second, 0);
    parent->visit(rec, Affine::identity());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"back", "parent", "first", "second", "top"}));

    // Setting the z-order again, even to the same value, puts the node after its peers.
    first->setLocalZOrder(0);
    rec.events.clear();
    parent->visit(rec, Affine::identity());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"back", "parent", "second", "first", "top"}));
    // The child list itself is kept in drawing order: back was added third but now stands at the
    // front.
    EXPECT_EQ(parent->getChildren().front().get(), back.get());
}

TEST(NodeDrawOrder, InvisibleNodeHidesItsSubtree) {
    RecordingRenderer rec;
    Ref<NamedNode> root = NamedNode::create("root");
    Ref<NamedNode> holder = NamedNode::create("holder");
    Ref<NamedNode> leaf = NamedNode::create("leaf");
    root->addChild(holder);
    holder->addChild(leaf);
    // Only holder is hidden. The leaf's own flag is untouched, yet it is not drawn and reports
    // itself invisible, because the answer depends on its ancestors too.
    holder->setVisible(false);
    root->visit(rec, Affine::identity());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"root"}));
    EXPECT_FALSE(leaf->isVisibleInTree());
    EXPECT_TRUE(root->isVisibleInTree());
}

TEST(NodeDrawOrder, ClippingPushesWorldRectAroundSubtree) {
    RecordingRenderer rec;
    Ref<NamedNode> root = NamedNode::create("root");
    root->setPosition(100, 50);
    root->setScale(2);
    root->setClippingRect(Rect(0, 0, 10, 20));
    root->setClippingEnabled(true);
    Ref<NamedNode> leaf = NamedNode::create("leaf");
    root->addChild(leaf);
    root->visit(rec, Affine::identity());
    // The clip is logged as two world corners: (0, 0) maps to (100, 50) and (10, 20) to (100 + 2 *
    // 10, 50 + 2 * 20) = (120, 90). It opens before root's own drawing, so it also covers the node
    // that owns it.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"clip 100 50 120 90", "root", "leaf", "unclip"}));
    EXPECT_TRUE(leaf->isInsideAncestorClipping({110, 60}));
    EXPECT_FALSE(leaf->isInsideAncestorClipping({130, 60}));
}

TEST(NodeTree, ChildrenLookupAndOpacityStaysOwn) {
    Ref<Node> root = Node::create();
    Ref<Node> a = Node::create();
    root->addChild(a, 3, 42);
    Ref<Node> b = Node::create();
    root->addChild(b, 1, std::string_view("bee"));
    EXPECT_EQ(root->getChildByTag(42), a.get());
    EXPECT_EQ(root->getChildByName("bee"), b.get());
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    root->setOpacity(0);
    EXPECT_EQ(a->getOpacity(), 255);
    root->removeChildByTag(42);
    // The Ref in a keeps the node alive after its removal, so its cleared parent link can still be
    // read.
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 1u);
}

TEST(NodeTree, SceneOfNodeAndWrapInScene) {
    HeadlessDriver drv;
    Ref<Layer> l = Layer::create();
    Ref<Node> n = Node::create();
    l->addChild(n);
    // A tree with no scene at its top yields null. Wrapping the layer gives a scene even to nodes
    // that were added to it earlier.
    EXPECT_EQ(n->getScene(), nullptr);
    Ref<Scene> s = wrapInScene(l);
    EXPECT_EQ(s->sceneName(), "Layer");
    EXPECT_EQ(n->getScene(), s.get());
}

}  // namespace
}  // namespace coretest
