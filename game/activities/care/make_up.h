// Activity 2, make-up: the character built from flat layers, a strip of seven buttons along the
// bottom, each press putting the next look on one make-up layer with a sparkle burst; the eyes
// follow the finger.
#pragma once

#include <array>

#include "activities/frame/activity_frame.h"
#include "eng/sprite.h"
#include "eng/widgets.h"

class View2 : public ActivityFrame {
public:
    static constexpr int kLayers = 7;
    static constexpr int kVariants = 5;
    // Make-up layer of the eyes (it follows the finger).
    static constexpr int kEyesLayer = 3;
    static constexpr float kUnlockSeconds = 0.75f;
    static constexpr float kBurstCooldown = 0.8f;
    static constexpr float kNextDelay = 4.f;
    // How far the eyes go towards the finger.
    static constexpr float kEyeFollow = 0.01f;

    static eng::Ref<eng::Scene> createScene();
    const char* className() const override { return "View2"; }

    // A make-up button reports its touches here; only a release on it while unlocked counts.
    void PnlBtnPressed(eng::Widget* sender, eng::WidgetTouch type);
    // Clears the content lock.
    void AllTouchSet();

    // ---- read-only views, for tests ----
    int character() const { return character_; }
    bool contentLocked() const { return locked_; }
    bool completed() const { return background()->getTag() >= 2; }
    bool burstCoolingDown() const;
    eng::Sprite* characterSprite() const { return figure_; }
    eng::Sprite* eyeBackground() const { return eyeBackground_; }
    eng::Sprite* lashes() const { return lashes_; }
    // Null for character 2.
    eng::Sprite* bracelet() const { return bracelet_; }
    // Make-up layers 1..7.
    eng::Sprite* makeupLayer(int k) const { return layers_.at(size_t(k - 1)); }
    eng::ScrollList* strip() const { return strip_; }
    // Buttons 1..7.
    eng::Button* panelButton(int k) const { return buttons_.at(size_t(k - 1)); }
    // Where the eyes sit with no finger on the screen.
    eng::Vec2 eyesHome() const;

protected:
    View2();
    eng::Sprite* createBackground() override;
    void buildContent() override;
    void onActivityTouchMoved(const eng::Touch& touch) override;
    void onActivityTouchEnded(const eng::Touch& touch) override;

private:
    void buildCharacter();
    void buildStrip();
    void playBurst(int k);
    // The eyes move only while the header is not leaving the activity.
    bool eyesMayMove() const;

    int character_ = 1;
    bool locked_ = false;
    eng::Sprite* figure_ = nullptr;
    eng::Sprite* eyeBackground_ = nullptr;
    eng::Sprite* lashes_ = nullptr;
    eng::Sprite* bracelet_ = nullptr;
    std::array<eng::Sprite*, kLayers> layers_{};
    eng::ScrollList* strip_ = nullptr;
    std::array<eng::Button*, kLayers> buttons_{};
};
