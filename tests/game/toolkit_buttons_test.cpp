// The screens' shared button kit: the bounding-box hit test, the press pulse and the guard that
// keeps a button's ready or busy state in its opacity.
#include <gtest/gtest.h>

#include "eng/sprite.h"
#include "toolkit/buttons.h"

namespace {

TEST(ButtonGuard, ReadyThenBusyUntilMadeReadyAgain) {
    for (const ButtonStates states : {kButtonStates, kTitleButtonStates}) {
        SCOPED_TRACE(int(states.ready));
        eng::Ref<eng::Sprite> button = eng::Sprite::createEmpty();
        button->setOpacity(states.ready);
        EXPECT_TRUE(isButtonReady(button.get(), states));
        EXPECT_TRUE(claimButton(button.get(), states));
        EXPECT_EQ(button->getOpacity(), states.busy);
        // A second press on the busy button does nothing.
        EXPECT_FALSE(claimButton(button.get(), states));
        EXPECT_EQ(button->getOpacity(), states.busy);
        setButtonReady(button.get(), states);
        EXPECT_TRUE(claimButton(button.get(), states));
    }
    // The title buttons start at full opacity and are not ready until their entry ends.
    eng::Ref<eng::Sprite> title = eng::Sprite::createEmpty();
    EXPECT_FALSE(claimButton(title.get(), kTitleButtonStates));
    EXPECT_EQ(title->getOpacity(), 255);
    EXPECT_FALSE(claimButton(nullptr));
    EXPECT_FALSE(isButtonReady(nullptr));
    setButtonReady(nullptr);  // harmless
}

TEST(ButtonHit, BoundingBoxWithItsEdgeAndNoNode) {
    eng::Ref<eng::Sprite> button = eng::Sprite::createEmpty();
    button->setContentSize({100.f, 40.f});
    button->setPosition({200.f, 300.f});  // anchor (0.5, 0.5): the box is 150..250 x 280..320
    struct Case {
        eng::Vec2 at;
        bool inside;
    };
    for (const Case c : {Case{{200, 300}, true}, Case{{150, 280}, true}, Case{{250, 320}, true},
                         Case{{149.9f, 300}, false}, Case{{200, 320.1f}, false}}) {
        EXPECT_EQ(hits(button.get(), c.at), c.inside) << c.at.x << ", " << c.at.y;
    }
    EXPECT_FALSE(hits(nullptr, {0, 0}));
}

}  // namespace
