// The toolkit's node factories: sprites in all their forms, centres, skeletons, bars and labels.
#include <functional>
#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/scene.h"
#include "support/game_fixture.h"
#include "toolkit/generator_class2.h"

namespace {

// Where a sprite with an image goes when no position is given. The forms without an image stay at
// the origin instead.
constexpr eng::Vec2 kHidden{100000.f, 100000.f};

class FactoryTest : public GameTest {
protected:
    // googletest builds a new fixture for each test, so every test starts with an empty parent. It
    // belongs to no scene unless the test puts it in one.
    eng::Ref<eng::Layer> parent = eng::Layer::create();
};

// One way of calling GetSprite with the values it must produce, including the defaults for
// arguments left out. The parent is a parameter of make so that the same call can be repeated with
// null.
struct SpriteForm {
    const char* name;
    std::function<eng::Sprite*(eng::Node*)> make;
    // Empty for the forms that create a sprite without an image.
    std::string image;
    int z;
    float scale;
    eng::Vec2 position;
    uint8_t opacity;
};

TEST_F(FactoryTest, GetSpriteForms) {
    const eng::Vec2 p{120.f, 340.f};
    // The argument types choose the overload: a float after the parent is a scale, a Vec2 a
    // position and a string a file. The lambdas hold p by reference, which works because they do
    // not outlive this test.
    const std::vector<SpriteForm> forms = {
        {"scale file pos z", [&](eng::Node* n) { return Gen.GetSprite(n, 0.5f, "Indication.png", p, 7); },
         "Indication.png", 7, 0.5f, p, 255},
        {"scale file pos", [&](eng::Node* n) { return Gen.GetSprite(n, 2.0f, "Indication.png", p); },
         "Indication.png", 0, 2.0f, p, 255},
        {"scale file", [&](eng::Node* n) { return Gen.GetSprite(n, 1.5f, "Indication.png"); },
         "Indication.png", 0, 1.5f, kHidden, 255},
        {"scale file pos z opacity",
         [&](eng::Node* n) { return Gen.GetSprite(n, 0.75f, "Indication.png", p, -3, 120); },
         "Indication.png", -3, 0.75f, p, 120},
        {"file", [&](eng::Node* n) { return Gen.GetSprite(n, "Indication.png"); }, "Indication.png", 0, 1.f,
         kHidden, 255},
        {"empty scale pos z", [&](eng::Node* n) { return Gen.GetSprite(n, 3.0f, p, 4); }, "", 4, 3.0f, p,
         255},
        {"empty pos", [&](eng::Node* n) { return Gen.GetSprite(n, p); }, "", 0, 1.f, p, 255},
        {"empty scale", [&](eng::Node* n) { return Gen.GetSprite(n, 0.25f); }, "", 0, 0.25f, {}, 255},
        {"empty", [&](eng::Node* n) { return Gen.GetSprite(n); }, "", 0, 1.f, {}, 255},
    };
    for (const SpriteForm& f : forms) {
        SCOPED_TRACE(f.name);
        // A new holder for each form, so that a child count of one proves the call added its
        // sprite exactly once.
        eng::Ref<eng::Layer> holder = eng::Layer::create();
        eng::Sprite* s = f.make(holder.get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent(), holder.get());
        ASSERT_EQ(holder->getChildrenCount(), 1u);
        EXPECT_EQ(s->getImageFile(), f.image);
        EXPECT_EQ(s->getLocalZOrder(), f.z);
        // Both axes are read, so a form that scales only one of them is caught.
        EXPECT_EQ(s->getScaleX(), f.scale);
        EXPECT_EQ(s->getScaleY(), f.scale);
        EXPECT_EQ(s->getPosition(), f.position);
        EXPECT_EQ(s->getOpacity(), f.opacity);
        if (f.image.empty()) {
            EXPECT_EQ(s->getContentSize(), eng::Size(0, 0));
        }
        // Null parents give nothing rather than a sprite nobody holds.
        EXPECT_EQ(f.make(nullptr), nullptr);
    }
}

TEST_F(FactoryTest, OpacityIsClampedToAByte) {
    // Cut down to a byte without clamping, 300 would become 44 and -5 would become 251: a nearly
    // clear sprite and a nearly solid one.
    EXPECT_EQ(Gen.GetSprite(parent.get(), 1.f, "Indication.png", {}, 0, 300)->getOpacity(), 255);
    EXPECT_EQ(Gen.GetSprite(parent.get(), 1.f, "Indication.png", {}, 0, -5)->getOpacity(), 0);
}

TEST_F(FactoryTest, LaterSpritesOfTheSameZDrawAfterEarlierOnes) {
    eng::Sprite* a = Gen.GetSprite(parent.get(), 1.f, "Indication.png", {}, 2);
    eng::Sprite* b = Gen.GetSprite(parent.get(), 1.f, "Indication.png", {}, 2);
    // Added last but with the lowest z, so it must move ahead of the two others, while a and b
    // keep the order they were added in.
    eng::Sprite* under = Gen.GetSprite(parent.get(), 1.f, "Indication.png", {}, 1);
    // Read with no frame run in between, so the order must already be right when the children are
    // asked for.
    const auto& kids = parent->getChildren();
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0].get(), under);
    EXPECT_EQ(kids[1].get(), a);
    EXPECT_EQ(kids[2].get(), b);
}

TEST_F(FactoryTest, GetCenterIsHalfTheContentSizeWhateverTheTransform) {
    eng::Sprite* s = Gen.GetSprite(parent.get());
    // The sprite has no image and so starts at zero size; setting one gives a known centre of
    // (100, 50).
    s->setContentSize({200.f, 100.f});
    for (const eng::Vec2 anchor : {eng::Vec2(0.5f, 0.5f), eng::Vec2(0.f, 0.f), eng::Vec2(1.f, 0.2f)}) {
        for (const float scale : {1.f, 0.3f, 4.f}) {
            s->setAnchorPoint(anchor);
            s->setScale(scale);
            // Far from the origin on purpose: if the position leaked into the result, the centre
            // would be plainly wrong.
            s->setPosition({-750.f, 12345.f});
            EXPECT_EQ(Gen.GetCenter(s), eng::Vec2(100.f, 50.f));
        }
    }
    // From the image: Indication.png is 90 x 110.
    EXPECT_EQ(Gen.GetCenter(Gen.GetSprite(parent.get(), "Indication.png")), eng::Vec2(45.f, 55.f));
    // Null gives the origin, the same answer as a sprite of zero size.
    EXPECT_EQ(Gen.GetCenter(nullptr), eng::Vec2(0.f, 0.f));
}

TEST_F(FactoryTest, ProgressBarsStartEmptyWithTheBackgroundBehind) {
    // Midpoint and rate tell the two kinds apart: a vertical bar changes in y alone from the
    // middle of its bottom edge, a horizontal one in x alone from the middle of its left edge.
    struct Case {
        const char* name;
        std::function<eng::ProgressBar*()> make;
        eng::Vec2 midpoint, rate;
        bool background;
    };
    const eng::Vec2 p{200.f, 300.f};
    // All four bars share this parent, so the checks look at each bar's own children and not at
    // the parent's count.
    eng::Node* n = parent.get();
    const std::vector<Case> cases = {
        {"vertical",
         [&] { return Gen.GetVerticalProgress(n, 0.9f, "Cmn_ProgressB.png", "Cmn_ProgressF.png", p); },
         {0.5f, 0.f},
         {0.f, 1.f},
         true},
        {"horizontal",
         [&] { return Gen.GetHorizontalProgress(n, 0.9f, "Cmn_ProgressB.png", "Cmn_ProgressF.png", p); },
         {0.f, 0.5f},
         {1.f, 0.f},
         true},
        {"vertical bar only",
         [&] { return Gen.GetVerticalProgress(n, 0.9f, "Cmn_ProgressF.png", p); },
         {0.5f, 0.f},
         {0.f, 1.f},
         false},
        {"horizontal bar only",
         [&] { return Gen.GetHorizontalProgress(n, 0.9f, "Cmn_ProgressF.png", p); },
         {0.f, 0.5f},
         {1.f, 0.f},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::ProgressBar* bar = c.make();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getParent(), n);
        EXPECT_EQ(bar->getLocalZOrder(), 0);
        EXPECT_EQ(bar->getPercentage(), 0.f);
        EXPECT_EQ(bar->getMidpoint(), c.midpoint);
        EXPECT_EQ(bar->getBarChangeRate(), c.rate);
        EXPECT_EQ(bar->getPosition(), p);
        EXPECT_EQ(bar->getScale(), 0.9f);
        ASSERT_NE(bar->getSprite(), nullptr);
        // In the forms with two images the background file comes first and the fill second;
        // swapped arguments would show up here.
        EXPECT_EQ(bar->getSprite()->getImageFile(), "Cmn_ProgressF.png");
        if (!c.background) {
            // With a single image there must be no background child at all, and the checks below
            // would have nothing to look at.
            EXPECT_EQ(bar->getChildrenCount(), 0u);
            continue;
        }
        ASSERT_EQ(bar->getChildrenCount(), 1u);
        auto* back = dynamic_cast<eng::Sprite*>(bar->getChildren()[0].get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getImageFile(), "Cmn_ProgressB.png");
        // A negative z puts the background behind the bar that owns it.
        EXPECT_EQ(back->getLocalZOrder(), -1);
        // A child's position is in the bar's own coordinates, so the bar's centre is half its
        // unscaled size: 44 / 2 = 22 and 360 / 2 = 180, whatever the 0.9 scale.
        EXPECT_EQ(back->getPosition(), Gen.GetCenter(bar));
        EXPECT_EQ(Gen.GetCenter(bar), eng::Vec2(22.f, 180.f));  // the 44 x 360 fill
    }
}

TEST_F(FactoryTest, SkeletonIsCreatedPlayingItsAnimationInALoop) {
    // The parent has to be in the running scene, or the driver's time would not reach the
    // skeleton.
    eng::Ref<eng::Scene> scene = eng::wrapInScene(parent.get());
    eng::Director::get().runWithScene(scene);
    driver->frames(1);
    eng::SkeletonNode* hero =
        Gen.GetSpineAnimation(parent.get(), 0.6f, "VTQ250122_main", {395, 145}, "Fluit_idle");
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->isLoaded());
    EXPECT_EQ(hero->getParent(), parent.get());
    EXPECT_EQ(hero->getLocalZOrder(), 0);
    EXPECT_EQ(hero->getScale(), 0.6f);
    EXPECT_EQ(hero->getPosition(), eng::Vec2(395, 145));
    EXPECT_EQ(hero->currentAnimation(0), "Fluit_idle");
    const float length = hero->animationDuration("Fluit_idle");
    // A length of zero would make the wait below zero as well, and the loop check would prove
    // nothing.
    ASSERT_GT(length, 0.f);
    // Two and a half lengths carry it past two ends and into the middle of the third round.
    driver->seconds(length * 2.5);
    EXPECT_EQ(hero->currentAnimation(0), "Fluit_idle");
}

// A failed load still returns a node, attached and placed as asked, so callers can go on using the
// pointer; isLoaded is what tells the difference.
TEST_F(FactoryTest, MissingSkeletonGivesAnEmptyNodeStillAttached) {
    eng::SkeletonNode* none = Gen.GetSpineAnimation(parent.get(), 1.f, "NoSuchSkeleton", {1, 2}, "idle");
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isLoaded());
    EXPECT_EQ(none->getParent(), parent.get());
    EXPECT_EQ(none->getPosition(), eng::Vec2(1, 2));
}

TEST_F(FactoryTest, Labels) {
    const eng::Color3B colour{120, 73, 44};
    eng::Label* ttf = Gen.createLabel(parent.get(), "37 %", "ARCO for OSX.ttf", {384, 190}, 50.f, colour, 6);
    eng::Label* sys = Gen.createLabelSystem(parent.get(), "Hello", "Arial", {10, 20}, 24.f, colour, -2);
    // These checks hold for both kinds of label; text, place and z differ and are checked one by
    // one below.
    for (eng::Label* l : {ttf, sys}) {
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getParent(), parent.get());
        EXPECT_EQ(l->getColor(), colour);
    }
    EXPECT_EQ(ttf->getString(), "37 %");
    EXPECT_EQ(ttf->getPosition(), eng::Vec2(384, 190));
    EXPECT_EQ(ttf->getLocalZOrder(), 6);
    EXPECT_EQ(sys->getString(), "Hello");
    EXPECT_EQ(sys->getLocalZOrder(), -2);
    // Sized to the text: a longer text makes a wider label.
    const float shortWidth = ttf->getContentSize().width;
    // The old width was saved first, because the label resizes itself. Only the growth is
    // compared, as exact widths depend on the font.
    ttf->setString("100 % and more");
    EXPECT_GT(ttf->getContentSize().width, shortWidth);
    EXPECT_EQ(Gen.createLabel(nullptr, "x", "ARCO for OSX.ttf", {}, 10.f, colour, 0), nullptr);
}

TEST(ToolkitInstance, IsNeverFreedThroughItsCount) {
    // Held once for good at load; a handle taken and dropped must not delete the static object.
    const uint32_t held = Gen.refCount();
    EXPECT_GE(held, 1u);
    { eng::Ref<eng::Node> handle(&Gen); }
    // The handle added one and gave it back at its closing brace. Had the count started at 0, that
    // release would have brought it to 0 again and deleted an object that was never allocated with
    // new.
    EXPECT_EQ(Gen.refCount(), held);
    // It hangs in no node tree, so no parent holds or releases it.
    EXPECT_EQ(Gen.getParent(), nullptr);
    EXPECT_STREQ(Gen.className(), "GeneratorClass2");
}

}  // namespace
