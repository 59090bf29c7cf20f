// Board jumping: the world and its bodies, the boards coming in, the tap jump with its check, the
// camera that follows the stack, the fail timer and the two ends.
#include "activities/arcade/board_jumping.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "bridge/kestro.h"
#include "eng/action.h"
#include "eng/audio.h"
#include "eng/log.h"
#include "eng/random.h"
#include "shell/globals.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

// Runs a climbing game in which Box2D moves the bodies and the sprites only follow them.
// buildContent sets up the world, pot, ground and popup, but nothing is stepped until the
// instruction closes and startPlay starts the update and the timers. From then on a timer brings
// in a board every two seconds, a tap throws the pot upwards, and a check one second later either
// reopens the taps or ends the game. lose and win both stop the timers and set gameOver_, which
// sends later taps to the popup.
FLORIMBO_SCREEN(View9B2);

namespace {

// ---- the world ----
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

struct Material {
    float density;
    float friction;
    float restitution;
};
// Restitution is 0 throughout, so nothing bounces. Box2D mixes friction as the square root of the
// product: the pot grips a board with sqrt(0.1 * 0.4) = 0.2 and the ground with about 0.32.
constexpr Material kPotMaterial{0.1f, 0.1f, 0.f};
constexpr Material kGroundMaterial{0.1f, 1.0f, 0.f};
constexpr Material kBoardMaterial{0.6f, 0.4f, 0.f};

struct Wall {
    float width, height, x, y;
};
// addWall takes half-sizes, so the ground reaches 2000 points to either side of x = 384. With
// height 0 only the polygon skin gives it thickness, and its surface lies just above y = -50, 10
// points below the pot's 40-point circle at the start.
constexpr Wall kGround{2000.f, 0.f, 384.f, -50.f};

// ---- the boards ----
constexpr int kFirstMixedBoard = 1;  // from the second board on the image is drawn
constexpr int kFirstAnyBoard = 21;   // from the twenty-second board on every image but 2 comes

// ---- timing (seconds) ----
constexpr double kSpawnEvery = 2.0;
constexpr double kFirstSpawnAfter = 1.0;
constexpr double kUnlockAfter = 1.0;
constexpr double kFailAfter = 10.0;
constexpr double kJumpCheckAfter = 1.0;
constexpr double kNextAfterWin = 4.0;
constexpr const char* kSpawnTimer = "spawn";
constexpr const char* kFailTimer = "fail";
constexpr const char* kUnlockTimer = "unlock";

// ---- the jump check ----
constexpr float kLeastClimb = 20.f;  // points

// ---- the camera ----
constexpr float kCameraFromPotY = 500.f;
// Reached after 19 steps of 50 points from 0. The figure at y = 1600 then stands 650 points above
// the layer's parent origin.
constexpr float kCameraLowest = -950.f;
constexpr eng::Vec2 kHeaderStep{0.f, 60.f};
constexpr eng::Vec2 kLayerStep{0.f, -50.f};
constexpr double kCameraSeconds = 0.5;

// ---- the popup ----
constexpr const char* kInstructionText = "Tap to jump\non the board\nand reach to\nthe flute boy";
constexpr eng::Vec2 kSunburstAt{201.f, 220.f};
struct PopupPicture {
    const char* file;
    eng::Vec2 at;
};
constexpr PopupPicture kLostPictures[] = {{"V7LCPot.png", {201.f, 220.f}}, {"V7LFText.png", {201.f, 320.f}}};

b2Vec2 toWorld(eng::Vec2 points) {
    return {points.x / View9B2::kPointsPerMetre, points.y / View9B2::kPointsPerMetre};
}
eng::Vec2 toPoints(b2Vec2 metres) {
    return {metres.x * View9B2::kPointsPerMetre, metres.y * View9B2::kPointsPerMetre};
}

// The shape is only borrowed: CreateFixture clones it, so callers can pass one from their own
// stack. The filter values let every fixture made here collide with every other, boards with
// boards included.
b2FixtureDef fixtureOf(const b2Shape* shape, Material m) {
    b2FixtureDef f;
    f.shape = shape;
    f.density = m.density;
    f.friction = m.friction;
    f.restitution = m.restitution;
    f.isSensor = false;
    f.filter.categoryBits = 0x0001;
    f.filter.maskBits = 0xFFFF;
    f.filter.groupIndex = 0;
    return f;
}

// Every body starts static. The pot and the boards turn dynamic once their fixture is on, and the
// ground stays as it is. The image travels as a plain pointer that Box2D does not own, so the
// sprite must live as long as the body is stepped.
b2BodyDef bodyAt(eng::Vec2 points, eng::Sprite* image) {
    b2BodyDef d;
    d.type = b2_staticBody;
    d.position = toWorld(points);
    d.awake = true;
    d.allowSleep = true;
    d.enabled = true;
    d.userData.pointer = reinterpret_cast<uintptr_t>(image);
    return d;
}

// Board images: the first is always 2, the next twenty 2 or 3, the rest 1, 3 or 4.
int drawBoardImage(int made) {
    eng::Random& r = eng::Random::shared();
    if (made < kFirstMixedBoard) return 2;
    if (made < kFirstAnyBoard) return r.intIn(2, 3);
    // Starts at the rejected value so that the loop draws at least once; 1, 3 and 4 stay equally
    // likely.
    int i = 2;
    while (i == 2) i = r.intIn(1, 4);
    return i;
}

int gWorldsAlive = 0;

}  // namespace

eng::Ref<eng::Scene> View9B2::createScene() { return sceneOf(new View9B2()); }

namespace {

ActivityFrameOptions boardGameFrame() {
    ActivityFrameOptions o;
    // The camera moves this layer itself, so it keeps out of the banner room.
    o.runsBannerHeight = false;
    o.level = {eng::Vec2(70.f, 960.f), eng::Vec2(float(BtnPosI5) + 960.f, 700.f)};
    o.more.portrait = eng::Vec2(170.f, 960.f);
    o.game = {eng::Vec2(70.f, 850.f), eng::Vec2(70.f, 850.f)};
    o.nextReveal = {eng::Vec2(700.f, 960.f), eng::Vec2(700.f, 700.f)};
    o.nextRevealOnLevelRow = true;
    o.celebrationTopY = 2248.f;
    return o;
}

}  // namespace

View9B2::View9B2() : ActivityFrame(boardGameFrame()) {}

View9B2::~View9B2() {
    // Nothing may call back into a layer that is going away.
    if (world_) world_->SetContactListener(nullptr);
    // The world owns its bodies, so potBody_, groundBody_ and the entries of boards_ all dangle
    // after this.
    world_.reset();
    --gWorldsAlive;
}

int View9B2::worldsAlive() { return gWorldsAlive; }

eng::Sprite* View9B2::imageOf(const b2Body* body) {
    // A null body and a body without an image both give null, so one test covers both cases for
    // callers. The ground is such a body.
    return body == nullptr ? nullptr
                           : reinterpret_cast<eng::Sprite*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

eng::Sprite* View9B2::createBackground() {
    const eng::Vec2 pos = isLandscape() ? eng::Vec2(512.f, 384.f) : eng::Vec2(384.f, -float(ToolPosI5));
    eng::Sprite* bg = Gen.GetSprite(this, 1.0f, "V9BG.png", pos, 0);
    // Anchored at its bottom edge, the picture extends upwards from its position, the way the
    // camera travels.
    bg->setAnchorPoint({0.5f, 0.f});
    return bg;
}

void View9B2::buildContent() {
    // Taps stay shut through the instruction and the first second of play, until the unlock timer
    // fires.
    locked_ = true;
    figure_ = Gen.GetSpineAnimation(this, 1.0f, "VTQ250122_mini", {384.f, 1600.f}, "Idle_eb_n_hend");

    world_ = std::make_unique<b2World>(b2Vec2(0.f, kGravityY));
    ++gWorldsAlive;
    world_->SetContactListener(this);

    // The image must be placed and tagged before the world runs: defineBall takes the body's
    // position from it, and BeginContact recognises the pot by its tag alone.
    pot_ = Gen.GetSprite(this, 1.0f, "V9PopPot.png", kPotStart, 1);
    pot_->setTag(kPotTag);
    defineBall();
    addWall(kGround.width, kGround.height, kGround.x, kGround.y);

    buildPopup();
    runIntro();
}

void View9B2::defineBall() {
    b2BodyDef def = bodyAt(pot_->getPosition(), pot_);
    def.gravityScale = kHeavy;
    // Without this a landing off centre would roll the pot, and update would copy the tilt to its
    // image.
    def.fixedRotation = true;
    potBody_ = world_->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = kPotRadius;
    circle.m_p.SetZero();
    const b2FixtureDef fixture = fixtureOf(&circle, kPotMaterial);
    potBody_->CreateFixture(&fixture);
    // Switching to dynamic makes Box2D work out the mass from the fixture already attached and
    // wakes the body.
    potBody_->SetType(b2_dynamicBody);
}

void View9B2::addWall(float width, float height, float x, float y) {
    b2BodyDef def = bodyAt({x, y}, nullptr);
    groundBody_ = world_->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(width / kPointsPerMetre, height / kPointsPerMetre);
    box.m_radius = kPolygonRadius;
    const b2FixtureDef fixture = fixtureOf(&box, kGroundMaterial);
    groundBody_->CreateFixture(&fixture);
}

void View9B2::buildPopup() {
    ResultPopup::Options o;
    o.buttons = ResultPopup::kRow;
    o.buttonScale = 0.f;
    o.boardOpacity = 254;
    popup_ = ResultPopup::build(this, o);
    instruction_ = popup_.addInstructionLabel(kInstructionText);
    // Scale 0 hides the result pictures while the same board shows the instruction; startPlay
    // swaps the two.
    resultPictures_.push_back(popup_.addSunburst(kSunburstAt, 0.f));
    for (const PopupPicture& p : kLostPictures) resultPictures_.push_back(popup_.addImage(p.file, p.at, 0.f));
    // The buttons lie on top of the pictures.
    for (ResultPopup::Button b :
         {ResultPopup::Button::Replay, ResultPopup::Button::More, ResultPopup::Button::Next})
        popup_.button(b)->setLocalZOrder(0);
}

void View9B2::runIntro() {
    popup_.showInstruction([this] { startPlay(); });
}

void View9B2::startPlay() {
    // The board now carries the result pictures for a lost game; it stays shrunk until then.
    instruction_->setScale(0.f);
    for (eng::Sprite* s : resultPictures_) s->setScale(1.f);
    popup_.showButtons();

    playing_ = true;
    // The first physics step comes only now, so the pot hangs at its start position during the
    // instruction.
    scheduleUpdate();
    schedule([this](float) { spwanPipe(); }, kSpawnTimer, float(kSpawnEvery), eng::kRepeatForever,
             float(kFirstSpawnAfter));
    scheduleOnce([this](float) { AllTouchSet(); }, float(kUnlockAfter), kUnlockTimer);
    // Ten seconds without a jump lose the game; jump starts the count afresh.
    scheduleOnce([this](float) { checkLevelFailed(); }, float(kFailAfter), kFailTimer);
}

void View9B2::AllTouchSet() { locked_ = false; }

void View9B2::update(float dt) {
    // A broken frame time would poison every body with NaN for the rest of the game.
    if (!std::isfinite(dt) || dt <= 0.f) {
        if (skippedSteps_++ == 0)
            eng::logf(eng::LogPriority::Warn, "florimbo", "board jumping: frame time %g skipped", double(dt));
        return;
    }
    world_->Step(dt, kVelocityIterations, kPositionIterations);
    // Bodies lead and images follow: moving a pot or board sprite directly would be undone here on
    // the next step. To move one, change its body.
    for (b2Body* b = world_->GetBodyList(); b != nullptr; b = b->GetNext()) {
        eng::Sprite* image = imageOf(b);
        if (image == nullptr) continue;
        image->setPosition(toPoints(b->GetPosition()));
        image->setRotation(eng::rotationFromPhysicsAngle(b->GetAngle()));
    }
    world_->ClearForces();
}

void View9B2::spwanPipe() {
    // Boards come at 1, 3, 5 ... 67 seconds after startPlay, 34 in all. The call at 69 seconds
    // finds the count full and wins, so the last board still gets its two seconds of play.
    if (boardsMade_ >= kLastBoard) {
        win();
        return;
    }
    eng::Random& r = eng::Random::shared();
    const bool fromLeft = r.intIn(1, 2) == 1;
    char file[32];
    std::snprintf(file, sizeof file, "V9PipeB%i.png", drawBoardImage(boardsMade_));

    eng::Ref<eng::Sprite> image = eng::Sprite::create(file);
    image->setTag(kBoardTag);
    // The image's size is the board's physics box: one missing or damaged has the design's size
    // (toolkit/design_sizes), never 0 x 0.
    const eng::Size size = image->getContentSize();
    // Both starting places lie outside the 768-point width, one image width past the edge, so a
    // board slides into view.
    const float x = fromLeft ? -size.width : size.width + 768.f;
    // Subtracting half the height puts the top edge at exactly 51 * boardsMade_ whatever the
    // image's height: 0 for the first board, 153 for the fourth. This has to be set before
    // createBoardBody, which reads the position.
    image->setPosition(x, kBoardRise * float(boardsMade_) - size.height / 2.f);
    addChild(image.get(), 0);

    boards_.push_back(createBoardBody(image.get(), fromLeft));
    ++boardsMade_;
}

b2Body* View9B2::createBoardBody(eng::Sprite* image, bool fromLeft) {
    b2BodyDef def = bodyAt(image->getPosition(), image);
    // Without gravity the board slides level at its own height until the pot touches it;
    // BeginContact then gives it weight.
    def.gravityScale = 0.f;
    boardDefs_.push_back(def);
    b2Body* body = world_->CreateBody(&def);
    const eng::Size size = image->getContentSize();
    b2PolygonShape box;
    box.SetAsBox(size.width / (2.f * kPointsPerMetre), size.height / (2.f * kPointsPerMetre));
    box.m_radius = kPolygonRadius;
    const b2FixtureDef fixture = fixtureOf(&box, kBoardMaterial);
    body->CreateFixture(&fixture);
    body->SetType(b2_dynamicBody);
    body->SetAwake(true);
    // Has to follow SetType, because Box2D ignores a velocity given to a static body.
    body->SetLinearVelocity({fromLeft ? kBoardSpeed : -kBoardSpeed, 0.f});
    return body;
}

void View9B2::BeginContact(b2Contact* contact) {
    // Called from inside world_->Step, while the world is locked: bodies and fixtures must not be
    // created or destroyed here, so only velocities and gravity scales change. Box2D does not
    // promise which fixture is the pot's, hence both orders are tried below. The direction of the
    // hit is not tested, so a touch from the side stops a board too.
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    eng::Sprite* imageA = imageOf(a);
    eng::Sprite* imageB = imageOf(b);
    if (imageA == nullptr || imageB == nullptr) return;
    b2Body* board = nullptr;
    eng::Sprite* boardImage = nullptr;
    if (imageA->getTag() == kPotTag && imageB->getTag() == kBoardTag) {
        board = b;
        boardImage = imageB;
    } else if (imageB->getTag() == kPotTag && imageA->getTag() == kBoardTag) {
        board = a;
        boardImage = imageA;
    } else {
        return;
    }
    boardImage->stopAllActions();
    board->SetLinearVelocity({0.f, 0.f});
    board->SetGravityScale(kHeavy);
    // Only the two newest boards press down; the older ones already lie in the stack.
    if (boards_.size() >= 3)
        for (size_t i = 0; i + 2 < boards_.size(); ++i) boards_[i]->SetGravityScale(0.f);
}

void View9B2::onActivityTouchBegan(const eng::Touch& touch) {
    if (gameOver_) {
        popupTouched(touch);
        return;
    }
    // The second test refuses a tap while the pot still carries its pending jump check, so two
    // checks can never overlap.
    if (locked_ || pot_->getNumberOfRunningActions() > 0) return;
    jump();
}

void View9B2::jump() {
    locked_ = true;
    // Removing and setting the timer again restarts the full ten seconds from this jump.
    unschedule(kFailTimer);
    scheduleOnce([this](float) { checkLevelFailed(); }, float(kFailAfter), kFailTimer);
    const eng::Vec2 from = pot_->getPosition();

    playOnce("ZoomIn1.mp3");
    potBody_->SetAwake(true);
    // Setting the velocity, not a force, makes the height independent of the pot's mass: about 410
    // * 410 / 2000 = 84 points, or 97 with the higher speed.
    potBody_->SetLinearVelocity({0.f, boardsMade_ > kHighJumpAfter ? kHighJumpSpeed : kJumpSpeed});
    // The image has not moved yet, so the camera decides by the height the pot jumped from.
    followWithCamera();

    pot_->runAction(
        eng::sequence(eng::delay(kJumpCheckAfter), eng::callFunc([this, from] { checkJump(from); })));
}

void View9B2::followWithCamera() {
    // The layer's place is kept apart from its position so that rounding in the moves can
    // never allow one step too many.
    if (pot_->getPositionY() <= kCameraFromPotY || cameraY_ <= kCameraLowest) return;
    moveHeaderBy(kHeaderStep, kCameraSeconds);
    popup_.backdrop()->runAction(eng::moveBy(kCameraSeconds, kHeaderStep));
    popup_.board()->runAction(eng::moveBy(kCameraSeconds, kHeaderStep));
    cameraY_ += kLayerStep.y;
    // Aims at the absolute place in cameraY_, so a move that ended slightly off is corrected by
    // the next one.
    runAction(eng::moveTo(kCameraSeconds, {getPositionX(), cameraY_}));
}

// Runs as an action on the pot, not as a timer, so stopping the timers at the end of a game does
// not cancel it.
void View9B2::checkJump(eng::Vec2 from) {
    // The game may have ended while the pot was in the air (won, or the fail timer).
    if (gameOver_) return;
    const eng::Vec2 now = pot_->getPosition();
    // The distance counts sideways drift too, so the height is tested on its own. From y = 100
    // straight up to 110 is too little and loses; 60 points sideways and 5 down passes the first
    // test but fails the second.
    if ((now - from).length() < kLeastClimb || now.y <= from.y) {
        lose();
        return;
    }
    locked_ = false;
}

void View9B2::checkLevelFailed() { lose(); }

void View9B2::lose() {
    // The fail timer and a jump check can both end up here; only the first one opens the popup.
    if (gameOver_) return;
    unscheduleAllCallbacks();
    playing_ = false;
    gameOver_ = true;
    popup_.open(ResultPopup::Opening{0.0, 0.5, 0.0, ResultPopup::kZoomOut, false, nullptr});
}

void View9B2::win() {
    unscheduleUpdate();
    figure_->setAnimation(0, "Random", true);
    unscheduleAllCallbacks();
    playing_ = false;
    // Also sends taps to popupTouched. The popup is not opened on a win, and the way on is the
    // frame's next button, shown after four seconds.
    gameOver_ = true;
    won_ = true;
    runCompletionCelebration();
    nextButton()->runAction(
        eng::sequence(eng::delay(kNextAfterWin), eng::callFunc([this] { revealNext(); })));
}

void View9B2::popupTouched(const eng::Touch& touch) {
    // The backdrop, fully dimmed, is the popup's ready state; a button that leaves makes it busy.
    if (!isButtonReady(popup_.backdrop())) return;
    switch (const ResultPopup::Button b = popup_.hit(touch.location)) {
        case ResultPopup::Button::Next:
            popup_.pressFeedback(b);
            claimButton(popup_.backdrop());
            // Raised before navigating, so the loading route starts with the new number.
            LEVEL_NO += 1;
            navigate(Route::LoadingFromActivityNext);
            break;
        case ResultPopup::Button::Replay:
            popup_.pressFeedback(b);
            claimButton(popup_.backdrop());
            replayActivity(className());
            break;
        case ResultPopup::Button::More:
            popup_.pressFeedback(b);
            // The backdrop is not claimed here, since the player stays in this popup and may still
            // choose another button.
            Kestro::showMoreApps();
            break;
        case ResultPopup::Button::None:
            break;
    }
}
