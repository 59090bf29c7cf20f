// The arcade games' result popup on a bare activity: what the build makes, the opening's timing,
// the hit test in the board's own space (the activity layer is squeezed by the compensation) and
// the feedback of a press.
#include "activities/frame/result_popup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "activities/frame/activity_frame.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"
#include "toolkit/generator_class2.h"

namespace {

// The smallest activity that can carry a popup: a background sprite and whatever
// ResultPopup::build makes from the current options. start() reaches it by its registered name, so
// the tests go through the same way in as a real screen.
class PopupProbeActivity : public ActivityFrame {
public:
    // createScene() takes no arguments, so the options travel through this static. It must be set
    // before the screen starts, because buildContent() reads it while the activity is being built.
    static inline ResultPopup::Options nextOptions;
    static eng::Ref<eng::Scene> createScene() { return sceneOf(new PopupProbeActivity()); }
    const char* className() const override { return "PopupProbeActivity"; }
    ResultPopup popup;

protected:
    eng::Sprite* createBackground() override { return Gen.GetSprite(this, 1.0f, "V1BG1.png", {384, 512}, 0); }
    void buildContent() override { popup = ResultPopup::build(this, nextOptions); }
};
FLORIMBO_SCREEN(PopupProbeActivity);

using Button = ResultPopup::Button;

// Starts the probe with chosen options and turns nodes into screen points. Each test starts its
// own probe and works on its popup, or builds further ones on it.
class ResultPopupTest : public GameTest {
protected:
    // The static outlives the test, so it goes back to the defaults here; otherwise one test's
    // options would stay in place for the next.
    void TearDown() override {
        PopupProbeActivity::nextOptions = {};
        GameTest::TearDown();
    }

    // Gives null when the screen did not start or its scene does not hold exactly one child. The
    // cast relies on that single child being the probe, so callers assert on the result before
    // using it.
    PopupProbeActivity* start(ResultPopup::Options options = {}) {
        PopupProbeActivity::nextOptions = options;
        eng::Scene* scene = startScreen("PopupProbeActivity");
        if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
        return static_cast<PopupProbeActivity*>(scene->getChildren()[0].get());
    }

    // The bounding box is in the parent's space, so the parent does the conversion, not the node
    // itself. Taking the middle of the box gives the visible centre wherever the anchor point is.
    static eng::Vec2 onScreen(const eng::Node* n) {
        const eng::Rect box = n->getBoundingBox();
        return n->getParent()->convertToWorldSpace({box.midX(), box.midY()});
    }
    // Counts exact file names. The totals add up within a test, so a second press is expected to
    // read 2, not 1.
    int count(const std::string& sound) const {
        const auto played = soundsPlayed();
        return int(std::count(played.begin(), played.end(), sound));
    }
};

TEST_F(ResultPopupTest, BuildPutsBackdropAndBoardAtZFiveWithTheButtonsOnTheBoard) {
    struct Case {
        const char* name;
        ResultPopup::Options options;
    };
    // The values are positional: button places, button scale, board opacity, board place, button
    // z. A change in the member order of Options has to be carried into these rows.
    const Case cases[] = {
        {"row, shown, ready board", {ResultPopup::kRow, 1.f, 255, ResultPopup::kCentre, 0}},
        {"raised More, hidden, guarded board", {ResultPopup::kRaisedMore, 0.f, 254, ResultPopup::kCentre, 0}},
        {"row over the pictures", {ResultPopup::kRow, 1.f, 255, ResultPopup::kCentre, 1}},
    };
    PopupProbeActivity* a = start();
    ASSERT_NE(a, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds another popup to the same activity, next to the one buildContent() made.
        // The lookups below therefore go by node pointer, not by name or index.
        const ResultPopup p = ResultPopup::build(a, c.options);
        ASSERT_TRUE(p.built());
        EXPECT_EQ(p.backdrop()->getParent(), a);
        EXPECT_EQ(p.board()->getParent(), a);
        EXPECT_EQ(p.backdrop()->getImageFile(), "BlackBg.png");
        EXPECT_EQ(p.board()->getImageFile(), "V7PopB.png");
        EXPECT_EQ(p.backdrop()->getLocalZOrder(), 5);
        EXPECT_EQ(p.board()->getLocalZOrder(), 5);
        EXPECT_EQ(p.backdrop()->getOpacity(), 0);
        EXPECT_EQ(p.board()->getScale(), 0.f);
        EXPECT_EQ(p.board()->getOpacity(), c.options.boardOpacity);
        EXPECT_EQ(p.board()->getPosition(), ResultPopup::kCentre);
        // The backdrop draws under the board at the same z.
        const auto& kids = a->getChildren();
        // Finds a node's place in the activity's child list. Both nodes have z 5, so only this
        // order decides which is drawn first.
        const auto at = [&](const eng::Node* n) {
            return std::find_if(kids.begin(), kids.end(), [n](const auto& k) { return k.get() == n; });
        };
        EXPECT_LT(at(p.backdrop()), at(p.board()));

        const std::pair<Button, eng::Vec2> places[] = {{Button::Replay, c.options.buttons.replay},
                                                       {Button::More, c.options.buttons.more},
                                                       {Button::Next, c.options.buttons.next}};
        for (const auto& [b, pos] : places) {
            // An assert, because the next lines dereference the button.
            ASSERT_NE(p.button(b), nullptr);
            EXPECT_EQ(p.button(b)->getParent(), p.board());
            EXPECT_EQ(p.button(b)->getPosition(), pos);
            EXPECT_EQ(p.button(b)->getScale(), c.options.buttonScale);
            EXPECT_EQ(p.button(b)->getLocalZOrder(), c.options.buttonZ);
        }
        // A picture added afterwards draws over the buttons only when they share its z.
        eng::Sprite* picture = p.addImage("V7PopAn.png", {201.f, 220.f});
        const auto& onBoard = p.board()->getChildren();
        const auto pictureAt =
            std::find_if(onBoard.begin(), onBoard.end(), [&](const auto& k) { return k.get() == picture; });
        const auto nextAt = std::find_if(onBoard.begin(), onBoard.end(),
                                         [&](const auto& k) { return k.get() == p.nextButton(); });
        // With buttonZ 0 the later picture stands behind Next in the list, so the left side is
        // false; with buttonZ 1 the buttons move past the picture and it is true.
        EXPECT_EQ(nextAt > pictureAt, c.options.buttonZ > 0);
        EXPECT_EQ(p.button(Button::None), nullptr);
    }
    // A null parent gives an unbuilt popup. It must still take calls: hit() answers None, and the
    // open() at the end has no expectation, it only has to return.
    const ResultPopup none = ResultPopup::build(nullptr, {});
    EXPECT_FALSE(none.built());
    EXPECT_EQ(none.hit({384.f, 512.f}), Button::None);
    none.open({});
}

TEST_F(ResultPopupTest, OpeningDimsThenGrowsWithItsSoundAndTurnsReadyOnlyWhenFullyOpen) {
    // Board opacity 254 marks a board that is not ready yet, which lets the test see the change to
    // 255 at the end of the opening.
    PopupProbeActivity* a = start({ResultPopup::kRaisedMore, 1.f, 254, ResultPopup::kCentre});
    ASSERT_NE(a, nullptr);
    const ResultPopup& p = a->popup;
    int thenRuns = 0;
    clearTrace();
    // The wait is 1.0 s and the growth 0.5 s, so the opening starts at 1.0 s and ends at 1.5 s.
    // The checks sit 0.05 s to either side of the start and just after the end, which leaves room
    // for frame steps.
    p.open({1.0, 0.5, 1.0, ResultPopup::kZoomOut, true, [&] { ++thenRuns; }});

    driver->seconds(0.95);
    EXPECT_EQ(p.backdrop()->getOpacity(), 0);
    EXPECT_EQ(count("ZoomOut1.mp3"), 0);
    driver->seconds(0.1);  // 1.05 s
    EXPECT_EQ(count("ZoomOut1.mp3"), 1);
    EXPECT_GT(p.backdrop()->getOpacity(), 0);
    driver->seconds(0.35);  // 1.4 s: growing, not ready
    // At 1.4 s, 0.4 of the 0.5 s have passed. The loose bound of 0.5 proves growth without fixing
    // the curve.
    EXPECT_GT(p.board()->getScale(), 0.5f);
    EXPECT_EQ(p.board()->getOpacity(), 254);
    EXPECT_EQ(thenRuns, 0);
    driver->seconds(0.15);  // 1.55 s
    EXPECT_EQ(p.board()->getScale(), 1.f);
    EXPECT_EQ(p.backdrop()->getOpacity(), 255);
    EXPECT_EQ(p.board()->getOpacity(), 255);
    EXPECT_EQ(thenRuns, 1);
    // A further second shows that the callback and the sound do not repeat.
    driver->seconds(1.0);
    EXPECT_EQ(thenRuns, 1);
    EXPECT_EQ(count("ZoomOut1.mp3"), 1);

    // And closing it again.
    p.board()->runAction(ResultPopup::shrink(0.5, ResultPopup::kZoomOut));
    // The two times add up to 1.5 s, so the backdrop is checked at 1.05 + 0.5 = 1.55 s, later than
    // the board.
    p.backdrop()->runAction(ResultPopup::dimOut(0.5, 1.0));
    driver->seconds(1.05);
    EXPECT_NEAR(p.board()->getScale(), 0.f, 1e-6f);
    // The scale may end on a tiny remainder instead of exactly 0, and the hit test has to treat
    // that as shrunk away too.
    EXPECT_EQ(p.hit(onScreen(p.nextButton())), Button::None);
    EXPECT_EQ(count("ZoomOut1.mp3"), 2);
    driver->seconds(0.5);
    EXPECT_EQ(p.backdrop()->getOpacity(), 0);
}

TEST_F(ResultPopupTest, HitTestsTheButtonsInTheBoardsOwnSpace) {
    PopupProbeActivity* a = start();
    ASSERT_NE(a, nullptr);
    // On an unsqueezed layer a hit test done in the wrong space could still pass, so the test
    // insists on a vertical scale other than 1.
    ASSERT_NE(a->getScaleY(), 1.f) << "the probe should run on a compensated layer";
    const ResultPopup& p = a->popup;
    // Shrunk away: even the buttons' own screen points hit nothing.
    EXPECT_EQ(p.hit(onScreen(p.nextButton())), Button::None);
    EXPECT_EQ(p.hit(a->convertToWorldSpace(ResultPopup::kCentre)), Button::None);

    // The scale is set directly, without open(), so the hits below depend on the board's size and
    // not on an opening having run.
    p.board()->setScale(1.f);
    for (Button b : {Button::Replay, Button::More, Button::Next}) {
        SCOPED_TRACE(int(b));
        EXPECT_EQ(p.hit(onScreen(p.button(b))), b);
        // The board's own coordinates read as layer coordinates land elsewhere.
        EXPECT_EQ(p.hit(a->convertToWorldSpace(p.button(b)->getPosition())), Button::None);
    }
    // On the board, between the buttons' picture and the top.
    EXPECT_EQ(p.hit(p.board()->convertToWorldSpace({201.f, 320.f})), Button::None);
    // Buttons shrunk to nothing do not answer.
    p.setButtonsScale(0.f);
    // The point comes from the layout constant and the board, so it stays the same while the
    // button has no size. It also ties the default options to the kRow places.
    EXPECT_EQ(p.hit(p.board()->convertToWorldSpace(ResultPopup::kRow.next)), Button::None);
    p.showButtons();
    EXPECT_EQ(p.hit(p.board()->convertToWorldSpace(ResultPopup::kRow.next)), Button::Next);
}

TEST_F(ResultPopupTest, PressFeedbackPulsesTheButtonAndMoreOpensTheMoreGamesPage) {
    PopupProbeActivity* a = start();
    ASSERT_NE(a, nullptr);
    const ResultPopup& p = a->popup;
    clearTrace();
    p.pressFeedback(Button::Replay);
    driver->seconds(0.2);
    // The press dips to about 0.7 of full size at 0.2 s and is back at 1 by 0.8 s.
    EXPECT_NEAR(p.replayButton()->getScale(), 0.7f, 0.02f);
    EXPECT_EQ(count("Other button.mp3"), 1);
    driver->seconds(0.6);
    EXPECT_NEAR(p.replayButton()->getScale(), 1.f, 1e-4f);
    // None has no button, so there is nothing to pulse and the sound count stays at 1.
    p.pressFeedback(Button::None);
    EXPECT_EQ(count("Other button.mp3"), 1);

    p.pressMore();
    // The whole list is compared, so this also shows that the Replay press before it made no call
    // to the host.
    EXPECT_EQ(hostMethods(), std::vector<std::string>{"moreApps"});
    // pressMore() brings its own feedback: the count rises from 1 to 2 and the More button dips as
    // Replay did.
    EXPECT_EQ(count("Other button.mp3"), 2);
    driver->seconds(0.2);
    EXPECT_NEAR(p.moreButton()->getScale(), 0.7f, 0.02f);
}

TEST_F(ResultPopupTest, InstructionLabelAndSunburstSitOnTheBoard) {
    PopupProbeActivity* a = start({ResultPopup::kRaisedMore, 0.f, 254, ResultPopup::kCentre});
    ASSERT_NE(a, nullptr);
    const ResultPopup& p = a->popup;
    eng::Label* label = p.addInstructionLabel("Tap\nthere");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), p.board());
    EXPECT_EQ(label->getPosition(), ResultPopup::kInstructionPlace);
    EXPECT_EQ(label->getLocalZOrder(), 5);
    EXPECT_EQ(label->getString(), "Tap\nthere");

    eng::Sprite* sun = p.addSunburst({201.f, 220.f});
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->getParent(), p.board());
    driver->seconds(2.0);
    // Two seconds for 20 degrees is 10 degrees a second; the tolerance of 0.5 equals 0.05 s of
    // turning.
    EXPECT_NEAR(sun->getRotation(), 20.f, 0.5f);
    // It turns for ever.
    EXPECT_EQ(sun->getNumberOfRunningActions(), 1u);
}

}  // namespace
