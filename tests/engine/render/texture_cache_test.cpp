// The texture cache and sprites' images: sharing, failures, release, content sizes.
#include <fstream>

#include "eng/action.h"
#include "eng/log.h"
#include "eng/sprite.h"
#include "render_fixture.h"

namespace rtest {
namespace {

using eng::Sprite;
using eng::TextureCache;

class TextureCacheTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        eng::setLogSink(
            [this](eng::LogPriority, std::string_view, std::string_view m) { logs_.emplace_back(m); });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        RenderTest::TearDown();
    }
    std::vector<std::string> logs_;
};

TEST_F(TextureCacheTest, OneTexturePerFileName) {
    auto a = Sprite::create("red16.png");
    auto b = Sprite::create("red16.png");
    ASSERT_NE(a->getTexture(), nullptr);
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(TextureCache::get().count(), 1u);
    EXPECT_EQ(a->getContentSize(), eng::Size(16, 16));
    EXPECT_EQ(a->getImageFile(), "red16.png");
    EXPECT_EQ(a->imageFileName(), "red16.png");
    const auto& px = a->getTexture()->pixels();
    ASSERT_EQ(px.size(), 16u * 16u * 4u);
    EXPECT_EQ(px[0], 255);  // RGBA order, straight alpha
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[3], 255);
}

TEST_F(TextureCacheTest, BadFilesGiveAnEmptySpriteAndOneErrorEach) {
    { std::ofstream(dir_.file("broken.png")) << "not a png at all"; }
    struct Case {
        const char* file;
    } cases[] = {{"missing.png"}, {"broken.png"}, {"../escape.png"}};
    for (const Case& c : cases) {
        logs_.clear();
        auto s = Sprite::create(c.file);
        EXPECT_EQ(s->getTexture(), nullptr) << c.file;
        EXPECT_EQ(s->getContentSize(), eng::Size(0, 0)) << c.file;
        EXPECT_TRUE(traced("\"ev\":\"asset-error\"") && traced(c.file)) << c.file;
        EXPECT_GE(logs_.size(), 1u) << c.file;
        // Drawing it is harmless.
        auto root = eng::Node::create();
        root->addChild(s);
        render(root);
    }
    EXPECT_EQ(TextureCache::get().find("broken.png"), nullptr);
}

TEST_F(TextureCacheTest, SetImageResetsTheContentSize) {
    auto s = Sprite::create("red16.png");
    s->setImage("halves.png");
    EXPECT_EQ(s->getContentSize(), eng::Size(32, 8));
    s->setImage("missing.png");
    EXPECT_EQ(s->getContentSize(), eng::Size(0, 0));
    EXPECT_EQ(Sprite::createEmpty()->getContentSize(), eng::Size(0, 0));
    EXPECT_EQ(Sprite::createEmpty()->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
}

TEST_F(TextureCacheTest, ReleaseUnusedKeepsTexturesStillShown) {
    auto kept = Sprite::create("red16.png");
    Sprite::create("green16.png");  // dropped at once
    // Draw both kinds so uploads exist and must be freed with their textures.
    {
        auto root = eng::Node::create();
        root->addChild(kept);
        root->addChild(Sprite::create("halves.png"));
        render(root);
    }
    TextureCache::get().releaseUnused();
    EXPECT_NE(TextureCache::get().find("red16.png"), nullptr);
    EXPECT_EQ(TextureCache::get().find("green16.png"), nullptr);
    EXPECT_EQ(TextureCache::get().find("halves.png"), nullptr);
    // The kept texture still draws after the others' uploads went away.
    auto root = eng::Node::create();
    kept->setPosition(32, 32);
    root->addChild(kept);
    render(root);
    EXPECT_TRUE(near(at(32.5f, 32.5f), kRed));
}

TEST_F(TextureCacheTest, TexturesOutliveOrPredeceaseTheRenderer) {
    // A renderer going away first must not leave dangling uploads in live textures.
    auto s = Sprite::create("red16.png");
    auto root = eng::Node::create();
    root->addChild(s);
    render(root);
    renderer_.reset();
    renderer_ = eng::SdlRenderer::createOffscreen(64, 64);
    s->setPosition(8, 8);
    render(root);
    EXPECT_TRUE(near(at(8.5f, 8.5f), kRed));
}

// Frame animation and flip x run on sprites in a running scene.
TEST_F(TextureCacheTest, FrameAnimationShowsEachFileForItsDelay) {
    auto scene = eng::Scene::create("T");
    auto s = Sprite::create("red16.png");
    scene->addChild(s);
    eng::Director::get().runWithScene(scene);
    driver_->frames(1);
    s->runAction(eng::frameAnimation({"green16.png", "halves.png", "red32.png"}, 0.1));
    driver_->frames(1);  // 1/60 s in: the first frame
    EXPECT_EQ(s->getImageFile(), "green16.png");
    driver_->seconds(0.1);
    EXPECT_EQ(s->getImageFile(), "halves.png");
    EXPECT_EQ(s->getContentSize(), eng::Size(32, 8));
    driver_->seconds(0.3);
    EXPECT_EQ(s->getImageFile(), "red32.png");
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);

    s->runAction(eng::sequence(eng::delay(0.05), eng::flipX(true)));
    driver_->frames(1);
    EXPECT_FALSE(s->isFlippedX());
    driver_->seconds(0.1);
    EXPECT_TRUE(s->isFlippedX());
    s->runAction(eng::flipX(false));
    driver_->frames(1);
    EXPECT_FALSE(s->isFlippedX());
    // On a node that is no sprite both do nothing.
    auto plain = eng::Node::create();
    scene->addChild(plain);
    plain->runAction(eng::frameAnimation({"green16.png"}, 0.1));
    plain->runAction(eng::flipX(true));
    driver_->seconds(0.2);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace rtest
