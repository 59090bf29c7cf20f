// The bath's tools at work under the finger: the rule each drag runs, the goal that ends a step and
// the short scene at each step's end.
#include <algorithm>

#include "activities/care/bath.h"
#include "eng/action.h"
#include "eng/audio.h"
#include "shell/globals.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

namespace {

// The tub's opening, where bowls, the plate and the honey stick pour.
constexpr eng::Rect kPourBox{335, 605, 100, 100};
constexpr eng::Vec2 kPourPlace{580, 865};
constexpr eng::Vec2 kHoneyPourPlace{625, 1000};
constexpr eng::Vec2 kHoneyRest{675, 145};
constexpr eng::Vec2 kLeafRest{635, -30};

// Works in int so that a negative delta stops at 0 instead of wrapping: 5 - 10 becomes 0, and 250
// + 20 becomes 255.
void addOpacity(eng::Node* n, int delta) {
    n->setOpacity(uint8_t(std::clamp(int(n->getOpacity()) + delta, 0, 255)));
}

}  // namespace

// The two boxes are compared as they stand, with no conversion, so the probe and the target must
// share one coordinate space.
bool View1::probeTouches(const eng::Rect& layerRect) const {
    return hitProbe()->getBoundingBox().intersectsRect(layerRect);
}

bool View1::probeTouches(const eng::Node* target) const { return probeTouches(target->getBoundingBox()); }

// The clamp lets callers add past the end. towelRule and fragranceRule take a reading of 100 as
// their goal, so for them the bar is the progress itself and not just a display.
void View1::addToBar(float amount) {
    bar_->setPercentage(std::clamp(bar_->getPercentage() + amount, 0.f, 100.f));
}

// One call does one small increment of work, or starts a whole pour. No rule here reads stepDone_,
// so a finished step must not be sent in again: pourRule, for one, would start its sequence a
// second time.
void View1::applyToolRule(int step) {
    switch (step) {
        case 1:
            soapRule();
            break;
        case 2:
            bubbleShowerRule();
            break;
        case 3:
        case 6:
        case 9:
        case 12:
        case 15:
            towelRule(step);
            break;
        case 4:
        case 10:
        case 18:
            pourRule(step);
            break;
        case 5:
        case 8:
        case 11:
        case 14:
            colourShowerRule(step);
            break;
        case 7:
            honeyRule();
            break;
        case 13:
            turmericRule();
            break;
        case 16:
            cucumberRule();
            break;
        case 17:
            fragranceRule();
            break;
        default:
            break;
    }
}

// Shared ending for the tools that are rubbed or sprayed. The tool glides home for half a second
// and is parked out of sight before endRoutine runs, so the change of tool comes after the old one
// has gone. The callers pass lambdas that hold this, so the view must outlive the action.
void View1::stepEnd(eng::Node* held, eng::Vec2 home, std::function<void()> endRoutine) {
    stopLoopingSound();
    Gen.PlayCompPar(this, bodyPoint(), true);
    Gen.ObjExitEffect(bar_, 1, 0.5f, 0.f, true);
    held->runAction(eng::sequence(eng::moveTo(0.5, home), eng::place(kHiddenPosition),
                                  eng::callFunc(std::move(endRoutine))));
}

// ---------------------------------------------------------------- soap and shower on the bubbles

void View1::soapRule() {
    eng::Sprite* hit = nullptr;
    // The first unfinished bubble under the probe takes the whole increment; where bubbles
    // overlap, they fill in the order of bubbles_.
    for (eng::Sprite* b : bubbles_) {
        if (b->getOpacity() != 255 && probeTouches(b)) {
            hit = b;
            break;
        }
    }
    if (hit == nullptr) return;
    // Placed after the hit test, so sound and particles wait for contact with an unfinished
    // bubble.
    if (soundOn_ == 0) {
        startLoopingSound("Cmn_SpongSnd.mp3");
        soapPar_->start();
    }
    addToBar(0.4f);
    // Character 2 needs twice the rubbing: from opacity 0, a bubble reaches the 240 mark in 24
    // calls of 10, against 12 calls of 20 for the others.
    addOpacity(hit, character_ == 2 ? 10 : 20);
    if (hit->getOpacity() < 240) return;

    // Full opacity is also the mark of a finished bubble. Left at 240, it would be picked by the
    // loop again and counted twice.
    hit->setOpacity(255);
    ++stepCounter_;
    // This wobble has no end of its own; bubbleShowerRule stops it when the bubble is washed off.
    hit->runAction(
        eng::repeatForever(eng::sequence(eng::scaleTo(0.5, 1.0f, 0.9f), eng::scaleTo(0.5, 0.9f, 1.0f))));
    if (stepCounter_ < bubbleCount()) return;

    soapPar_->stop();
    stepDone_[1] = true;
    dirt_->setVisible(false);
    bar_->setPercentage(100.f);
    // The counter is shared with the bubble shower, the honey and the cucumber, which expect it to
    // start at 0.
    stepCounter_ = 0;
    stepEnd(soap_, savedToolPos_, [this] { toolChange(1, 2, true, {true, 1.f, false}); });
}

void View1::bubbleShowerRule() {
    eng::Sprite* hit = nullptr;
    for (eng::Sprite* b : bubbles_) {
        // Tag 1 marks a washed bubble. Opacity can't serve as the mark here, because it is still
        // changing while the bubble fades.
        if (b->getTag() != 1 && probeTouches(b)) {
            hit = b;
            break;
        }
    }
    if (hit == nullptr) return;
    if (soundOn_ == 0) {
        startLoopingSound("Cmn_ShowerSnd.mp3");
        showerPar_->start();
    }
    addToBar(0.38f);
    addOpacity(hit, character_ == 2 ? -5 : -10);
    // Starting from the 255 that soapRule leaves, a bubble goes after 14 calls of 10 (down to
    // 115), or after 26 calls of 5 for character 2 (down to 125).
    if (hit->getOpacity() > (character_ == 2 ? 125 : 120)) return;

    hit->setTag(1);
    ++stepCounter_;
    // Ends the soap wobble first, since its scaling would otherwise compete with the shrinking
    // that follows.
    hit->stopAllActions();
    hit->runAction(eng::spawn(eng::moveBy(1.0, {0, -100}), eng::fadeOut(1.0), eng::scaleTo(1.0, 0.5f)));
    if (stepCounter_ < bubbleCount()) return;

    // The drops keep running after the shower has gone; the towel step that follows stops them.
    dropsLower_->start();
    dropsUpper_->start();
    showerPar_->stop();
    stepDone_[2] = true;
    bar_->setPercentage(100.f);
    stepCounter_ = 0;
    stepEnd(shower_, savedToolPos_, [this] { toolChange(2, 3, true, {true, 1.f, false}); });
}

// ---------------------------------------------------------------- towel, colour showers, leaf, fragrance

void View1::towelRule(int step) {
    if (!probeTouches(standing_)) return;
    if (soundOn_ == 0) startLoopingSound("Cmn_TowelSnd.mp3");
    addToBar(0.5f);
    // At 0.5 a call, an empty bar takes 200 calls on the body. A bar that did not start at 0 would
    // shorten the step.
    if (bar_->getPercentage() < 100.f) return;

    dropsLower_->stop();
    dropsUpper_->stop();
    stepDone_[size_t(step)] = true;
    // The towel hands over to the tool of the next step.
    const int next = panelToolOf(step + 1);
    stepEnd(towel_, savedToolPos_, [this, next] { toolChange(3, next, true, {}); });
}

void View1::colourShowerRule(int step) {
    // Steps 5, 8 and 11 are picked out by number and whatever remains counts as turmeric, which is
    // step 14 in applyToolRule. A new shower step needs its own case here.
    const int colour = step == 5 ? kMilk : step == 8 ? kHoney : step == 11 ? kRose : kTurmeric;
    if (!probeTouches(standing_)) return;
    if (soundOn_ == 0) {
        startLoopingSound("Cmn_ShowerSnd.mp3");
        showerPar_->start();
    }
    addToBar(0.8f);
    const ColourLayers& layers = colours_[size_t(colour)];
    for (eng::Sprite* s : {layers.overlay, layers.back, layers.front}) addOpacity(s, -2);
    // The overlay alone decides. From 255 at 2 a call it reads 7 after 124 calls and 5 after 125,
    // just as the bar, at 0.8 a call, comes to about 100.
    if (layers.overlay->getOpacity() >= 6) return;

    dropsLower_->start();
    dropsUpper_->start();
    showerPar_->stop();
    stepDone_[size_t(step)] = true;
    layers.overlay->setVisible(false);
    layers.back->setVisible(false);
    // The front milk layer carries the other front layers, so it only goes transparent.
    if (colour == kMilk) {
        layers.front->setOpacity(0);
    } else {
        layers.front->setVisible(false);
    }
    stepEnd(shower_, savedToolPos_, [this] { toolChange(2, 3, true, {true, 1.f, false}); });
}

void View1::turmericRule() {
    if (!probeTouches(standing_)) return;
    if (soundOn_ == 0) startLoopingSound("Cmn_CreamRubSnd.mp3");
    addToBar(0.8f);
    const ColourLayers& layers = colours_[kTurmeric];
    for (eng::Sprite* s : {layers.overlay, layers.back, layers.front}) addOpacity(s, 2);
    // The reverse of the colour shower: from opacity 0, the 125th call brings the overlay to 250
    // and ends the step, with the bar at about 100.
    if (layers.overlay->getOpacity() <= 249) return;

    stepDone_[13] = true;
    // Closes the last gap to 255, so the turmeric shower later starts washing from full colour.
    for (eng::Sprite* s : {layers.overlay, layers.back, layers.front}) s->setOpacity(255);
    stepEnd(leaf_, kLeafRest, [this] {
        tools_[6]->setImage("V1PTool7.png");
        toolChange(7, 2, false, {true, 1.5f, true});
    });
}

void View1::fragranceRule() {
    if (!probeTouches(standing_)) return;
    if (soundOn_ == 0) {
        // The perfume has its smoke but no sound of its own.
        startLoopingSound(nullptr);
        // Runs on contact with the body, in the same guarded branch as the sound call, and the
        // smoke goes on until the bar is full.
        for (eng::ParticleSystem* s : smoke_) s->start();
    }
    addToBar(0.5f);
    if (bar_->getPercentage() < 100.f) return;

    stepDone_[17] = true;
    stopLoopingSound();
    for (eng::ParticleSystem* s : smoke_) s->stop();
    stepEnd(fragrance_, savedToolPos_, [this] { toolChange(9, 10, true, {}); });
}

// ---------------------------------------------------------------- pours: milk, rose, flowers

void View1::pourRule(int step) {
    if (!probeTouches(kPourBox)) return;
    // A single touch of the pour box commits to the whole pour, so the step is marked done at the
    // start, about five seconds before the end routine runs.
    stepDone_[size_t(step)] = true;

    eng::Sprite* vessel = heldObject(step);
    std::function<void()> pour;
    std::function<void()> end;
    if (step == 4) {
        pour = [this] { colourPour(kMilk, milkBowl_, milkIn_, "V1MilkPourPar.plist"); };
        end = [this] {
            tools_[3]->setImage("V1BowlEmpty.png");
            toolChange(4, 2, true, {true, 1.5f, true});
        };
    } else if (step == 10) {
        pour = [this] { colourPour(kRose, roseBowl_, roseIn_, "V1RosePourPar.plist"); };
        end = [this] {
            tools_[5]->setImage("V1BowlEmpty.png");
            toolChange(6, 2, true, {true, 1.5f, true});
        };
    } else {
        pour = [this] { flowerPour(); };
        end = [this] { completeBath(); };
    }
    // The 4 second wait is counted from the start of the pour and matches colourPour, whose layers
    // finish at 0.5 + 3.5 and 1.0 + 3.0 seconds. Shortening it would move the tool on while the
    // bath is still changing colour.
    vessel->runAction(eng::sequence(eng::spawn(eng::moveTo(0.5, kPourPlace), eng::rotateTo(0.5, -50.f)),
                                    eng::callFunc(std::move(pour)), eng::delay(4.0),
                                    eng::moveTo(0.5, savedToolPos_), eng::place(kHiddenPosition),
                                    eng::callFunc(std::move(end))));
}

void View1::colourPour(int colour, eng::Node* bowl, eng::Node* contents, const char* pourFile) {
    Gen.PlayParAny(bowl, pourFile, {16, 103}, false, 5, 3.5f, 50);
    // The burst on the body waits until the bowl's contents have faded, half a second before the
    // colour layers are complete.
    contents->runAction(eng::sequence(eng::fadeOut(3.5),
                                      eng::callFunc([this] { Gen.PlayCompPar(this, bodyPoint(), true); })));
    const ColourLayers& layers = colours_[size_t(colour)];
    layers.overlay->runAction(eng::sequence(eng::delay(0.5), eng::fadeIn(3.5)));
    layers.back->runAction(eng::sequence(eng::delay(1.0), eng::fadeIn(3.0)));
    layers.front->runAction(eng::sequence(eng::delay(1.0), eng::fadeIn(3.0)));
    playOnce("Cmn_PourLiqSnd.mp3");
}

void View1::flowerPour() {
    // The flowers in the bath start once those on the plate have faded out, so they seem to have
    // moved across.
    flowerIn_->runAction(eng::sequence(eng::fadeOut(3.5), eng::callFunc([this] {
                                           bathFlowers_->start();
                                           Gen.PlayCompPar(this, bodyPoint(), true);
                                       })));
    Gen.PlayParAny(flowerPlate_, "V1FlowerPar.plist", {20, 55}, false, 5, 3.5f, 50);
}

// ---------------------------------------------------------------- honey, poured twice

void View1::honeyRule() {
    if (!probeTouches(kPourBox)) return;
    // Holds for the current pour only: honeyEnd clears it again after the first one.
    stepDone_[7] = true;
    honeyStick_->runAction(eng::sequence(
        eng::moveTo(0.5, kHoneyPourPlace), eng::callFunc([this] { honeyPour(); }), eng::delay(4.0),
        eng::moveTo(0.5, kHoneyRest), eng::place(kHiddenPosition), eng::callFunc([this] { honeyEnd(); })));
}

void View1::honeyPour() {
    playOnce("Cmn_PourLiqSnd.mp3");
    Gen.PlayParAny(honeyStick_, "V1HoneyPourPar.plist", {76, 22}, false, 5, 3.5f, -50);
    honeyOnStick_->runAction(eng::sequence(
        eng::fadeOut(3.5), eng::callFunc([this] { Gen.PlayCompPar(this, bodyPoint(), true); })));
    // The first pour tints the bath half way, the second fully.
    const uint8_t target = stepCounter_ == 0 ? 130 : 255;
    const ColourLayers& layers = colours_[kHoney];
    // The second fade goes on from the 130 left by the first, so the colour deepens without a
    // jump. All three layers finish after 4 seconds, when honeyRule sends the stick home.
    layers.overlay->runAction(eng::sequence(eng::delay(0.5), eng::fadeTo(3.5, target)));
    layers.back->runAction(eng::sequence(eng::delay(1.0), eng::fadeTo(3.0, target)));
    layers.front->runAction(eng::sequence(eng::delay(1.0), eng::fadeTo(3.0, target)));
}

void View1::honeyEnd() {
    tools_[4]->setImage("V1PTool5.png");
    // honeyPour faded this out; it must be full again before the stick is used for the second
    // pour.
    honeyOnStick_->setOpacity(255);
    if (stepCounter_ == 1) {
        stepCounter_ = 0;
        toolChange(5, 2, false, {true, 1.5f, true});
        return;
    }
    // After the first pour the same step is opened again: done mark and in-hand mark are cleared,
    // and the counter at 1 tells the next round that it is the last.
    stepDone_[7] = false;
    stepCounter_ = 1;
    toolInHand_[7] = false;
    AllTouchSet();
}

// ---------------------------------------------------------------- cucumber slices on the eyes

void View1::cucumberRule() {
    int slot = -1;
    for (int i = 0; i < 2; ++i) {
        // A visible slot already has its slice and is passed over, so the second slice can only go
        // to the other eye.
        if (!eyeSlots_[size_t(i)]->isVisible() && probeTouches(eyeSlots_[size_t(i)])) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return;
    stepDone_[16] = true;
    // The moving slice is just a carrier: it glides to the eye and is parked, and cucumberEnd then
    // shows the slot's own sprite in the same place.
    slice_->runAction(eng::sequence(eng::moveTo(0.5, eyeSlots_[size_t(slot)]->getPosition()),
                                    eng::place(kHiddenPosition),
                                    eng::callFunc([this, slot] { cucumberEnd(slot); })));
}

void View1::cucumberEnd(int slot) {
    eng::Sprite* placed = eyeSlots_[size_t(slot)];
    placed->setVisible(true);
    Gen.PlayCompPar(this, placed->getPosition(), true);
    // The first slice reopens the step for the second and gives touches back after half a second.
    // The second one falls through to the closing scene.
    if (stepCounter_ == 0) {
        stepCounter_ = 1;
        stepDone_[16] = false;
        toolInHand_[16] = false;
        runAllTouchSetAfter(0.5f);
        return;
    }

    // Both slices on: the eyes rest a while, then the fragrance comes.
    standingBlink_->runAction(eng::sequence(eng::fadeOut(0.0), eng::delay(8.0), eng::fadeIn(0.0)));
    stepCounter_ = 0;
    Gen.ObjEntryEffect(bar_, kBarHome, 1, 0.5f, 5.f, false);
    // fragranceRule ends when the bar reads 100, so it must start from empty.
    bar_->setPercentage(0.f);
    for (eng::Sprite* s : eyeSlots_) {
        s->runAction(eng::sequence(eng::delay(4.0), eng::moveBy(1.0, {0, -250}), eng::hide()));
    }
    // After one second this tool hides and the next one shows, a swap in the same place in time.
    tools_[7]->runAction(eng::sequence(eng::show(), eng::delay(1.0), eng::hide()));
    tools_[8]->runAction(eng::sequence(eng::delay(1.0), eng::show()));
    panel_->runAction(eng::sequence(eng::delay(0.5), panelSlideOut(), eng::delay(4.0), panelSlideIn()));
    // Touches return half a second after the slices have slid off, which takes 4 + 1 seconds.
    runAllTouchSetAfter(5.5f);
}
