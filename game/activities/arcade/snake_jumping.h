// Activity 10, snake jumping: the hero stands on a snake in a lake. Each turn a yellow and a
// black snake rise while the hero's own snake sinks; tapping the yellow one in time jumps onto
// it, the black one or no tap at all ends the game in the result popup. There is no winning end.
#pragma once

#include <array>

#include "activities/frame/activity_frame.h"
#include "activities/frame/result_popup.h"
#include "eng/label.h"
#include "eng/sprite.h"

class View10 : public ActivityFrame {
public:
    static constexpr int kSnakes = 10;
    static constexpr int kFirstSnake = 8;
    // A risen snake stands this much higher than a sunk one.
    static constexpr float kRise = 300.f;
    static constexpr float kSunkBelowTag = 555.f;
    static constexpr float kRisenBelowTag = 255.f;

    static eng::Ref<eng::Scene> createScene();
    const char* className() const override { return "View10"; }

    // Starts a turn: a yellow and a black snake rise, the hero's snake sinks.
    void riseSnake();
    // Clears the touch lock.
    void AllTouchSet();

    // ---- read-only views, for tests ----
    bool touchLocked() const { return locked_; }
    bool gameOver() const { return gameOver_; }
    int currentIndex() const { return current_; }
    // -1 before the first turn.
    int yellowIndex() const { return yellow_; }
    int blackIndex() const { return black_; }
    // Turns started so far.
    int turns() const { return turns_; }
    eng::Sprite* snake(int i) const { return snakes_.at(size_t(i)); }
    eng::Sprite* hero() const { return hero_; }
    eng::Sprite* backdrop() const { return popup_.backdrop(); }
    eng::Sprite* popup() const { return popup_.board(); }
    eng::Label* instruction() const { return instruction_; }
    eng::Sprite* replayButton() const { return popup_.replayButton(); }
    eng::Sprite* popupMoreButton() const { return popup_.moreButton(); }
    eng::Sprite* popupNextButton() const { return popup_.nextButton(); }
    eng::Sprite* failedText() const { return failedText_; }

protected:
    View10();
    eng::Sprite* createBackground() override;
    void buildContent() override;
    void onActivityTouchBegan(const eng::Touch& touch) override;

private:
    void runIntro();
    void jumpOnto(int snakeIndex, bool safe);
    void drown();
    void fallIn();
    void openResultPopup();
    void popupTouch(eng::Vec2 worldPoint);
    int drawSnakeOtherThan(int a, int b) const;

    bool locked_ = true;
    bool gameOver_ = false;
    bool leaving_ = false;
    int current_ = kFirstSnake;
    int yellow_ = -1;
    int black_ = -1;
    int turns_ = 0;

    std::array<eng::Sprite*, kSnakes> snakes_{};
    eng::Sprite* hero_ = nullptr;
    ResultPopup popup_;
    eng::Label* instruction_ = nullptr;
    eng::Sprite* failedText_ = nullptr;
};
