// Pixel checks of the renderer's blend modes: additive draws add to what is there, each batch
// keeps the mode it was drawn with, and a frame starts alpha-blended.
#include "eng/sprite.h"
#include "render_fixture.h"

namespace rtest {
namespace {

using eng::BlendMode;
using eng::Sprite;

// Draws a node with a fixed blend mode, restoring the renderer's afterwards.
class BlendedSprite : public Sprite {
public:
    static eng::Ref<BlendedSprite> create(const std::string& file, BlendMode m) {
        auto s = eng::make<BlendedSprite>();
        s->setImage(file);
        s->mode_ = m;
        return s;
    }
    void draw(eng::Renderer& r, const eng::Affine& world) override {
        const BlendMode old = r.getBlendMode();
        r.setBlendMode(mode_);
        Sprite::draw(r, world);
        r.setBlendMode(old);
    }

private:
    BlendMode mode_ = BlendMode::Alpha;
};

class BlendRender : public RenderTest {};

TEST_F(BlendRender, AdditiveAddsSourceWeightedByAlphaAlphaCovers) {
    writeSolid(dir_.file("halfred16.png"), 16, 16, eng::Color4B{255, 0, 0, 128});
    struct Case {
        const char* file;
        BlendMode mode;
        eng::Color4B clear, want;
    } cases[] = {
        {"red16.png", BlendMode::Additive, {0, 0, 200, 255}, {255, 0, 200, 255}},
        {"red16.png", BlendMode::Alpha, {0, 0, 200, 255}, {255, 0, 0, 255}},
        {"halfred16.png", BlendMode::Additive, {100, 60, 0, 255}, {228, 60, 0, 255}},
        {"halfred16.png", BlendMode::Alpha, {100, 60, 0, 255}, {178, 30, 0, 255}},
        {"green16.png", BlendMode::Additive, {200, 200, 200, 255}, {200, 255, 200, 255}},
    };
    for (const Case& c : cases) {
        auto root = eng::Node::create();
        auto s = BlendedSprite::create(c.file, c.mode);
        s->setPosition(32, 32);
        root->addChild(s);
        render(root, c.clear);
        EXPECT_TRUE(near(at(32.5f, 32.5f), c.want)) << c.file << " mode " << int(c.mode);
        EXPECT_TRUE(near(at(5.5f, 5.5f), c.clear)) << c.file << " mode " << int(c.mode);
    }
}

TEST_F(BlendRender, ChangingTheModeSendsThePendingBatchFirst) {
    // Same texture throughout: only the blend can split the batches. Alpha, additive, alpha
    // again, side by side on blue: the middle one alone turns magenta.
    auto root = eng::Node::create();
    const BlendMode modes[] = {BlendMode::Alpha, BlendMode::Additive, BlendMode::Alpha};
    for (int i = 0; i < 3; ++i) {
        auto s = BlendedSprite::create("red16.png", modes[i]);
        s->setPosition(float(8 + i * 16), 32);
        root->addChild(s);
    }
    render(root, kBlue);
    EXPECT_EQ(renderer_->drawCalls(), 3);
    EXPECT_TRUE(near(at(8.5f, 32.5f), kRed));
    EXPECT_TRUE(near(at(24.5f, 32.5f), eng::Color4B{255, 0, 255, 255}));
    EXPECT_TRUE(near(at(40.5f, 32.5f), kRed));

    // Setting the mode it already has changes nothing and splits nothing.
    auto plain = eng::Node::create();
    for (int i = 0; i < 3; ++i) {
        auto s = BlendedSprite::create("red16.png", BlendMode::Alpha);
        s->setPosition(float(8 + i * 16), 32);
        plain->addChild(s);
    }
    render(plain, kBlue);
    EXPECT_EQ(renderer_->drawCalls(), 1);
}

TEST_F(BlendRender, FrameStartsAlphaAndFillScreenIgnoresTheMode) {
    renderer_->beginFrame(kWhite);
    renderer_->setBlendMode(BlendMode::Additive);
    // A fade's black must darken even while additive drawing is on.
    renderer_->fillScreen(eng::Color4B{0, 0, 0, 128});
    renderer_->endFrame();
    EXPECT_TRUE(near(px(5, 5), eng::Color4B{127, 127, 127, 255}));
    EXPECT_EQ(renderer_->getBlendMode(), BlendMode::Additive);

    // A mode left set by the last frame does not leak into the next one.
    auto root = eng::Node::create();
    auto s = Sprite::create("red16.png");
    s->setPosition(32, 32);
    root->addChild(s);
    render(root, kBlue);
    EXPECT_EQ(renderer_->getBlendMode(), BlendMode::Alpha);
    EXPECT_TRUE(near(at(32.5f, 32.5f), kRed));
}

TEST(NullRendererBlend, KeepsTheModeItWasGiven) {
    eng::NullRenderer r;
    EXPECT_EQ(r.getBlendMode(), BlendMode::Alpha);
    r.setBlendMode(BlendMode::Additive);
    EXPECT_EQ(r.getBlendMode(), BlendMode::Additive);
}

}  // namespace
}  // namespace rtest
