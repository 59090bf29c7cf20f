// The texture cache and sprites' images: sharing, failures, release, content sizes.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "eng/action.h"
#include "eng/label.h"
#include "eng/log.h"
#include "eng/sprite.h"
#include "eng/sprite_actions.h"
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

TEST_F(TextureCacheTest, OnceUploadedAnImageFileLetsItsPixelsGoAndGetsThemBackWhenRead) {
    // A small picture on a larger transparent canvas: trimmed, so its bounds and stored part
    // must come back the same too.
    writePng(dir_.file("corner.png"), 48, 40, [](int x, int y) {
        return x >= 30 && y < 12 ? eng::Color4B{uint8_t(x * 5), uint8_t(y * 9), 77, 255}
                                 : eng::Color4B{0, 0, 0, 0};
    });
    const eng::Texture* fresh = TextureCache::get().load("corner.png");
    const std::vector<uint8_t> want = fresh->pixels();
    const eng::Rect stored = fresh->stored(), bounds = fresh->visibleBounds();
    ASSERT_TRUE(fresh->trimmed());
    TextureCache::get().clear();

    // Standing in for the window's GPU renderer, which drops them by default.
    renderer_->setDropsPixelsAfterUpload(true);
    auto file = Sprite::create("corner.png");
    eng::Ref<eng::Texture> made = eng::make<eng::Texture>("made", 4, 4, std::vector<uint8_t>(64, 255));
    auto inMemory = Sprite::createWithTexture(TextureCache::get().add("made", made));
    file->setPosition(24, 24);
    inMemory->setPosition(50, 50);
    auto root = eng::Node::create();
    root->addChild(file);
    root->addChild(inMemory);
    render(root);
    const eng::Color4B shown = at(24 + 12.5f, 24 + 15.5f);
    EXPECT_TRUE(file->getTexture()->pixelsDropped());
    EXPECT_FALSE(made->pixelsDropped());  // nothing to decode it from again
    EXPECT_EQ(TextureCache::get().heldBytes(), made->pixels().size());
    // Drawing again draws from the uploaded copy, without decoding anything again.
    render(root);
    EXPECT_TRUE(file->getTexture()->pixelsDropped());
    EXPECT_TRUE(near(at(24 + 12.5f, 24 + 15.5f), shown, 0));
    // What does not need the pixels does not bring them back.
    EXPECT_EQ(file->getTexture()->stored(), stored);
    EXPECT_EQ(file->getTexture()->visibleBounds(), bounds);
    EXPECT_EQ(file->getContentSize(), eng::Size(48, 40));
    EXPECT_TRUE(file->getTexture()->pixelsDropped());

    // A renderer that needs them (a screenshot's) gets the very same pixels back.
    renderer_.reset();
    renderer_ = eng::SdlRenderer::createOffscreen(64, 64);
    render(root);
    EXPECT_TRUE(near(at(24 + 12.5f, 24 + 15.5f), shown, 0));
    EXPECT_FALSE(file->getTexture()->pixelsDropped());
    EXPECT_EQ(file->getTexture()->pixels(), want);
}

TEST_F(TextureCacheTest, InMemoryImagesThatCanBeMadeAgainLetTheirPixelsGoOnceUploaded) {
    // A label and a picture made in memory with its maker: the window drops both after upload,
    // and a renderer that needs the pixels later gets the very same ones made again.
    const auto paint = [] {
        std::vector<uint8_t> px(8u * 8u * 4u);
        for (size_t i = 0; i < px.size(); ++i) px[i] = i % 4 == 3 ? 255 : uint8_t(i * 7);
        return px;
    };
    eng::Ref<eng::Texture> made = eng::make<eng::Texture>("painted", 8, 8, paint());
    made->setRemake(paint);
    auto picture = Sprite::createWithTexture(TextureCache::get().add("painted", made));
    auto label = eng::Label::createWithSystemFont("HH", "DejaVu Sans Bold", 24);
    label->setTextColor(kGreen);
    picture->setPosition(12, 12);
    label->setPosition(40, 44);
    auto root = eng::Node::create();
    root->addChild(picture);
    root->addChild(label);
    render(root);  // a renderer that keeps them: what they look like
    struct Shown {
        const char* what;
        Sprite* sprite;
        std::vector<uint8_t> pixels;
        std::vector<eng::Color4B> colours;
    };
    std::vector<Shown> shown = {{"picture", picture.get(), {}, {}}, {"label", label.get(), {}, {}}};
    const std::vector<eng::Vec2> spots = {{9.5f, 9.5f}, {14.5f, 13.5f}, {32.5f, 44.5f}, {48.5f, 44.5f}};
    for (Shown& s : shown) s.pixels = s.sprite->getTexture()->pixels();
    const auto colours = [&] {
        std::vector<eng::Color4B> c;
        for (eng::Vec2 p : spots) c.push_back(at(p.x, p.y));
        return c;
    };
    const std::vector<eng::Color4B> want = colours();
    for (size_t i = 0; i < want.size(); ++i) EXPECT_FALSE(near(want[i], kBlack)) << i;  // all on a picture

    renderer_.reset();
    renderer_ = eng::SdlRenderer::createOffscreen(64, 64);
    renderer_->setDropsPixelsAfterUpload(true);
    render(root);
    for (const Shown& s : shown) EXPECT_TRUE(s.sprite->getTexture()->pixelsDropped()) << s.what;
    EXPECT_EQ(TextureCache::get().heldBytes(), 0u);
    render(root);  // from the uploaded copies
    for (const Shown& s : shown) EXPECT_TRUE(s.sprite->getTexture()->pixelsDropped()) << s.what;
    EXPECT_EQ(colours(), want);

    renderer_.reset();
    renderer_ = eng::SdlRenderer::createOffscreen(64, 64);
    render(root);
    EXPECT_EQ(colours(), want);
    for (const Shown& s : shown) {
        EXPECT_FALSE(s.sprite->getTexture()->pixelsDropped()) << s.what;
        EXPECT_EQ(s.sprite->getTexture()->pixels(), s.pixels) << s.what;
    }

    // A label's texture that outlives its label cannot be painted again: it shows nothing, with a
    // log line, and does not reach for the label that is gone.
    eng::Ref<eng::Texture> kept = label->getTexture();
    kept->dropPixels();
    ASSERT_TRUE(kept->pixelsDropped());
    label->removeFromParent();
    label = nullptr;
    logs_.clear();
    const std::vector<uint8_t>& after = kept->pixels();
    EXPECT_EQ(after.size(), shown[1].pixels.size());
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(logs_.size(), 1u);
}

// A scene that leaves for good lets go of the pixels of what only it holds, reduced copies
// included, before the screen after it builds: those images leave the cache (a later load decodes
// its own) and come back unchanged if the scene is drawn through its fade-out; an image shared
// with another scene or held by anything else, and one a window holds, stay as they are.
TEST_F(TextureCacheTest, ALeavingSceneLetsGoOfThePixelsOfWhatOnlyItHolds) {
    auto leaving = eng::Scene::create("Leaving");
    auto other = eng::Scene::create("Other");
    auto own = Sprite::create("red16.png");
    auto ownTwice = Sprite::create("red16.png");  // two holders in the scene are still only it
    auto shared = Sprite::create("green16.png");
    auto sharedElsewhere = Sprite::create("green16.png");
    auto heldOutside = Sprite::create("white16.png");
    eng::Ref<eng::Texture> outsideRef(heldOutside->getTexture());
    auto reduced = Sprite::createWithTexture(TextureCache::get().loadReduced("red32.png", 2));
    // A window's image whose pixels went once it was uploaded: the window still has it to show.
    auto uploaded = Sprite::create("halves.png");
    uploaded->getTexture()->dropPixels();
    for (auto* n :
         {own.get(), ownTwice.get(), shared.get(), heldOutside.get(), reduced.get(), uploaded.get()})
        leaving->addChild(n);
    other->addChild(sharedElsewhere);
    ASSERT_NE(reduced->getTexture(), nullptr);
    const std::vector<uint8_t> ownPixels = own->getTexture()->pixels();
    const std::vector<uint8_t> reducedPixels = reduced->getTexture()->pixels();
    const size_t before = TextureCache::get().heldBytes();

    // Its own image and its reduced copy (made again from the file if read) go.
    const size_t freed = TextureCache::get().dropImagesOnlyHeldBy(*leaving);
    EXPECT_EQ(freed, 2u * 16u * 16u * 4u);
    EXPECT_EQ(TextureCache::get().heldBytes(), before - freed);
    EXPECT_TRUE(own->getTexture()->pixelsDropped());
    EXPECT_TRUE(reduced->getTexture()->pixelsDropped());
    EXPECT_EQ(TextureCache::get().find("red16.png"), nullptr);
    for (const Sprite* kept : {shared.get(), heldOutside.get(), uploaded.get()}) {
        EXPECT_EQ(kept->getTexture()->pixelsDropped(), kept == uploaded.get()) << kept->getImageFile();
        EXPECT_EQ(TextureCache::get().find(kept->getTexture()->name()), kept->getTexture());
    }
    // A later screen gets an image of its own; the leaving one reads the same pixels again.
    auto later = Sprite::create("red16.png");
    EXPECT_NE(later->getTexture(), own->getTexture());
    EXPECT_EQ(later->getTexture()->pixels(), ownPixels);
    EXPECT_EQ(own->getTexture()->pixels(), ownPixels);
    EXPECT_EQ(reduced->getTexture()->pixels(), reducedPixels);
    EXPECT_EQ(ownTwice->getTexture(), own->getTexture());
    EXPECT_TRUE(logs_.empty());
}

// A popup's veil is one colour throughout: on the GPU a single texel of it draws the same picture
// as the whole image. Anything with a second colour, even one pixel, goes up as it is.
TEST_F(TextureCacheTest, AnImageOfOneColourIsUploadedAsOneTexelAndDrawsTheSame) {
    const eng::Color4B veil{0, 0, 0, 158};
    writePng(dir_.file("stripes.png"), 64, 64, [](int x, int) { return x % 8 < 4 ? kRed : kWhite; });
    writeSolid(dir_.file("veil.png"), 40, 30, veil);
    writePng(dir_.file("speck.png"), 40, 30,
             [&](int x, int y) { return x == 33 && y == 21 ? kGreen : veil; });
    // One colour on a transparent canvas: what it keeps has the transparent margin around it.
    writePng(dir_.file("framed.png"), 40, 30, [&](int x, int y) {
        return x >= 5 && x < 35 && y >= 5 && y < 25 ? veil : eng::Color4B{0, 0, 0, 0};
    });
    struct Case {
        const char* file;
        size_t wantBytes;  // of its upload
    } cases[] = {
        {"veil.png", 4},
        {"speck.png", 40 * 30 * 4},
        {"framed.png", 40 * 30 * 4},  // the software renderer draws a trimmed image from the whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto picture = [&](bool shrink, size_t& bytes) {
            TextureCache::get().clear();
            renderer_.reset();
            renderer_ = eng::SdlRenderer::createOffscreen(64, 64);
            renderer_->setShrinksOneColourImages(shrink);
            auto root = eng::Node::create();
            auto back = Sprite::create("stripes.png");
            back->setPosition(32, 32);
            root->addChild(back);
            const size_t backBytes = 64 * 64 * 4;
            auto top = Sprite::create(c.file);
            top->setPosition(30, 34);
            top->setScale(1.3f, 1.1f);
            top->setOpacity(200);
            root->addChild(top);
            render(root);
            bytes = renderer_->uploadedBytes() - backBytes;
            std::vector<eng::Color4B> seen;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) seen.push_back(px(x, y));
            return seen;
        };
        size_t shrunk = 0, kept = 0;
        const auto small = picture(true, shrunk), whole = picture(false, kept);
        EXPECT_EQ(shrunk, c.wantBytes);
        EXPECT_GE(kept, c.wantBytes);
        ASSERT_EQ(small.size(), whole.size());
        int differ = 0;
        for (size_t i = 0; i < small.size(); ++i) differ += small[i] == whole[i] ? 0 : 1;
        EXPECT_EQ(differ, 0);
    }
    // What the renderer holds goes with the images.
    TextureCache::get().clear();
    EXPECT_EQ(renderer_->uploadedBytes(), 0u);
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

// Images loaded while a ParallelDecodeScope lives decode on workers; what the game sees must not
// change: the same sizes at once, the same pixels (trimmed the same), the same failures.
class ParallelDecodeTest : public TextureCacheTest {
protected:
    static constexpr int kImages = 24;
    static std::string name(int i) { return "p" + std::to_string(i) + ".png"; }
    void SetUp() override {
        TextureCacheTest::SetUp();
        // Each a small picture somewhere on a larger transparent canvas, so trimming shows too;
        // every fourth one fills its canvas and stays whole.
        for (int i = 0; i < kImages; ++i) {
            const int w = 40 + 7 * i, h = 30 + 5 * i;
            const bool whole = i % 4 == 0;
            writePng(dir_.file(name(i)), w, h, [&](int x, int y) {
                const bool in = whole || (x >= i && x < i + 12 && y >= 2 * i % h && y < 2 * i % h + 9);
                return in ? eng::Color4B{uint8_t(x * 5), uint8_t(y * 3), uint8_t(i * 10), uint8_t(200 + i)}
                          : eng::Color4B{0, 0, 0, 0};
            });
        }
    }
    struct Seen {
        int w, h;
        eng::Rect stored, bounds;
        std::vector<uint8_t> px;
    };
    static Seen look(const eng::Texture* t) {
        return {t->width(), t->height(), t->stored(), t->visibleBounds(), t->pixels()};
    }
};

TEST_F(ParallelDecodeTest, GivesTheSameTexturesAsDecodingInTurn) {
    std::vector<Seen> inTurn;
    for (int i = 0; i < kImages; ++i) inTurn.push_back(look(TextureCache::get().load(name(i))));
    TextureCache::get().clear();

    std::vector<eng::Ref<Sprite>> sprites;
    {
        eng::ParallelDecodeScope scope;
        for (int i = 0; i < kImages; ++i) {
            sprites.push_back(Sprite::create(name(i)));
            // The size is known before the pixels are.
            EXPECT_EQ(sprites.back()->getContentSize(),
                      eng::Size(float(inTurn[size_t(i)].w), float(inTurn[size_t(i)].h)));
        }
        // Read in the middle of the scope: the reader waits for that one image.
        const Seen early = look(sprites[5]->getTexture());
        EXPECT_EQ(early.px, inTurn[5].px);
        EXPECT_EQ(early.stored, inTurn[5].stored);
    }
    for (int i = 0; i < kImages; ++i) {
        const eng::Texture* t = sprites[size_t(i)]->getTexture();
        ASSERT_NE(t, nullptr) << i;
        EXPECT_TRUE(t->decoded()) << i;
        const Seen got = look(t);
        const Seen& want = inTurn[size_t(i)];
        EXPECT_EQ(got.stored, want.stored) << i;
        EXPECT_EQ(got.bounds, want.bounds) << i;
        EXPECT_EQ(got.px, want.px) << i;
        EXPECT_EQ(TextureCache::get().find(name(i)), t) << i;
    }
    EXPECT_TRUE(inTurn[1].stored.size.width < float(inTurn[1].w));  // the fixture trims
    // And they draw as the ones decoded in turn do.
    auto drawn = [&](eng::Ref<Sprite> s) {
        auto root = eng::Node::create();
        s->setPosition(20, 20);
        root->addChild(s);
        render(root);
        return at(20.5f, 20.5f);
    };
    const eng::Color4B fromScope = drawn(sprites[0]);
    TextureCache::get().clear();
    EXPECT_TRUE(near(fromScope, drawn(Sprite::create(name(0))), 0));
}

TEST_F(ParallelDecodeTest, ABodyThatDoesNotDecodeIsReportedOnceAndShowsNothing) {
    // A sound header over a cut-off image body: only decoding the body finds the fault.
    writePng(dir_.file("noisy.png"), 64, 64, [](int x, int y) {
        return eng::Color4B{uint8_t(x * 37 + y * 11), uint8_t(x * y), uint8_t(y * 53), 255};
    });
    const auto full = std::filesystem::file_size(dir_.file("noisy.png"));
    std::filesystem::resize_file(dir_.file("noisy.png"), full * 6 / 10);

    eng::Ref<Sprite> cut, good;
    {
        eng::ParallelDecodeScope scope;
        cut = Sprite::create("noisy.png");
        good = Sprite::create(name(3));
        EXPECT_EQ(cut->getContentSize(), eng::Size(64, 64));
        logs_.clear();
        eng::Trace::get().clear();
    }
    EXPECT_TRUE(traced("\"ev\":\"asset-error\"") && traced("noisy.png"));
    EXPECT_EQ(logs_.size(), 1u);
    EXPECT_EQ(cut->getTexture()->visibleBounds(), eng::Rect());
    EXPECT_GT(good->getTexture()->visibleBounds().size.width, 0.f);
    // Not kept: the next load tries again and gives nothing, as outside a scope (a file's error
    // is reported once).
    EXPECT_EQ(TextureCache::get().find("noisy.png"), nullptr);
    logs_.clear();
    EXPECT_EQ(Sprite::create("noisy.png")->getTexture(), nullptr);
    EXPECT_TRUE(logs_.empty());
    auto root = eng::Node::create();
    root->addChild(cut);
    render(root);  // drawing it is harmless
}

TEST_F(ParallelDecodeTest, TexturesDroppedOrClearedBeforeTheirPixelsCome) {
    eng::ParallelDecodeScope outer;
    {
        eng::ParallelDecodeScope inner;  // inside a scope: adds nothing, ends nothing
        for (int i = 0; i < kImages; ++i) Sprite::create(name(i));  // dropped at once
        TextureCache::get().releaseUnused();
        TextureCache::get().clear();
    }
    auto s = Sprite::create(name(2));
    EXPECT_FALSE(s->getTexture()->decoded());  // still the outer scope's
    outer.finish();
    EXPECT_TRUE(s->getTexture()->decoded());
    EXPECT_GT(s->getTexture()->visibleBounds().size.width, 0.f);
    outer.finish();  // twice is harmless
    // After the scope, loads decode in turn again.
    TextureCache::get().clear();
    EXPECT_TRUE(Sprite::create(name(4))->getTexture()->decoded());
}

}  // namespace
}  // namespace rtest
