// The block rotation puzzle: the boards as data, the entrance, the taps, the solve test, the
// walk and the way on to the next board.
#include "activities/arcade/block_puzzle.h"

#include <cmath>
#include <iterator>
#include <string>

#include "eng/action.h"
#include "eng/audio.h"
#include "eng/log.h"
#include "eng/random.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

FLORIMBO_SCREEN(View6);

namespace {

// A path cell joins its neighbours at exactly these angles: a corner (1) has its left and bottom
// edges at 0 degrees, a T piece (2) left, right and bottom, a straight (3) left and right, each
// turned clockwise. On board 4, cell 14 is a corner that needs left and bottom (0 only), and cell
// 10 a T piece that needs top and bottom (90 and 270).
// clang-format off
const View6::Board kBoardTables[] = {
    {4, 4, {200, 700},
     {1, 1, 2, 5,
      1, 3, 3, 2,
      1, 5, 1, 3,
      3, 1, 5, 2},
     {{1, 270, -1}, {2, 90, -1}, {5, 180, -1}, {6, 0, 180}, {7, 0, 180}, {8, 0, 90}, {12, 90, 270},
      {16, 90, 270}},
     {16, 12, 8, 7, 6, 5, 1, 2, 17}},
    {4, 5, {200, 750},
     {1, 1, 3, 3,
      2, 5, 3, 2,
      1, 1, 2, 5,
      1, 3, 2, 3,
      3, 5, 1, 1},
     {{3, 90, 270}, {7, 90, 270}, {11, 90, 270}, {13, 270, -1}, {14, 0, 180}, {15, 90, 180},
      {17, 90, 270}},
     {17, 13, 14, 15, 11, 7, 3, 21}},
    {5, 5, {150, 750},
     {1, 3, 1, 5, 2,
      1, 5, 1, 3, 1,
      3, 1, 3, 2, 5,
      1, 2, 3, 2, 3,
      1, 5, 1, 3, 1},
     {{5, 90, 270}, {8, 270, -1}, {9, 0, 180}, {10, 90, -1}, {13, 90, 270}, {18, 90, 270},
      {23, 180, -1}, {24, 0, 180}, {25, 0, -1}},
     {25, 24, 23, 18, 13, 8, 9, 10, 5, 26}},
    {5, 5, {150, 750},
     {1, 3, 1, 1, 3,
      1, 2, 5, 3, 2,
      3, 1, 3, 1, 3,
      3, 5, 1, 1, 1,
      2, 1, 3, 1, 1},
     {{5, 90, 270}, {6, 270, -1}, {7, 0, 90}, {10, 90, 270}, {11, 90, 270}, {12, 180, -1},
      {13, 0, 180}, {14, 0, -1}, {15, 90, 270}, {16, 90, 270}, {19, 180, -1}, {20, 90, -1},
      {21, 90, 270}},
     {21, 16, 11, 6, 7, 12, 13, 14, 19, 20, 15, 10, 5, 26}},
    {5, 6, {150, 800},
     {5, 1, 1, 1, 1,
      1, 3, 3, 1, 1,
      3, 3, 1, 1, 3,
      3, 1, 5, 1, 3,
      3, 5, 3, 3, 3,
      1, 3, 1, 1, 1},
     {{3, 180, -1}, {4, 0, -1}, {6, 270, -1}, {7, 0, 180}, {8, 0, 180}, {9, 90, -1}, {11, 90, 270},
      {16, 90, 270}, {21, 90, 270}, {26, 180, -1}, {27, 0, 180}, {28, 0, -1}},
     {28, 27, 26, 21, 16, 11, 6, 7, 8, 9, 4, 3, 31}},
};
// clang-format on

}  // namespace

// Counted from the table, so a board added there is also built and played.
const int View6::kBoards = int(std::size(kBoardTables));

namespace {

constexpr double kGrow = 0.5;
constexpr double kEntranceWait = 1.0;
// Equals kEntranceWait plus kGrow, so taps are accepted just as the pieces reach full size. Change
// the three together.
constexpr double kEntranceLock = 1.5;
constexpr double kTurnTime = 0.5;
// The length of a shake: two rounds of 0.05 + 0.1 + 0.05 seconds.
constexpr double kShakeLock = 0.4;
// Serves as both the length of a move and the pause before the next, so the walker arrives just as
// the next step starts.
constexpr double kWalkStepTime = 0.5;
// Covers the wait and the shrinking in exitBoard, so the walker and goal are out of sight before
// enterBoard moves them.
constexpr double kAfterExit = 1.5;
constexpr double kRevealWait = 4.0;
constexpr float kWalkerOffset = 30.f;
constexpr float kWalkOffset = 15.f;

std::string blockImage(int type) { return "V6Block" + std::to_string(type) + ".png"; }

eng::ActionPtr growIn() {
    return eng::sequence(eng::delay(kEntranceWait), eng::easeBackOut(eng::scaleTo(kGrow, 1.f)));
}
eng::ActionPtr shrinkAway() {
    return eng::sequence(eng::delay(kEntranceWait), eng::easeBackIn(eng::scaleTo(kGrow, 0.f)));
}

// The quarter turns pile up float rounding; the check compares whole angles.
float wholeQuarterTurn(float degrees) { return std::round(degrees / 90.f) * 90.f; }

}  // namespace

// Cells count from 1, row by row from the top left, with y falling. On the first board, four
// columns wide, cell 6 gives k 5, so column 1 and row 1: one pitch right of the origin and one
// below it.
eng::Vec2 View6::Board::cellPosition(int cell) const {
    const int k = cell - 1;
    return {origin.x + kCellPitch * float(k % columns), origin.y - kCellPitch * float(k / columns)};
}

const View6::Board& View6::board(int b) {
    if (b < 1 || b > kBoards) {
        eng::logf(eng::LogPriority::Warn, "florimbo", "puzzle: board %d unknown, using board 1", b);
        b = 1;
    }
    return kBoardTables[b - 1];
}

eng::Ref<eng::Scene> View6::createScene() { return sceneOf(new View6()); }

// The background's tag is the only record of the current board; setting it for another purpose
// would switch boards.
int View6::currentBoard() const { return background()->getTag(); }

eng::Sprite* View6::createBackground() {
    const eng::Vec2 pos = designCentre();
    return Gen.GetSprite(this, 1.0f, "V6BG.png", pos, 0);
}

void View6::buildContent() {
    veil_ = Gen.GetSprite(this, 1.0f, "BlackBg.png", background()->getPosition(), 0);
    // Sized before the loop because buildBoard indexes into it.
    slots_.assign(size_t(kBoards), {});
    // The pieces of all boards are created up front; enterBoard later grows those of one board.
    for (int b = 1; b <= kBoards; ++b) buildBoard(b);
    walker_ = Gen.GetSprite(this, 0.0f, "V6Char11.png", kHiddenPosition, 0);
    goal_ = Gen.GetSprite(this, 0.0f, "V6Char21.png", kHiddenPosition, 0);

    locked_ = true;
    background()->setTag(1);
    clearLockAfter(kEntranceLock);
    enterBoard(1);
}

void View6::buildBoard(int b) {
    const Board& t = board(b);
    std::vector<eng::Sprite*>& slots = slots_[size_t(b - 1)];
    // Slot 0 is the piece before the path, slots 1 to cells() are the blocks, and the last is the
    // piece after the path. This lets block numbers index directly, and it is why the walk of a
    // 16-cell board ends with 17.
    slots.assign(size_t(t.cells() + 2), nullptr);
    eng::Random& random = eng::Random::shared();
    for (int k = 1; k <= t.cells(); ++k) {
        const int type = t.types[size_t(k - 1)];
        eng::Sprite* block = Gen.GetSprite(this, 0.0f, blockImage(type), t.cellPosition(k), 0);
        if (type == kFillerType) {
            // Opacity doubles as the mark of a piece's kind, which the tap handler switches on.
            // Changing it for looks would change how the piece answers a tap.
            block->setOpacity(kFixed);
            block->setRotation(0.f);
        } else {
            // No check that the start differs from a solution: the first turn finds it.
            block->setRotation(90.f * float(random.intIn(0, 3)));
        }
        slots[size_t(k)] = block;
    }
    // The start piece sits one pitch below the first path cell and the end piece one pitch above
    // the last.
    const eng::Vec2 start = t.cellPosition(t.startCell());
    const eng::Vec2 end = t.cellPosition(t.endCell());
    slots.front() =
        Gen.GetSprite(this, 0.0f, "V6Block0.png", {start.x, start.y - kCellPitch}, 0, kStartOrEnd);
    slots.back() = Gen.GetSprite(this, 0.0f, "V6Block4.png", {end.x, end.y + kCellPitch}, 0, kStartOrEnd);
}

void View6::enterBoard(int b) {
    const std::vector<eng::Sprite*>& slots = slots_[size_t(b - 1)];
    const eng::Vec2 start = slots.front()->getPosition();
    const eng::Vec2 end = slots.back()->getPosition();
    walker_->setPosition({start.x + kWalkerOffset, start.y});
    goal_->setPosition({end.x - kWalkerOffset, end.y});
    for (eng::Sprite* s : slots) s->runAction(growIn());
    // The sound hangs on the walker alone, so it plays once per board and not once per piece.
    walker_->runAction(eng::sequence(eng::delay(kEntranceWait),
                                     eng::callFunc([] { playOnce("ZoomIn2.mp3"); }),
                                     eng::easeBackOut(eng::scaleTo(kGrow, 1.f))));
    goal_->runAction(growIn());
}

void View6::clearLockAfter(double seconds) {
    runAction(eng::sequence(eng::delay(seconds), eng::callFunc([this] { AllTouchSet(); })));
}

void View6::onActivityTouchBegan(const eng::Touch& touch) {
    if (locked_) return;
    const int b = currentBoard();
    if (b < 1 || b > kBoards) return;
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    for (eng::Sprite* s : slots_[size_t(b - 1)]) {
        if (!hits(s, p)) continue;
        // Set before any animation starts, so a second tap cannot overlap it. Each branch has its
        // own release: a shake by timer, a turn through checkStatus.
        locked_ = true;
        playOnce("Tap Button.mp3");
        switch (s->getOpacity()) {
            case kTurnable:
                turn(s);
                break;
            case kFixed:
                shake(s, false);
                break;
            // What remains are the start and end pieces, which slide sideways instead of tilting.
            default:
                shake(s, true);
                break;
        }
        return;
    }
}

void View6::turn(eng::Sprite* block) {
    playOnce("V6BlockRotate.mp3");
    // The check runs at the end of the turn itself, so it always sees the finished angle.
    block->runAction(eng::sequence(eng::rotateBy(kTurnTime, 90.f), eng::callFunc([this, block] {
                                       // Without rounding, a result such as 89.99999 would fail
                                       // the exact comparison in checkStatus.
                                       block->setRotation(wholeQuarterTurn(block->getRotation()));
                                       checkStatus();
                                   })));
}

void View6::shake(eng::Sprite* piece, bool sideways) {
    clearLockAfter(kShakeLock);
    if (sideways) {
        // The offsets 5, -10 and 5 add up to zero, so the piece ends where it began; the tilt
        // below does the same with 10, -20 and 10.
        piece->runAction(eng::repeat(
            eng::sequence(eng::moveBy(0.05, {5, 0}), eng::moveBy(0.1, {-10, 0}), eng::moveBy(0.05, {5, 0})),
            2));
    } else {
        piece->runAction(eng::repeat(
            eng::sequence(eng::rotateBy(0.05, 10.f), eng::rotateBy(0.1, -20.f), eng::rotateBy(0.05, 10.f)),
            2));
    }
}

// Runs after each turn and either unlocks the board or starts the closing sequence. Only path
// cells are compared, so blocks off the path may stand at any angle.
void View6::checkStatus() {
    walkStep_ = 0;
    const int b = currentBoard();
    if (b < 1 || b > kBoards) return;
    const Board& t = board(b);
    for (const PathCell& c : t.path) {
        eng::Sprite* block = slot(b, c.cell);
        // A fourth quarter turn from zero ends at 360, while the table writes that angle as 0. As
        // this runs after each turn, path blocks stay within 0 to 270.
        if (block->getRotation() == 360.f) block->setRotation(0.f);
    }
    for (const PathCell& c : t.path) {
        const float angle = slot(b, c.cell)->getRotation();
        // A negative second angle means there is just one solution. On the first board, cell 8
        // passes at 0 or 90 but cell 1 only at 270.
        if (angle != float(c.angle) && (c.second < 0 || angle != float(c.second))) {
            AllTouchSet();
            return;
        }
    }

    // Solved: walk the path, let the board go and bring on the next one. The lock stays set.
    std::vector<eng::ActionPtr> steps;
    // The first board has nine walk entries, so the walk takes 4.5 seconds, exitBoard follows, and
    // afterExit comes 1.5 seconds later.
    for (size_t i = 0; i < t.walk.size(); ++i) {
        steps.push_back(eng::callFunc([this] { walkOneStep(); }));
        steps.push_back(eng::delay(kWalkStepTime));
    }
    steps.push_back(eng::callFunc([this, b] { exitBoard(b); }));
    steps.push_back(eng::delay(kAfterExit));
    steps.push_back(eng::callFunc([this] { afterExit(); }));
    background()->runAction(eng::sequence(std::move(steps)));
}

void View6::walkOneStep() {
    const int b = currentBoard();
    const Board& t = board(b);
    // Guards the index, which is a member shared by the separate step callbacks and reset in
    // checkStatus.
    if (walkStep_ < 0 || size_t(walkStep_) >= t.walk.size()) return;
    const eng::Vec2 to = slot(b, t.walk[size_t(walkStep_)])->getPosition();
    walker_->runAction(eng::moveTo(kWalkStepTime, {to.x + kWalkOffset, to.y}));
    ++walkStep_;
}

void View6::exitBoard(int b) {
    Gen.PlayCompPar(this, goal_->getPosition(), true);
    for (eng::Sprite* s : slots_[size_t(b - 1)]) s->runAction(shrinkAway());
    walker_->runAction(eng::sequence(eng::delay(kEntranceWait),
                                     eng::callFunc([] { playOnce("ZoomOut1.mp3"); }),
                                     eng::easeBackIn(eng::scaleTo(kGrow, 0.f))));
    goal_->runAction(shrinkAway());
}

void View6::afterExit() {
    const int b = currentBoard();
    // After the last board the tag stays put and no unlock is scheduled here, so the solved board
    // is not reopened for taps.
    if (b >= kBoards) {
        runCompletionCelebration();
        nextButton()->runAction(
            eng::sequence(eng::delay(kRevealWait), eng::callFunc([this] { revealNext(); })));
        return;
    }
    // The tag must change before the lock lifts, because taps are matched against the pieces of
    // the board it names.
    background()->setTag(b + 1);
    clearLockAfter(kEntranceLock);
    enterBoard(b + 1);
}
