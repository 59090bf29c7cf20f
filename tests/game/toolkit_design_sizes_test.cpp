// The design sizes the layout and the physics fall back to: the table is the pack's own sizes, a
// size is kept while it is plausible and replaced (with a log line) when it is not.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "eng/sprite.h"
#include "eng/texture.h"
#include "eng/widgets.h"
#include "support/game_fixture.h"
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

// A sprite or button from the table whose image is missing takes the design's size, so what is
// placed in it stays put; an image outside the table keeps its own size.
TEST_F(DesignSizeTest, MissingImageInTheTableTakesTheDesignsSize) {
    auto root = eng::Node::create();
    eng::Ref<eng::Sprite> missing = eng::Sprite::create("V1Panel.png-gone");
    EXPECT_EQ(keepDesignSize(missing.get()).width, 0.f);  // not in the table under that name
    eng::Sprite* tub = Gen.GetSprite(root.get(), 1.f, "V1Bath1B.png", {0, 0}, 0);
    EXPECT_EQ(tub->getContentSize().width, 340.f);

    eng::Ref<eng::Sprite> lost = eng::Sprite::createEmpty();
    lost->setImage("V1Panel.png");  // the real one: unchanged
    EXPECT_EQ(keepDesignSize(lost.get()).width, 364.f);
    lost->setContentSize({0.f, 0.f});
    const eng::Size kept = keepDesignSize(lost.get());
    EXPECT_EQ(kept.width, 364.f);
    EXPECT_EQ(kept.height, 260.f);
    EXPECT_EQ(lost->getContentSize().width, 364.f);

    eng::Ref<eng::Button> card = eng::Button::create("LSBack.png", "", "");
    card->setContentSize({1.f, 1.f});
    keepDesignSize(card.get(), "LSBack.png");
    EXPECT_EQ(card->getContentSize().width, 276.f);
    EXPECT_EQ(card->getContentSize().height, 360.f);
    EXPECT_EQ(card->getImage()->getPosition(), eng::Vec2(138.f, 180.f));
}

}  // namespace
