// Pixel checks of sprites drawn through the SDL renderer on a 64 x 64 surface.
#include <cstdlib>
#include <functional>
#include <vector>

#include "eng/label.h"
#include "eng/sprite.h"
#include "render_fixture.h"

namespace rtest {
namespace {

using eng::Sprite;
using eng::Vec2;

// Builds small node trees from plain images, draws them through the fixture's renderer and reads
// single pixels back, so placement, order, colour, clipping and batching are judged by the picture
// and the draw-call count. A typical test creates a root, sets up sprites, adds them, renders,
// then samples. Samples through at() are in design units with y up, while those through px() are
// surface pixels with y down. Sample points sit close to the expected edges, so a shift of a unit
// or two turns an expected colour into its neighbour. Tests that drive the renderer directly must
// keep their drawing between beginFrame and endFrame.
class SpriteRender : public RenderTest {};

// The box starts at position minus anchor times size: anchor 1 with a 16-unit image at 32 gives 32
// - 16 = 16. The last case uses a different anchor on each axis, so swapping x and y would fail
// it.
TEST_F(SpriteRender, AnchorPlacesTheImageAroundThePosition) {
    struct Case {
        Vec2 anchor;
        Vec2 inside, outside;  // design points
    } cases[] = {
        {{0.5f, 0.5f}, {24.5f, 24.5f}, {40.5f, 32.5f}},  // covers 24..40
        {{0.f, 0.f}, {47.5f, 47.5f}, {31.5f, 31.5f}},    // covers 32..48
        {{1.f, 1.f}, {16.5f, 16.5f}, {32.5f, 32.5f}},    // covers 16..32
        {{0.f, 1.f}, {47.5f, 16.5f}, {31.5f, 20.f}},     // x 32..48, y 16..32
    };
    for (const Case& c : cases) {
        auto root = eng::Node::create();
        auto s = Sprite::create("red16.png");
        s->setAnchorPoint(c.anchor);
        s->setPosition(32, 32);
        root->addChild(s);
        render(root);
        EXPECT_TRUE(near(at(c.inside.x, c.inside.y), kRed)) << "anchor " << c.anchor.x << "," << c.anchor.y;
        EXPECT_TRUE(near(at(c.outside.x, c.outside.y), kBlack))
            << "anchor " << c.anchor.x << "," << c.anchor.y;
    }
}

TEST_F(SpriteRender, PositiveRotationTurnsClockwiseOnScreen) {
    // The image's right (blue) half ends below the centre after +90, above it after -90.
    struct Case {
        // The samples lie 10 units from the centre of a 32 x 8 image. Unturned it spans y 28..36,
        // so the points above and below stay black; after a quarter turn it spans x 28..36 and the
        // right one does.
        float degrees;
        eng::Color4B above, below, right;
    } cases[] = {
        {0.f, kBlack, kBlack, kBlue},
        {90.f, kRed, kBlue, kBlack},
        {-90.f, kBlue, kRed, kBlack},
        {180.f, kBlack, kBlack, kRed},
    };
    for (const Case& c : cases) {
        auto root = eng::Node::create();
        auto s = Sprite::create("halves.png");
        s->setPosition(32, 32);
        s->setRotation(c.degrees);
        root->addChild(s);
        render(root);
        // World y points up, so 42.5 is the sample above the centre and 21.5 the one below.
        EXPECT_TRUE(near(at(32.5f, 42.5f), c.above)) << c.degrees;
        EXPECT_TRUE(near(at(32.5f, 21.5f), c.below)) << c.degrees;
        EXPECT_TRUE(near(at(42.5f, 32.5f), c.right)) << c.degrees;
    }
}

TEST_F(SpriteRender, ScaleAndParentTransformCompose) {
    auto root = eng::Node::create();
    auto parent = eng::Node::create();
    parent->setPosition(8, 8);
    // The scales differ per axis so that mixing them up shows: the 16-unit child ends at 8 + 16 *
    // 2 = 40 in x but at 8 + 16 * 1 = 24 in y.
    parent->setScale(2.f, 1.f);
    root->addChild(parent);
    auto s = Sprite::create("red16.png");
    s->setAnchorPoint(Vec2(0, 0));
    parent->addChild(s);  // covers x 8..40, y 8..24
    render(root);
    EXPECT_TRUE(near(at(39.5f, 23.5f), kRed));
    EXPECT_TRUE(near(at(40.5f, 16.5f), kBlack));
    EXPECT_TRUE(near(at(20.5f, 24.5f), kBlack));
}

TEST_F(SpriteRender, NegativeZChildDrawsBehindItsParentsImage) {
    for (int z : {-1, 0, 1}) {
        auto root = eng::Node::create();
        auto parent = Sprite::create("red32.png");
        parent->setPosition(32, 32);
        root->addChild(parent);
        auto child = Sprite::create("green16.png");
        child->setPosition(16, 16);  // the centre of the parent's box
        parent->addChild(child, z);
        render(root);
        // Both images cover the centre, so the sample shows whichever was drawn last. A child at z
        // 0 still has to come after its parent's own image.
        EXPECT_TRUE(near(at(32.5f, 32.5f), z < 0 ? kRed : kGreen)) << "z " << z;
    }
}

TEST_F(SpriteRender, FlipXMirrorsTheImageInsideItsBox) {
    auto root = eng::Node::create();
    auto s = Sprite::create("halves.png");
    s->setPosition(32, 32);
    // Flipping swaps which half lies left but must leave the geometry alone: the box stays 32 - 16
    // = 16 and 32 - 4 = 28 at its lower corner, as without the flip.
    s->setFlippedX(true);
    root->addChild(s);
    render(root);
    EXPECT_TRUE(near(at(20.5f, 32.5f), kBlue));
    EXPECT_TRUE(near(at(43.5f, 32.5f), kRed));
    EXPECT_EQ(s->getBoundingBox(), eng::Rect(16, 28, 32, 8));
}

TEST_F(SpriteRender, OpacityAndTintApplyToTheNodesOwnImageOnly) {
    auto root = eng::Node::create();
    auto parent = Sprite::create("white16.png");
    parent->setAnchorPoint(Vec2(0, 0));
    parent->setPosition(0, 0);
    // White tinted red is (255, 0, 0), and 128/255 of that over black gives 128. The child would
    // come out dark red if either setting were inherited, so plain white proves that neither is.
    parent->setOpacity(128);
    parent->setColor(eng::Color3B{255, 0, 0});
    root->addChild(parent);
    auto child = Sprite::create("white16.png");
    child->setAnchorPoint(Vec2(0, 0));
    child->setPosition(32, 32);  // in the parent's space: world 32..48
    parent->addChild(child);
    render(root);
    EXPECT_TRUE(near(at(8.5f, 8.5f), eng::Color4B{128, 0, 0, 255}));
    EXPECT_TRUE(near(at(40.5f, 40.5f), kWhite));
}

TEST_F(SpriteRender, InvisibleNodeHidesItsChildren) {
    auto root = eng::Node::create();
    auto parent = Sprite::create("red16.png");
    parent->setPosition(16, 16);
    parent->setVisible(false);
    root->addChild(parent);
    auto child = Sprite::create("green16.png");
    // The parent's box starts at 16 - 8 = 8, so the child is centred on world 48, 48. It is
    // visible by its own flag and clear of the parent's image, so black there means the whole
    // subtree was skipped.
    child->setPosition(40, 40);
    parent->addChild(child);
    render(root);
    EXPECT_TRUE(near(at(16.5f, 16.5f), kBlack));
    EXPECT_TRUE(near(at(48.5f, 48.5f), kBlack));
}

TEST_F(SpriteRender, TextureRectShowsPartOfTheImage) {
    auto root = eng::Node::create();
    auto s = Sprite::create("halves.png");
    s->setTextureRect(eng::Rect(16, 0, 16, 8));  // the blue half
    s->setPosition(32, 32);
    root->addChild(s);
    render(root);
    // The content size must shrink with the rectangle. The sprite then spans x 24..40 around its
    // position; had it stayed 32 wide, the sample at 41.5 would be painted.
    EXPECT_EQ(s->getContentSize(), eng::Size(16, 8));
    EXPECT_TRUE(near(at(25.5f, 32.5f), kBlue));
    EXPECT_TRUE(near(at(38.5f, 32.5f), kBlue));
    EXPECT_TRUE(near(at(41.5f, 32.5f), kBlack));
}

TEST_F(SpriteRender, DesignAreaIsStretchedOverTheSurface) {
    // 128 x 64 pixels over 64 x 64 units: x doubles, y stays; world y up is pixel y down.
    setSurface(128, 64, 64, 64);
    auto root = eng::Node::create();
    auto s = Sprite::create("red16.png");
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(0, 48);  // top-left 16 x 16 units
    root->addChild(s);
    render(root);
    // The sprite fills columns 0..31 and rows 0..15, so this is its last corner pixel. The next
    // two samples lie just past its right and lower edges.
    EXPECT_TRUE(near(px(31, 15), kRed));
    EXPECT_TRUE(near(px(33, 8), kBlack));
    EXPECT_TRUE(near(px(8, 17), kBlack));
}

TEST_F(SpriteRender, QuadsOfOneTextureShareADrawCall) {
    auto root = eng::Node::create();
    for (int i = 0; i < 10; ++i) {
        auto s = Sprite::create("red16.png");
        // Neighbours stand 4 units apart and are 16 wide, so they overlap and their drawing order
        // matters. That is why the alternating textures below may not be regrouped into two
        // batches and cost ten calls.
        s->setPosition(float(i * 4), 10);
        root->addChild(s);
    }
    render(root);
    EXPECT_EQ(renderer_->drawCalls(), 1);

    auto mixed = eng::Node::create();
    for (int i = 0; i < 10; ++i) {
        auto s = Sprite::create(i % 2 ? "green16.png" : "red16.png");
        s->setPosition(float(i * 4), 10);
        mixed->addChild(s);
    }
    render(mixed);
    // Ten and not eleven: the count covers the latest frame and does not add up over frames.
    EXPECT_EQ(renderer_->drawCalls(), 10);
}

// A renderer that keeps no copies draws the same picture, uploading an image again for each of
// its batches, and has no copy left once the frame is out.
TEST_F(SpriteRender, RendererKeepingNoCopiesDrawsTheSamePicture) {
    auto root = eng::Node::create();
    // Plain pointers are enough here, as root holds the sprites until the test ends.
    std::vector<eng::Sprite*> sprites;
    for (int i = 0; i < 6; ++i) {
        auto s = Sprite::create(i % 2 ? "green16.png" : "red16.png");
        s->setPosition(float(6 + i * 10), 20);
        sprites.push_back(s.get());
        root->addChild(s);
    }
    render(root);
    std::vector<eng::Color4B> kept;
    // Row 43 is world y 20..21, through the sprites' centres. Sprites overlap, but the sampled
    // column belongs to one: sprite 0 is read at column 6, while sprite 1 starts at 16 - 8 = 8.
    for (int i = 0; i < 6; ++i) kept.push_back(px(6 + i * 10, 43));
    // Switched after a frame that kept its uploads, so the null handles checked below also cover
    // copies made earlier.
    renderer_->setKeepUploads(false);
    render(root);
    EXPECT_EQ(renderer_->drawCalls(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(px(6 + i * 10, 43), kept[size_t(i)]) << i;
        EXPECT_EQ(sprites[size_t(i)]->getTexture()->backendHandle, nullptr) << i;
    }
    // Without these two checks, a pair of equally blank frames would pass the comparison above.
    EXPECT_TRUE(near(kept[0], kRed));
    EXPECT_TRUE(near(kept[1], kGreen));
}

// Red, then a green quad that cannot show, then red again: one batch, one draw call, the same
// picture as without the green one.
TEST_F(SpriteRender, GeometryThatLeavesNoMarkNeitherDrawsNorSplitsABatch) {
    struct Case {
        const char* what;
        // Applied to the middle sprite after the tree is built, so the cases differ in what hides
        // it and, for the last one, in the holder's clip.
        std::function<void(eng::Sprite*)> hide;
        bool clipped;
    };
    const Case cases[] = {
        {"off the surface to the right", [](eng::Sprite* s) { s->setPosition(200, 10); }, false},
        {"off the surface above", [](eng::Sprite* s) { s->setPosition(10, 90); }, false},
        {"fully transparent", [](eng::Sprite* s) { s->setOpacity(0); }, false},
        {"outside the clip", [](eng::Sprite* s) { s->setPosition(50, 50); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = eng::Node::create();
        auto holder = eng::Node::create();
        if (c.clipped) {
            holder->setClippingRect(eng::Rect(0, 0, 32, 32));
            holder->setClippingEnabled(true);
        }
        root->addChild(holder);
        for (const char* file : {"red16.png", "green16.png", "red16.png"}) {
            auto s = Sprite::create(file);
            // The first red goes to x 10, the green and the second red to 20. Left visible, the
            // green quad would separate the reds and make three batches.
            s->setPosition(holder->getChildrenCount() == 0 ? 10.f : 20.f, 10);
            holder->addChild(s);
        }
        // Index 1 is the green sprite because the children share one z and keep the order they
        // were added in. The cast is valid since the holder has sprites as its children.
        c.hide(static_cast<eng::Sprite*>(holder->getChildren()[1].get()));
        render(root);
        EXPECT_EQ(renderer_->drawCalls(), 1);
        EXPECT_TRUE(near(at(10, 10), kRed));
        EXPECT_TRUE(near(at(20, 10), kRed));
        // In the clip case the green sprite would cover 42..58 here, so this sample shows that it
        // was cut away.
        EXPECT_TRUE(near(at(50, 50), kBlack));
    }
    // A quad that reaches into the surface or the clip by a little still draws.
    auto root = eng::Node::create();
    auto edge = Sprite::create("green16.png");
    edge->setPosition(70, 10);  // 62 .. 78: two columns on the surface
    root->addChild(edge);
    render(root);
    EXPECT_EQ(renderer_->drawCalls(), 1);
    // Column 63 is the last on the surface, and row 53 is world y 10..11, at the sprite's centre.
    EXPECT_TRUE(near(px(63, 53), kGreen));
}

TEST_F(SpriteRender, FillScreenBlendsOverThePicture) {
    auto root = eng::Node::create();
    render(root, kWhite);
    // Issued without a new beginFrame, so it blends over the white picture just rendered: 255 *
    // (255 - 128) / 255 = 127, with the surface's alpha still full.
    renderer_->fillScreen(eng::Color4B{0, 0, 0, 128});
    renderer_->endFrame();
    EXPECT_TRUE(near(px(5, 5), eng::Color4B{127, 127, 127, 255}));
}

TEST_F(SpriteRender, NestedClipsIntersect) {
    renderer_->beginFrame(kBlack);
    renderer_->pushClip(eng::Rect(0, 0, 32, 32));
    renderer_->pushClip(eng::Rect(16, 16, 32, 32));
    renderer_->fillScreen(kRed);  // the fade fill ignores clips
    renderer_->endFrame();
    EXPECT_TRUE(near(px(60, 2), kRed));

    auto root = eng::Node::create();
    auto big = Sprite::create("red32.png");
    // At double size the image covers the whole 64 x 64 surface, so black pixels below can come
    // from the clips alone.
    big->setScale(2.f);
    big->setPosition(32, 32);
    root->addChild(big);
    renderer_->beginFrame(kBlack);
    renderer_->pushClip(eng::Rect(0, 0, 32, 32));
    // The two rectangles share 16..32 on both axes. If the second replaced the first instead of
    // narrowing it, the sample at x 40.5 would be red.
    renderer_->pushClip(eng::Rect(16, 16, 32, 32));
    root->visit(*renderer_, eng::Affine::identity());
    // One pop for each push, after the visit and before the frame ends.
    renderer_->popClip();
    renderer_->popClip();
    renderer_->endFrame();
    EXPECT_TRUE(near(at(20.5f, 20.5f), kRed));
    EXPECT_TRUE(near(at(10.5f, 20.5f), kBlack));  // outside the inner clip
    EXPECT_TRUE(near(at(40.5f, 20.5f), kBlack));  // outside the outer clip
}

TEST_F(SpriteRender, NodeClippingRectCutsItsChildren) {
    auto root = eng::Node::create();
    auto holder = eng::Node::create();
    holder->setPosition(16, 16);
    // The rectangle is in the holder's own space and moves with it. The doubled image is centred
    // on world 32, 32 and fills the surface, so the black sample at 12.5 is the clip's work.
    holder->setClippingRect(eng::Rect(0, 0, 16, 16));  // world 16..32
    holder->setClippingEnabled(true);
    root->addChild(holder);
    auto big = Sprite::create("red32.png");
    big->setScale(2.f);
    big->setPosition(16, 16);
    holder->addChild(big);
    auto outside = Sprite::create("green16.png");
    // Covers world 24..40, beyond the clip's edge at 32. It is drawn after the holder, so the
    // sample at 38.5 also shows that the clip ended with the holder's subtree.
    outside->setPosition(32, 32);
    root->addChild(outside);  // not clipped: a sibling
    render(root);
    EXPECT_TRUE(near(at(20.5f, 20.5f), kRed));
    EXPECT_TRUE(near(at(12.5f, 12.5f), kBlack));
    EXPECT_TRUE(near(at(38.5f, 38.5f), kGreen));
}

}  // namespace
}  // namespace rtest

namespace rtest {
namespace {

// A screen-filling, slightly turned picture from a large image: SDL's own software triangles
// overflow on this size (garbage or a crash), so the renderer must split them.
TEST_F(SpriteRender, LargeImageOverTheWholeSurfaceDrawsItsOwnColours) {
    setSurface(768, 1024, 768, 1024);
    // Left half red, right half blue, 768 x 1300 like the full-screen backgrounds.
    writePng(dir_.file("big.png"), 768, 1300, [](int x, int) { return x < 384 ? kRed : kBlue; });
    // The scaled picture is 921.6 x 1040, larger than the surface, so geometry crosses its edges
    // at these angles. At 3 degrees the border between the colours shifts about 22 units at the
    // outer samples, far less than their 234 units from the middle.
    for (float turn : {0.f, 0.5f, 3.f}) {
        auto root = eng::Node::create();
        auto s = Sprite::create("big.png");
        s->setPosition(384, 512);
        s->setScale(1.2f, 0.8f);
        s->setRotation(turn);
        root->addChild(s);
        render(root);
        EXPECT_TRUE(near(at(150, 512), kRed)) << "turn " << turn;
        EXPECT_TRUE(near(at(618, 512), kBlue)) << "turn " << turn;
        EXPECT_TRUE(near(at(150, 100), kRed)) << "turn " << turn;
        EXPECT_TRUE(near(at(618, 900), kBlue)) << "turn " << turn;
    }
}

}  // namespace
}  // namespace rtest

namespace rtest {
namespace {

// Absurd sizes (a damaged skeleton's attachments a million points wide, a node scaled a million
// times) reach the software renderer bounded: the surface shows the image's own colours (at such
// a scale the whole surface is less than a texel, so some mix of its red and blue), what lies far
// off leaves the surface as it was, and nothing overflows inside SDL.
TEST_F(SpriteRender, HugeGeometryDrawsWhatFallsOnTheSurfaceAndNothingElse) {
    setSurface(768, 1024, 768, 1024);
    auto fromTheImage = [](eng::Color4B c) { return c.g <= 6 && std::abs(int(c.r) + int(c.b) - 255) <= 8; };
    struct Case {
        const char* what;
        float scale, turn;
        eng::Vec2 at;
        bool covers;  // the image covers the whole surface
    } cases[] = {
        {"a million times, straight", 1e6f, 0.f, {384, 512}, true},
        {"a million times, turned", 1e6f, 0.5f, {384, 512}, true},
        {"a million times, a quarter turn", 1e6f, 90.f, {384, 512}, true},
        {"a billion times, turned", 1e9f, 3.f, {384, 512}, true},
        {"a million times, far off the surface", 1e6f, 0.5f, {1e9f, 1e9f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = eng::Node::create();
        auto s = Sprite::create("halves.png");
        s->setPosition(c.at);
        s->setScale(c.scale);
        s->setRotation(c.turn);
        root->addChild(s);
        render(root);
        for (eng::Vec2 p :
             {eng::Vec2(1, 1), eng::Vec2(300, 512), eng::Vec2(468, 512), eng::Vec2(767, 1023)}) {
            const eng::Color4B got = at(p.x, p.y);
            if (c.covers)
                EXPECT_TRUE(fromTheImage(got))
                    << p.x << ", " << p.y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
            else
                EXPECT_TRUE(near(got, kBlack)) << p.x << ", " << p.y;
        }
    }
    // A label scaled past any screen is no different.
    auto root = eng::Node::create();
    auto label = eng::Label::createWithSystemFont("W", "Arial", 20);
    label->setPosition(384, 512);
    label->setScale(1e7f);
    label->setRotation(1.f);
    root->addChild(label);
    render(root);
    SUCCEED();
}

}  // namespace
}  // namespace rtest
