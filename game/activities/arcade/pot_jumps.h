// Activity 7, the pot-breaking jump game: taps make a pot hop up a tall scrolling picture, left
// or right, to a pot hanging at the top, past ledges and spinners that break it. Three pots a
// stage, five stages of rising difficulty in the same layer, a result popup after each.
#pragma once

#include <array>

#include "activities/frame/activity_frame.h"
#include "activities/frame/result_popup.h"
#include "eng/label.h"
#include "eng/sprite.h"

class View7 : public ActivityFrame {
public:
    static constexpr int kStages = 5;
    static constexpr int kObstacles = 12;
    static constexpr int kLives = 3;
    static constexpr int kLedgeTag = 1;
    static constexpr int kSpinnerTag = 0;
    // The backdrop's tag while the popup is open and while it closes.
    static constexpr int kPopupOpen = 0;
    static constexpr int kPopupClosing = 1;
    static constexpr eng::Vec2 kPotStart{384.f, 200.f};
    static constexpr float kStageReachedY = 3900.f;

    static eng::Ref<eng::Scene> createScene();
    const char* className() const override { return "View7"; }

    void AllTouchSet() { locked_ = false; }
    void update(float dt) override;

    // ---- read-only views, for tests ----
    int stage() const { return world()->getTag(); }
    int lives() const { return lifeBar_->getTag(); }
    bool contentLocked() const { return locked_; }
    bool playing() const { return playing_; }
    eng::Sprite* world() const { return background(); }
    eng::Sprite* pot() const { return pot_; }
    eng::Sprite* destination() const { return destination_; }
    eng::Sprite* destinationPot() const { return destinationPot_; }
    eng::Sprite* lifeBar() const { return lifeBar_; }
    eng::Sprite* lifePot(int i) const { return lifePots_.at(size_t(i)); }
    eng::Label* stageLabel() const { return stageLabel_; }
    // Obstacle i (0..11) of stage s (1..5).
    eng::Sprite* obstacle(int s, int i) const { return obstacles_.at(size_t(s - 1)).at(size_t(i)); }
    const ResultPopup& popup() const { return popup_; }
    eng::Sprite* completeText() const { return completeText_; }
    eng::Sprite* failedText() const { return failedText_; }
    eng::Sprite* popupPot() const { return popupPot_; }
    // The pot's place on the layer.
    eng::Vec2 potOnLayer() const;

protected:
    View7() = default;
    eng::Sprite* createBackground() override;
    void buildContent() override;
    void onActivityTouchBegan(const eng::Touch& touch) override;

private:
    void buildObstacles();
    void jump(float touchX);
    void fall(bool left);
    void stageReached();
    void fellOff();
    void crashed();
    bool hitsAnObstacle() const;
    // Takes a life; false when none is left, after opening the failed popup.
    bool loseLife();
    void popupTap(eng::Vec2 worldPoint);
    void closePopup(ResultPopup::Button pressed);
    void nextStage();
    void resetStage();
    // The course scrolls back to the start over `wait` + 1 s; play resumes as it arrives and taps
    // open `lockDelay` after the scroll began.
    void returnToStart(double wait, double lockDelay);
    void runWorldMove(eng::ActionPtr move);
    void stopWorldMoves();
    void clearLockAfter(double seconds);

    bool locked_ = false;
    bool playing_ = false;
    eng::Sprite* destination_ = nullptr;
    eng::Sprite* destinationPot_ = nullptr;
    eng::Sprite* pot_ = nullptr;
    eng::Sprite* lifeBar_ = nullptr;
    std::array<eng::Sprite*, kLives> lifePots_{};
    eng::Label* stageLabel_ = nullptr;
    std::array<std::array<eng::Sprite*, kObstacles>, kStages> obstacles_{};
    ResultPopup popup_;
    eng::Sprite* popupPot_ = nullptr;
    eng::Sprite* completeText_ = nullptr;
    eng::Sprite* failedText_ = nullptr;
};
