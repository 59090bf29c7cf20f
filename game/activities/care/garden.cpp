// The garden: the walking children behind the tree, the flute player and his hint, the butterfly,
// the four panel buttons and the arrival and reactions of every guest.
#include "activities/care/garden.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activities/care/outfit_slots.h"
#include "eng/action.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/random.h"
#include "eng/sprite_actions.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "toolkit/file_names.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

// Runs a garden scene in which a tap on the flute player starts a looping tune and brings up four
// panel buttons, and each button calls its guest once. The cow, the peacock and the pigeon answer
// taps after they arrive. Progress is kept on the nodes themselves: tags on the flute player and
// those guests, opacity on the buttons. Most actions set locked_ and leave a timer to clear it.
// When the fourth button is used, the celebration runs and Next follows. The tune's id is watched
// so that it stops when the garden is left.
FLORIMBO_SCREEN(View5);

namespace {

// The children wait far away behind the tree, then come to the front.
struct ChildWalk {
    // A walk has two legs: start to nearTree at the small far scale, then on to front while
    // growing to frontScale.
    int character;
    eng::Vec2 start;
    eng::Vec2 nearTree;
    eng::Vec2 front;
    float frontScale;
};
// buildContent stores character 2 in child2_ and any other number in child3_, so a third row would
// overwrite a child.
constexpr ChildWalk kChildWalks[] = {
    {2, {179, 624}, {153, 346}, {190, 280}, 0.35f},
    {3, {104, 618}, {78, 348}, {65, 280}, 0.37f},
};
constexpr float kChildFarScale = 0.15f;
constexpr double kChildWalkToTree = 7.0;
constexpr double kChildWalkToFront = 3.0;

constexpr eng::Vec2 kFlutePlayerAt{395, 310};
constexpr eng::Vec2 kButterflyStart{-50, 750};
constexpr eng::Vec2 kButterflyTop{384, 1035};
constexpr eng::Vec2 kButterflyRight{825, 750};
// Guests are built at their start points and stay there until callGuest moves them.
constexpr eng::Vec2 kPigeonStart{-200, 1200};
constexpr eng::Vec2 kPigeonPerch{669, 947};
constexpr eng::Vec2 kPigeonHome{549, 644};
constexpr eng::Vec2 kCowStart{1200, 0};
constexpr eng::Vec2 kCowHome{700, 100};
constexpr eng::Vec2 kPeacockStart{-300, 50};
constexpr eng::Vec2 kPeacockHome{250, 50};
constexpr float kAnimalScale = 0.7f;
constexpr float kPeacockScale = 1.2f;

// The panel buttons rise from the bottom edge one after the other once the tune starts.
struct PanelEntry {
    float x;
    float delay;
};
// The quarter-second steps bring the buttons up from right to left. A row's position is the button
// number less one, and that number picks the guest in callGuest.
constexpr PanelEntry kPanelEntries[View5::kPanelButtons] = {
    {610, 5.0f}, {459, 5.25f}, {309, 5.5f}, {159, 5.75f}};
constexpr float kPanelY = 100.f;  // ToolPosI5 below this
constexpr float kPanelSlideSeconds = 0.5f;

constexpr float kStartLockSeconds = 0.5f;
constexpr float kFluteLockSeconds = 6.f;
constexpr float kPanelLockSeconds = 0.5f;
constexpr float kPigeonLockSeconds = 6.f;

// Order matters in these runs: playRun loops the last entry, so that is the animation the figure
// is left in.
constexpr const char* kFluteRun[] = {"Fluit_idle_eb", "Fluit_s_1", "Fluit_s_2", "Fluit_s_3", "Fluit_s_4"};
constexpr const char* kCowReaction[] = {"Random", "Idle_eb"};
constexpr const char* kPeacockReaction[] = {"Feather_1", "Feather_2", "Ramdom"};

constexpr const char* kUnlockKey = "AllTouchSet";

// One beat is two frames of 0.2 seconds. The counts are chosen to fit the flights: 15 beats last 6
// seconds for a reaction, 25 last 10 seconds for the arrival.
eng::ActionPtr pigeonWings(unsigned times) {
    return eng::repeat(eng::frameAnimation({"V5Pigeon1.png", "V5Pigeon2.png"}, 0.2), times);
}

// Plays the animations one after the other, the last looping; answers their summed lengths.
template <size_t N>
float playRun(eng::SkeletonNode* s, const char* const (&run)[N]) {
    float total = 0.f;
    for (size_t i = 0; i < N; ++i) {
        const bool last = i + 1 == N;
        // The first entry replaces whatever is playing; the rest queue behind it.
        if (i == 0)
            s->setAnimation(0, run[i], last);
        else
            s->addAnimation(0, run[i], last);
        // The looping entry is counted for one pass, so a reaction timed by this sum also covers
        // one round of its closing animation.
        total += s->animationDuration(run[i]);
    }
    return total;
}

}  // namespace

eng::Ref<eng::Scene> View5::createScene() { return sceneOf(new View5()); }

namespace {

ActivityFrameOptions gardenFrame(std::function<void()> onNext) {
    ActivityFrameOptions options;
    options.onNextPressed = std::move(onNext);
    return options;
}

}  // namespace

// The lambda takes this before the members of View5 exist. That works as long as it is merely
// stored during construction and called later.
View5::View5() : ActivityFrame(gardenFrame([this] { stopFluteTune(); })) {}

View5::~View5() {
    eng::Director& director = eng::Director::get();
    // The observer holds this, so it has to go before the object does, whatever happens to the
    // tune below.
    if (leaveWatch_ >= 0) director.removeFrameObserver(leaveWatch_);
    // A tune that something else stopped already (the ad popup's Yes stops every sound) is left
    // alone: the garden is let go of under the level list that Yes opens.
    eng::Audio& audio = eng::Audio::get();
    // A paused tune counts as alive too, since it could be resumed with nobody left to stop it.
    if (fluteId_ <= 0 || !(audio.isPlaying(fluteId_) || audio.isPaused(fluteId_))) return;
    if (!director.isInFrame()) {
        stopFluteTune();
        return;
    }
    // Let go of in the middle of a frame, ahead of the screen that takes over from a popup: the
    // tune stops at the frame's end, after that screen came, as when the garden stayed under it.
    const int tune = fluteId_;
    // The observer must remove itself but learns its id only after it has been added. The shared
    // int carries the id in, and the tune is copied because the garden is gone by then.
    auto watch = std::make_shared<int>(-1);
    *watch = director.addFrameObserver([tune, watch](double) {
        eng::Audio::get().stop(tune);
        eng::Director::get().removeFrameObserver(*watch);
    });
}

eng::Sprite* View5::createBackground() {
    const eng::Vec2 pos = designCentre();
    return Gen.GetSprite(this, 1.0f, "V5BG.png", pos, 0);
}

void View5::buildContent() {
    // The children are made before the tree so that it covers them; callGuest raises them later.
    for (const ChildWalk& w : kChildWalks) {
        eng::SkeletonNode* c = Gen.GetSpineAnimation(
            this, kChildFarScale, numbered("VTQ250122_V3Char%i", w.character), w.start, "Walk");
        (w.character == 2 ? child2_ : child3_) = c;
    }
    tree_ = Gen.GetSprite(this, 1.0f, "V5Tree.png", background()->getPosition(), 0);
    flute_ = Gen.GetSpineAnimation(this, 1.0f, "VTQ250122_V5Char", kFlutePlayerAt, "Idle_eb_happy");
    // Tag 0 means the flute has not been tapped yet, and startFlute sets 1 for good. The hint and
    // the touch test both read it.
    flute_->setTag(0);

    butterfly_ = Gen.GetSprite(this, 0.7f, "V5ButterFly1.png", kButterflyStart, 5);
    pigeon_ = Gen.GetSprite(this, kAnimalScale, "V5Pigeon1.png", kPigeonStart, 5);
    pigeon_->setFlippedX(true);
    // Anchored at the bottom centre, so the scale pulse started in callGuest grows from the feet.
    pigeon_->setAnchorPoint({0.5f, 0.f});
    pigeon_->setTag(kGuestAway);
    cow_ = Gen.GetSpineAnimation(this, kAnimalScale, "VTQ250122_V5Cow", kCowStart, "Walk");
    cow_->setTag(kGuestAway);
    peacock_ = Gen.GetSpineAnimation(this, kPeacockScale, "VTQ250122_V5Peacock", kPeacockStart, "Walk");
    peacock_->setScaleX(-1.f);
    peacock_->setLocalZOrder(2);
    peacock_->setTag(kGuestAway);
    for (int i = 1; i <= kPanelButtons; ++i) {
        eng::Sprite* b = Gen.GetSprite(this, 1.0f, numbered("V5PnlBtn%i.png", i), kHiddenPosition, 0);
        // Opacity doubles as the button's state and is compared for equality, so a fade on these
        // sprites would break the tests.
        b->setOpacity(kPanelUnused);
        panel_[size_t(i - 1)] = b;
    }

    std::vector<std::string> wings;
    for (int f = 1; f <= 4; ++f) wings.push_back(numbered("V5ButterFly%i.png", f));
    butterfly_->runAction(eng::repeatForever(eng::frameAnimation(std::move(wings), 0.1)));
    // The turns in each half cancel out (-45 and +45, then +45 and -45), so the butterfly is level
    // again when it is put back at the start and no tilt builds up from round to round.
    butterfly_->runAction(eng::repeatForever(
        eng::sequence(eng::spawn(eng::moveTo(10.0, kButterflyTop),
                                 eng::sequence(eng::rotateBy(5.0, -45.f), eng::rotateBy(5.0, 45.f))),
                      eng::spawn(eng::moveTo(10.0, kButterflyRight),
                                 eng::sequence(eng::rotateBy(5.0, 45.f), eng::rotateBy(5.0, -45.f))),
                      eng::place(kButterflyStart))));

    locked_ = true;
    unlockAfter(kStartLockSeconds, true);
    // Needs both children, so it comes after the loop that creates them.
    HideSlot();
    watchForLeaving();
}

void View5::HideSlot() {
    // One random outfit is drawn and put on both children, so they match.
    outfit_ = outfit_slots::randomOutfit();
    outfit_slots::dressInOutfit(child2_, 2, outfit_);
    outfit_slots::dressInOutfit(child3_, 3, outfit_);
}

void View5::AllTouchSet() {
    // Until the flute is tapped, this unlock also shows the hint; afterwards it just clears the
    // lock.
    if (flute_->getTag() != 1) {
        // Never two hands at once.
        Gen.ClearInstruction(this);
        Gen.SetScaleInstruction(this, kHintAt, 0.0);
    }
    locked_ = false;
}

void View5::unlockAfter(float seconds, bool withHint) {
    if (withHint)
        scheduleOnce([this](float) { AllTouchSet(); }, seconds, kUnlockKey);
    else
        scheduleOnce([this](float) { locked_ = false; }, seconds, kUnlockKey);
}

// ---------------------------------------------------------------- the flute tune

void View5::stopFluteTune() {
    // Ids above 0 count as a running tune. Resetting to -1 makes a second call do nothing.
    if (fluteId_ > 0) eng::Audio::get().stop(fluteId_);
    fluteId_ = -1;
}

// Choosing another level from a popup leaves the garden paused under the new activity; its tune
// must not play on there.
void View5::watchForLeaving() {
    leaveWatch_ = eng::Director::get().addFrameObserver([this](double) {
        if (fluteId_ <= 0) return;
        eng::Scene* top = eng::Director::get().getRunningScene();
        if (top == nullptr || top == getScene()) return;
        // Another scene on top is not enough to stop the tune: it must have an ActivityFrame among
        // its direct children. A popup without one leaves the music playing.
        for (const auto& c : top->getChildren()) {
            if (dynamic_cast<ActivityFrame*>(c.get()) != nullptr) {
                stopFluteTune();
                return;
            }
        }
    });
}

// ---------------------------------------------------------------- touches

void View5::onActivityTouchBegan(const eng::Touch& touch) {
    if (locked_) return;
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    // The first match wins. Once the flute is playing, a tap on it falls through to the guests and
    // the buttons.
    if (kFluteArea.containsPoint(p) && flute_->getTag() != 1) {
        startFlute();
    } else if (kCowArea.containsPoint(p) && cow_->getTag() == kGuestArrived &&
               panel_[1]->getOpacity() == kPanelUsed) {
        reactCow();
    } else if (kPeacockArea.containsPoint(p) && peacock_->getTag() == kGuestArrived &&
               panel_[2]->getOpacity() == kPanelUsed) {
        reactPeacock();
    } else if (kPigeonArea.containsPoint(p) && pigeon_->getTag() == kGuestArrived &&
               panel_[3]->getOpacity() == kPanelUsed) {
        reactPigeon();
    } else {
        // Buttons come last, so a guest ready to react takes a tap where the two overlap.
        for (int i = 1; i <= kPanelButtons; ++i) {
            eng::Sprite* b = panel_[size_t(i - 1)];
            if (b->getOpacity() == kPanelUnused && hits(b, p)) {
                pressPanelButton(i);
                break;
            }
        }
    }
}

void View5::startFlute() {
    Gen.ClearInstruction(this);
    // Set before the timed unlock below, so AllTouchSet does not bring the hint back.
    flute_->setTag(1);
    playOnce("Tap Button.mp3");
    locked_ = true;
    playRun(flute_, kFluteRun);
    // The old id must be stopped before it is overwritten, or that loop could no longer be
    // reached.
    stopFluteTune();
    fluteId_ = playLooping("V5FluteSnd.mp3");
    const float y = kPanelY - float(ToolPosI5);
    for (int i = 0; i < kPanelButtons; ++i)
        Gen.ObjEntryEffect(panel_[size_t(i)], {kPanelEntries[i].x, y}, 4, kPanelSlideSeconds,
                           kPanelEntries[i].delay, true);
    unlockAfter(kFluteLockSeconds, true);
}

void View5::reactCow() {
    cow_->setTag(kGuestReacting);
    playOnce("Tap Button.mp3");
    locked_ = true;
    // The same length drives two things: the tag that lets the cow react again and the unlocking
    // of touches.
    const float length = playRun(cow_, kCowReaction);
    playOnce(numbered("V5CowSnd%i.mp3", eng::Random::shared().intIn(1, 3)));
    eng::SkeletonNode* cow = cow_;
    // The action belongs to the cow and captures just the cow, so the pointer stays good for as
    // long as the action can run.
    cow_->runAction(eng::sequence(eng::delay(length), eng::callFunc([cow] { cow->setTag(kGuestArrived); })));
    unlockAfter(length, true);
}

void View5::reactPeacock() {
    peacock_->setTag(kGuestReacting);
    locked_ = true;
    // Covers all three animations, so the peacock can't be tapped again in the middle of the run.
    const float length = playRun(peacock_, kPeacockReaction);
    playOnce(numbered("V5PeacockSnd%i.mp3", eng::Random::shared().intIn(1, 5)));
    eng::SkeletonNode* peacock = peacock_;
    peacock_->runAction(
        eng::sequence(eng::delay(length), eng::callFunc([peacock] { peacock->setTag(kGuestArrived); })));
    unlockAfter(length, true);
}

void View5::reactPigeon() {
    pigeon_->setTag(kGuestReacting);
    locked_ = true;
    playOnce(numbered("V5PigeonSnd%i.mp3", eng::Random::shared().intIn(1, 3)));
    eng::Sprite* pigeon = pigeon_;
    // One sequence, so the resting image comes after the last wing frame.
    pigeon_->runAction(eng::sequence(
        eng::spawn(pigeonWings(15), eng::sequence(eng::moveBy(3.0, {-150, 200}), eng::flipX(true),
                                                  eng::moveBy(3.0, {150, -200}), eng::flipX(false))),
        eng::callFunc([pigeon] {
            pigeon->setImage("V5Pigeon3.png");
            pigeon->setTag(kGuestArrived);
        })));
    // Equals the flight: 3 seconds out by (-150, 200) and 3 seconds back by the opposite move,
    // which ends on the same spot.
    unlockAfter(kPigeonLockSeconds, true);
}

void View5::pressPanelButton(int i) {
    eng::Sprite* b = panel_[size_t(i - 1)];
    locked_ = true;
    playOnce("Tap Button.mp3");
    b->runAction(pressPulse());
    // Marked at once, which bars a second press and, for buttons 2 to 4, is one of the two
    // conditions for the guest's reaction.
    b->setOpacity(kPanelUsed);
    Gen.ObjExitEffect(b, 4, kPanelSlideSeconds, 0.5f, true);
    unlockAfter(kPanelLockSeconds, false);
    callGuest(i);

    // The first three presses leave here; the fourth finds every button used and goes on to the
    // ending.
    for (eng::Sprite* other : panel_)
        if (other->getOpacity() != kPanelUsed) return;
    eng::Sprite* next = nextButton();
    // Next is revealed 4 seconds after the last press, while the guest just called may still be on
    // its way: arrivals take 8 to 10 seconds.
    next->runAction(eng::sequence(eng::delay(4.0), eng::callFunc([this] { revealNext(); })));
    runCompletionCelebration();
}

void View5::callGuest(int i) {
    switch (i) {
        case 1:
            for (const ChildWalk& w : kChildWalks) {
                eng::SkeletonNode* c = child(w.character);
                // The order is raised between the two legs, so the child is behind the tree on the
                // way to it and in front before it starts to grow. The whole walk takes 10
                // seconds.
                c->runAction(eng::sequence(eng::moveTo(kChildWalkToTree, w.nearTree),
                                           eng::callFunc([c] { c->setLocalZOrder(1); }),
                                           eng::spawn(eng::moveTo(kChildWalkToFront, w.front),
                                                      eng::scaleTo(kChildWalkToFront, w.frontScale)),
                                           eng::callFunc([c] { c->setAnimation(0, "Idle_eb", true); })));
            }
            break;
        case 2: {
            eng::SkeletonNode* cow = cow_;
            cow_->runAction(eng::sequence(eng::moveTo(8.0, kCowHome), eng::callFunc([cow] {
                                              // Set on arrival and not on the press, so taps on
                                              // the cow's area do nothing during the 8 second
                                              // walk.
                                              cow->setTag(kGuestArrived);
                                              cow->setAnimation(0, "Idle_eb", true);
                                          })));
            break;
        }
        case 3: {
            eng::SkeletonNode* peacock = peacock_;
            peacock_->runAction(eng::sequence(eng::moveTo(8.0, kPeacockHome), eng::callFunc([peacock] {
                                                  peacock->setTag(kGuestArrived);
                                                  peacock->setAnimation(0, "Idle_normal", true);
                                              })));
            break;
        }
        case 4: {
            eng::Sprite* pigeon = pigeon_;
            // A separate endless action, so the pulse goes on through the flight, the rest and
            // later reactions.
            pigeon_->runAction(
                eng::repeatForever(eng::sequence(eng::scaleTo(1.0, 0.975f), eng::scaleTo(1.0, 1.0f))));
            // The wing beats and the two flight legs, 6 and 4 seconds, end together; the resting
            // image then replaces the last wing frame.
            pigeon_->runAction(eng::sequence(
                eng::spawn(pigeonWings(25), eng::sequence(eng::moveTo(6.0, kPigeonPerch), eng::flipX(false),
                                                          eng::moveTo(4.0, kPigeonHome))),
                eng::callFunc([pigeon] {
                    pigeon->setImage("V5Pigeon3.png");
                    pigeon->setTag(kGuestArrived);
                })));
            break;
        }
        default:
            break;
    }
}
