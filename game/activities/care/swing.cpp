// The swing: the three swing skeletons, the flower particles and the decoration, the three panel
// buttons, the swing tap and the idle cycle of the character on the swing.
#include "activities/care/swing.h"

#include <string>

#include "activities/care/outfit_slots.h"
#include "eng/action.h"
#include "eng/audio.h"
#include "eng/log.h"
#include "eng/random.h"
#include "eng/texture.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "toolkit/file_names.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

// Runs on two keyed one-shot timers: one starts each idle cycle, the other clears the content
// lock. A touch that gets past the lock is tested against the swing area and then the three
// buttons, and an accepted one raises the lock again. The tags of buttons 2 and 3 hold the variant
// last chosen, and HideSlot reads the third button's tag, so that tag has to be set before the
// call. Swing and button use are kept as flags, which checkCompletion combines after a touch.
FLORIMBO_SCREEN(View4);

namespace {

constexpr eng::Vec2 kSkeletonPos{384, 0};
constexpr eng::Vec2 kFlowersPos{274, 768};

struct ButtonPlace {
    const char* image;
    eng::Vec2 home;
    float entryDelay;
    int tag;
};
constexpr ButtonPlace kButtonPlaces[View4::kButtons] = {
    {"V4PnlBtn1.png", {100, 280}, 1.0f, 1},   // next character
    {"V4PnlBtn2.png", {100, 130}, 1.25f, 1},  // decoration (the variant shown)
    {"V4PnlBtn3.png", {100, -20}, 1.5f, 0},   // swing parts (0: none chosen yet)
};
constexpr float kButtonEntrySeconds = 0.5f;

// Where each button's reward burst goes.
constexpr eng::Vec2 kBurstAt[View4::kButtons] = {{384, 320}, {180, 800}, {384, 540}};

// The swing-part slot families (base, left and right side); every skeleton has variants 1..5.
constexpr const char* kSwingPartFamilies[] = {"Base", "L_r", "R_r"};

constexpr const char* kLooks[] = {"Laugh", "Look_down", "Look_left", "Look_right", "Look_up"};
constexpr const char* kIdleRuns[2][3] = {{"Idle", "Idle_eb", "Idle"},
                                         {"Idle_happy", "Idle_eb_happy", "Idle_happy"}};
constexpr const char* kSwingRun[3] = {"Swing_Idle", "Swing", "Swing_Idle_eb"};

// A skeleton without its animations would otherwise ask for the next cycle every frame.
constexpr float kShortestCycle = 1.f;

constexpr const char* kIdleKey = "PlayAnimation";
constexpr const char* kUnlockKey = "AllTouchSet";

}  // namespace

eng::Ref<eng::Scene> View4::createScene() { return sceneOf(new View4()); }

View4::View4() : ActivityFrame(ActivityFrameOptions{}) { character_ = chosenCharacter("swing"); }

eng::Sprite* View4::createBackground() {
    const eng::Vec2 pos = designCentre();
    return Gen.GetSprite(this, 1.0f, "V4BG.png", pos, 0);
}

void View4::buildContent() {
    // All the skeletons are built up front and hidden, so changing character later only switches
    // visibility.
    for (int c = 1; c <= kCharacters; ++c) {
        eng::SkeletonNode* s = Gen.GetSpineAnimation(this, 1.0f, numbered("VTQ250122_V4Char%i", c),
                                                     kSkeletonPos, "Idle_eb_happy");
        s->setVisible(false);
        skeletons_[size_t(c - 1)] = s;
    }
    shown()->setVisible(true);

    eng::Ref<eng::ParticleSystem> flowers = eng::ParticleSystem::create("V4FlowerPar1.plist");
    flowers->setPosition(kFlowersPos);
    addChild(flowers.get());
    flowers_ = flowers.get();

    for (int i = 0; i < kButtons; ++i) {
        const ButtonPlace& b = kButtonPlaces[i];
        eng::Sprite* button = Gen.GetSprite(this, 1.0f, b.image, kHiddenPosition, 0);
        button->setTag(b.tag);
        Gen.ObjEntryEffect(button, b.home, 1, kButtonEntrySeconds, b.entryDelay, true);
        buttons_[size_t(i)] = button;
    }

    decoration_ = Gen.GetSprite(this, 1.0f, "V4Use2_1.png", background()->getPosition(), 0);

    // Needs skeletons_ filled. Variant 0 lies outside 1..5, so every swing part starts hidden
    // until button 3 is pressed.
    HideSlot(0);
    PlayAnimation();
    // The last button waits 1.5 s and takes 0.5 s to enter, which matches the 2 s of this lock.
    // Change the entry times and the lock together.
    lockFor(kStartLockSeconds);
}

// ---------------------------------------------------------------- swing parts and idle

void View4::HideSlot(int k) {
    if (k != 0 && k != 3) return;
    // Every skeleton gets the same parts, not just the visible one, so the choice survives a
    // change of character.
    const int variant = k == 0 ? 0 : buttons_[2]->getTag();
    for (eng::SkeletonNode* s : skeletons_) {
        for (const char* family : kSwingPartFamilies) outfit_slots::showFamilyVariant(s, family, variant);
    }
}

// Queues one random look and then a run of three idles on track 0, and sums the four lengths to
// time the next call. Looks of 1 s and idles of 2, 3 and 2 s give a cycle of 8 s. Only the last
// idle loops, which keeps the character moving if the timer comes late.
void View4::PlayAnimation() {
    eng::SkeletonNode* s = shown();
    eng::Random& random = eng::Random::shared();
    // The bounds are the first and last index of kLooks; a longer table needs a higher upper
    // bound.
    const char* look = kLooks[random.intIn(0, 4)];
    const auto& run = kIdleRuns[random.intIn(0, 1)];
    s->setAnimation(0, look, false);
    float cycle = s->animationDuration(look);
    for (int i = 0; i < 3; ++i) {
        s->addAnimation(0, run[i], i == 2);
        cycle += s->animationDuration(run[i]);
    }
    if (cycle < kShortestCycle) cycle = kShortestCycle;
    scheduleOnce([this](float) { PlayAnimation(); }, cycle, kIdleKey);
}

void View4::AllTouchSet() { locked_ = false; }

void View4::lockFor(float seconds) {
    locked_ = true;
    scheduleOnce([this](float) { AllTouchSet(); }, seconds, kUnlockKey);
}

float View4::swingSeconds() const {
    float total = 0.f;
    for (const char* a : kSwingRun) total += shown()->animationDuration(a);
    return total;
}

// ---------------------------------------------------------------- touches

void View4::onActivityTouchBegan(const eng::Touch& touch) {
    if (locked_) return;
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    if (kSwingArea.containsPoint(p)) startSwing();
    for (int i = 1; i <= kButtons; ++i) {
        if (hits(buttons_[size_t(i - 1)], p)) pressButton(i);
        // Called whether or not a button was hit, so a swing tap that supplies the last missing
        // step also completes the activity.
        checkCompletion();
    }
}

void View4::startSwing() {
    playOnce("Tap Button.mp3");
    swingStarted_ = 1;
    // A pending idle cycle would replace the animation on track 0 and cut the swing short.
    unschedule(kIdleKey);
    eng::SkeletonNode* s = shown();
    s->setAnimation(0, kSwingRun[0], false);
    s->addAnimation(0, kSwingRun[1], false);
    s->addAnimation(0, kSwingRun[2], true);
    // The lock lasts as long as the swing, so the character cannot be changed before the idle
    // cycle resumes on it.
    lockFor(swingSeconds());
    scheduleOnce([this](float) { PlayAnimation(); }, swingSeconds(), kIdleKey);
}

void View4::pressButton(int i) {
    eng::Sprite* button = buttons_[size_t(i - 1)];
    used_[size_t(i - 1)] = 1;
    button->runAction(pressPulse());
    lockFor(kButtonLockSeconds);
    playOnce("Tap Button.mp3");
    const eng::Vec2 burst = kBurstAt[i - 1];
    switch (i) {
        case 1:
            // Steps 1 to 2, 2 to 3 and 3 back to 1. The idle timer is left running, so the new
            // character gets its first fresh cycle when the current one runs out.
            character_ = character_ % kCharacters + 1;
            for (eng::SkeletonNode* s : skeletons_) s->setVisible(false);
            shown()->setVisible(true);
            Gen.PlayCompPar(this, burst, true);
            break;
        case 2: {
            // The tag starts at 1, the decoration already on show, so the first press gives 2. The
            // press that reaches 6 shows it and sets the tag to 0, and the next press gives 1.
            const int variant = button->getTag() + 1;
            button->setTag(variant);
            Gen.PlayCompPar(this, burst, true);
            flowers_->setTexture(eng::TextureCache::get().load(numbered("V4FlowerPar%i.png", variant)));
            decoration_->setImage(numbered("V4Use2_%i.png", variant));
            if (variant == kDecorations) button->setTag(0);
            break;
        }
        case 3: {
            const int variant = button->getTag() + 1;
            button->setTag(variant);
            Gen.PlayCompPar(this, burst, true);
            HideSlot(3);
            // Has to follow HideSlot(3), which reads the tag: resetting first would hide all parts
            // instead of showing variant 5.
            if (variant == kSwingParts) button->setTag(0);
            break;
        }
        default:
            break;
    }
}

void View4::checkCompletion() {
    // This runs once per button on each accepted touch, so the completed_ check keeps the
    // celebration from repeating.
    if (completed_ != 0 || swingStarted_ == 0) return;
    for (int u : used_)
        if (u == 0) return;
    completed_ = 1;
    runCompletionCelebration();
    eng::Sprite* next = nextButton();
    next->runAction(eng::sequence(eng::delay(4.0), eng::callFunc([this] { revealNext(); })));
}
