// Make-up played with real taps on the strip: the layered character per character, the look cycle
// of every layer, the bursts and their cooldown, the locked first moment, the completion, and the
// eyes that follow the finger.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "activities/care/make_up.h"
#include "eng/director.h"
#include "eng/particles.h"
#include "shell/globals.h"
#include "support/game_fixture.h"
#include "support/list_touches.h"
#include "toolkit/generator_class2.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::string layerImage(int character, int k, int variant) {
    return "V2Char" + std::to_string(character) + "Use" + std::to_string(k) + "_" + std::to_string(variant) +
           ".png";
}

class MakeupTest : public GameTest {
protected:
    View2* start(int character) {
        RSCENENO = character;
        eng::Scene* scene = startScreen("View2");
        if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
        view = dynamic_cast<View2*>(scene->getChildren()[0].get());
        return view;
    }
    // Past the lock and the strip's slide.
    void settle() { driver->seconds(1.6); }

    void tapButton(int k) {
        ASSERT_TRUE(list_touches::tapItem(*driver, view->strip(), view->panelButton(k))) << "button " << k;
    }
    // Taps once the last burst's cooldown is over, so this tap bursts.
    void tapAfterCooldown(int k) {
        ASSERT_TRUE(driver->runUntil([&] { return !view->burstCoolingDown(); }, 2.0));
        tapButton(k);
    }

    // The toolkit's burst particle systems on the layer (they stay after they finish).
    std::vector<const eng::Node*> bursts() const {
        std::vector<const eng::Node*> out;
        for (const auto& c : view->getChildren()) {
            auto* ps = dynamic_cast<eng::ParticleSystem*>(c.get());
            if (ps != nullptr && ps->getFile().starts_with("EventParticle")) out.push_back(ps);
        }
        return out;
    }
    // Where the bursts that came after `before` were played, in their order.
    std::vector<eng::Vec2> burstsSince(const std::vector<const eng::Node*>& before) const {
        std::vector<eng::Vec2> out;
        for (const eng::Node* b : bursts())
            if (std::find(before.begin(), before.end(), b) == before.end()) out.push_back(b->getPosition());
        return out;
    }
    int voices() const {
        int n = 0;
        for (const std::string& s : soundsPlayed()) n += s.starts_with("vac_snd_");
        return n;
    }
    int count(const std::string& sound) const {
        int n = 0;
        for (const std::string& s : soundsPlayed()) n += s == sound;
        return n;
    }

    View2* view = nullptr;
};

TEST_F(MakeupTest, BuildsTheLayeredCharacterOfEachCharacter) {
    struct Case {
        int character;
        bool bracelet;
        const char* layer7;
        bool layer7Shown;
        const char* buttons;
    };
    for (const Case& c : {Case{1, true, "V2Char1Use7_0.png", true, "V2Char1PnlBtn"},
                          Case{2, false, "V2Char2Use7_1.png", false, "V2Char2PnlBtn"},
                          Case{3, true, "V2Char3Use7_0.png", true, "V2Char1PnlBtn"}}) {
        SCOPED_TRACE(c.character);
        ASSERT_NE(start(c.character), nullptr);
        const std::string ch = std::to_string(c.character);
        eng::Sprite* figure = view->characterSprite();
        EXPECT_EQ(figure->getImageFile(), "V2Cha" + ch + ".png");
        EXPECT_EQ(figure->getPosition(), eng::Vec2(384.f, -10.f - float(ToolPosI5)));
        EXPECT_EQ(figure->getAnchorPoint(), eng::Vec2(0.5f, 0.f));
        const eng::Vec2 centre = Gen.GetCenter(figure);

        EXPECT_EQ(view->eyeBackground()->getImageFile(), "V2Cha" + ch + "EyeB.png");
        EXPECT_EQ(view->eyeBackground()->getLocalZOrder(), -2);
        EXPECT_EQ(view->lashes()->getImageFile(), "V2Cha" + ch + "Lash.png");
        EXPECT_EQ(view->bracelet() != nullptr, c.bracelet);
        if (c.bracelet) {
            EXPECT_EQ(view->bracelet()->getImageFile(), "V2Char" + ch + "Bracelet.png");
        }
        EXPECT_EQ(image("V2Char2Bracelet.png"), nullptr);

        const std::vector<std::string> images = {layerImage(c.character, 1, 1),
                                                 layerImage(c.character, 2, 0),
                                                 layerImage(c.character, 3, 0),
                                                 layerImage(c.character, 4, 0),
                                                 layerImage(c.character, 5, 1),
                                                 layerImage(c.character, 6, 0),
                                                 c.layer7};
        const std::vector<bool> shown = {false, true, true, true, false, true, c.layer7Shown};
        // Children of the character in their order of creation: eye white, lashes, bracelet, layers.
        const auto& kids = figure->getChildren();
        ASSERT_EQ(kids.size(), size_t(c.bracelet ? 10 : 9));
        for (int k = 1; k <= View2::kLayers; ++k) {
            SCOPED_TRACE(k);
            eng::Sprite* layer = view->makeupLayer(k);
            EXPECT_EQ(layer->getParent(), figure);
            EXPECT_EQ(layer->getImageFile(), images[size_t(k - 1)]);
            EXPECT_EQ(layer->isVisible(), shown[size_t(k - 1)]);
            EXPECT_EQ(layer->getLocalZOrder(), k == 3 ? -1 : 0);
            EXPECT_EQ(layer->getPosition(), centre);
            EXPECT_EQ(layer->getTag(), 0);
            EXPECT_EQ(view->panelButton(k)->getNormalImage(), c.buttons + std::to_string(k) + ".png");
        }

        // The strip starts below the screen showing its right end, rises, then runs to its left end.
        eng::ScrollList* strip = view->strip();
        EXPECT_EQ(strip->getPosition(), eng::Vec2(0.f, -350.f));
        EXPECT_EQ(strip->getInnerContainerSize(), eng::Size(1400.f, 150.f));
        EXPECT_FLOAT_EQ(strip->getScrolledPercentHorizontal(), 100.f);
        for (int k = 1; k <= View2::kLayers; ++k)
            EXPECT_EQ(view->panelButton(k)->getPosition(), eng::Vec2(100.f + 200.f * float(k - 1), 75.f));
        driver->seconds(0.9);
        EXPECT_GT(strip->getPositionY(), -350.f);
        EXPECT_FLOAT_EQ(strip->getScrolledPercentHorizontal(), 100.f);
        driver->seconds(0.35);
        EXPECT_EQ(strip->getPosition(), eng::Vec2(0.f, -float(ToolPosI5)));
        EXPECT_GT(strip->getScrolledPercentHorizontal(), 0.f);
        EXPECT_LT(strip->getScrolledPercentHorizontal(), 100.f);
        driver->seconds(0.35);
        EXPECT_FLOAT_EQ(strip->getScrolledPercentHorizontal(), 0.f);
    }
}

TEST_F(MakeupTest, TheCharacterBreathes) {
    ASSERT_NE(start(1), nullptr);
    driver->seconds(1.0 + kFrame);
    EXPECT_NEAR(view->characterSprite()->getScale(), 0.995f, 1e-4f);
    driver->seconds(1.0);
    EXPECT_NEAR(view->characterSprite()->getScale(), 1.0f, 1e-4f);
}

TEST_F(MakeupTest, EachLayerCyclesOneToFiveAndBackToOne) {
    struct Case {
        int character;
        int layer;
        bool hiddenAtFirst;
    };
    for (const Case& c : {Case{1, 1, true}, Case{1, 2, false}, Case{1, 3, false}, Case{3, 5, true},
                          Case{3, 6, false}, Case{2, 7, true}, Case{1, 7, false}, Case{2, 4, false}}) {
        SCOPED_TRACE(std::to_string(c.character) + " layer " + std::to_string(c.layer));
        ASSERT_NE(start(c.character), nullptr);
        settle();
        eng::Sprite* layer = view->makeupLayer(c.layer);
        EXPECT_EQ(layer->isVisible(), !c.hiddenAtFirst);
        const int tags[] = {1, 2, 3, 4, 0, 1};
        for (int press = 1; press <= 6; ++press) {
            tapButton(c.layer);
            const int variant = press == 6 ? 1 : press;
            EXPECT_TRUE(layer->isVisible()) << "press " << press;
            EXPECT_EQ(layer->getImageFile(), layerImage(c.character, c.layer, variant)) << "press " << press;
            EXPECT_EQ(layer->getTag(), tags[press - 1]) << "press " << press;
        }
        // The other layers were not touched.
        for (int k = 1; k <= View2::kLayers; ++k)
            EXPECT_EQ(view->makeupLayer(k)->getTag(), k == c.layer ? 1 : 0) << k;
    }
}

TEST_F(MakeupTest, EveryButtonBurstsAtItsPart) {
    struct Case {
        int character;
        int button;
        std::vector<eng::Vec2> bursts;
    };
    const std::vector<Case> cases = {
        {1, 1, {{384, 825}}},
        {1, 2, {{384, 600}}},
        {1, 3, {{384, 600}}},
        {1, 4, {{384, 300}}},
        {1, 5, {{384, 300}}},
        {1, 6, {{384, 600}}},
        {1, 7, {{135, 175}, {620, 175}}},
        {3, 7, {{135, 175}, {620, 175}}},
        {2, 7, {{384, 585}}},
    };
    int shownFor = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.character) + " button " + std::to_string(c.button));
        if (shownFor != c.character) {
            ASSERT_NE(start(c.character), nullptr);
            settle();
            shownFor = c.character;
        }
        ASSERT_TRUE(driver->runUntil([&] { return !view->burstCoolingDown(); }, 2.0));
        const auto before = bursts();
        const bool completedBefore = view->completed();
        clearTrace();
        tapButton(c.button);
        EXPECT_EQ(burstsSince(before), c.bursts);
        // Each burst has its sparkle sound; one cheer per press (the left wrist's burst is quiet),
        // and one more from the celebration on the first press.
        int sparkles = 0;
        for (const std::string& s : soundsPlayed()) sparkles += s.starts_with("EventCompleteSFX");
        EXPECT_EQ(sparkles, int(c.bursts.size()));
        EXPECT_EQ(voices(), completedBefore ? 1 : 2);
    }
}

TEST_F(MakeupTest, PressesWithinTheCooldownChangeTheLookWithoutABurst) {
    ASSERT_NE(start(1), nullptr);
    settle();
    tapButton(2);
    ASSERT_EQ(view->background()->getTag(), 2);  // the first burst completed the activity
    const double firstBurst = driver->time();
    // Well inside the 0.8 s, and just before its end.
    for (double at : {0.3, 0.75}) {
        driver->seconds(firstBurst + at - driver->time());
        clearTrace();
        const auto before = bursts();
        const int tag = view->makeupLayer(3)->getTag();
        ASSERT_TRUE(list_touches::inView(view->strip(), view->panelButton(3)));
        tapButton(3);
        EXPECT_LT(driver->time() - firstBurst, View2::kBurstCooldown);
        EXPECT_EQ(view->makeupLayer(3)->getTag(), tag + 1) << at;
        EXPECT_EQ(count("Tap Button.mp3"), 1) << at;
        EXPECT_TRUE(burstsSince(before).empty()) << at;
        EXPECT_EQ(view->background()->getTag(), 2) << at;
    }
    // Past the cooldown the next press bursts again and counts.
    driver->seconds(firstBurst + 0.85 - driver->time());
    tapButton(3);
    EXPECT_EQ(view->background()->getTag(), 3);
    EXPECT_TRUE(view->burstCoolingDown());
}

TEST_F(MakeupTest, PressesInTheLockedFirstMomentAreIgnored) {
    ASSERT_NE(start(2), nullptr);
    EXPECT_TRUE(view->contentLocked());
    // The strip is still on its way in, so the press is handed to the screen directly.
    driver->seconds(0.7);
    clearTrace();
    view->PnlBtnPressed(view->panelButton(1), eng::WidgetTouch::Ended);
    EXPECT_EQ(view->makeupLayer(1)->getTag(), 0);
    EXPECT_FALSE(view->makeupLayer(1)->isVisible());
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_EQ(view->background()->getTag(), 0);

    driver->seconds(View2::kUnlockSeconds + kFrame - driver->time());
    EXPECT_FALSE(view->contentLocked());
    // Only a release on the button counts.
    for (auto phase : {eng::WidgetTouch::Began, eng::WidgetTouch::Moved, eng::WidgetTouch::Cancelled})
        view->PnlBtnPressed(view->panelButton(1), phase);
    EXPECT_EQ(view->makeupLayer(1)->getTag(), 0);
    view->PnlBtnPressed(view->panelButton(1), eng::WidgetTouch::Ended);
    EXPECT_EQ(view->makeupLayer(1)->getTag(), 1);
    // A sender that is not one of the strip's buttons is nobody.
    eng::Ref<eng::Button> stranger = eng::Button::create("V2Char1PnlBtn1.png");
    view->PnlBtnPressed(stranger.get(), eng::WidgetTouch::Ended);
    view->PnlBtnPressed(nullptr, eng::WidgetTouch::Ended);
    EXPECT_EQ(count("Tap Button.mp3"), 1);
}

TEST_F(MakeupTest, TheFirstAcceptedPressCompletesOnceAndNextFollowsFourSecondsLater) {
    ASSERT_NE(start(3), nullptr);
    settle();
    clearTrace();
    EXPECT_FALSE(view->completed());
    tapButton(6);
    EXPECT_TRUE(view->completed());
    EXPECT_EQ(count("Level Complete particle.mp3"), 1);
    const double pressed = driver->time();
    const eng::Vec2 revealed(700.f, float(ToolPosI5) + 960.f);

    driver->seconds(View2::kNextDelay - 0.1);
    EXPECT_NE(view->nextButton()->getPosition(), revealed);
    ASSERT_TRUE(driver->runUntil([&] { return view->nextButton()->getPosition() == revealed; }, 0.2));
    EXPECT_NEAR(driver->time() - pressed, View2::kNextDelay, 2 * kFrame);

    // Making up goes on, and never completes again.
    for (int k = 1; k <= View2::kLayers; ++k) tapAfterCooldown(k);
    EXPECT_EQ(count("Level Complete particle.mp3"), 1);
    EXPECT_EQ(view->makeupLayer(7)->getTag(), 1);
}

// The Back key's guard timer runs on the background, which also carries the burst cooldown: a
// press while that timer runs still bursts, and the first one completes.
TEST_F(MakeupTest, APressRightAfterTheBackPopupClosesStillBurstsAndCompletes) {
    ASSERT_NE(start(1), nullptr);
    settle();
    driver->keyBack();
    driver->frames(1);
    ASSERT_EQ(count("Level Complete particle.mp3"), 0);
    ASSERT_TRUE(view->backGuard());
    ASSERT_EQ(sceneChanges().back(), "push Ad_Popup");
    eng::Director::get().popScene();
    driver->frames(1);
    ASSERT_GT(view->background()->getNumberOfRunningActions(), 0u);
    const auto before = bursts();
    tapButton(1);
    EXPECT_TRUE(view->backGuard());  // still within its 0.3 s
    EXPECT_EQ(burstsSince(before), std::vector<eng::Vec2>{eng::Vec2(384, 825)});
    EXPECT_TRUE(view->completed());
    EXPECT_EQ(count("Level Complete particle.mp3"), 1);
}

TEST_F(MakeupTest, TheEyesFollowTheFingerAndComeBackWhenItLifts) {
    ASSERT_NE(start(1), nullptr);
    settle();
    eng::Sprite* eyes = view->makeupLayer(View2::kEyesLayer);
    const eng::Vec2 home = view->eyesHome();
    ASSERT_EQ(eyes->getPosition(), home);

    // On the face, at the corners and edges of the screen (which lie beyond the layer's own
    // area, the layer being shrunk along the long axis) and far outside the screen, where the
    // finger counts as at the nearest edge: the eyes never leave the face.
    driver->press({600, 700});
    for (eng::Vec2 p : {eng::Vec2(600, 700), eng::Vec2(10, 10), eng::Vec2(760, 1010), eng::Vec2(384, 1024),
                        eng::Vec2(384, 0), eng::Vec2(-5000, 9000)}) {
        driver->move(p);
        const eng::Vec2 onScreen(std::clamp(p.x, 0.f, 768.f), std::clamp(p.y, 0.f, 1024.f));
        const eng::Vec2 layerPoint = view->convertToNodeSpace(onScreen);
        const eng::Vec2 expected = home + (layerPoint - home) * View2::kEyeFollow;
        EXPECT_NEAR(eyes->getPosition().x, expected.x, 1e-3f) << p.x << "," << p.y;
        EXPECT_NEAR(eyes->getPosition().y, expected.y, 1e-3f) << p.x << "," << p.y;
        EXPECT_LE(eyes->getPosition().distance(home), 12.f);
    }
    driver->release({-5000, 9000});
    EXPECT_EQ(eyes->getPosition(), home);
}

TEST_F(MakeupTest, EveryLookOfEveryCharacterIsInThePack) {
    for (int character = 1; character <= 3; ++character) {
        SCOPED_TRACE(character);
        ASSERT_NE(start(character), nullptr);
        settle();
        for (int k = 1; k <= View2::kLayers; ++k)
            for (int press = 0; press < View2::kVariants; ++press) tapButton(k);
        driver->seconds(5.0);
    }
    EXPECT_TRUE(events("asset-error").empty()) << events("asset-error").front().dump();
}

TEST_F(MakeupTest, RandomTapsAndDragsKeepEveryLayerOnALookOfItsOwn) {
    for (int character = 1; character <= 3; ++character) {
        SCOPED_TRACE(character);
        ASSERT_NE(start(character), nullptr);
        std::mt19937 rng(uint32_t(character) * 7919u);
        auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        std::vector<std::string> firstImage;
        for (int k = 1; k <= View2::kLayers; ++k) firstImage.push_back(view->makeupLayer(k)->getImageFile());
        for (int step = 0; step < 250; ++step) {
            // Mostly on the strip, sometimes anywhere, now and then a drag along the strip.
            const float roll = uniform(0.f, 1.f);
            const eng::Vec2 p = roll < 0.7f ? eng::Vec2(uniform(0.f, 768.f), uniform(20.f, 100.f))
                                            : eng::Vec2(uniform(-50.f, 820.f), uniform(-50.f, 1080.f));
            // Next, once shown, would leave for the loading screen and end the make-up; Game and Level
            // open the popups, whose lists would start an activity afresh.
            const eng::Vec2 local = view->convertToNodeSpace(p);
            if (view->nextButton()->getBoundingBox().containsPoint(local) ||
                view->gameButton()->getBoundingBox().containsPoint(local) ||
                view->levelButton()->getBoundingBox().containsPoint(local))
                continue;
            if (roll > 0.9f) {
                driver->drag(p, {uniform(0.f, 768.f), p.y}, uniform(0.05f, 0.6f));
            } else {
                driver->tap(p);
            }
            driver->seconds(uniform(0.f, 0.5f));
            for (int k = 1; k <= View2::kLayers; ++k) {
                const eng::Sprite* layer = view->makeupLayer(k);
                ASSERT_GE(layer->getTag(), 0);
                ASSERT_LT(layer->getTag(), View2::kVariants);
                const std::string shown = layer->getImageFile();
                if (layer->getTag() > 0) {
                    ASSERT_EQ(shown, layerImage(character, k, layer->getTag())) << "layer " << k;
                } else {
                    ASSERT_TRUE(shown == firstImage[size_t(k - 1)] || shown == layerImage(character, k, 5))
                        << "layer " << k << " shows " << shown;
                }
            }
            ASSERT_LE(view->makeupLayer(View2::kEyesLayer)->getPosition().distance(view->eyesHome()), 12.f);
            ASSERT_LE(count("Level Complete particle.mp3"), 1);
        }
        clearTrace();
    }
    EXPECT_TRUE(events("asset-error").empty());
}

}  // namespace
