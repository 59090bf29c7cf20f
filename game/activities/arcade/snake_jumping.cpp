// Snake jumping: the lake with its ten snakes, the turns, the taps on the risen snakes, drowning
// and falling in, and the result popup whose Next leads back to the level list.
#include "activities/arcade/snake_jumping.h"

#include <cstdio>

#include "eng/action.h"
#include "eng/audio.h"
#include "eng/log.h"
#include "eng/random.h"
#include "shell/globals.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

FLORIMBO_SCREEN(View10);

namespace {

struct SnakePlace {
    eng::Vec2 pos;
    int z;
    int landingY;  // kept in the tag: where the hero stands once the snake has risen
};

// Five rows from the back of the lake to the front; snake 8 starts risen under the hero.
constexpr SnakePlace kSnakePlaces[View10::kSnakes] = {
    {{125, 390}, 0, 945}, {{450, 390}, 0, 945},  {{285, 300}, 1, 855}, {{620, 300}, 1, 855},
    {{125, 150}, 2, 705}, {{450, 150}, 2, 705},  {{285, 60}, 3, 615},  {{620, 60}, 3, 615},
    {{125, 200}, 4, 455}, {{450, -100}, 4, 455},
};
constexpr int kWaterLayers = 6;
constexpr float kSnakeScale = 0.7f;

constexpr eng::Vec2 kHeroStart{125.f, 455.f};
constexpr int kHeroZ = 4;
constexpr int kJumpingHeroZ = 5;
constexpr float kJumpHeight = 150.f;
// On the popup.
constexpr eng::Vec2 kFailedTextPos{201.f, 320.f};
constexpr const char* kInstructionText =
    "Jump on the\nyellow snake\nbefore you\ndrown and\navoid black\nsnake.";

// The first turn comes once the instruction popup has gone.
constexpr float kFirstTurnDelay = 8.f;
// A turn: the new snakes are up after 1 s, the hero is under water after 1.5 s.
constexpr double kRiseSeconds = 1.0;
constexpr double kSinkSeconds = 1.5;
constexpr float kNextTurnDelay = 2.f;

}  // namespace

eng::Ref<eng::Scene> View10::createScene() { return sceneOf(new View10()); }

View10::View10()
    : ActivityFrame([] {
          ActivityFrameOptions o;
          o.hideHeaderNext = true;
          return o;
      }()) {}

eng::Sprite* View10::createBackground() {
    const eng::Vec2 pos = designCentre();
    return Gen.GetSprite(this, 1.0f, "V10BGB.png", pos, 0);
}

void View10::buildContent() {
    const eng::Vec2 lake = background()->getPosition();
    for (int i = 0; i < kWaterLayers; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "V10Water%i.png", i);
        Gen.GetSprite(this, 1.0f, file, lake, i);
    }
    Gen.GetSprite(this, 1.0f, "V10mountain.png", lake, 0);

    for (int i = 0; i < kSnakes; ++i) {
        const SnakePlace& s = kSnakePlaces[i];
        snakes_[size_t(i)] = Gen.GetSprite(this, kSnakeScale, "V10Snake1.png", s.pos, s.z);
        snakes_[size_t(i)]->setTag(s.landingY);
    }

    hero_ = Gen.GetSprite(this, 0.8f, "V8MainChar11.png", kHeroStart, kHeroZ);
    eng::Sprite* lids = Gen.GetSprite(hero_, 1.0f, "V8MainChar12.png", Gen.GetCenter(hero_), 0);
    lids->setVisible(false);
    lids->runAction(eng::repeat(eng::sequence(eng::show(), eng::delay(0.2), eng::hide(), eng::delay(1.0)),
                                eng::kRepeatForever));

    // The popup first shows the instruction; its buttons answer only at full opacity, once the
    // result popup has opened.
    ResultPopup::Options options;
    options.buttons = ResultPopup::kRaisedMore;
    options.buttonScale = 0.f;
    options.boardOpacity = kButtonStates.busy;
    popup_ = ResultPopup::build(this, options);
    failedText_ = popup_.addImage("V7LFText.png", kFailedTextPos, 0.f);
    instruction_ = popup_.addInstructionLabel(kInstructionText);

    runIntro();
}

void View10::runIntro() {
    popup_.showInstruction([this] {
        // From now on the popup, when it next opens, is the result popup.
        instruction_->setScale(0.f);
        popup_.showButtons();
        failedText_->setScale(1.f);
    });
    scheduleOnce([this](float) { riseSnake(); }, kFirstTurnDelay, "riseSnake");
    locked_ = true;
}

void View10::AllTouchSet() { locked_ = false; }

int View10::drawSnakeOtherThan(int a, int b) const {
    int i = eng::Random::shared().intIn(0, kSnakes - 1);
    while (i == a || i == b) i = eng::Random::shared().intIn(0, kSnakes - 1);
    return i;
}

void View10::riseSnake() {
    ++turns_;
    yellow_ = drawSnakeOtherThan(current_, current_);
    black_ = drawSnakeOtherThan(yellow_, current_);
    // Scripted play-throughs read the turn from here.
    eng::logf(eng::LogPriority::Debug, "florimbo", "snakes: turn %d yellow %d black %d", turns_, yellow_,
              black_);

    eng::Sprite* yellow = snakes_[size_t(yellow_)];
    yellow->setImage("V10Snake1.png");
    yellow->runAction(eng::moveBy(kRiseSeconds, {0.f, kRise}));
    eng::Sprite* black = snakes_[size_t(black_)];
    black->setImage("V10Snake2.png");
    black->runAction(eng::moveBy(kRiseSeconds, {0.f, kRise}));

    snakes_[size_t(current_)]->runAction(eng::moveBy(kSinkSeconds, {0.f, -kRise}));
    hero_->runAction(
        eng::sequence(eng::moveBy(kSinkSeconds, {0.f, -kRise}), eng::callFunc([this] { drown(); })));
    scheduleOnce([this](float) { AllTouchSet(); }, float(kRiseSeconds), "AllTouchSet");
}

void View10::onActivityTouchBegan(const eng::Touch& touch) {
    if (gameOver_) {
        popupTouch(touch.location);
        return;
    }
    if (locked_ || yellow_ < 0) return;
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    if (hits(snakes_[size_t(yellow_)], p)) {
        jumpOnto(yellow_, true);
    } else if (hits(snakes_[size_t(black_)], p)) {
        jumpOnto(black_, false);
    }
}

void View10::jumpOnto(int snakeIndex, bool safe) {
    eng::Sprite* target = snakes_[size_t(snakeIndex)];
    locked_ = true;
    playOnce("Tap Button.mp3");
    if (safe) playOnce("ZoomIn1.mp3");
    // Cancels the sinking, and with it the drowning at its end.
    hero_->stopAllActions();
    if (safe) current_ = snakeIndex;
    hero_->setLocalZOrder(kJumpingHeroZ);
    if (!safe) playOnce("ZoomIn1.mp3");

    const eng::Vec2 landing(target->getPositionX(), float(target->getTag()));
    const int landedZ = target->getLocalZOrder();
    hero_->runAction(
        eng::sequence(eng::jumpTo(1.0, landing, kJumpHeight, 1), eng::callFunc([this, safe, landedZ] {
                          if (safe) {
                              hero_->setLocalZOrder(landedZ);
                          } else {
                              fallIn();
                          }
                      })));
    snakes_[size_t(black_)]->runAction(eng::sequence(eng::delay(1.0), eng::moveBy(1.0, {0.f, -kRise})));
    if (safe) scheduleOnce([this](float) { riseSnake(); }, kNextTurnDelay, "riseSnake");
}

void View10::drown() {
    hero_->runAction(eng::spawn(eng::moveBy(1.0, {-50.f, -200.f}), eng::rotateBy(1.0, -90.f)));
    gameOver_ = true;
    openResultPopup();
}

void View10::fallIn() {
    hero_->setLocalZOrder(snakes_[size_t(black_)]->getLocalZOrder());
    gameOver_ = true;
    playOnce("V10WaterJump.mp3");
    hero_->runAction(eng::spawn(eng::moveBy(1.0, {-100.f, -400.f}), eng::rotateBy(1.0, -90.f)));
    openResultPopup();
}

void View10::openResultPopup() {
    ResultPopup::Opening opening;
    opening.backdropWait = 1.0;
    opening.boardWait = 1.0;
    opening.readyAtEnd = true;
    popup_.open(std::move(opening));
}

void View10::popupTouch(eng::Vec2 worldPoint) {
    // Next and Replay leave the activity; a second tap before the change must not count again.
    if (!isButtonReady(popup()) || leaving_) return;
    switch (const ResultPopup::Button b = popup_.hit(worldPoint)) {
        case ResultPopup::Button::Next:
            leaving_ = true;
            popup_.pressFeedback(b);
            backdrop()->setOpacity(kButtonStates.busy);
            LEVEL_NO += 1;
            navigate(Route::LevelListFromLastActivity);
            break;
        case ResultPopup::Button::Replay:
            leaving_ = true;
            popup_.pressFeedback(b);
            backdrop()->setOpacity(kButtonStates.busy);
            replayActivity(className());
            break;
        case ResultPopup::Button::More:
            popup_.pressMore();
            break;
        case ResultPopup::Button::None:
            break;
    }
}
