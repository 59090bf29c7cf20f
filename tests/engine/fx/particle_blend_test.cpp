// The blend functions of a particle file reach the screen: (source alpha or one, one) glows
// additively, anything else covers with alpha, and what is drawn after the emitter is not
// affected either way.
#include <gtest/gtest.h>

#include "eng/director.h"
#include "eng/headless.h"
#include "eng/particles.h"
#include "eng/scene.h"
#include "eng/sdl_renderer.h"
#include "eng/sprite.h"
#include "fx_fixture.h"

using namespace eng;
using fxtest::plist;

namespace {

class ParticleBlend : public fxtest::FxFixture {
protected:
    void SetUp() override {
        FxFixture::SetUp();
        driver_ = std::make_unique<HeadlessDriver>(Size(64, 64));
        Director::get().setDesignSize(Size(64, 64));
        screen_ = SdlRenderer::createOffscreen(64, 64);
        ASSERT_NE(screen_, nullptr);
        writeBytes("white.png", fxtest::tinyPng(16, 16, 255, 255, 255, 255));
        writeBytes("green.png", fxtest::tinyPng(16, 16, 0, 255, 0, 255));
    }
    void TearDown() override {
        screen_.reset();
        driver_.reset();
        FxFixture::TearDown();
    }
    // A red emitter whose particles all sit still on (32, 32), 40 units wide, with its blend.
    void writeEmitter(const std::string& name, int src, int dst) {
        write(name, plist({{"maxParticles", "50"},
                           {"particleLifespan", "1"},
                           {"duration", "-1"},
                           {"emitterType", "0"},
                           {"speed", "0"},
                           {"startParticleSize", "40"},
                           {"finishParticleSize", "-1"},
                           {"startColorRed", "1"},
                           {"startColorGreen", "0"},
                           {"startColorBlue", "0"},
                           {"startColorAlpha", "1"},
                           {"finishColorRed", "1"},
                           {"finishColorGreen", "0"},
                           {"finishColorBlue", "0"},
                           {"finishColorAlpha", "1"},
                           {"blendFuncSource", std::to_string(src)},
                           {"blendFuncDestination", std::to_string(dst)},
                           {"textureFileName", "white.png"}}));
    }
    Color4B pixel(float x, float y) const {
        const Vec2 p = Director::get().designToPixel(Vec2(x, y));
        return screen_->pixel(int(p.x), int(p.y));
    }
    std::unique_ptr<HeadlessDriver> driver_;
    std::unique_ptr<SdlRenderer> screen_;
};

bool near(Color4B a, Color4B b) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= 6 && d(a.g, b.g) <= 6 && d(a.b, b.b) <= 6;
}

TEST_F(ParticleBlend, FileBlendFunctionsChooseTheRenderersMode) {
    constexpr Color4B kClear{0, 0, 200, 255};
    constexpr Color4B kAdded{255, 0, 200, 255};
    constexpr Color4B kCovered{255, 0, 0, 255};
    struct Case {
        int src, dst;
        BlendMode mode;
        Color4B want;
    } cases[] = {
        {0x302, 1, BlendMode::Additive, kAdded},     // source alpha, one
        {1, 1, BlendMode::Additive, kAdded},         // one, one
        {0x302, 0x303, BlendMode::Alpha, kCovered},  // source alpha, one minus source alpha
        {1, 0x303, BlendMode::Alpha, kCovered},      // one, one minus source alpha (the default)
        {0x306, 1, BlendMode::Alpha, kCovered},      // an unusual pair draws normally
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.src) + "/" + std::to_string(c.dst));
        const std::string name = "fx" + std::to_string(c.src) + "_" + std::to_string(c.dst) + ".plist";
        writeEmitter(name, c.src, c.dst);
        Ref<Scene> scene = Scene::create();
        Ref<ParticleSystem> ps = ParticleSystem::create(name);
        ps->setPosition(32, 32);
        scene->addChild(ps, 0);
        // A sprite drawn after the emitter, over its right part: it must cover, not add.
        Ref<Sprite> after = Sprite::create("green.png");
        after->setPosition(48, 32);
        scene->addChild(after, 1);
        Director::get().replaceScene(scene);
        driver_->frames(10);
        ASSERT_GT(ps->particleCount(), 0u);
        EXPECT_EQ(ps->getBlendMode(), c.mode);

        screen_->drawDirectorFrame(kClear);
        EXPECT_TRUE(near(pixel(20.5f, 32.5f), c.want));
        EXPECT_TRUE(near(pixel(48.5f, 32.5f), Color4B{0, 255, 0, 255}));
        EXPECT_TRUE(near(pixel(2.5f, 2.5f), kClear));
        EXPECT_EQ(screen_->getBlendMode(), BlendMode::Alpha);  // put back after the emitter
    }
}

TEST_F(ParticleBlend, EmptyEmitterLeavesTheModeAlone) {
    write("empty.plist",
          plist({{"maxParticles", "0"}, {"blendFuncSource", "770"}, {"blendFuncDestination", "1"}}));
    Ref<ParticleSystem> ps = ParticleSystem::create("empty.plist");
    fxtest::RecordingRenderer rec;
    ps->draw(rec, Affine::identity());
    EXPECT_EQ(rec.getBlendMode(), BlendMode::Alpha);
    EXPECT_TRUE(rec.quads.empty());
}

}  // namespace
