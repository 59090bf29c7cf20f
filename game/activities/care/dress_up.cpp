// Dress-up: the skeleton dressed through the outfit slot model, the garment list with its slide,
// the variant cycle per garment with its bursts, and the idle cycle.
#include "activities/care/dress_up.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "eng/action.h"
#include "eng/audio.h"
#include "eng/log.h"
#include "eng/random.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

FLORIMBO_SCREEN(View3);

namespace {

using outfit_slots::BurstSpot;

struct Burst {
    eng::Vec2 at;
    bool voice;
};
// Both hands burst twice: the left one quietly, then the right one with a cheer.
constexpr Burst kHead[] = {{{384, 780}, true}};
constexpr Burst kChest[] = {{{384, 540}, true}};
constexpr Burst kLegs[] = {{{384, 260}, false}};
constexpr Burst kHands[] = {{{260, 480}, false}, {{510, 480}, true}};

std::span<const Burst> burstsAt(BurstSpot spot) {
    switch (spot) {
        case BurstSpot::Head:
            return kHead;
        case BurstSpot::Chest:
            return kChest;
        case BurstSpot::Legs:
            return kLegs;
        case BurstSpot::BothHands:
            return kHands;
    }
    return {};
}

constexpr const char* kGestures[] = {"Laugh",   "Look_down", "Look_left", "Look_right",
                                     "Look_up", "Random_1",  "Random_2"};
constexpr const char* kCalmIdles[] = {"Idle", "Idle_eb", "Idle"};
constexpr const char* kHappyIdles[] = {"Idle_happy", "Idle_eb_happy", "Idle_happy"};

// The burst cooldown is known by its tag: the Back key's guard timer runs on the background
// too, and must not swallow the burst (and the completion) of a press right after a popup.
constexpr int kCooldownTag = 3201;
constexpr float kListWidth = 150.f;
constexpr float kListHeight = 900.f;

}  // namespace

eng::Ref<eng::Scene> View3::createScene() { return sceneOf(new View3()); }

View3::View3() : ActivityFrame(ActivityFrameOptions{}) {
    character_ = chosenCharacter("dress-up");
    garments_ = outfit_slots::garmentsOf(character_);
}

eng::Sprite* View3::createBackground() {
    const eng::Vec2 pos = designCentre();
    eng::Sprite* bg = Gen.GetSprite(this, 1.0f, "V3BG.png", pos, 0);
    bg->setTag(0);  // the burst counter
    return bg;
}

void View3::buildContent() {
    skeleton_ = Gen.GetSpineAnimation(this, 1.0f, "VTQ250122_V3Char" + std::to_string(character_),
                                      kSkeletonAt, "Idle_eb_happy");
    HideSlot(0);
    PlayAnimation();
    buildList();
    locked_ = true;
    scheduleOnce([this](float) { AllTouchSet(); }, kUnlockSeconds, "AllTouchSet");
}

void View3::buildList() {
    const int n = int(garments_.size());
    const float innerHeight = kButtonPitch * float(n);
    eng::Ref<eng::ScrollList> list = eng::ScrollList::create();
    list->setDirection(eng::ScrollDirection::Vertical);
    list->setScrollBarEnabled(false);
    list->setViewSize({kListWidth, kListHeight});
    list->setInnerContainerSize({kListWidth, innerHeight});
    list->setPosition({-350.f, 0.f});
    addChild(list.get(), 0);
    list_ = list.get();

    const int buttonSet = character_ == 2 ? 2 : 1;
    for (int k = 1; k <= n; ++k) {
        char file[40];
        std::snprintf(file, sizeof file, "V3Char%iPnlBtn%i.png", buttonSet, k);
        eng::Ref<eng::Button> button = eng::Button::create(file);
        button->setPosition({kListWidth / 2, innerHeight - kButtonPitch / 2 - kButtonPitch * float(k - 1)});
        button->setTag(0);
        button->addTouchEventListener(
            [this](eng::Widget* sender, eng::WidgetTouch type) { PnlBtnPressed(sender, type); });
        list_->addItem(button.get());
        buttons_.push_back(button.get());
    }
    list_->jumpToBottom();

    // The list slides in from the left showing its last garments, then runs up to the first ones.
    eng::ScrollList* l = list_;
    list_->runAction(eng::sequence(eng::delay(0.5), eng::easeBackOut(eng::moveTo(0.5, {0.f, 0.f})),
                                   eng::callFunc([l] { l->scrollToTop(0.5f, true); })));
}

void View3::AllTouchSet() { locked_ = false; }

void View3::HideSlot(int k) {
    if (k == 0) {
        outfit_slots::hideAllVariants(skeleton_, character_);
        return;
    }
    if (k < 1 || k > buttonCount()) return;
    outfit_slots::wearGarment(skeleton_, garment(k), garmentButton(k)->getTag());
}

void View3::PlayAnimation() {
    if (skeleton_ == nullptr || !skeleton_->isLoaded()) return;
    const char* gesture = kGestures[eng::Random::shared().intIn(0, int(std::size(kGestures)) - 1)];
    const auto& idles = eng::Random::shared().intIn(0, 1) == 0 ? kCalmIdles : kHappyIdles;

    skeleton_->setAnimation(0, gesture, false);
    float cycle = skeleton_->animationDuration(gesture);
    for (size_t i = 0; i < std::size(idles); ++i) {
        skeleton_->addAnimation(0, idles[i], i + 1 == std::size(idles));
        cycle += skeleton_->animationDuration(idles[i]);
    }
    idleCycle_ = cycle;
    // A skeleton without lengths must not call this every frame.
    if (cycle > 0.f) scheduleOnce([this](float) { PlayAnimation(); }, cycle, "PlayAnimation");
}

bool View3::burstCoolingDown() const { return background()->getActionByTag(kCooldownTag) != nullptr; }

void View3::PnlBtnPressed(eng::Widget* sender, eng::WidgetTouch type) {
    if (type != eng::WidgetTouch::Ended || locked_) return;
    const auto found = std::find(buttons_.begin(), buttons_.end(), sender);
    if (found == buttons_.end()) return;
    const int k = int(found - buttons_.begin()) + 1;
    eng::Button* button = *found;

    button->setTag(button->getTag() + 1);
    playOnce("Tap Button.mp3");
    HideSlot(k);
    // The last variant stays on; the next press starts the cycle again.
    if (button->getTag() == outfit_slots::kVariants) button->setTag(0);

    eng::Sprite* bg = background();
    if (!burstCoolingDown()) {
        bg->setTag(bg->getTag() + 1);
        auto cooldown = eng::delay(kBurstCooldown);
        cooldown->setTag(kCooldownTag);
        bg->runAction(std::move(cooldown));
        playBurst(garment(k).burst);
    }
    if (bg->getTag() == 1) {
        bg->setTag(6);  // never again
        runCompletionCelebration();
        scheduleOnce([this](float) { revealNext(); }, kNextDelay, "revealNext");
    }
}

void View3::playBurst(BurstSpot spot) {
    for (const Burst& b : burstsAt(spot)) Gen.PlayCompPar(this, b.at, b.voice);
}
