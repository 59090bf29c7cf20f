// Images at a reduced resolution: the area filter, and the cache's reduced copies (the pack's when
// right, made from the full image otherwise) that measure and draw as the full image.
#include <filesystem>
#include <fstream>
#include <optional>

#include "eng/assets.h"
#include "eng/log.h"
#include "eng/sprite.h"
#include "render/area_filter.h"
#include "render_fixture.h"

namespace rtest {
namespace {

using eng::Sprite;
using eng::TextureCache;

std::vector<uint8_t> pixels(std::initializer_list<eng::Color4B> colours) {
    std::vector<uint8_t> px;
    for (const eng::Color4B& c : colours) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    return px;
}

// What the filter gives, each case a small image reduced to one or two pixels.
TEST(AreaFilter, AveragesInLinearLightOverPremultipliedAreas) {
    constexpr eng::Color4B kClear{255, 0, 0, 0};  // colour under zero alpha must not count
    struct Case {
        const char* what;
        std::vector<uint8_t> in;
        int w, h, outW, outH;
        std::vector<uint8_t> want;
    } cases[] = {
        // Half black, half white is half the light: sRGB 188, not the 128 of averaging bytes.
        {"light, not bytes", pixels({kBlack, kWhite}), 2, 1, 1, 1, pixels({{188, 188, 188, 255}})},
        // A transparent pixel gives alpha only: the edge keeps the blue, with no red in it.
        {"no colour from transparent pixels", pixels({kClear, kBlue}), 2, 1, 1, 1,
         pixels({{0, 0, 255, 128}})},
        // Half-transparent white over nothing stays white at half the alpha.
        {"premultiplied", pixels({{255, 255, 255, 128}, {255, 255, 255, 128}}), 2, 1, 1, 1,
         pixels({{255, 255, 255, 128}})},
        // Three pixels into two: each takes one and a half, the middle one split between them.
        {"fractional boxes", pixels({kRed, kRed, kBlue}), 3, 1, 2, 1,
         pixels({{255, 0, 0, 255}, {156, 0, 213, 255}})},
        // Every pixel of one colour: the same colour back, whatever the fraction.
        {"flat stays flat",
         pixels({{37, 140, 201, 77},
                 {37, 140, 201, 77},
                 {37, 140, 201, 77},
                 {37, 140, 201, 77},
                 {37, 140, 201, 77},
                 {37, 140, 201, 77}}),
         3, 2, 2, 1, pixels({{37, 140, 201, 77}, {37, 140, 201, 77}})},
        {"an output larger than the input is refused", pixels({kRed}), 1, 1, 2, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(eng::areaReduce(c.in.data(), c.w, c.h, c.outW, c.outH), c.want);
    }
    EXPECT_EQ(eng::reducedSide(700, 3), 234);
    EXPECT_EQ(eng::reducedSide(1300, 3), 434);
    EXPECT_EQ(eng::reducedSide(5, 0), 5);
}

class ReducedImageTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        eng::setLogSink(
            [this](eng::LogPriority, std::string_view, std::string_view m) { logs_.emplace_back(m); });
        // 31 x 20: left 15 columns red, the rest blue; a third of it is 11 x 7.
        writePng(dir_.file("art.png"), 31, 20, [](int x, int) { return x < 15 ? kRed : kBlue; });
        std::filesystem::create_directories(dir_.file("reduced/3"));
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        RenderTest::TearDown();
    }
    std::vector<uint8_t> madeFromFull() {
        TextureCache::get().clear();
        std::filesystem::remove(dir_.file("reduced/3/art.png"));
        return TextureCache::get().loadReduced("art.png", 3)->fullPixels();
    }
    std::vector<std::string> logs_;
};

// Where the copy's pixels come from and what is reported, with and without parallel decoding.
TEST_F(ReducedImageTest, TakesThePacksCopyWhenRightAndMakesItOtherwise) {
    const std::vector<uint8_t> made = madeFromFull();
    enum class Copy { None, Right, WrongSize, Garbage };
    struct Case {
        const char* what;
        Copy copy;
        bool fromPack;      // the pack's pixels (all green) rather than made from the full image
        bool copyReported;  // an asset error names the copy
    } cases[] = {
        {"no copy: made from the full image, quietly", Copy::None, false, false},
        {"a copy of the right size is taken", Copy::Right, true, false},
        {"a stale copy of another size is made again", Copy::WrongSize, false, true},
        {"an unreadable copy is made again", Copy::Garbage, false, true},
    };
    for (const bool parallel : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (parallel ? ", decoding in parallel" : ""));
            TextureCache::get().clear();
            eng::Trace::get().clear();
            eng::Assets::forgetReported();
            const std::string copy = dir_.file("reduced/3/art.png");
            std::filesystem::remove(copy);
            if (c.copy == Copy::Right) writeSolid(copy, 11, 7, kGreen);
            if (c.copy == Copy::WrongSize) writeSolid(copy, 10, 7, kGreen);
            if (c.copy == Copy::Garbage) std::ofstream(copy) << "not a png";
            eng::Ref<Sprite> s;
            {
                std::optional<eng::ParallelDecodeScope> scope;
                if (parallel) scope.emplace();
                const eng::ReducedImageScope small(3);
                s = Sprite::create("art.png");
            }
            ASSERT_NE(s->getTexture(), nullptr);
            const eng::Texture& t = *s->getTexture();
            EXPECT_EQ(s->getContentSize(), eng::Size(31, 20));
            EXPECT_EQ(s->getImageFile(), "art.png");
            EXPECT_EQ(t.pixelWidth(), 11);
            EXPECT_EQ(t.pixelHeight(), 7);
            EXPECT_EQ(TextureCache::get().find("reduced/3/art.png"), &t);
            EXPECT_EQ(TextureCache::get().find("art.png"), nullptr)
                << "the full image stays out of the cache";
            if (c.fromPack) {
                std::vector<uint8_t> green;
                for (int i = 0; i < 11 * 7; ++i) green.insert(green.end(), {0, 255, 0, 255});
                EXPECT_EQ(t.fullPixels(), green);
            } else {
                EXPECT_EQ(t.fullPixels(), made);
            }
            EXPECT_EQ(traced("\"ev\":\"asset-error\""), c.copyReported);
            if (c.copyReported) {
                EXPECT_TRUE(traced("reduced/3/art.png"));
            }
        }
    }
}

// A missing or broken full image is reported under its own name, as a full load reports it, and
// gives nothing; a scope of divisor 1 is a plain load.
TEST_F(ReducedImageTest, BadFullImagesFailAsAFullLoadDoes) {
    { std::ofstream(dir_.file("broken.png")) << "not a png at all"; }
    for (const char* file : {"missing.png", "broken.png"}) {
        SCOPED_TRACE(file);
        eng::Trace::get().clear();
        EXPECT_EQ(TextureCache::get().loadReduced(file, 3), nullptr);
        EXPECT_TRUE(traced("\"ev\":\"asset-error\"") && traced(std::string("\"file\":\"") + file));
        EXPECT_FALSE(traced("reduced/"));
    }
    const eng::ReducedImageScope none(1);
    EXPECT_EQ(TextureCache::get().load("art.png")->pixelWidth(), 31);
}

// A reduced copy covers the same place on the screen as the full image, in every orientation the
// sprite can take: its colours split where the full image's do.
TEST_F(ReducedImageTest, DrawsWhereTheFullImageDraws) {
    setSurface(64, 64, 64, 64);
    struct Case {
        float rotation;
        bool flipX;
    } cases[] = {{0.f, false}, {90.f, false}, {0.f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << (c.flipX ? " flipped" : ""));
        auto drawn = [&](int divisor) {
            TextureCache::get().clear();
            const eng::ReducedImageScope scope(divisor);
            auto s = Sprite::create("art.png");
            s->setPosition(32, 32);
            s->setRotation(c.rotation);
            s->setFlippedX(c.flipX);
            auto root = eng::Node::create();
            root->addChild(s);
            render(root);
            std::vector<eng::Color4B> seen;
            for (int y = 10; y < 54; y += 4)
                for (int x = 10; x < 54; x += 4) seen.push_back(px(x, y));
            return seen;
        };
        const auto full = drawn(1), small = drawn(3);
        ASSERT_EQ(full.size(), small.size());
        int differ = 0;
        for (size_t i = 0; i < full.size(); ++i) differ += near(full[i], small[i], 60) ? 0 : 1;
        // Only the samples right at the red-blue split or the edges may blend differently.
        EXPECT_LE(differ, 12);
    }
}

// In a window a reduced copy is on the GPU once drawn: it lets its own pixels go as an image file
// does, and a renderer that needs them later (a screenshot's) gets the very same ones back, made
// as at first, also when it kept only the part of them that shows.
TEST_F(ReducedImageTest, OnceUploadedLetsItsPixelsGoAndMakesTheSameAgain) {
    // A small picture on a transparent canvas: its 1/3 copy is trimmed.
    writePng(dir_.file("corner.png"), 60, 48, [](int x, int y) {
        return x >= 39 && y < 15 ? eng::Color4B{uint8_t(x * 4), uint8_t(y * 9), 77, 255}
                                 : eng::Color4B{0, 0, 0, 0};
    });
    struct Case {
        const char* what;
        bool packCopy;
        bool parallel;
    } cases[] = {
        {"made from the full image", false, false},
        {"made from the full image on a worker", false, true},
        {"the pack's copy", true, false},
        {"the pack's copy on a worker", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureCache::get().clear();
        const std::string copy = dir_.file("reduced/3/corner.png");
        std::filesystem::remove(copy);
        if (c.packCopy)
            writePng(copy, 20, 16, [](int x, int y) {
                return x >= 13 && y < 5 ? eng::Color4B{0, 200, uint8_t(x * 10), 255}
                                        : eng::Color4B{0, 0, 0, 0};
            });
        renderer_.reset();
        renderer_ = eng::SdlRenderer::createOffscreen(64, 64);
        // Standing in for the window's GPU renderer, which drops them by default.
        renderer_->setDropsPixelsAfterUpload(true);
        eng::Ref<Sprite> s;
        {
            std::optional<eng::ParallelDecodeScope> scope;
            if (c.parallel) scope.emplace();
            const eng::ReducedImageScope small(3);
            s = Sprite::create("corner.png");
        }
        eng::Texture* t = s->getTexture();
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->pixelWidth(), 20);
        const std::vector<uint8_t> kept = t->pixels();
        const eng::Rect stored = t->stored();
        EXPECT_TRUE(t->trimmed());
        s->setPosition(32, 32);
        auto root = eng::Node::create();
        root->addChild(s);
        render(root);
        EXPECT_TRUE(t->pixelsDropped());
        EXPECT_EQ(TextureCache::get().heldBytes(), 0u);
        EXPECT_EQ(t->stored(), stored);
        EXPECT_EQ(t->pixels(), kept);
        EXPECT_FALSE(t->pixelsDropped());
    }
    EXPECT_TRUE(logs_.empty()) << logs_.front();
}

}  // namespace
}  // namespace rtest
