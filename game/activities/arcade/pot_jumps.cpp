// The pot-breaking jump game: the course with its five obstacle sets, the taps, the every-frame
// update, the lives and the result popup that leads to the next stage or plays the stage again.
#include "activities/arcade/pot_jumps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "eng/action.h"
#include "eng/audio.h"
#include "eng/random.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

// Plays five stages on one tall course that scrolls under the layer, with pot and obstacles as its
// children. All five obstacle sets are built at the start and told apart by opacity: only a set at
// full 255 can be hit. A tap runs a hop that ends in a fall, and update looks each frame for one
// outcome: top reached, fallen off or crashed. Each outcome stops the update and locks the taps,
// and returnToStart, directly or after the popup, starts both again. Stage, lives and popup state
// are kept in the tags of the course, the life bar and the backdrop.
FLORIMBO_SCREEN(View7);

namespace {

// ---- the course (world coordinates) ----
struct CourseSlot {
    // Six ledges come first, then six spinners, each 250 points above a ledge. The index matters
    // beyond the order: its parity picks the direction of the swing in buildObstacles, so left
    // ledges must stay even and right ones odd.
    bool ledge;
    bool mirrored;  // the right-hand ledges
    float y;
};
constexpr CourseSlot kCourse[View7::kObstacles] = {
    {true, false, 890},   {true, true, 1390},   {true, false, 1890},  {true, true, 2390},
    {true, false, 2890},  {true, true, 3390},   {false, false, 1140}, {false, false, 1640},
    {false, false, 2140}, {false, false, 2640}, {false, false, 3140}, {false, false, 3640},
};
// Ledge x by stage: stage 1 keeps them further out.
constexpr float kLeftLedgeX[View7::kStages] = {100, 165, 165, 165, 165};
// From stage 2 on the ledges swing 65 points outwards from here, 605 to 670 and 165 to 100, so
// their outer ends are the places where stage 1 keeps them still.
constexpr float kRightLedgeX[View7::kStages] = {670, 605, 605, 605, 605};
constexpr float kSpinnerX = 384;

// ---- how each stage's set moves; even obstacles as given, odd ones mirrored ----
struct StageMotion {
    bool ledgesMove;
    double ledgeTimeLo, ledgeTimeHi;  // d = U[lo, hi)
    eng::Vec2 ledgeSwing;             // out over d, back over d
    bool spinnersWait;                // a start delay of U[0, 1)
    double turnTimeLo, turnTimeHi;    // a turn of I[50, 60] degrees over U[lo, hi), for ever
    eng::Vec2 spinnerSwing;           // by v over d, -2v over 2d, v over d; (0, 0): still
};
constexpr StageMotion kMotion[View7::kStages] = {
    {false, 0, 0, {0, 0}, false, 1.0, 2.0, {0, 0}},        {true, 2, 3, {-65, 0}, true, 0.5, 1.0, {300, 0}},
    {true, 2, 3, {-65, 0}, true, 0.5, 1.0, {0, 200}},      {true, 2, 3, {-65, 0}, true, 0.5, 1.0, {100, 100}},
    {true, 3, 4, {-65, -150}, true, 0.5, 1.0, {100, 100}},
};
constexpr double kSpinnerTimeLo = 3, kSpinnerTimeHi = 4;

// ---- the pot's moves ----
constexpr eng::Vec2 kHop{75, 100};
constexpr float kHopHeight = 100;
constexpr double kHopTime = 0.5;
constexpr float kFallSide = 100;
constexpr float kFloorY = 200;
constexpr float kBelowY = -200;
constexpr float kFallSpeed = 500;
// Compared with the course's position on the layer. At or above it the floor still catches the
// pot; below it a fall is fatal. fall and update must use the same limit, or a pot could land on a
// floor that update treats as gone.
constexpr float kNoFloorBelowWorldY = -360;
// In layer coordinates, while kBelowY is in course coordinates. With the course at -400 a fall to
// -200 would end at -600 on the layer, so the pot crosses this line before the fall runs out.
constexpr float kFellOffLayerY = -100;
constexpr float kScrollAboveLayerY = 512;
constexpr float kScrollStep = 100;
constexpr float kPotMinX = 50, kPotMaxX = 715;
constexpr float kSpinnerRadius = 40;
constexpr float kPotRadius = 35;
constexpr float kWorldTopY = -2810;

constexpr int kWorldMoveTag = 7001;
constexpr const char* kPotImage = "V7MainPot1.png";
constexpr const char* kBrokenPotImage = "V7MainPot2.png";
constexpr const char* kLifeImage = "V7TopPot.png";
constexpr const char* kLostLifeImage = "V7TopPotShd.png";
constexpr const char* kBreakSound = "V7PotBreakSnd.mp3";
constexpr const char* kFont = "fonts/Marker Felt.ttf";

std::string stageText(int stage) {
    char text[32];
    std::snprintf(text, sizeof text, "Level : %i", stage);
    return text;
}

// Clamping the centre into the box gives the box's nearest point; a centre inside gives distance 0
// and so a hit, and touching counts. For r = 35 and a box up to (100, 20), a centre at (130, 36)
// hits with 900 + 256 = 1156 against 1225, while (130, 40) misses with 1300.
bool circleMeetsRect(eng::Vec2 c, float r, const eng::Rect& box) {
    const float x = std::clamp(c.x, box.minX(), box.maxX());
    const float y = std::clamp(c.y, box.minY(), box.maxY());
    return (c.x - x) * (c.x - x) + (c.y - y) * (c.y - y) <= r * r;
}

// The start line and the scroll limit of the course, on the layer.
float worldStartY() { return -float(ToolPosI5); }
float worldLowestY() { return kWorldTopY - float(ToolPosI5); }

}  // namespace

eng::Ref<eng::Scene> View7::createScene() { return sceneOf(new View7()); }

eng::Sprite* View7::createBackground() {
    // The course starts scrolled to its top, so the intro shows the goal first.
    const eng::Vec2 pos = isLandscape() ? eng::Vec2(512, 384) : eng::Vec2(384, worldLowestY());
    eng::Sprite* world = Gen.GetSprite(this, 1.0f, "V7BG.png", pos, 0);
    world->setAnchorPoint({0.5f, 0.f});
    return world;
}

void View7::buildContent() {
    eng::Sprite* w = world();
    destination_ = Gen.GetSprite(w, 1.0f, "V7Destination.png", {384, 4000}, 0);
    destinationPot_ = Gen.GetSprite(destination_, 1.0f, "V7DestinationPot.png", {380, 110}, 0);
    // Anchored near its top edge, the pot swings as if hung up. The turns of 5, -10 and 5 degrees
    // add up to 0, so the endless swing does not drift.
    destinationPot_->setAnchorPoint({0.5f, 0.95f});
    destinationPot_->runAction(eng::repeatForever(
        eng::sequence(eng::rotateBy(1.0, 5.f), eng::rotateBy(2.0, -10.f), eng::rotateBy(1.0, 5.f))));
    Gen.GetSprite(destination_, 1.0f, "V7DestinationF.png", Gen.GetCenter(destination_), 0);

    Gen.createLabel(w, "Tap Left\nJump Left", kFont, {209, 300}, 40.f, eng::Color3B::white(), 0);
    Gen.createLabel(w, "Tap Right\nJump Right", kFont, {559, 300}, 40.f, eng::Color3B::white(), 0);

    pot_ = Gen.GetSprite(w, 0.8f, kPotImage, kPotStart, 1);

    lifeBar_ = Gen.GetSprite(this, 1.0f, "V7TopBar.png", {384, float(ToolPosI5) + 960}, 0);
    const float lifeX[kLives] = {618, 668, 718};
    for (int i = 0; i < kLives; ++i)
        lifePots_[size_t(i)] = Gen.GetSprite(lifeBar_, 1.0f, kLifeImage, {lifeX[i], 32.5f}, 0);
    stageLabel_ =
        Gen.createLabel(lifeBar_, stageText(1), kFont, {384, 32.5f}, 50.f, eng::Color3B::white(), 1);

    buildObstacles();

    ResultPopup::Options options;
    options.buttons = ResultPopup::kRow;
    options.buttonZ = 1;
    popup_ = ResultPopup::build(this, options);
    popup_.addSunburst({201, 220});
    popupPot_ = popup_.addImage("V7LCPot.png", {201, 220});
    completeText_ = popup_.addImage("V7LCText.png", {201, 320}, 0.f);
    failedText_ = popup_.addImage("V7LFText.png", {201, 320}, 0.f);

    // These tags are game state, not labels: the current stage on the course and the lives left on
    // the bar.
    w->setTag(1);
    lifeBar_->setTag(kLives);
    // buildObstacles leaves every set invisible, so the first one is shown here without a fade.
    for (eng::Sprite* o : obstacles_[0]) o->setOpacity(255);
    locked_ = true;
    // The intro: the course scrolls down from the goal to the start.
    returnToStart(1.0, 2.0);
}

void View7::buildObstacles() {
    eng::Random& random = eng::Random::shared();
    // Obstacles of later stages already move while invisible; showing a stage only fades its set
    // in.
    for (int s = 1; s <= kStages; ++s) {
        const StageMotion& m = kMotion[s - 1];
        for (int i = 0; i < kObstacles; ++i) {
            const CourseSlot& slot = kCourse[i];
            // Mirrors the swing for odd slots. In stage 5 left ledges go by (-65, -150) and right
            // ones by (65, 150): both outwards, one down while the other goes up.
            const float sign = i % 2 == 0 ? 1.f : -1.f;
            eng::Sprite* o = nullptr;
            if (slot.ledge) {
                const float x = slot.mirrored ? kRightLedgeX[s - 1] : kLeftLedgeX[s - 1];
                o = Gen.GetSprite(world(), 1.0f, "V7Obsticle2.png", {x, slot.y}, 0);
                o->setFlippedX(slot.mirrored);
                o->setTag(kLedgeTag);
                if (m.ledgesMove) {
                    const double d = random.realIn(m.ledgeTimeLo, m.ledgeTimeHi);
                    const eng::Vec2 v = m.ledgeSwing * sign;
                    o->runAction(eng::repeatForever(eng::sequence(eng::moveBy(d, v), eng::moveBy(d, -v))));
                }
            } else {
                o = Gen.GetSprite(world(), 1.0f, "V7Obsticle1.png", {kSpinnerX, slot.y}, 0);
                o->setTag(kSpinnerTag);
                const double wait = m.spinnersWait ? random.realIn(0.0, 1.0) : 0.0;
                const float degrees = float(random.intIn(50, 60));
                const double turn = random.realIn(m.turnTimeLo, m.turnTimeHi);
                // Waits once, then turns for ever. The delay stays outside the repeat, or the
                // spinner would pause before every turn.
                o->runAction(
                    eng::sequence(eng::delay(wait), eng::repeatForever(eng::rotateBy(turn, degrees))));
                if (m.spinnerSwing != eng::Vec2()) {
                    const double d = random.realIn(kSpinnerTimeLo, kSpinnerTimeHi);
                    const eng::Vec2 v = m.spinnerSwing * sign;
                    // The three moves add up to 0, so the path never drifts. In stage 2 an even
                    // spinner goes from x = 384 to 684, then to 84 and back.
                    o->runAction(eng::repeatForever(
                        eng::sequence(eng::moveBy(d, v), eng::moveBy(2 * d, v * -2.f), eng::moveBy(d, v))));
                }
            }
            o->setOpacity(0);
            obstacles_[size_t(s - 1)][size_t(i)] = o;
        }
    }
}

eng::Vec2 View7::potOnLayer() const { return world()->nodeToParentTransform().apply(pot_->getPosition()); }

void View7::runWorldMove(eng::ActionPtr move) {
    // The tag has to be set before the action is handed over; stopWorldMoves finds the course's
    // moves by it.
    move->setTag(kWorldMoveTag);
    world()->runAction(std::move(move));
}

// The world also carries the frame's Back-key timer; a hop stops only the course's own moves.
void View7::stopWorldMoves() {
    while (world()->getActionByTag(kWorldMoveTag) != nullptr) world()->stopActionByTag(kWorldMoveTag);
}

void View7::clearLockAfter(double seconds) {
    runAction(eng::sequence(eng::delay(seconds), eng::callFunc([this] { AllTouchSet(); })));
}

// Scrolls the course to its start after `wait` seconds, then restarts the update; the taps open
// `lockDelay` seconds after the call. It does not lock the taps itself, so callers must have set
// locked_ already.
void View7::returnToStart(double wait, double lockDelay) {
    stopWorldMoves();
    const double travel = 1.0;
    // Play resumes in the same step that opens the taps when both come together, so no tap can
    // stop the scroll before the update is running again.
    runWorldMove(eng::sequence(eng::delay(wait), eng::moveTo(travel, {384, worldStartY()}),
                               eng::callFunc([this, left = lockDelay - wait - travel] {
                                   playing_ = true;
                                   scheduleUpdate();
                                   // The intro gives 2.0 - 1.0 - 1.0 = 0 and opens the taps at
                                   // once; resetStage gives 1.1 - 0 - 1.0 and waits another 0.1
                                   // seconds. The small margin absorbs rounding in the
                                   // subtraction.
                                   if (left <= 1e-9)
                                       AllTouchSet();
                                   else
                                       clearLockAfter(left);
                               })));
}

void View7::onActivityTouchBegan(const eng::Touch& touch) {
    if (locked_) return;
    eng::Sprite* backdrop = popup_.backdrop();
    // A visible backdrop takes the tap for the popup. While it is closing, neither this test nor
    // the next one passes, so the tap is dropped.
    if (backdrop->getOpacity() != 0 && backdrop->getTag() != kPopupClosing) {
        popupTap(touch.location);
        return;
    }
    if (backdrop->getOpacity() == 0 && pot_->isVisible()) jump(convertToNodeSpace(touch.location).x);
}

void View7::jump(float touchX) {
    // A tap in mid-air replaces the hop or fall under way, and its pending fall with it. The new
    // hop starts from wherever the pot is, which is how the player climbs.
    pot_->stopAllActions();
    stopWorldMoves();
    const bool left = touchX <= 384.f;
    // Measured after the scroll has been stopped and before the hop, so it is the height the pot
    // jumps from.
    const float heightOnLayer = potOnLayer().y;
    const eng::Vec2 hop(left ? -kHop.x : kHop.x, kHop.y);
    pot_->runAction(eng::sequence(eng::jumpBy(kHopTime, hop, kHopHeight, 1),
                                  eng::callFunc([this, left] { fall(left); })));
    if (heightOnLayer > kScrollAboveLayerY) runWorldMove(eng::moveBy(kHopTime, {0, -kScrollStep}));
}

void View7::fall(bool left) {
    const eng::Vec2 p = pot_->getPosition();
    const float dx = left ? -kFallSide : kFallSide;
    // The fall lasts as long as its height demands at a fixed speed: from y = 800 down to -200
    // takes 1000 / 500 = 2 seconds, drifting 100 points sideways on the way.
    if (world()->getPositionY() < kNoFloorBelowWorldY)
        pot_->runAction(eng::moveTo((p.y - kBelowY) / kFallSpeed, {p.x + dx, kBelowY}));
    else
        pot_->runAction(eng::moveTo((p.y - 50.f) / kFallSpeed, {p.x + dx, kFloorY}));
}

void View7::update(float) {
    if (!playing_) return;
    // One outcome a frame: a pot that reaches the top beside a spinner, or drops off the bottom,
    // must not break on an obstacle in the same frame as well.
    if (pot_->getPositionY() > kStageReachedY)
        stageReached();
    else if (potOnLayer().y < kFellOffLayerY && world()->getPositionY() < kNoFloorBelowWorldY)
        fellOff();
    else if (hitsAnObstacle())
        crashed();
    // The strip and the scroll limit hold in every frame, the last one of a stage too.
    pot_->setPositionX(std::clamp(pot_->getPositionX(), kPotMinX, kPotMaxX));
    // A scroll may aim past the top of the course; holding it here keeps the picture's upper edge
    // from sliding further down.
    if (world()->getPositionY() < worldLowestY()) world()->setPositionY(worldLowestY());
}

bool View7::hitsAnObstacle() const {
    const int s = stage();
    // Guards the index below: a stage outside 1 to kStages has no obstacle set.
    if (s < 1 || s > kStages) return false;
    const eng::Rect potBox = pot_->getBoundingBox();
    for (eng::Sprite* o : obstacles_[size_t(s - 1)]) {
        // Sets fading in or out do not count.
        if (o->getOpacity() != 255) continue;
        // Spinners count as circles against the pot's box, ledges as boxes against the pot's
        // circle. No conversion is needed, since pot and obstacles share the course's coordinates.
        const bool hit = o->getTag() == kSpinnerTag
                             ? circleMeetsRect(o->getPosition(), kSpinnerRadius, potBox)
                             : circleMeetsRect(pot_->getPosition(), kPotRadius, o->getBoundingBox());
        if (hit) return true;
    }
    return false;
}

void View7::stageReached() {
    // Has to come before the move to the goal, or the old hop or fall would go on pulling at the
    // pot.
    pot_->stopAllActions();
    stopWorldMoves();
    popupPot_->setImage(kPotImage);
    playing_ = false;
    unscheduleUpdate();
    locked_ = true;
    // The pot is hidden on arrival and stays so until resetStage shows it again.
    pot_->runAction(eng::sequence(eng::moveTo(0.5, destination_->getPosition()), eng::hide()));
    popup_.backdrop()->runAction(ResultPopup::dimIn(0.5, 1.0));
    popup_.backdrop()->setTag(kPopupOpen);
    // Both texts lie at the same spot, so one must be shrunk whenever the other is shown.
    completeText_->setScale(1.f);
    failedText_->setScale(0.f);
    popup_.board()->runAction(ResultPopup::grow(1.0, ResultPopup::kZoomOut));
    clearLockAfter(1.5);
}

void View7::fellOff() {
    playing_ = false;
    unscheduleUpdate();
    locked_ = true;
    pot_->stopAllActions();
    playOnce(kBreakSound);
    // On the last life loseLife has already opened the popup, so play must not be restarted here.
    if (!loseLife()) return;
    returnToStart(0.0, 1.0);
    // The pot is put back at once while the course still scrolls; the update is off, so nothing is
    // judged meanwhile.
    pot_->setPosition(kPotStart);
}

void View7::crashed() {
    playOnce(kBreakSound);
    pot_->stopAllActions();
    playing_ = false;
    unscheduleUpdate();
    locked_ = true;
    pot_->setImage(kBrokenPotImage);
    if (!loseLife()) return;
    // The splash belongs to the layer, not to the course, hence the converted position.
    Gen.PlayParAny(this, "V7PotSplashPar.plist", potOnLayer(), false, 1, 0.75f, 0);
    // The broken pot stays in view for 1.5 seconds before the course scrolls back. The update is
    // off by then, so the same obstacle cannot take a second life.
    pot_->runAction(eng::sequence(eng::delay(1.5), eng::callFunc([this] {
                                      returnToStart(0.0, 1.0);
                                      pot_->setImage(kPotImage);
                                      pot_->setPosition(kPotStart);
                                  })));
}

// Takes one life and returns true while any are left. On the last one it opens the failed popup
// and returns false, and the caller must not start play again.
bool View7::loseLife() {
    const int left = lives() - 1;
    lifeBar_->setTag(left);
    if (left >= 0 && left < kLives) {
        // The new count is also the index of the icon to grey out: going from 3 to 2 lives changes
        // icon 2, the rightmost, and the last life changes icon 0.
        eng::Sprite* life = lifePots_[size_t(left)];
        life->setImage(kLostLifeImage);
        life->runAction(eng::sequence(eng::scaleTo(0.2, 1.5f), eng::scaleTo(0.2, 1.f)));
    }
    if (left > 0) return true;
    popup_.backdrop()->runAction(eng::fadeIn(1.0));
    popup_.backdrop()->setTag(kPopupOpen);
    failedText_->setScale(1.f);
    completeText_->setScale(0.f);
    popup_.board()->runAction(ResultPopup::grow(0.5, ResultPopup::kZoomOut));
    clearLockAfter(1.0);
    return false;
}

void View7::popupTap(eng::Vec2 worldPoint) {
    switch (const ResultPopup::Button b = popup_.hit(worldPoint)) {
        case ResultPopup::Button::Next:
        case ResultPopup::Button::Replay:
            closePopup(b);
            break;
        case ResultPopup::Button::More:
            popup_.pressMore();
            break;
        case ResultPopup::Button::None:
            break;
    }
}

void View7::closePopup(ResultPopup::Button pressed) {
    popup_.pressFeedback(pressed);
    // Marks the backdrop so that taps are ignored while it is still fading out.
    popup_.backdrop()->setTag(kPopupClosing);
    locked_ = true;
    popup_.backdrop()->runAction(ResultPopup::dimOut(0.5, 1.0));
    const bool next = pressed == ResultPopup::Button::Next;
    // The stage changes only once the board has shrunk away.
    popup_.board()->runAction(
        eng::sequence(ResultPopup::shrink(0.5, ResultPopup::kZoomOut),
                      eng::callFunc([this, next] { next ? nextStage() : resetStage(); })));
}

void View7::nextStage() {
    const int s = stage();
    // After the last stage nothing is reset: the taps stay locked, and the frame's next button
    // appears after four seconds. Leaving here also keeps the index of the next set within the
    // array.
    if (s >= kStages) {
        runCompletionCelebration();
        nextButton()->runAction(eng::sequence(eng::delay(4.0), eng::callFunc([this] { revealNext(); })));
        return;
    }
    // Sets are indexed from 0 and stages from 1, so going from stage 2 to 3 fades out index 1 and
    // fades in index 2. The fade takes one second, as long as the scroll back to the start.
    for (eng::Sprite* o : obstacles_[size_t(s - 1)]) o->runAction(eng::fadeOut(1.0));
    world()->setTag(s + 1);
    for (eng::Sprite* o : obstacles_[size_t(s)]) o->runAction(eng::fadeIn(1.0));
    stageLabel_->setString(stageText(s + 1));
    resetStage();
}

// Used for a replay and, through nextStage, for a new stage: both begin with a whole pot and full
// lives. closePopup has locked the taps beforehand, as returnToStart requires.
void View7::resetStage() {
    pot_->setImage(kPotImage);
    for (eng::Sprite* life : lifePots_) life->setImage(kLifeImage);
    lifeBar_->setTag(kLives);
    returnToStart(0.0, 1.1);
    pot_->setVisible(true);
    pot_->setPosition(kPotStart);
}
