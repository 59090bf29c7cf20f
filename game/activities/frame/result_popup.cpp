/*
 * Assembles a popup from sprites hung on a game's layer, animates its opening and closing, and
 * tells which button a touch lands on. build() returns a small value of plain pointers, so copies
 * of it refer to the same sprites. Buttons, pictures and labels are children of the board and
 * scale with it. The board's scale therefore doubles as the open state: it starts at 0, grow()
 * takes it to 1, shrink() returns it to 0, and hit() reports no button while it is near 0.
 */
#include "activities/frame/result_popup.h"

#include <cmath>
#include <string>
#include <utility>

#include "activities/frame/activity_frame.h"
#include "bridge/kestro.h"
#include "eng/audio.h"
#include "shell/globals.h"
#include "toolkit/buttons.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

namespace {

constexpr const char* kButtonSound = "Other button.mp3";
constexpr float kShrunk = 1e-6f;

// One flat axis is enough: a transform with a zero scale has no inverse, so no point could be
// mapped back into the node.
bool shrunk(const eng::Node* n) {
    return std::abs(n->getScaleX()) < kShrunk || std::abs(n->getScaleY()) < kShrunk;
}

}  // namespace

ResultPopup ResultPopup::build(eng::Node* layer, const Options& options) {
    ResultPopup p;
    // Without a layer all five pointers stay null and built() is false, so open() and hit() do
    // nothing.
    if (layer == nullptr) return p;
    // Shares the board's z, so it is added first to lie beneath it.
    p.backdrop_ = Gen.GetSprite(layer, 1.0f, kBackdropImage, options.at, kZ);
    p.backdrop_->setOpacity(0);
    p.board_ = Gen.GetSprite(layer, 0.0f, kBoardImage, options.at, kZ);
    p.board_->setOpacity(options.boardOpacity);
    p.replay_ =
        Gen.GetSprite(p.board_, options.buttonScale, "V7PopRep.png", options.buttons.replay, options.buttonZ);
    p.more_ =
        Gen.GetSprite(p.board_, options.buttonScale, "V7PopMore.png", options.buttons.more, options.buttonZ);
    p.next_ =
        Gen.GetSprite(p.board_, options.buttonScale, "V7PopNext.png", options.buttons.next, options.buttonZ);
    return p;
}

eng::Sprite* ResultPopup::button(Button b) const {
    switch (b) {
        case Button::Replay:
            return replay_;
        case Button::More:
            return more_;
        case Button::Next:
            return next_;
        case Button::None:
            break;
    }
    return nullptr;
}

eng::Sprite* ResultPopup::addImage(std::string_view file, eng::Vec2 pos, float scale) const {
    if (board_ == nullptr) return nullptr;
    return Gen.GetSprite(board_, scale, file, pos, 0);
}

eng::Sprite* ResultPopup::addSunburst(eng::Vec2 pos, float scale) const {
    eng::Sprite* s = addImage("V7PopAn.png", pos, scale);
    if (s != nullptr) s->runAction(eng::repeatForever(eng::rotateBy(1.0, 10.f)));
    return s;
}

eng::Label* ResultPopup::addInstructionLabel(std::string_view text) const {
    if (board_ == nullptr) return nullptr;
    eng::Label* label =
        Gen.createLabel(board_, text, "fonts/arial.ttf", kInstructionPlace, 40.f, eng::Color3B::white(), kZ);
    label->enableOutline({161, 33, 34, 255}, 2);
    label->enableGlow({255, 151, 150, 255});
    label->enableShadow({0, 0, 0, 255}, {2.f, -2.f}, 0);
    label->setAlignment(eng::HAlign::Center);
    return label;
}

void ResultPopup::setButtonsScale(float scale) const {
    for (eng::Sprite* b : {replay_, more_, next_})
        if (b != nullptr) b->setScale(scale);
}

eng::ActionPtr ResultPopup::grow(double wait, std::string_view sound) {
    // The sound plays only after the wait, when the caller's view may no longer be valid, so the
    // callback keeps its own copy.
    std::string file(sound);
    return eng::sequence(eng::delay(wait), eng::callFunc([file] { playOnce(file); }),
                         eng::easeBackOut(eng::scaleTo(0.5, 1.f)));
}

eng::ActionPtr ResultPopup::shrink(double wait, std::string_view sound) {
    std::string file(sound);
    return eng::sequence(eng::delay(wait), eng::callFunc([file] { playOnce(file); }),
                         eng::easeBackIn(eng::scaleTo(0.5, 0.f)));
}

// Each wait counts from the end of the step before it. Both sequences take 1 + 0.5 + 5 + 0.5 = 7
// s, so the backdrop and board go together and `then` runs at about 7 s. The popup must be built
// first.
void ResultPopup::showInstruction(std::function<void()> then) const {
    backdrop_->runAction(eng::sequence(dimIn(1.0, 0.5), dimOut(5.0, 0.5)));
    board_->runAction(
        eng::sequence(grow(1.0, kZoomIn), shrink(5.0, kZoomOut), eng::callFunc(std::move(then))));
}

eng::ActionPtr ResultPopup::dimIn(double wait, double fade) {
    return eng::sequence(eng::delay(wait), eng::fadeIn(fade));
}

eng::ActionPtr ResultPopup::dimOut(double wait, double fade) {
    return eng::sequence(eng::delay(wait), eng::fadeOut(fade));
}

void ResultPopup::open(Opening opening) const {
    if (!built()) return;
    backdrop_->runAction(dimIn(opening.backdropWait, opening.backdropFade));
    // The callback captures the sprite instead of `this`, so the popup value need not outlive the
    // animation.
    eng::Sprite* board = board_;
    const bool ready = opening.readyAtEnd;
    auto then = std::move(opening.then);
    board_->runAction(
        eng::sequence(grow(opening.boardWait, opening.sound), eng::callFunc([board, ready, then] {
                          if (ready) setButtonReady(board);
                          if (then) then();
                      })));
}

ResultPopup::Button ResultPopup::hit(eng::Vec2 worldPoint) const {
    // Checked before the conversion below, which needs a board with a usable scale.
    if (!built() || shrunk(board_)) return Button::None;
    const eng::Vec2 p = board_->convertToNodeSpace(worldPoint);
    // The order decides overlaps: where two buttons cover the point, Next wins over Replay, and
    // Replay over More.
    for (Button b : {Button::Next, Button::Replay, Button::More}) {
        const eng::Sprite* s = button(b);
        if (!shrunk(s) && hits(s, p)) return b;
    }
    return Button::None;
}

void ResultPopup::pressFeedback(Button b) const {
    eng::Sprite* s = button(b);
    // Button::None, or a popup that was not built, gives null here, so neither sound nor pulse
    // runs.
    if (s == nullptr) return;
    playOnce(kButtonSound);
    s->runAction(pressPulse());
}

void ResultPopup::pressMore() const {
    Kestro::showMoreApps();
    pressFeedback(Button::More);
}
