// Activity 3, dress-up: the character skeleton in the middle, a list of garment buttons down the
// left edge, each press putting the next variant of that garment on with a sparkle burst.
#pragma once

#include <vector>

#include "activities/care/outfit_slots.h"
#include "activities/frame/activity_frame.h"
#include "eng/skeleton.h"
#include "eng/sprite.h"
#include "eng/widgets.h"

class View3 : public ActivityFrame {
public:
    static constexpr float kUnlockSeconds = 0.75f;
    static constexpr float kBurstCooldown = 0.8f;
    static constexpr float kNextDelay = 4.f;
    static constexpr float kButtonPitch = 175.f;
    static constexpr eng::Vec2 kSkeletonAt{384.f, 0.f};

    static eng::Ref<eng::Scene> createScene();
    const char* className() const override { return "View3"; }

    // k = 0: every variant slot of the character hidden (the defaults stay as they are).
    // k = 1..n: garment k shows the variant in button k's tag alone and its defaults are hidden.
    // Any other k does nothing.
    void HideSlot(int k);
    // One idle cycle: a random gesture, then three idles; it schedules itself again.
    void PlayAnimation();
    // A garment button reports its touches here; only a release on it while unlocked counts.
    void PnlBtnPressed(eng::Widget* sender, eng::WidgetTouch type);
    // Clears the content lock.
    void AllTouchSet();

    // ---- read-only views, for tests ----
    int character() const { return character_; }
    bool contentLocked() const { return locked_; }
    bool completed() const { return background()->getTag() >= 6; }
    bool burstCoolingDown() const;
    eng::SkeletonNode* skeleton() const { return skeleton_; }
    eng::ScrollList* garmentList() const { return list_; }
    int buttonCount() const { return int(buttons_.size()); }
    // Buttons 1..n.
    eng::Button* garmentButton(int k) const { return buttons_.at(size_t(k - 1)); }
    const outfit_slots::Garment& garment(int k) const { return garments_[size_t(k - 1)]; }
    // How long the idle cycle now playing lasts.
    float idleCycleSeconds() const { return idleCycle_; }

protected:
    View3();
    eng::Sprite* createBackground() override;
    void buildContent() override;

private:
    void buildList();
    void playBurst(outfit_slots::BurstSpot spot);

    int character_ = 1;
    bool locked_ = false;
    float idleCycle_ = 0.f;
    std::span<const outfit_slots::Garment> garments_;
    eng::SkeletonNode* skeleton_ = nullptr;
    eng::ScrollList* list_ = nullptr;
    std::vector<eng::Button*> buttons_;
};
