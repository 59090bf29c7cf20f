// Make-up: the layered character, the button strip, the look cycle per layer with its bursts,
// and the eyes that follow the finger.
#include "activities/care/make_up.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "eng/action.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/log.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "toolkit/file_names.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

FLORIMBO_SCREEN(View2);

namespace {

// Make-up layers 1..7: the variant shown at creation (0 is the bare look) and whether it shows.
// Layer 7 is a nose ring for character 2, who starts without one, and bracelets for the others.
struct LayerStart {
    int variant;
    bool shown;
    int z;
};
constexpr LayerStart kLayerStart[View2::kLayers] = {
    {1, false, 0}, {0, true, 0}, {0, true, -1}, {0, true, 0}, {1, false, 0}, {0, true, 0}, {0, true, 0},
};
constexpr LayerStart kNoseRingStart = {1, false, 0};

struct Burst {
    eng::Vec2 at;
    bool voice;
};
// The sparkle bursts of buttons 1..7 (button 7 for characters 1 and 3: one on each wrist).
constexpr Burst kBursts[View2::kLayers] = {
    {{384, 825}, true}, {{384, 600}, true}, {{384, 600}, true}, {{384, 300}, true},
    {{384, 300}, true}, {{384, 600}, true}, {{384, 585}, true},
};
constexpr Burst kWristBursts[] = {{{135, 175}, false}, {{620, 175}, true}};

// The burst cooldown is known by its tag: the Back key's guard timer runs on the background
// too, and must not swallow the burst (and the completion) of a press right after a popup.
constexpr int kCooldownTag = 2201;
constexpr int kStripButtonPitch = 200;
constexpr float kStripHeight = 150.f;

std::string makeupImage(int character, int layer, int variant) {
    char name[48];
    std::snprintf(name, sizeof name, "V2Char%iUse%i_%i.png", character, layer, variant);
    return name;
}

}  // namespace

eng::Ref<eng::Scene> View2::createScene() { return sceneOf(new View2()); }

View2::View2() : ActivityFrame(ActivityFrameOptions{}) { character_ = chosenCharacter("make-up"); }

eng::Sprite* View2::createBackground() {
    const eng::Vec2 pos = designCentre();
    eng::Sprite* bg = Gen.GetSprite(this, 1.0f, "V2BG.png", pos, 0);
    bg->setTag(0);  // the burst counter
    return bg;
}

void View2::buildContent() {
    buildCharacter();
    buildStrip();
    locked_ = true;
    scheduleOnce([this](float) { AllTouchSet(); }, kUnlockSeconds, "AllTouchSet");
}

void View2::buildCharacter() {
    const int ch = character_;
    figure_ = Gen.GetSprite(this, 1.0f, numbered("V2Cha%i.png", ch), {384.f, -10.f - float(ToolPosI5)}, 0);
    figure_->setAnchorPoint({0.5f, 0.f});
    figure_->runAction(eng::repeatForever(eng::sequence(eng::scaleTo(1.0, 0.995f), eng::scaleTo(1.0, 1.0f))));

    const eng::Vec2 centre = Gen.GetCenter(figure_);
    eyeBackground_ = Gen.GetSprite(figure_, 1.0f, numbered("V2Cha%iEyeB.png", ch), centre, -2);
    lashes_ = Gen.GetSprite(figure_, 1.0f, numbered("V2Cha%iLash.png", ch), centre, 0);
    if (ch != 2) bracelet_ = Gen.GetSprite(figure_, 1.0f, numbered("V2Char%iBracelet.png", ch), centre, 0);

    for (int k = 1; k <= kLayers; ++k) {
        const LayerStart start = (k == kLayers && ch == 2) ? kNoseRingStart : kLayerStart[k - 1];
        eng::Sprite* layer = Gen.GetSprite(figure_, 1.0f, makeupImage(ch, k, start.variant), centre, start.z);
        layer->setVisible(start.shown);
        layer->setTag(0);
        layers_[size_t(k - 1)] = layer;
    }
}

void View2::buildStrip() {
    eng::Ref<eng::ScrollList> strip = eng::ScrollList::create();
    strip->setDirection(eng::ScrollDirection::Horizontal);
    strip->setScrollBarEnabled(false);
    strip->setViewSize({768.f, kStripHeight});
    strip->setInnerContainerSize({float(kStripButtonPitch * kLayers), kStripHeight});
    strip->setPosition({0.f, -350.f});
    addChild(strip.get(), 0);
    strip_ = strip.get();

    const int buttonSet = character_ == 2 ? 2 : 1;
    for (int k = 1; k <= kLayers; ++k) {
        char file[40];
        std::snprintf(file, sizeof file, "V2Char%iPnlBtn%i.png", buttonSet, k);
        eng::Ref<eng::Button> button = eng::Button::create(file);
        button->setPosition({float(kStripButtonPitch / 2 + kStripButtonPitch * (k - 1)), kStripHeight / 2});
        button->addTouchEventListener(
            [this](eng::Widget* sender, eng::WidgetTouch type) { PnlBtnPressed(sender, type); });
        strip_->addItem(button.get());
        buttons_[size_t(k - 1)] = button.get();
    }
    strip_->jumpToRight();

    // The strip rises into place showing its last buttons, then runs back to the first ones.
    eng::ScrollList* s = strip_;
    strip_->runAction(eng::sequence(eng::delay(0.5),
                                    eng::easeBackOut(eng::moveTo(0.5, {0.f, -float(ToolPosI5)})),
                                    eng::callFunc([s] { s->scrollToLeft(0.5f, true); })));
}

void View2::AllTouchSet() { locked_ = false; }

bool View2::burstCoolingDown() const { return background()->getActionByTag(kCooldownTag) != nullptr; }

void View2::PnlBtnPressed(eng::Widget* sender, eng::WidgetTouch type) {
    if (type != eng::WidgetTouch::Ended || locked_) return;
    const auto found = std::find(buttons_.begin(), buttons_.end(), sender);
    if (found == buttons_.end()) return;
    const int k = int(found - buttons_.begin()) + 1;

    playOnce("Tap Button.mp3");
    eng::Sprite* layer = makeupLayer(k);
    layer->setTag(layer->getTag() + 1);
    layer->setVisible(true);
    layer->setImage(makeupImage(character_, k, layer->getTag()));
    // The last look stays on; the next press starts the cycle again.
    if (layer->getTag() == kVariants) layer->setTag(0);

    eng::Sprite* bg = background();
    if (!burstCoolingDown()) {
        bg->setTag(bg->getTag() + 1);
        auto cooldown = eng::delay(kBurstCooldown);
        cooldown->setTag(kCooldownTag);
        bg->runAction(std::move(cooldown));
        playBurst(k);
    }
    if (bg->getTag() == 1) {
        bg->setTag(2);  // never again
        runCompletionCelebration();
        scheduleOnce([this](float) { revealNext(); }, kNextDelay, "revealNext");
    }
}

void View2::playBurst(int k) {
    if (k == kLayers && character_ != 2) {
        for (const Burst& b : kWristBursts) Gen.PlayCompPar(this, b.at, b.voice);
        return;
    }
    const Burst& b = kBursts[k - 1];
    Gen.PlayCompPar(this, b.at, b.voice);
}

// ---------------------------------------------------------------- the eyes

eng::Vec2 View2::eyesHome() const { return Gen.GetCenter(figure_); }

bool View2::eyesMayMove() const { return isButtonReady(nextButton()) || isButtonReady(levelButton()); }

void View2::onActivityTouchMoved(const eng::Touch& touch) {
    if (!eyesMayMove()) return;
    // A finger can only be on the screen; a point from far outside must not pull the eyes out
    // of the face. The screen is clamped before the point enters the layer: the layer is shrunk
    // along the long axis, so its own area is smaller than the screen there.
    const eng::Size screen = eng::Director::get().getVisibleSize();
    const eng::Vec2 onScreen(std::clamp(touch.location.x, 0.f, screen.width),
                             std::clamp(touch.location.y, 0.f, screen.height));
    const eng::Vec2 p = convertToNodeSpace(onScreen);
    const eng::Vec2 c = eyesHome();
    makeupLayer(kEyesLayer)->setPosition(c + (p - c) * kEyeFollow);
}

void View2::onActivityTouchEnded(const eng::Touch&) {
    if (!eyesMayMove()) return;
    makeupLayer(kEyesLayer)->setPosition(eyesHome());
}
