// Activity 4, the swing: a character on a decorated swing, three buttons on the left (next
// character, decoration, swing parts) and a tap on the swing that sets it swinging. Complete once
// every button has been used and the swing has swung at least once.
#pragma once

#include <array>

#include "activities/frame/activity_frame.h"
#include "eng/particles.h"
#include "eng/skeleton.h"
#include "eng/sprite.h"
#include "shell/globals.h"

class View4 : public ActivityFrame {
public:
    static constexpr int kCharacters = kCharacterCount;
    static constexpr int kButtons = 3;
    static constexpr int kDecorations = 6;
    static constexpr int kSwingParts = 5;
    // The swing's touch area, in the layer's space.
    static constexpr eng::Rect kSwingArea{290.f, 140.f, 200.f, 400.f};
    static constexpr float kStartLockSeconds = 2.f;
    static constexpr float kButtonLockSeconds = 1.f;

    static eng::Ref<eng::Scene> createScene();
    const char* className() const override { return "View4"; }

    // 0 hides every swing part on all three skeletons; 3 (the swing-part button) shows the parts of
    // the button's current variant on all three and hides the others. Anything else does nothing.
    void HideSlot(int k);
    // One idle cycle of the character shown; it schedules the next.
    void PlayAnimation();
    void AllTouchSet();

    // ---- read-only views, for tests ----
    int currentCharacter() const { return character_; }
    // Skeletons 1..3.
    eng::SkeletonNode* swingCharacter(int c) const { return skeletons_.at(size_t(c - 1)); }
    eng::ParticleSystem* flowers() const { return flowers_; }
    // Buttons 1..3.
    eng::Sprite* button(int i) const { return buttons_.at(size_t(i - 1)); }
    eng::Sprite* decoration() const { return decoration_; }
    bool contentLocked() const { return locked_; }
    bool buttonUsed(int i) const { return used_.at(size_t(i - 1)) != 0; }
    bool swingStarted() const { return swingStarted_ != 0; }
    bool completed() const { return completed_ != 0; }
    // Length of the swing from the tap to the unlock (the three swing animations).
    float swingSeconds() const;

protected:
    View4();
    eng::Sprite* createBackground() override;
    void buildContent() override;
    void onActivityTouchBegan(const eng::Touch& touch) override;

private:
    eng::SkeletonNode* shown() const { return skeletons_[size_t(character_ - 1)]; }
    void startSwing();
    void pressButton(int i);
    void checkCompletion();
    void lockFor(float seconds);

    int character_ = 1;
    bool locked_ = false;
    std::array<int, kButtons> used_{};
    int swingStarted_ = 0;
    int completed_ = 0;

    std::array<eng::SkeletonNode*, kCharacters> skeletons_{};
    eng::ParticleSystem* flowers_ = nullptr;
    std::array<eng::Sprite*, kButtons> buttons_{};
    eng::Sprite* decoration_ = nullptr;
};
