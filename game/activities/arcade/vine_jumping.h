// Activity 8, vine jumping: the child swings from vine to vine across a long jungle picture with
// a one-vine (1x) and a two-vine (2x) jump button. Missing vines make the child fall and open the
// failed popup; the last vine leads down to the friend and the celebration.
#pragma once

#include <array>

#include "activities/frame/activity_frame.h"
#include "activities/frame/result_popup.h"
#include "eng/label.h"
#include "eng/sprite.h"

class View8 : public ActivityFrame {
public:
    static constexpr int kVines = 31;
    static constexpr int kLastVine = kVines - 1;
    static constexpr float kVineStep = 250.f;
    // The world moves a little less than the child, so the child drifts right on the screen.
    static constexpr float kWorldStep = 247.f;

    static eng::Ref<eng::Scene> createScene();
    const char* className() const override { return "View8"; }

    // Clears the content lock.
    void AllTouchSet();

    // ---- read-only views, for tests ----
    bool contentLocked() const { return locked_; }
    bool fallen() const { return popupFlag_; }
    bool finished() const { return finished_; }
    int vineIndex() const { return vineIndex_; }
    bool vineShown(int k) const { return k >= 0 && k < kVines && vines_[size_t(k)]->isVisible(); }
    eng::Sprite* vine(int k) const { return vines_.at(size_t(k)); }
    eng::Sprite* world() const { return background(); }
    eng::Sprite* hangingPose() const { return hanging_; }
    eng::Sprite* hangingHand() const { return hand_; }
    eng::Sprite* jumpingPose() const { return jumping_; }
    eng::Sprite* arrival() const { return arrival_; }
    eng::Sprite* singleJumpButton() const { return jump1_; }
    eng::Sprite* doubleJumpButton() const { return jump2_; }
    eng::Sprite* backdrop() const { return popup_.backdrop(); }
    eng::Sprite* board() const { return popup_.board(); }
    eng::Label* instruction() const { return instruction_; }
    eng::Sprite* replayButton() const { return popup_.replayButton(); }
    eng::Sprite* popupMoreButton() const { return popup_.moreButton(); }
    eng::Sprite* popupNextButton() const { return popup_.nextButton(); }
    eng::Sprite* failedText() const { return failedText_; }

protected:
    View8();
    eng::Sprite* createBackground() override;
    void buildContent() override;
    void onActivityTouchBegan(const eng::Touch& touch) override;

private:
    enum class Jump { Single, Double };

    void layOutVines();
    void runIntro();
    void jump(Jump kind);
    // From the last two vines the jump leads down to the friend instead of onto a vine.
    void jumpToFriend(float dx, float worldShift);
    void landingCheck(Jump kind);
    void fall(Jump kind);
    void finish();
    void popupTouch(eng::Vec2 layerPoint);

    bool locked_ = true;
    bool popupFlag_ = false;
    bool finished_ = false;
    bool leaving_ = false;
    int vineIndex_ = 0;

    std::array<eng::Sprite*, kVines> vines_{};
    eng::Sprite* hanging_ = nullptr;
    eng::Sprite* hand_ = nullptr;
    eng::Sprite* jumping_ = nullptr;
    eng::Sprite* arrival_ = nullptr;
    eng::Sprite* friend_ = nullptr;
    eng::Sprite* jump1_ = nullptr;
    eng::Sprite* jump2_ = nullptr;
    ResultPopup popup_;
    eng::Label* instruction_ = nullptr;
    eng::Sprite* failedText_ = nullptr;
};
