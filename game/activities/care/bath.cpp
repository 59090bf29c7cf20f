// The bath: its scene, the tool panel, the order of the steps, picking tools up and sending them
// back, the hints and the completion. What each tool does under the finger is in
// bath_tool_effects.cpp.
#include "activities/care/bath.h"

#include "eng/action.h"
#include "eng/audio.h"
#include "eng/log.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "toolkit/file_names.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

// Runs the bath as a fixed list of steps kept in stepDone_: the first open entry decides which
// panel tool can be picked up, which object follows the finger and where the hint points. A touch
// that begins on the tool marks it in toolInHand_, moves drag the held object and the probe and
// apply the tool's rule, and the release flies it back. The flag locked_ is set while a tool is
// out or a scripted change plays, and a timed call of AllTouchSet opens it again and shows the
// next hint. Step 0 is different: a tap on the first tub starts the zoom, and roomChange then
// swaps the scene behind closed doors before the panel comes in.
FLORIMBO_SCREEN(View1);

namespace {

// Layer positions used as they stand for character 2; the table for the other characters is raised
// by kBubbleRaise when the sprites are built.
constexpr eng::Vec2 kBubblesCharacter2[] = {{352, 588}, {385, 612}, {418, 592}, {389, 525}, {333, 479},
                                            {449, 477}, {392, 443}, {366, 371}, {401, 370}, {383, 330}};
constexpr eng::Vec2 kBubblesOthers[] = {{348, 526}, {425, 533}, {393, 462}, {338, 419}, {447, 417},
                                        {387, 386}, {433, 340}, {368, 314}, {310, 295}, {259, 263},
                                        {234, 191}, {308, 209}, {368, 241}, {432, 259}, {486, 293},
                                        {527, 236}, {461, 198}, {395, 172}, {334, 158}, {535, 162}};
// The twenty bubbles of characters 1 and 3 sit this much higher than their table.
constexpr float kBubbleRaise = 25.f;

// Water drops, lower and upper, by character 1..3.
constexpr eng::Vec2 kDropsLower[] = {{375, 326}, {386, 371}, {386, 335}};
// Both drop tables are indexed with character - 1, so character 3 reads entry 2.
constexpr eng::Vec2 kDropsUpper[] = {{390, 548}, {386, 614}, {389, 562}};

// The panel tool of each step (0: none).
constexpr int kStepTool[View1::kSteps] = {0, 1, 2, 3, 4, 2, 3, 5, 2, 3, 6, 2, 3, 7, 2, 3, 8, 9, 10};

// The eye overlay is hidden for 1.0 s and shown for 0.2 s, so one blink cycle lasts 1.2 s and
// repeats for as long as the node lives.
eng::Action* runBlinking(eng::Node* eyes) {
    return eyes->runAction(
        eng::repeatForever(eng::sequence(eng::hide(), eng::delay(1.0), eng::show(), eng::delay(0.2))));
}

// Hides a panel tool now and shows it again after `seconds`.
void showAfter(eng::Node* n, double seconds) {
    // Only the delayed show is queued here. In moveBack the panel tool is already hidden, because
    // pickUp hid it when the finger took it.
    n->runAction(eng::sequence(eng::delay(seconds), eng::show()));
}

}  // namespace

eng::Ref<eng::Scene> View1::createScene() { return sceneOf(new View1()); }

// The character is fixed before any content is built, since image names, eye height, bubble table
// and drop positions all depend on it.
View1::View1() : ActivityFrame(ActivityFrameOptions{}) { character_ = chosenCharacter("bath"); }

// Character 2 gets a point 135 units higher than the others (450 against 315). It is the hint
// target of the steps that work on the body.
eng::Vec2 View1::bodyPoint() const { return character_ == 2 ? eng::Vec2(385, 450) : eng::Vec2(385, 315); }

eng::Sprite* View1::createBackground() {
    const eng::Vec2 pos = designCentre();
    return Gen.GetSprite(this, 1.0f, "V1BG1.png", pos, 0);
}

void View1::buildContent() {
    // The scene has to exist first, because the door moves and the first panel tool below use
    // pointers that buildScene fills.
    buildScene();

    // The doors open on arrival.
    doorLeft_->runAction(eng::sequence(eng::delay(0.5), eng::moveBy(1.0, {-384, 0})));
    doorRight_->runAction(eng::sequence(eng::delay(0.5), eng::moveBy(1.0, {384, 0})));

    // The doors finish after 0.5 + 1.0 = 1.5 s, so touches open half a second later, when
    // AllTouchSet also shows the hint on the tub.
    runAllTouchSetAfter(2.f);
    locked_ = true;
    // The panel is still at its hidden position. Showing tool 1 now means the soap is already on
    // it when roomChange brings the panel in.
    tools_[0]->setVisible(true);
}

void View1::buildScene() {
    const int ch = character_;
    eng::Sprite* bg = background();
    auto sprite = [](eng::Node* parent, const std::string& file, eng::Vec2 pos, int z = 0) {
        return Gen.GetSprite(parent, 1.0f, file, pos, z);
    };
    // Each particle system is stopped right after it is added, so it stays idle until a step
    // starts it.
    auto particles = [](eng::Node* parent, const char* file, eng::Vec2 pos, int z) {
        auto ps = eng::ParticleSystem::create(file);
        ps->setPosition(pos);
        parent->addChild(ps.get(), z);
        ps->stop();
        return ps.get();
    };

    // The first room: the seated character in the small tub.
    firstTub_ = sprite(bg, "V1Bath1B.png", {379, 606});
    // The seated character is a child of the tub, and its eyes are a child of the character, so
    // hiding firstTub_ in roomChange takes all of them away together.
    seated_ =
        sprite(firstTub_, numbered("V1Char%i1.png", ch), ch == 2 ? eng::Vec2(170, 125) : eng::Vec2(170, 175));
    runBlinking(sprite(seated_, numbered("V1Char%i1EB.png", ch), Gen.GetCenter(seated_)));
    sprite(firstTub_, "V1Bath1F.png", Gen.GetCenter(firstTub_));

    // The big tub's water, back and front, with one layer per bath colour.
    backWater_ = sprite(this, "V1Bath2BWater.png", bg->getPosition());
    backWater_->setVisible(false);
    const char* backFiles[] = {"V1Bath2BMilk.png", "V1Bath2BHoney.png", "V1Bath2BRose.png",
                               "V1Bath2BHoney.png"};
    // The four layers are children of the back water and start fully transparent. Turmeric, index
    // 3, uses the same image file as honey.
    for (int c = 0; c < 4; ++c) {
        colours_[size_t(c)].back = sprite(backWater_, backFiles[c], Gen.GetCenter(backWater_));
        colours_[size_t(c)].back->setOpacity(0);
    }
    // This sprite has two roles: it is the front layer of milk and also the parent of the other
    // three front layers and of the flower particles. Moving or hiding it therefore affects them
    // too.
    frontMilk_ = sprite(this, "V1Bath2FMilk.png", bg->getPosition());
    frontMilk_->setOpacity(0);
    colours_[kMilk].front = frontMilk_;
    const char* frontFiles[] = {"V1Bath2FHoney.png", "V1Bath2FRose.png", "V1Bath2FHoney.png"};
    for (int c = 1; c < 4; ++c) {
        // The file list starts at honey, so colour c reads entry c - 1; for example rose, c = 2,
        // takes entry 1.
        colours_[size_t(c)].front = sprite(frontMilk_, frontFiles[c - 1], Gen.GetCenter(frontMilk_));
        colours_[size_t(c)].front->setOpacity(0);
    }
    bathFlowers_ = particles(frontMilk_, "V1BathFlowerPar.plist", {384, 290}, 0);

    // The standing character, breathing and blinking, with its colour and dirt overlays.
    standing_ = sprite(this, numbered("V1Char%i2.png", ch), {384, 100});
    // With the anchor at the bottom centre, the breathing scale between 0.995 and 1.0 keeps the
    // feet at y = 100 and moves only the upper parts.
    standing_->setAnchorPoint({0.5f, 0.f});
    standing_->setVisible(false);
    standing_->runAction(
        eng::repeatForever(eng::sequence(eng::scaleTo(1.0, 0.995f), eng::scaleTo(1.0, 1.0f))));
    standingBlink_ = sprite(standing_, numbered("V1Char%i2EB.png", ch), Gen.GetCenter(standing_));
    runBlinking(standingBlink_);
    const char* overlays[] = {"V1Char%iMilk.png", "V1Char%iHoney.png", "V1Char%iRose.png",
                              "V1Char%iHaldi.png"};
    for (int c = 0; c < 4; ++c) {
        colours_[size_t(c)].overlay = sprite(standing_, numbered(overlays[c], ch), Gen.GetCenter(standing_));
        colours_[size_t(c)].overlay->setOpacity(0);
    }
    dirt_ = sprite(standing_, numbered("V1Char%iDirt1.png", ch), Gen.GetCenter(standing_));

    // Where the cucumber slices go.
    const float eyeY = ch == 2 ? 530.f : ch == 3 ? 495.f : 470.f;
    eyeSlots_[0] = sprite(this, "V1CucumberU.png", {340, eyeY});
    eyeSlots_[1] = sprite(this, "V1CucumberU.png", {430, eyeY});
    for (eng::Sprite* slot : eyeSlots_) slot->setVisible(false);

    if (ch == 2) {
        for (eng::Vec2 p : kBubblesCharacter2) bubbles_.push_back(sprite(this, "V1Bubble.png", p));
    } else {
        for (eng::Vec2 p : kBubblesOthers) {
            eng::Sprite* b = sprite(this, "V1Bubble.png", p);
            // A table entry of (348, 526) ends up at (348, 551).
            b->setPositionY(b->getPositionY() + kBubbleRaise);
            bubbles_.push_back(b);
        }
    }
    // Bubbles begin invisible. AllTouchSet treats opacity 255 as soaped, so a bubble below that is
    // still open in step 1.
    for (eng::Sprite* b : bubbles_) b->setOpacity(0);

    // The tool panel: one tool shows at a time.
    panel_ = sprite(this, "V1Panel.png", kHiddenPosition, 1);
    // Tools are numbered from 1 but stored from 0, so tool 8 is tools_[7]. All of them share one
    // spot on the panel, which is why only one may be visible at a time.
    for (int t = 1; t <= kTools; ++t) {
        eng::Sprite* tool = sprite(panel_, "V1PTool" + std::to_string(t) + ".png", {182, 90});
        tool->setAnchorPoint({0.5f, 0.f});
        tool->setVisible(false);
        tools_[size_t(t - 1)] = tool;
    }
    // The slices belong to tool 8 and have positions in its space, so their touch test has to
    // convert into that tool and not into the panel.
    slices_[0] = sprite(tools_[7], "V1PTool8_1.png", {80, 65});
    slices_[1] = sprite(tools_[7], "V1PTool8_1.png", {160, 65});

    // What follows the finger.
    soap_ = sprite(this, "V1SoapU.png", kHiddenPosition, kHeldZ);
    shower_ = sprite(this, "V1ShowerU.png", kHiddenPosition, kHeldZ);
    // A held object is placed by its anchor, so the anchor decides which point of the picture sits
    // under the finger. Here it is a quarter of the way up.
    shower_->setAnchorPoint({0.5f, 0.25f});
    towel_ = sprite(this, "V1TowelU.png", kHiddenPosition, kHeldZ);
    slice_ = sprite(this, "V1CucumberU.png", kHiddenPosition, kHeldZ);
    // The tag remembers which plate slice was taken, 0 or 1, so that moveBack can show the same
    // one again.
    slice_->setTag(0);
    fragrance_ = sprite(this, "V1FragranceU.png", kHiddenPosition, kHeldZ);
    fragrance_->setAnchorPoint({0.5f, 0.2f});
    leaf_ = sprite(this, "V1HaldiLeafU.png", kHiddenPosition, kHeldZ);
    leaf_->setAnchorPoint({0.9f, 0.2f});
    honeyStick_ = sprite(this, "V1HoneyStick1.png", kHiddenPosition, kHeldZ);
    honeyStick_->setAnchorPoint({0.5f, 0.8f});
    honeyStick_->setRotation(50.f);
    honeyOnStick_ = sprite(honeyStick_, "V1HoneyStick1F.png", Gen.GetCenter(honeyStick_));
    // Builds a container in the order back, contents, front, and hands the contents sprite out
    // through the pointer so that it can be changed separately from the container.
    auto bowl = [&](const char* back, const char* in, const char* front, eng::Sprite** contents) {
        eng::Sprite* b = sprite(this, back, kHiddenPosition, kHeldZ);
        *contents = sprite(b, in, Gen.GetCenter(b));
        sprite(b, front, Gen.GetCenter(b));
        return b;
    };
    roseBowl_ = bowl("V1RoseBwlB.png", "V1RoseBwlIn.png", "V1RoseBwlF.png", &roseIn_);
    milkBowl_ = bowl("V1MilkBwlB.png", "V1MilkBwlIn.png", "V1MilkBwlF.png", &milkIn_);
    flowerPlate_ = bowl("V1FlowerPlateB.png", "V1FlowerPlateIn.png", "V1FlowerPlateF.png", &flowerIn_);

    showerPar_ = particles(shower_, "V1ShowerPar.plist", {23, 257}, -1);
    smoke_[0] = particles(fragrance_, "V1SmokePar.plist", {9, 319}, -1);
    smoke_[1] = particles(fragrance_, "V1SmokePar.plist", {200, 319}, -1);
    soapPar_ = particles(soap_, "V1SoapPar.plist", Gen.GetCenter(soap_), -1);
    // The index needs a character from 1 to 3.
    dropsLower_ = particles(this, "V1WaterDropPar1.plist", kDropsLower[ch - 1], 0);
    dropsUpper_ = particles(this, "V1WaterDropPar2.plist", kDropsUpper[ch - 1], 0);

    bar_ = Gen.GetVerticalProgress(this, 1.0f, "Cmn_ProgressB.png", "Cmn_ProgressF.png", kHiddenPosition);

    // The doors start closed, with centres 384 apart, and z 2 puts them above the panel at z 1 but
    // below held objects at kHeldZ.
    doorLeft_ = sprite(this, "CmnDoor1.png", {192, 512}, 2);
    doorRight_ = sprite(this, "CmnDoor2.png", {576, 512}, 2);
}

// ---------------------------------------------------------------- queries

int View1::currentStep() const {
    // Steps are searched from 0 upwards, so they can only be played in order: with 0 to 4 done the
    // result is 5, even if a later entry were set.
    for (int k = 0; k < kSteps; ++k)
        if (!stepDone_[size_t(k)]) return k;
    return kSteps;
}

// Returns 0 for step 0 and for a step out of range, so a caller must check before using the result
// minus one as an index. Step 8, for example, gives tool 2, the shower.
int View1::panelToolOf(int step) const { return step >= 0 && step < kSteps ? kStepTool[step] : 0; }

// A step counts only while it is both in hand and not done. Once a rule marks its step done, the
// object stops following the finger and moveBack leaves it alone. The value 0 can mean "nothing in
// hand" because step 0 has no tool.
int View1::firstOpenStepInHand() const {
    for (int k = 1; k < kSteps; ++k)
        if (!stepDone_[size_t(k)] && toolInHand_[size_t(k)]) return k;
    return 0;
}

// The shower and the towel each serve five steps, while the other objects serve one. Steps outside
// 1 to 18 give null, and pickUp, onActivityTouchMoved and moveBack use the result without a check.
eng::Sprite* View1::heldObject(int step) const {
    switch (step) {
        case 1:
            return soap_;
        case 2:
        case 5:
        case 8:
        case 11:
        case 14:
            return shower_;
        case 3:
        case 6:
        case 9:
        case 12:
        case 15:
            return towel_;
        case 4:
            return milkBowl_;
        case 7:
            return honeyStick_;
        case 10:
            return roseBowl_;
        case 13:
            return leaf_;
        case 16:
            return slice_;
        case 17:
            return fragrance_;
        case 18:
            return flowerPlate_;
        default:
            return nullptr;
    }
}

eng::Sprite* View1::pickUpTarget(int step) const {
    if (step == 16) {
        if (slices_[0]->isVisible()) return slices_[0];
        if (slices_[1]->isVisible()) return slices_[1];
        return nullptr;
    }
    // Tool 0 means the step has nothing on the panel, which leads to null here.
    const int tool = panelToolOf(step);
    return tool > 0 ? tools_[size_t(tool - 1)] : nullptr;
}

// Distance from the finger to the point where the tool works. For the shower a finger at (500,
// 400) probes at (350, 550); tools without an entry probe right under the finger.
eng::Vec2 View1::probeOffset(int step) {
    switch (step) {
        case 2:
        case 5:
        case 8:
        case 11:
        case 14:
            return {-150, 150};
        case 3:
        case 6:
        case 9:
        case 12:
        case 15:
            return {0, 50};
        case 7:
            return {-200, -200};
        case 13:
            return {-100, 150};
        case 17:
            return {0, 150};
        default:
            return {0, 0};
    }
}

eng::Vec2 View1::hintTarget(int step) const {
    switch (step) {
        case 4:
        case 7:
        case 10:
        case 13:
        case 18:
            return kTubPoint;
        case 16:
            // Once the first eye slot shows its slice, the hint moves on to the second.
            return eyeSlots_[0]->isVisible() ? eyeSlots_[1]->getPosition() : eyeSlots_[0]->getPosition();
        default:
            return bodyPoint();
    }
}

// ---------------------------------------------------------------- sounds and timers

void View1::startLoopingSound(const char* file) {
    // The flag is set even when no file is given, so it can be on while no loop is playing. Only
    // one loop id is kept, so a running loop has to be stopped before another starts.
    soundOn_ = 1;
    if (file != nullptr) loopId_ = playLooping(file);
}

void View1::stopLoopingSound() {
    soundOn_ = 0;
    // An id of -1 means no loop, so a second call in a row stops nothing.
    if (loopId_ > 0) eng::Audio::get().stop(loopId_);
    loopId_ = -1;
}

void View1::runAllTouchSetAfter(float seconds) {
    // Each call gets its own key so that overlapping delays never replace one another.
    scheduleOnce([this](float) { AllTouchSet(); }, seconds, "AllTouchSet#" + std::to_string(++timerSerial_));
}

// ---------------------------------------------------------------- hints and unlocking

void View1::AllTouchSet() {
    locked_ = false;
    returning_ = false;

    const int step = currentStep();
    // When the bath is complete the lock is still cleared, but there is no step left to hint at.
    if (step >= kSteps) return;
    if (step == 0) {
        Gen.SetScaleInstruction(background(), firstTub_->getPosition(), 0.0);
        return;
    }
    eng::Vec2 target;
    if (step == 1 || step == 2) {
        eng::Sprite* next = nullptr;
        for (eng::Sprite* b : bubbles_) {
            // The two bubble steps track progress differently: soaping is read from the opacity,
            // reaching 255, and rinsing from the tag, set to 1. The hint goes to the first bubble
            // that does not meet the mark.
            if (step == 1 ? b->getOpacity() != 255 : b->getTag() != 1) {
                next = b;
                break;
            }
        }
        if (next == nullptr) return;
        target = next->getPosition();
    } else {
        target = hintTarget(step);
    }
    Gen.SetMoveInstruction(this, panel_->getPosition(), target, 0.0);
}

// ---------------------------------------------------------------- touches

void View1::onActivityTouchBegan(const eng::Touch& touch) {
    // Until the tub has been tapped, every unlocked touch ends in this block, so no panel tool can
    // be taken early.
    if (!stepDone_[0] && !locked_) {
        // The tub is a child of the background, so the touch is converted into that space.
        const eng::Vec2 p = background()->convertToNodeSpace(touch.location);
        if (hits(firstTub_, p)) {
            playOnce("Tap Button.mp3");
            // The step is closed and the lock set before the zoom starts, so a second tap cannot
            // start it again and the next AllTouchSet already hints at step 1.
            stepDone_[0] = true;
            locked_ = true;
            Gen.ClearInstruction(background());
            startZoom();
        }
        return;
    }
    if (locked_) return;
    const int step = currentStep();
    // From here the step is between 1 and 18, so panelToolOf gives at least 1 and the index below
    // stays in range.
    if (step < 1 || step >= kSteps) return;

    eng::Sprite* target = nullptr;
    if (step == 16) {
        const eng::Vec2 p = tools_[7]->convertToNodeSpace(touch.location);
        for (eng::Sprite* s : slices_) {
            // A slice that is already gone from the plate is skipped, so its empty place does not
            // react.
            if (s->isVisible() && hits(s, p)) {
                target = s;
                break;
            }
        }
    } else {
        eng::Sprite* tool = tools_[size_t(panelToolOf(step) - 1)];
        if (hits(tool, panel_->convertToNodeSpace(touch.location))) target = tool;
    }
    if (target == nullptr) return;
    pickUp(step, convertToNodeSpace(touch.location), target);
}

void View1::pickUp(int step, eng::Vec2 layerPoint, eng::Sprite* picked) {
    playOnce("Tap Button.mp3");
    Gen.ClearInstruction(this);
    // The mark makes onActivityTouchMoved and moveBack find this step, and the lock keeps another
    // touch from picking up a second tool.
    toolInHand_[size_t(step)] = true;
    locked_ = true;

    auto saveToolPosition = [&] {
        // The panel's child position is turned into layer coordinates, because the held object
        // lives on the layer and flies back there.
        savedToolPos_ = convertToNodeSpace(panel_->convertToWorldSpace(picked->getPosition()));
    };
    // The honey jar and the leaf tool stay visible on the panel with a changed picture, a cucumber
    // slice disappears from its plate, and the other tools are hidden whole.
    switch (step) {
        case 7:
            saveToolPosition();
            picked->setImage("V1PTool5_1.png");
            break;
        case 13:
            picked->setImage("V1PTool7_1.png");
            break;
        case 16:
            picked->setVisible(false);
            slice_->setTag(picked == slices_[0] ? 0 : 1);
            break;
        default:
            saveToolPosition();
            picked->setVisible(false);
            break;
    }
    heldObject(step)->setPosition(layerPoint);
}

void View1::onActivityTouchMoved(const eng::Touch& touch) {
    const int step = firstOpenStepInHand();
    if (step == 0) return;
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    heldObject(step)->setPosition(p);
    // The probe is moved before the rule is applied, so the rule works with the position of this
    // move and not the previous one.
    hitProbe()->setPosition(p + probeOffset(step));
    applyToolRule(step);
}

void View1::onActivityTouchEnded(const eng::Touch&) {
    // The returning flag lets a release start the flight home only once; AllTouchSet clears it. A
    // release during a scripted change also gets here, but moveBack then finds no tool in hand and
    // does nothing.
    if (locked_ && !returning_) {
        returning_ = true;
        moveBack();
    }
}

void View1::moveBack() {
    const int step = firstOpenStepInHand();
    if (step == 0) return;
    // Cleared before the flight starts, so further finger moves cannot drag the object away from
    // its path.
    toolInHand_[size_t(step)] = false;
    eng::Sprite* held = heldObject(step);

    switch (step) {
        case 7: {
            // The flight takes 0.5 s and the unlock comes at 0.51 s, so the tool has landed and
            // its panel picture is restored before it can be picked up again. The other cases use
            // the same margin.
            runAllTouchSetAfter(0.51f);
            eng::Sprite* jar = tools_[4];
            held->runAction(eng::sequence(eng::moveTo(0.5, {675, 145}), eng::place(kHiddenPosition),
                                          eng::callFunc([jar] { jar->setImage("V1PTool5.png"); })));
            return;
        }
        case 13: {
            runAllTouchSetAfter(0.51f);
            stopLoopingSound();
            eng::Sprite* leafTool = tools_[6];
            held->runAction(eng::sequence(eng::moveTo(0.5, {635, -30}), eng::place(kHiddenPosition),
                                          eng::callFunc([leafTool] { leafTool->setImage("V1PTool7.png"); })));
            return;
        }
        case 16: {
            runAllTouchSetAfter(0.51f);
            // The tag set in pickUp selects the slice to show again when the flight ends.
            eng::Sprite* plateSlice = slices_[held->getTag() == 1 ? 1 : 0];
            held->runAction(eng::sequence(eng::moveTo(0.5, {580, 35}), eng::place(kHiddenPosition),
                                          eng::callFunc([plateSlice] { plateSlice->setVisible(true); })));
            return;
        }
        default:
            break;
    }

    runAllTouchSetAfter(0.51f);
    stopLoopingSound();
    // Flies to the spot saved in pickUp and then jumps to the hidden position, where unused
    // objects wait.
    held->runAction(eng::sequence(eng::moveTo(0.5, savedToolPos_), eng::place(kHiddenPosition)));
    if (held == soap_) soapPar_->stop();
    if (held == shower_) showerPar_->stop();
    if (held == fragrance_) {
        for (eng::ParticleSystem* s : smoke_) s->stop();
    }
    // The panel tool reappears after the same 0.5 s as the flight, so it takes over from the held
    // object as that one vanishes.
    showAfter(tools_[size_t(panelToolOf(step) - 1)], 0.5);
}

// ---------------------------------------------------------------- the zoom into the bathroom

void View1::startZoom() {
    constexpr int kZoomTag = 7001;
    // The background grows to 2.5 times its size and sinks by 250 within 3 s; roomChange has to
    // undo both.
    auto zoom = eng::spawn(eng::scaleTo(3.0, 2.5f), eng::moveBy(3.0, {0, -250}));
    zoom->setTag(kZoomTag);
    background()->runAction(std::move(zoom));

    // The doors wait 2 s and close in 1 s, meeting as the zoom ends at 3 s. They stay shut for 0.5
    // s and are open again at 4.5 s.
    doorLeft_->runAction(eng::sequence(eng::delay(2.0), eng::moveBy(1.0, {384, 0}), eng::delay(0.5),
                                       eng::moveBy(1.0, {-384, 0})));
    doorRight_->runAction(eng::sequence(eng::delay(2.0), eng::moveBy(1.0, {-384, 0}), eng::callFunc([this] {
                                            // The zoom ends in this same frame; make sure it cannot
                                            // scale the new room after the change.
                                            background()->stopActionByTag(kZoomTag);
                                            // Called while both doors are closed, so the change of
                                            // room happens out of sight.
                                            roomChange();
                                        }),
                                        eng::delay(0.5), eng::moveBy(1.0, {384, 0})));
}

void View1::roomChange() {
    eng::Sprite* bg = background();
    // The same background sprite is reused for the new room, so the zoom's shift and scale are
    // reset together with the image.
    bg->setPositionY(512.f);
    bg->setImage("V1BG2.png");
    bg->setScale(1.f);
    // The tub is a child of the reused background and would otherwise still stand in the new room.
    firstTub_->setVisible(false);
    backWater_->setVisible(true);
    standing_->setVisible(true);
    // Runs from the room change at 3 s, so touches open at 5 s, half a second after the doors have
    // opened.
    runAllTouchSetAfter(2.f);
    Gen.ObjEntryEffect(panel_, kPanelHome, 2, 0.5f, 1.5f, false);
    Gen.ObjEntryEffect(bar_, kBarHome, 1, 0.5f, 1.5f, true);
}

// ---------------------------------------------------------------- tool change and completion

void View1::toolChange(int oldTool, int newTool, bool showOldFirst, BarReentry bar) {
    eng::Sprite* oldSprite = tools_[size_t(oldTool - 1)];
    // The old tool is shown first when it is still hidden from being picked up, so that it is seen
    // leaving with the panel.
    if (showOldFirst) {
        oldSprite->runAction(eng::sequence(eng::show(), eng::delay(1.0), eng::hide()));
    } else {
        oldSprite->runAction(eng::sequence(eng::delay(1.0), eng::hide()));
    }
    // At 1.0 s the panel has waited 0.5 s and slid out for 0.5 s. The old tool hides and the new
    // one shows at that moment, while the panel is away.
    showAfter(tools_[size_t(newTool - 1)], 1.0);

    panel_->runAction(eng::sequence(eng::delay(0.5), panelSlideOut(), panelSlideIn()));

    // The panel is back at 1.5 s, so the unlock at 2 s and its hint find it at rest; the hint
    // starts from the panel's position.
    runAllTouchSetAfter(2.f);

    if (bar.enters) {
        Gen.ObjEntryEffect(bar_, kBarHome, 1, 0.5f, bar.delay, bar.sound);
        // The bar is emptied at once, so it comes back at zero for the new step.
        bar_->setPercentage(0.f);
    }
}

// The moves are relative: +400 here and -400 in panelSlideIn cancel out, so the two have to run as
// a pair for the panel to end at home.
eng::ActionPtr View1::panelSlideOut() {
    return eng::sequence(eng::callFunc([] { playIfSoundOn("exit_sfx.mp3"); }),
                         eng::easeBackIn(eng::moveBy(0.5, {400, 0})));
}

eng::ActionPtr View1::panelSlideIn() {
    return eng::sequence(eng::callFunc([] { playIfSoundOn("entry_sfx.mp3"); }),
                         eng::easeBackOut(eng::moveBy(0.5, {-400, 0})));
}

void View1::completeBath() {
    eng::Sprite* plate = tools_[9];
    // The plate is shown once more with its other picture and leaves with the panel. Only the
    // slide out is run, so the panel stays away.
    plate->setImage("V1PTool10_1.png");
    plate->runAction(eng::sequence(eng::show(), eng::delay(1.0), eng::hide()));
    panel_->runAction(eng::sequence(eng::delay(0.5), panelSlideOut()));
    runCompletionCelebration();
    // The wait of 4 s leaves time for the celebration before revealNext is called.
    scheduleOnce([this](float) { revealNext(); }, 4.f, "revealNext");
}
