// Activity 1, the bath: a first room with the character in a small tub, a zoom into the bathroom,
// then eighteen tool steps from the panel in the bottom right corner until the bath is complete.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "activities/frame/activity_frame.h"
#include "eng/particles.h"
#include "eng/progress_bar.h"
#include "eng/sprite.h"

class View1 : public ActivityFrame {
public:
    static constexpr int kSteps = 19;  // step 0 (the first tub) and the eighteen tool steps
    static constexpr int kTools = 10;
    static constexpr int kHeldZ = 5;
    static constexpr eng::Vec2 kTubPoint{385.f, 655.f};
    static constexpr eng::Vec2 kPanelHome{575.f, -50.f};
    static constexpr eng::Vec2 kBarHome{60.f, 365.f};

    static eng::Ref<eng::Scene> createScene();
    const char* className() const override { return "View1"; }

    // Clears the content lock and the returning flag and shows the hint of the first open step.
    void AllTouchSet();
    // Sends the tool in hand back to the panel.
    void moveBack();

    // ---- read-only views, for tests ----
    int character() const { return character_; }
    bool stepDone(int step) const { return step >= 0 && step < kSteps && stepDone_[step]; }
    bool toolInHand(int step) const { return step >= 1 && step < kSteps && toolInHand_[step]; }
    int stepCounter() const { return stepCounter_; }
    bool contentLocked() const { return locked_; }
    bool returning() const { return returning_; }
    // The first step not done, or kSteps when the bath is complete.
    int currentStep() const;
    eng::Vec2 bodyPoint() const;
    eng::Vec2 savedToolPosition() const { return savedToolPos_; }
    int bubbleCount() const { return int(bubbles_.size()); }
    eng::Sprite* bubble(int i) const { return bubbles_.at(size_t(i)); }
    eng::Sprite* panel() const { return panel_; }
    // Tools 1..10 on the panel.
    eng::Sprite* panelTool(int tool) const { return tools_.at(size_t(tool - 1)); }
    // Cucumber slices 1 and 2 on tool 8.
    eng::Sprite* plateSlice(int slice) const { return slices_.at(size_t(slice - 1)); }
    eng::Sprite* firstTub() const { return firstTub_; }
    eng::Sprite* standingCharacter() const { return standing_; }
    eng::Sprite* standingEyeBlink() const { return standingBlink_; }
    eng::Sprite* dirt() const { return dirt_; }
    eng::Sprite* backWater() const { return backWater_; }
    // Eye slot 0 (left) or 1 (right).
    eng::Sprite* eyeSlot(int slot) const { return eyeSlots_.at(size_t(slot)); }
    eng::ProgressBar* progressBar() const { return bar_; }
    // The object that follows the finger in a tool step (1..18).
    eng::Sprite* heldObject(int step) const;
    // The panel sprite a step's tool is picked up from (1..18; for step 16 the first slice still on
    // the plate, or null when both are gone).
    eng::Sprite* pickUpTarget(int step) const;
    // The colour layers: 0 milk, 1 honey, 2 rose, 3 turmeric.
    eng::Sprite* colourOverlay(int colour) const { return colours_.at(size_t(colour)).overlay; }
    eng::Sprite* colourBackWater(int colour) const { return colours_.at(size_t(colour)).back; }
    eng::Sprite* colourFrontWater(int colour) const { return colours_.at(size_t(colour)).front; }
    eng::Sprite* hitProbe() const { return closeNormalSmall(); }
    static eng::Vec2 probeOffset(int step);
    // Where a step's hint leads the tool, on the layer: the tub, the next eye slot or the body.
    eng::Vec2 hintTarget(int step) const;
    bool soundOn() const { return soundOn_ != 0; }

protected:
    View1();
    eng::Sprite* createBackground() override;
    void buildContent() override;
    void onActivityTouchBegan(const eng::Touch& touch) override;
    void onActivityTouchMoved(const eng::Touch& touch) override;
    void onActivityTouchEnded(const eng::Touch& touch) override;

private:
    struct ColourLayers {
        eng::Sprite* overlay = nullptr;
        eng::Sprite* back = nullptr;
        eng::Sprite* front = nullptr;
    };
    enum Colour { kMilk = 0, kHoney = 1, kRose = 2, kTurmeric = 3 };

    // Where the progress bar comes back after a tool change.
    struct BarReentry {
        bool enters = false;
        float delay = 0.f;
        bool sound = false;
    };

    // ---- scene and steps (bath.cpp) ----
    void buildScene();
    void startZoom();
    void roomChange();
    void pickUp(int step, eng::Vec2 layerPoint, eng::Sprite* slice);
    // The panel leaving to the right and coming back, each with its sound (skipped while the sound
    // is off), half a second each.
    static eng::ActionPtr panelSlideOut();
    static eng::ActionPtr panelSlideIn();
    // The panel routine shared by most step ends.
    void toolChange(int oldTool, int newTool, bool showOldFirst, BarReentry bar);
    void completeBath();
    void runAllTouchSetAfter(float seconds);
    int firstOpenStepInHand() const;
    int panelToolOf(int step) const;
    void stopLoopingSound();
    void startLoopingSound(const char* file);

    // ---- tool effects (bath_tool_effects.cpp) ----
    void applyToolRule(int step);
    void soapRule();
    void bubbleShowerRule();
    void towelRule(int step);
    void colourShowerRule(int step);
    void turmericRule();
    void fragranceRule();
    void pourRule(int step);
    void honeyRule();
    void cucumberRule();
    // The common end of a rubbing step: the cheer, the bar leaves, the tool flies back to `home`.
    void stepEnd(eng::Node* held, eng::Vec2 home, std::function<void()> endRoutine);
    void colourPour(int colour, eng::Node* bowl, eng::Node* contents, const char* pourFile);
    void honeyPour();
    void honeyEnd();
    void flowerPour();
    void cucumberEnd(int slot);
    void addToBar(float amount);
    bool probeTouches(const eng::Node* target) const;
    bool probeTouches(const eng::Rect& layerRect) const;

    int character_ = 1;
    bool locked_ = false;
    bool returning_ = false;
    std::array<bool, kSteps> stepDone_{};
    std::array<bool, kSteps> toolInHand_{};
    eng::Vec2 savedToolPos_;
    int loopId_ = -1;
    int soundOn_ = 0;
    int stepCounter_ = 0;
    int timerSerial_ = 0;

    eng::Sprite* firstTub_ = nullptr;
    eng::Sprite* seated_ = nullptr;
    eng::Sprite* backWater_ = nullptr;
    eng::Sprite* frontMilk_ = nullptr;
    eng::ParticleSystem* bathFlowers_ = nullptr;
    eng::Sprite* standing_ = nullptr;
    eng::Sprite* standingBlink_ = nullptr;
    eng::Sprite* dirt_ = nullptr;
    std::array<ColourLayers, 4> colours_{};
    std::array<eng::Sprite*, 2> eyeSlots_{};
    std::vector<eng::Sprite*> bubbles_;
    eng::Sprite* panel_ = nullptr;
    std::array<eng::Sprite*, kTools> tools_{};
    std::array<eng::Sprite*, 2> slices_{};
    eng::Sprite* soap_ = nullptr;
    eng::Sprite* shower_ = nullptr;
    eng::Sprite* towel_ = nullptr;
    eng::Sprite* slice_ = nullptr;
    eng::Sprite* fragrance_ = nullptr;
    eng::Sprite* leaf_ = nullptr;
    eng::Sprite* honeyStick_ = nullptr;
    eng::Sprite* honeyOnStick_ = nullptr;
    eng::Sprite* roseBowl_ = nullptr;
    eng::Sprite* roseIn_ = nullptr;
    eng::Sprite* milkBowl_ = nullptr;
    eng::Sprite* milkIn_ = nullptr;
    eng::Sprite* flowerPlate_ = nullptr;
    eng::Sprite* flowerIn_ = nullptr;
    eng::ParticleSystem* showerPar_ = nullptr;
    std::array<eng::ParticleSystem*, 2> smoke_{};
    eng::ParticleSystem* soapPar_ = nullptr;
    eng::ParticleSystem* dropsLower_ = nullptr;
    eng::ParticleSystem* dropsUpper_ = nullptr;
    eng::ProgressBar* bar_ = nullptr;
    eng::Sprite* doorLeft_ = nullptr;
    eng::Sprite* doorRight_ = nullptr;
};
