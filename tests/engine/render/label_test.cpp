// Labels: text size, line breaks, outline, fallback fonts.
#include "eng/label.h"

#include <sys/stat.h>

#include "eng/log.h"
#include "render_fixture.h"

namespace rtest {
namespace {

using eng::Label;

class LabelTest : public RenderTest {
protected:
    // Counts pixels of the surface near a colour.
    int count(eng::Color4B c, int tol = 40) {
        int n = 0;
        for (int y = 0; y < renderer_->height(); ++y)
            for (int x = 0; x < renderer_->width(); ++x)
                if (near(px(x, y), c, tol)) ++n;
        return n;
    }
};

TEST_F(LabelTest, ContentSizeFollowsTheText) {
    auto a = Label::createWithSystemFont("Hi", "Arial", 20);
    const eng::Size one = a->getContentSize();
    EXPECT_GT(one.width, 0.f);
    EXPECT_GT(one.height, 15.f);
    EXPECT_EQ(a->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    a->setString("Hi there");
    EXPECT_GT(a->getContentSize().width, one.width);
    EXPECT_EQ(a->getContentSize().height, one.height);
    a->setString("Hi\nthere");
    EXPECT_GT(a->getContentSize().height, one.height * 1.8f);
    EXPECT_EQ(a->getString(), "Hi\nthere");
    a->setString("");
    EXPECT_EQ(a->getContentSize(), eng::Size(0, 0));
    EXPECT_EQ(a->getTexture(), nullptr);
    // A width wraps at spaces and fixes the box's width.
    auto wrapped = Label::createWithSystemFont("aaa bbb ccc ddd", "Arial", 20, eng::Size(60, 0));
    EXPECT_EQ(wrapped->getContentSize().width, 60.f);
    EXPECT_GT(wrapped->getContentSize().height, one.height * 2.5f);
    // A bigger font makes a bigger box.
    EXPECT_GT(Label::createWithSystemFont("Hi", "Arial", 40)->getContentSize().height, one.height * 1.8f);
}

TEST_F(LabelTest, OutlineSurroundsTheTextInItsColour) {
    auto root = eng::Node::create();
    auto l = Label::createWithSystemFont("HH", "DejaVu Sans Bold", 30);
    l->setTextColor(kWhite);
    const eng::Size plain = l->getContentSize();
    l->enableOutline(kRed, 3);
    EXPECT_EQ(l->getContentSize().width, plain.width + 6);
    l->setPosition(32, 32);
    root->addChild(l);
    render(root);
    EXPECT_GT(count(kWhite, 30), 40);
    EXPECT_GT(count(kRed, 30), 40);
    // The label is centred on its position: its box straddles the middle of the surface.
    const eng::Rect bb = l->getBoundingBox();
    EXPECT_NEAR(bb.midX(), 32.f, 0.01f);
    EXPECT_NEAR(bb.midY(), 32.f, 0.01f);
}

TEST_F(LabelTest, GlowAndShadowAddColouredPixels) {
    auto root = eng::Node::create();
    auto l = Label::createWithSystemFont("O", "Arial", 30);
    l->setTextColor(kWhite);
    l->enableShadow(kBlue, eng::Vec2(3, -3), 2);
    l->enableGlow(kGreen);
    l->setPosition(32, 32);
    root->addChild(l);
    render(root);
    EXPECT_GT(count(kWhite, 30), 20);
    EXPECT_GT(count(eng::Color4B{0, 255, 0, 255}, 120) + count(eng::Color4B{0, 0, 255, 255}, 120), 20);
}

// The picture is made when the label is drawn, from whatever it was told last.
TEST_F(LabelTest, DrawnPictureFollowsTheLatestSettings) {
    auto root = eng::Node::create();
    auto l = Label::createWithSystemFont("HH", "DejaVu Sans Bold", 30);
    l->setTextColor(kWhite);
    l->setPosition(32, 32);
    root->addChild(l);
    render(root);
    EXPECT_GT(count(kWhite, 30), 40);
    EXPECT_EQ(count(kRed, 30), 0);
    // Changed after a draw, with the fonts closed in between: the next draw shows the change.
    l->setTextColor(kRed);
    Label::releaseFonts();
    render(root);
    EXPECT_EQ(count(kWhite, 30), 0);
    EXPECT_GT(count(kRed, 30), 40);
    // A size given by hand after the set-up stays through the first draw.
    auto sized = Label::createWithSystemFont("HH", "DejaVu Sans Bold", 30);
    sized->enableOutline(kGreen, 2);
    sized->setContentSize(eng::Size(10, 10));
    auto other = eng::Node::create();
    other->addChild(sized);
    render(other);
    EXPECT_EQ(sized->getContentSize(), eng::Size(10, 10));
    ASSERT_NE(sized->getTexture(), nullptr);
    EXPECT_GT(sized->getTexture()->width(), 10);
}

// The labels' pictures are images a screen holds (on the GPU in a window): counted from the draw
// that paints them until the label lets them go, once each, at the size painted.
TEST_F(LabelTest, HeldImageBytesCountEachPaintedPictureUntilItGoes) {
    const size_t before = Label::heldImageBytes();
    auto root = eng::Node::create();
    auto a = Label::createWithSystemFont("Hello", "DejaVu Sans", 20);
    auto b = Label::createWithSystemFont("HH", "DejaVu Sans Bold", 30);
    b->enableOutline(kGreen, 2);
    root->addChild(a);
    root->addChild(b);
    EXPECT_EQ(Label::heldImageBytes(), before) << "nothing painted before the first draw";
    render(root);
    auto bytesOf = [](const Label& l) {
        return size_t(l.getTexture()->pixelWidth()) * size_t(l.getTexture()->pixelHeight()) * 4u;
    };
    ASSERT_NE(a->getTexture(), nullptr);
    ASSERT_NE(b->getTexture(), nullptr);
    EXPECT_EQ(Label::heldImageBytes(), before + bytesOf(*a) + bytesOf(*b));
    render(root);
    EXPECT_EQ(Label::heldImageBytes(), before + bytesOf(*a) + bytesOf(*b))
        << "a second draw paints nothing new";
    // A longer text is a new, larger picture in place of the old one.
    a->setString("Hello, hello");
    render(root);
    EXPECT_EQ(Label::heldImageBytes(), before + bytesOf(*a) + bytesOf(*b));
    a->setString("");
    EXPECT_EQ(Label::heldImageBytes(), before + bytesOf(*b));
    root->removeChild(b.get());
    b = nullptr;
    EXPECT_EQ(Label::heldImageBytes(), before);
}

TEST_F(LabelTest, MissingFontFallsBackWithOneErrorLine) {
    std::vector<std::string> logs;
    eng::setLogSink([&](eng::LogPriority, std::string_view, std::string_view m) { logs.emplace_back(m); });
    auto l = Label::createWithTTF("Hello", "no such font.ttf", 24);
    eng::setLogSink(nullptr);
    EXPECT_GT(l->getContentSize().width, 0.f);
    EXPECT_TRUE(traced("asset-error") && traced("no such font.ttf"));
    EXPECT_GE(logs.size(), 1u);
    // A file that is no font at all also falls back.
    writeSolid(dir_.file("fake.ttf"), 4, 4, kRed);
    auto f = Label::createWithTTF("Hello", "fake.ttf", 24);
    EXPECT_GT(f->getContentSize().width, 0.f);
}

// Whatever sits in place of a pack's font (a FIFO no one writes to, a folder) is refused at once
// and the label falls back to the default font: opening it must neither block nor be mistaken
// for a font.
TEST_F(LabelTest, NonRegularFileInPlaceOfAFontFallsBackWithoutBlocking) {
    ASSERT_EQ(mkfifo(dir_.file("fifo.ttf").c_str(), 0644), 0);
    std::filesystem::create_directory(dir_.file("folder.ttf"));
    for (const char* name : {"fifo.ttf", "folder.ttf"}) {
        SCOPED_TRACE(name);
        eng::Trace::get().clear();
        auto l = Label::createWithTTF("Hello", name, 24);
        render(l);
        EXPECT_GT(l->getContentSize().width, 0.f);
        EXPECT_TRUE(traced("asset-error") && traced(name));
    }
}

TEST_F(LabelTest, AlignmentPlacesShortLinesInsideTheBox) {
    // Two lines, the second short: left alignment leaves the second line's right end empty.
    auto ink = [&](eng::HAlign h) {
        auto root = eng::Node::create();
        auto l = Label::createWithSystemFont("WWWW\nW", "Arial", 14, eng::Size(), h);
        l->setAnchorPoint(eng::Vec2(0, 0));
        l->setPosition(0, 0);
        root->addChild(l);
        render(root);
        const int w = int(l->getContentSize().width);
        // Lowest text row band: the second line. Where is its ink, left or right third?
        int left = 0, right = 0;
        for (int y = 50; y < 64; ++y)
            for (int x = 0; x < w && x < 64; ++x) {
                if (px(x, y).r <= 128) continue;
                if (x < w / 3) ++left;
                if (x >= 2 * w / 3) ++right;
            }
        return std::make_pair(left, right);
    };
    auto [ll, lr] = ink(eng::HAlign::Left);
    auto [rl, rr] = ink(eng::HAlign::Right);
    EXPECT_GT(ll, 0);
    EXPECT_EQ(lr, 0);
    EXPECT_EQ(rl, 0);
    EXPECT_GT(rr, 0);
}

}  // namespace
}  // namespace rtest
