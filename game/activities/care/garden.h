// Activity 5, the garden: a flute player who, once tapped, plays a looping tune and brings up four
// panel buttons; each button calls guests in (two dressed children, a cow, a peacock, a pigeon),
// and the animals react to taps once they have arrived. Complete once every button is used.
#pragma once

#include <array>

#include "activities/frame/activity_frame.h"
#include "eng/skeleton.h"
#include "eng/sprite.h"

class View5 : public ActivityFrame {
public:
    static constexpr int kPanelButtons = 4;
    // Guest tags: waiting off-screen, arrived (can react), reacting.
    static constexpr int kGuestAway = 0;
    static constexpr int kGuestArrived = 1;
    static constexpr int kGuestReacting = 5;
    // Panel button opacity: not used yet, used.
    static constexpr uint8_t kPanelUnused = 255;
    static constexpr uint8_t kPanelUsed = 150;
    // Touch areas in the layer's space.
    static constexpr eng::Rect kFluteArea{345.f, 190.f, 100.f, 550.f};
    static constexpr eng::Rect kCowArea{486.f, 114.f, 300.f, 300.f};
    static constexpr eng::Rect kPeacockArea{4.f, 92.f, 300.f, 300.f};
    static constexpr eng::Rect kPigeonArea{475.f, 645.f, 150.f, 150.f};
    static constexpr eng::Vec2 kHintAt{395.f, 465.f};

    static eng::Ref<eng::Scene> createScene();
    const char* className() const override { return "View5"; }
    ~View5() override;

    // Dresses both children in one newly drawn outfit.
    void HideSlot();
    // Shows the hint on the flute player until he has been tapped, then clears the content lock.
    void AllTouchSet();

    // ---- read-only views, for tests ----
    // Children 2 and 3.
    eng::SkeletonNode* child(int c) const { return c == 2 ? child2_ : child3_; }
    eng::Sprite* tree() const { return tree_; }
    eng::SkeletonNode* flutePlayer() const { return flute_; }
    eng::Sprite* butterfly() const { return butterfly_; }
    eng::Sprite* pigeon() const { return pigeon_; }
    eng::SkeletonNode* cow() const { return cow_; }
    eng::SkeletonNode* peacock() const { return peacock_; }
    // Panel buttons 1..4.
    eng::Sprite* panelButton(int i) const { return panel_.at(size_t(i - 1)); }
    bool contentLocked() const { return locked_; }
    // The outfit both children wear (1..5).
    int outfit() const { return outfit_; }
    // Id of the looping flute tune, -1 while it does not play.
    int fluteTuneId() const { return fluteId_; }

protected:
    View5();
    eng::Sprite* createBackground() override;
    void buildContent() override;
    void onActivityTouchBegan(const eng::Touch& touch) override;

private:
    void startFlute();
    void reactCow();
    void reactPeacock();
    void reactPigeon();
    void pressPanelButton(int i);
    void callGuest(int i);
    void unlockAfter(float seconds, bool withHint);
    void stopFluteTune();
    void watchForLeaving();

    bool locked_ = false;
    int fluteId_ = -1;
    int outfit_ = 1;
    int leaveWatch_ = -1;

    eng::SkeletonNode* child2_ = nullptr;
    eng::SkeletonNode* child3_ = nullptr;
    eng::Sprite* tree_ = nullptr;
    eng::SkeletonNode* flute_ = nullptr;
    eng::Sprite* butterfly_ = nullptr;
    eng::Sprite* pigeon_ = nullptr;
    eng::SkeletonNode* cow_ = nullptr;
    eng::SkeletonNode* peacock_ = nullptr;
    std::array<eng::Sprite*, kPanelButtons> panel_{};
};
