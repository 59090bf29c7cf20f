// The design sizes the layout and the physics fall back to: the table is the pack's own sizes, a
// size is kept while it is plausible and replaced (with a log line) when it is not.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "eng/assets.h"
#include "eng/sprite.h"
#include "eng/sprite_actions.h"
#include "eng/texture.h"
#include "eng/widgets.h"
#include "support/game_fixture.h"
#include "temp_dir.h"
#include "toolkit/design_sizes.h"
#include "toolkit/generator_class2.h"

namespace {

using DesignSizeTest = GameTest;

TEST_F(DesignSizeTest, TableHoldsThePacksOwnSizes) {
    ASSERT_GE(designSizedImages().size(), 20u);
    for (std::string_view file : designSizedImages()) {
        SCOPED_TRACE(std::string(file));
        const eng::Texture* t = eng::TextureCache::get().load(file);
        ASSERT_NE(t, nullptr);
        const auto design = designSizeOf(file);
        ASSERT_TRUE(design.has_value());
        EXPECT_EQ(float(t->width()), design->width);
        EXPECT_EQ(float(t->height()), design->height);
    }
    EXPECT_FALSE(designSizeOf("V1Bubble.plist").has_value());
}

TEST_F(DesignSizeTest, OnlyAPlausibleSizeIsKept) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const eng::Size design{200.f, 50.f};
    struct Case {
        eng::Size art;
        bool kept;
    } cases[] = {
        {{200.f, 50.f}, true},   {{100.f, 25.f}, true}, {{400.f, 100.f}, true}, {{210.f, 48.f}, true},
        {{0.f, 0.f}, false},     {{1.f, 1.f}, false},   {{99.f, 50.f}, false},  {{200.f, 101.f}, false},
        {{-200.f, 50.f}, false}, {{kNaN, 50.f}, false}, {{200.f, kInf}, false}, {{1e6f, 1e6f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.art.width) + " x " + std::to_string(c.art.height));
        const size_t logsBefore = logLines().size();
        const eng::Size got = plausibleSize(c.art, design, "V9PipeB3.png");
        if (c.kept) {
            EXPECT_EQ(got.width, c.art.width);
            EXPECT_EQ(got.height, c.art.height);
            EXPECT_EQ(logLines().size(), logsBefore);
        } else {
            EXPECT_EQ(got.width, design.width);
            EXPECT_EQ(got.height, design.height);
            ASSERT_EQ(logLines().size(), logsBefore + 1);
            EXPECT_NE(logLines().back().find("V9PipeB3.png"), std::string::npos) << logLines().back();
        }
    }
}

// Every sprite (and button) showing an image of the table, made or changed in any way, is laid
// out at the design's size when its image is missing; other images keep their own size.
TEST_F(DesignSizeTest, SpritesOfTheTableAreLaidOutAtTheDesignsSizeWhateverTheirImage) {
    TempDir pack;
    eng::Assets::setRoot(pack.path());  // an empty pack: every image is missing
    const eng::Size panel{364.f, 260.f};
    eng::Ref<eng::Sprite> made = eng::Sprite::create("V1Panel.png");
    EXPECT_EQ(made->getContentSize(), panel);
    eng::Ref<eng::Sprite> changed = eng::Sprite::createEmpty();
    changed->setImage("V1Panel.png");
    EXPECT_EQ(changed->getContentSize(), panel);
    auto root = eng::Node::create();
    EXPECT_EQ(Gen.GetSprite(root.get(), 1.f, "V9PipeB3.png", {0, 0}, 0)->getContentSize(),
              eng::Size(200.f, 50.f));
    eng::Ref<eng::Button> card = eng::Button::create("LSBack.png", "", "");
    EXPECT_EQ(card->getContentSize(), eng::Size(276.f, 360.f));
    // A frame of an animation that is missing keeps the banner's size.
    eng::Ref<eng::Sprite> banner = eng::Sprite::createEmpty();
    eng::ActionPtr frames = eng::frameAnimation({"LSNameAn2.png"}, 0.1);
    frames->start(banner.get());
    frames->step(0.05);
    EXPECT_EQ(banner->getContentSize(), eng::Size(250.f, 80.f));
    EXPECT_EQ(eng::Sprite::create("V1Bubble.plist")->getContentSize(), eng::Size(0.f, 0.f));
    eng::Assets::setRoot(FLORIMBO_ASSET_DIR);
}

}  // namespace
