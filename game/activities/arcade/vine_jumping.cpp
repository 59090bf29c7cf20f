// Vine jumping: the course, the jumps and the landing check, the fall with its popup, and the
// way down to the friend at the far end.
#include "activities/arcade/vine_jumping.h"

#include <string>

#include "eng/action.h"
#include "eng/audio.h"
#include "eng/log.h"
#include "eng/random.h"
#include "eng/sprite_actions.h"
#include "shell/globals.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

// Moves a figure along a row of vines by scrolling one wide background, which is the parent of the
// vines and of the figure's sprites. A tap on a jump button sets the lock, advances the vine index
// and starts timed actions; a check at the end of the scroll either clears the lock or starts the
// fall and opens the popup. Jumps past the last vine skip that check and end beside the friend.
// The lock must hold for the whole flight, since a second jump would change the index before the
// first landing is checked.
FLORIMBO_SCREEN(View8);

namespace {

constexpr eng::Vec2 kWorldPos{0.f, 512.f};
constexpr eng::Vec2 kWorldTailPos{4096.f, 655.f};
constexpr eng::Vec2 kFirstVine{175.f, 800.f};
// 10 left of and 50 below the first vine; the figure and the vines both advance by kVineStep, so
// this offset holds at each landing.
constexpr eng::Vec2 kPoseStart{165.f, 750.f};
constexpr eng::Vec2 kArrivalPos{7954.f, 389.f};
constexpr eng::Vec2 kFriendPos{8080.f, 362.f};
constexpr eng::Vec2 kSingleButtonPos{100.f, 0.f};
constexpr eng::Vec2 kDoubleButtonPos{250.f, 0.f};
// On the board.
constexpr eng::Vec2 kFailedTextPos{201.f, 320.f};
constexpr const char* kInstructionText = "Tap on 1x for\nsingle jump and\ntap on 2x\nfor double jump.";

constexpr float kJumpHeight = 150.f;
// Relative to the hanging height: 750 - 400 ends the last jump at y 350, near the friend's 362.
constexpr float kDropToFriend = -400.f;
constexpr float kFallDepth = -550.f;
constexpr double kIntroSeconds = 8.0;

void runBlinking(eng::Node* lids) {
    lids->runAction(
        eng::repeatForever(eng::sequence(eng::hide(), eng::delay(1.0), eng::show(), eng::delay(0.2))));
}

// Two frames of a little wave, then a rest.
void runWaving(eng::Node* who, const char* otherFrame, const char* ownFrame) {
    who->runAction(
        eng::repeatForever(eng::sequence(eng::frameAnimation({otherFrame, ownFrame}, 0.2), eng::delay(1.0))));
}

}  // namespace

eng::Ref<eng::Scene> View8::createScene() { return sceneOf(new View8()); }

View8::View8() : ActivityFrame(ActivityFrameOptions{}) {}

eng::Sprite* View8::createBackground() {
    eng::Sprite* world = Gen.GetSprite(this, 1.0f, "V8BG1.png", kWorldPos, 0);
    // Anchored at the left edge, so x 0 puts the start of the course at the left of the layer and
    // scrolling is a plain negative x move.
    world->setAnchorPoint({0.f, 0.5f});
    eng::Sprite* tail = Gen.GetSprite(world, 1.0f, "V8BG2.png", kWorldTailPos, 0);
    tail->setAnchorPoint({0.f, 0.5f});
    return world;
}

void View8::buildContent() {
    eng::Sprite* w = world();
    for (int k = 0; k < kVines; ++k) {
        vines_[size_t(k)] =
            Gen.GetSprite(w, 1.0f, "V8Vine.png", {kFirstVine.x + kVineStep * float(k), kFirstVine.y}, 2);
    }
    // Needs the vines to exist already, as it reads and sets their visibility.
    layOutVines();

    hanging_ = Gen.GetSprite(w, 1.0f, "V8Char1.png", kPoseStart, 1);
    runBlinking(Gen.GetSprite(hanging_, 1.0f, "V8Char1EB.png", Gen.GetCenter(hanging_), 0));
    // The hand is drawn in front of the vine, the body behind it.
    hand_ = Gen.GetSprite(w, 1.0f, "V8Char1Hand.png", kPoseStart, 3);
    Gen.GetSprite(hand_, 1.0f, "V8Char1Leg.png", Gen.GetCenter(hand_), 0);

    jumping_ = Gen.GetSprite(w, 1.0f, "V8Char2.png", kPoseStart, 1);
    jumping_->setVisible(false);
    runBlinking(Gen.GetSprite(jumping_, 1.0f, "V8Char2EB.png", Gen.GetCenter(jumping_), 0));
    Gen.GetSprite(jumping_, 1.0f, "V8Char2Hand.png", Gen.GetCenter(jumping_), 0);

    arrival_ = Gen.GetSprite(w, 1.0f, "V8MainChar11.png", kArrivalPos, 0);
    arrival_->setVisible(false);
    runWaving(arrival_, "V8MainChar12.png", "V8MainChar11.png");
    friend_ = Gen.GetSprite(w, 1.0f, "V8MainChar21.png", kFriendPos, 0);
    runWaving(friend_, "V8MainChar22.png", "V8MainChar21.png");

    // Children of the layer, not of the world, so they stay put while the course scrolls.
    jump1_ = Gen.GetSprite(this, 1.0f, "V8JumpBtn1.png", kSingleButtonPos, 0);
    jump2_ = Gen.GetSprite(this, 1.0f, "V8JumpBtn2.png", kDoubleButtonPos, 0);

    // The board first shows the instruction; its buttons answer only at full opacity, once a
    // fall has opened it.
    ResultPopup::Options options;
    options.buttons = ResultPopup::kRaisedMore;
    // Buttons and failed text start at scale 0 to keep them out of the instruction; runIntro's
    // callback brings them in.
    options.buttonScale = 0.f;
    options.boardOpacity = kButtonStates.busy;
    popup_ = ResultPopup::build(this, options);
    instruction_ = popup_.addInstructionLabel(kInstructionText);
    failedText_ = popup_.addImage("V7LFText.png", kFailedTextPos, 0.f);

    runIntro();
}

void View8::layOutVines() {
    // A missing vine is always followed by a shown one, so every gap is one vine wide and a
    // double jump from the vine before it always lands.
    std::string layout(size_t(kVines), '|');
    // Vine 0 and kLastVine are left out and stay shown, so the start and the end of the row always
    // hold.
    for (int k = 1; k < kLastVine; ++k) {
        // After a shown vine the next one stays on a one-in-three draw; after a hidden one it is
        // shown without drawing. Draws of 1 and then 2 hide vine 1, show vine 2 undrawn and show
        // vine 3, logged as "|.||".
        const bool shown = !vines_[size_t(k - 1)]->isVisible() || eng::Random::shared().intIn(1, 3) == 2;
        vines_[size_t(k)]->setVisible(shown);
        if (!shown) layout[size_t(k)] = '.';
    }
    // Scripted play-throughs read the layout from here.
    eng::logf(eng::LogPriority::Debug, "florimbo", "vines: %s", layout.c_str());
}

void View8::runIntro() {
    locked_ = true;
    popup_.showInstruction([this] {
        // From now on the board, when it next opens, is the failed popup.
        instruction_->setScale(0.f);
        popup_.showButtons();
        failedText_->setScale(1.f);
    });
    scheduleOnce([this](float) { AllTouchSet(); }, float(kIntroSeconds), "AllTouchSet");
}

void View8::AllTouchSet() { locked_ = false; }

void View8::onActivityTouchBegan(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    if (!locked_ && hits(jump1_, p)) {
        jump(Jump::Single);
        return;
    }
    if (!locked_ && hits(jump2_, p)) {
        jump(Jump::Double);
        return;
    }
    // The flag is set only by a fall, so taps on the board during the instruction do nothing; the
    // readiness test then holds taps back until the result has opened.
    if (popupFlag_ && isButtonReady(board())) popupTouch(touch.location);
}

void View8::jump(Jump kind) {
    eng::Sprite* button = kind == Jump::Single ? jump1_ : jump2_;
    playOnce("Tap Button.mp3");
    locked_ = true;
    button->runAction(eng::sequence(eng::scaleTo(0.1, 0.9f), eng::scaleTo(0.15, 1.f)));
    playOnce("ZoomIn1.mp3");

    // No vine lies beyond the last one, so these two branches leave before vineIndex_ could run
    // past it.
    if (kind == Jump::Single && vineIndex_ >= kLastVine) {
        jumpToFriend(kVineStep, 0.f);
        return;
    }
    if (kind == Jump::Double && vineIndex_ >= kLastVine - 1) {
        const bool fromLastButOne = vineIndex_ == kLastVine - 1;
        // Both cases end at the same spot: from the last vine one step is left and the world has
        // finished scrolling, from the one before it two steps and one scroll step are left.
        jumpToFriend(fromLastButOne ? 2 * kVineStep : kVineStep, fromLastButOne ? -kWorldStep : 0.f);
        return;
    }

    const int vines = kind == Jump::Single ? 1 : 2;
    const double seconds = kind == Jump::Single ? 0.5 : 1.0;
    const eng::Vec2 stride(kVineStep * float(vines), 0.f);
    // Advanced at take-off, so landingCheck looks up the target vine. The branches above cap it: a
    // double jump starts at kLastVine - 2 at the latest and reaches kLastVine.
    vineIndex_ += vines;
    // The hanging pose vanishes, waits out the flight and is shifted in zero time, while jumping_
    // flies the same stride. All three sprites therefore share one position again when the pose
    // reappears.
    for (eng::Sprite* part : {hanging_, hand_}) {
        part->runAction(
            eng::sequence(eng::hide(), eng::delay(seconds), eng::moveBy(0.0, stride), eng::show()));
    }
    jumping_->runAction(
        eng::sequence(eng::show(), eng::jumpBy(seconds, stride, kJumpHeight, 1), eng::hide()));
    // Lasts exactly as long as the flight, so the check runs at touchdown.
    world()->runAction(eng::sequence(eng::moveBy(seconds, {-kWorldStep * float(vines), 0.f}),
                                     eng::callFunc([this, kind] { landingCheck(kind); })));
}

// Never clears the lock, so no further jump can start once the figure has left the vines.
void View8::jumpToFriend(float dx, float worldShift) {
    hanging_->setVisible(false);
    hand_->setVisible(false);
    if (worldShift != 0.f) world()->runAction(eng::moveBy(1.0, {worldShift, 0.f}));
    jumping_->runAction(eng::sequence(eng::show(), eng::jumpBy(1.0, {dx, kDropToFriend}, kJumpHeight, 1),
                                      eng::hide(), eng::callFunc([this] { finish(); })));
}

// A shown vine reopens the taps; on a gap the lock stays set and only the popup can be used.
void View8::landingCheck(Jump kind) {
    if (vines_[size_t(vineIndex_)]->isVisible()) {
        AllTouchSet();
        return;
    }
    fall(kind);
}

void View8::fall(Jump kind) {
    const float turn = kind == Jump::Single ? -80.f : -90.f;
    // Both parts get the same move and turn, so body and hand drop together from the pose just
    // shown again at the gap.
    for (eng::Sprite* part : {hanging_, hand_})
        part->runAction(eng::spawn(eng::moveBy(1.0, {0.f, kFallDepth}), eng::rotateBy(1.0, turn)));
    if (kind == Jump::Double) playOnce("V8CharFallSnd.mp3");
    popupFlag_ = true;
    ResultPopup::Opening opening;
    opening.backdropWait = 1.0;
    opening.boardWait = 1.0;
    opening.readyAtEnd = true;
    popup_.open(std::move(opening));
}

void View8::finish() {
    finished_ = true;
    // Takes the place of jumping_, which was hidden just before, at a fixed spot beside the
    // friend.
    arrival_->setVisible(true);
    runCompletionCelebration();
    nextButton()->runAction(eng::sequence(eng::delay(4.0), eng::callFunc([this] { revealNext(); })));
}

void View8::popupTouch(eng::Vec2 worldPoint) {
    // Next and Replay leave the activity; a second tap before the change must not count again.
    if (leaving_) return;
    // More leaves leaving_ unset, so the popup goes on answering after it, unlike after Next or
    // Replay.
    switch (const ResultPopup::Button b = popup_.hit(worldPoint)) {
        case ResultPopup::Button::Next:
            leaving_ = true;
            popup_.pressFeedback(b);
            LEVEL_NO += 1;
            navigate(Route::LoadingFromActivityNext);
            break;
        case ResultPopup::Button::Replay:
            leaving_ = true;
            popup_.pressFeedback(b);
            replayActivity(className());
            break;
        case ResultPopup::Button::More:
            popup_.pressMore();
            break;
        case ResultPopup::Button::None:
            break;
    }
}
