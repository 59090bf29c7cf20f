// The block rotation puzzle played by taps: the board tables against the joined-edge rule, the
// build and the entrance, turns and shakes, the solve test (board 4's corner that must not pass
// at 180), the walk, the next board and the completion after the last board. Every loop over the
// boards walks the table, so a board added there is checked as the others are.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "activities/arcade/block_puzzle.h"
#include "eng/random.h"
#include "support/game_fixture.h"
#include "toolkit/buttons.h"
#include "toolkit/generator_class2.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

::testing::AssertionResult near(eng::Vec2 a, eng::Vec2 b, float tolerance) {
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") is not near (" << b.x << ", " << b.y << ")";
}

// ---- the joined-edge rule, written from the block art: edges at 0 degrees, turned clockwise ----
enum Edge { kTop = 1, kRight = 2, kBottom = 4, kLeft = 8 };

int edgesAt(int type, int angle) {
    int e = type == 1   ? (kLeft | kBottom)
            : type == 2 ? (kLeft | kRight | kBottom)
            : type == 3 ? (kLeft | kRight)
                        : 0;
    for (int q = 0; q < angle / 90; ++q) {
        // Clockwise: left goes to the top, the top to the right, and so on.
        e = ((e & kLeft) ? kTop : 0) | ((e & kTop) ? kRight : 0) | ((e & kRight) ? kBottom : 0) |
            ((e & kBottom) ? kLeft : 0);
    }
    return e;
}

int edgeTowards(const View6::Board& t, int from, int to) {
    const int r1 = (from - 1) / t.columns, c1 = (from - 1) % t.columns;
    const int r2 = (to - 1) / t.columns, c2 = (to - 1) % t.columns;
    if (c1 == c2 && r2 == r1 - 1) return kTop;
    if (c1 == c2 && r2 == r1 + 1) return kBottom;
    if (r1 == r2 && c2 == c1 - 1) return kLeft;
    if (r1 == r2 && c2 == c1 + 1) return kRight;
    return 0;
}

// Every cell of the walk and the angles the rule accepts for it.
std::map<int, std::set<int>> ruleAngles(const View6::Board& t) {
    std::map<int, std::set<int>> out;
    const std::vector<int> cells(t.walk.begin(), t.walk.end() - 1);
    for (size_t i = 0; i < cells.size(); ++i) {
        const int c = cells[i];
        const int need = (i == 0 ? kBottom : edgeTowards(t, c, cells[i - 1])) |
                         (i + 1 == cells.size() ? kTop : edgeTowards(t, c, cells[i + 1]));
        for (int a = 0; a < 360; a += 90)
            if ((edgesAt(t.types[size_t(c - 1)], a) & need) == need) out[c].insert(a);
    }
    return out;
}

std::set<int> tableAngles(const View6::PathCell& c) {
    std::set<int> s{c.angle};
    if (c.second >= 0) s.insert(c.second);
    return s;
}

int angleOf(const eng::Node* n) { return int(std::lround(n->getRotation())); }

class PuzzleTest : public GameTest {
protected:
    View6* start() {
        eng::Scene* scene = startScreen("View6");
        if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
        puzzle = dynamic_cast<View6*>(scene->getChildren()[0].get());
        return puzzle;
    }

    eng::Vec2 screenOf(const eng::Node* n) const { return puzzle->convertToWorldSpace(n->getPosition()); }

    bool waitUnlocked(double maxSeconds = 10.0) {
        return driver->runUntil([&] { return !puzzle->contentLocked(); }, maxSeconds);
    }

    void tapSlot(int b, int s) {
        ASSERT_TRUE(waitUnlocked()) << "board " << b << " slot " << s;
        driver->tap(screenOf(puzzle->slot(b, s)));
    }

    // Quarter turns by taps until the cell shows `angle`.
    void turnTo(int b, int cell, int angle) {
        const int turns = ((angle - angleOf(puzzle->slot(b, cell))) % 360 + 360) % 360 / 90;
        for (int i = 0; i < turns; ++i) tapSlot(b, cell);
    }

    // The accepted angle of a path cell that takes the fewest taps.
    int nearestAccepted(int b, const View6::PathCell& c) const {
        int best = c.angle;
        auto taps = [&](int a) { return ((a - angleOf(puzzle->slot(b, c.cell))) % 360 + 360) % 360; };
        if (c.second >= 0 && taps(c.second) < taps(c.angle)) best = c.second;
        return best;
    }

    // A turnable block that is not on the path.
    int offPathTurnable(int b) const {
        const View6::Board& t = View6::board(b);
        for (int k = 1; k <= t.cells(); ++k) {
            const bool onPath = std::any_of(t.path.begin(), t.path.end(),
                                            [k](const View6::PathCell& c) { return c.cell == k; });
            if (!onPath && t.types[size_t(k - 1)] != View6::kFillerType) return k;
        }
        return 0;
    }

    // Every path block to an accepted angle by taps (overrides first), and the check it starts.
    void solveByTaps(int b, const std::map<int, int>& overrides = {}) {
        ASSERT_EQ(puzzle->currentBoard(), b);
        int taps = 0;
        for (const auto& [cell, angle] : overrides) {
            taps += ((angle - angleOf(puzzle->slot(b, cell))) % 360 + 360) % 360 / 90;
            turnTo(b, cell, angle);
        }
        for (const View6::PathCell& c : View6::board(b).path) {
            if (overrides.count(c.cell) != 0) continue;
            const int target = nearestAccepted(b, c);
            taps += ((target - angleOf(puzzle->slot(b, c.cell))) % 360 + 360) % 360 / 90;
            turnTo(b, c.cell, target);
        }
        // Already solved by the start angles: any quarter turn runs the check.
        if (taps == 0) tapSlot(b, offPathTurnable(b));
    }

    bool walking() const { return puzzle->background()->getNumberOfRunningActions() > 0; }

    // Solves the board and waits for the next one to open.
    void playBoard(int b) {
        solveByTaps(b);
        driver->seconds(0.6);
        ASSERT_TRUE(walking()) << "board " << b;
        ASSERT_TRUE(driver->runUntil([&] { return puzzle->currentBoard() == b + 1; }, 20.0));
        ASSERT_TRUE(waitUnlocked());
    }

    int count(const std::string& sound) const {
        const auto played = soundsPlayed();
        return int(std::count(played.begin(), played.end(), sound));
    }

    View6* puzzle = nullptr;
};

TEST(PuzzleBoards, EveryTableAcceptsExactlyTheAnglesAtWhichThePathJoins) {
    for (int b = 1; b <= View6::kBoards; ++b) {
        SCOPED_TRACE("board " + std::to_string(b));
        const View6::Board& t = View6::board(b);
        const int n = t.cells();
        ASSERT_EQ(int(t.types.size()), n);
        ASSERT_EQ(t.walk.back(), n + 1);
        EXPECT_GE(t.startCell(), n - t.columns + 1) << "the start cell sits on the bottom row";
        EXPECT_LE(t.endCell(), t.columns) << "the end cell sits on the top row";
        for (size_t i = 1; i + 1 < t.walk.size(); ++i)
            EXPECT_NE(edgeTowards(t, t.walk[i - 1], t.walk[i]), 0) << "walk step " << i;

        const auto rule = ruleAngles(t);
        std::vector<int> pathCells;
        for (const View6::PathCell& c : t.path) {
            pathCells.push_back(c.cell);
            ASSERT_NE(t.types[size_t(c.cell - 1)], View6::kFillerType) << "cell " << c.cell;
            ASSERT_EQ(rule.count(c.cell), 1u) << "cell " << c.cell << " is not on the walk";
            EXPECT_EQ(tableAngles(c), rule.at(c.cell)) << "cell " << c.cell;
        }
        EXPECT_TRUE(std::is_sorted(pathCells.begin(), pathCells.end()));
        EXPECT_EQ(pathCells.size(), rule.size());
    }
}

TEST_F(PuzzleTest, BuildLaysOutEveryBoardHiddenWithRandomStartsAndTheFirstGrowsIn) {
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(puzzle->currentBoard(), 1);
    EXPECT_TRUE(puzzle->contentLocked());
    EXPECT_EQ(puzzle->veil()->getImageFile(), "BlackBg.png");

    // The start angles come from the shared generator, board by board, cell by cell, fillers left out.
    eng::Random::shared().seed(kSeed);
    for (int b = 1; b <= View6::kBoards; ++b) {
        SCOPED_TRACE("board " + std::to_string(b));
        const View6::Board& t = View6::board(b);
        // The start piece, the cells, the end piece.
        ASSERT_EQ(puzzle->slotCount(b), t.cells() + 2);
        for (int k = 1; k <= t.cells(); ++k) {
            const eng::Sprite* block = puzzle->slot(b, k);
            const int type = t.types[size_t(k - 1)];
            EXPECT_EQ(block->getImageFile(), "V6Block" + std::to_string(type) + ".png");
            EXPECT_EQ(block->getPosition(), t.cellPosition(k));
            if (type == View6::kFillerType) {
                EXPECT_EQ(block->getOpacity(), View6::kFixed);
                EXPECT_EQ(angleOf(block), 0);
            } else {
                EXPECT_EQ(block->getOpacity(), View6::kTurnable);
                EXPECT_EQ(angleOf(block), 90 * eng::Random::shared().intIn(0, 3)) << "cell " << k;
            }
        }
        EXPECT_EQ(t.cellPosition(1), t.origin);
        EXPECT_EQ(t.cellPosition(t.columns + 2), t.origin + eng::Vec2(122.f, -122.f));
        const eng::Sprite* startPiece = puzzle->slot(b, 0);
        const eng::Sprite* endPiece = puzzle->slot(b, t.cells() + 1);
        EXPECT_EQ(startPiece->getImageFile(), "V6Block0.png");
        EXPECT_EQ(endPiece->getImageFile(), "V6Block4.png");
        EXPECT_EQ(startPiece->getOpacity(), View6::kStartOrEnd);
        EXPECT_EQ(endPiece->getOpacity(), View6::kStartOrEnd);
        EXPECT_EQ(startPiece->getPosition(), t.cellPosition(t.startCell()) - eng::Vec2(0.f, 122.f));
        EXPECT_EQ(endPiece->getPosition(), t.cellPosition(t.endCell()) + eng::Vec2(0.f, 122.f));
        for (int s = 0; s < puzzle->slotCount(b); ++s) EXPECT_EQ(puzzle->slot(b, s)->getScale(), 0.f);
    }
    EXPECT_EQ(puzzle->walker()->getPosition(), puzzle->slot(1, 0)->getPosition() + eng::Vec2(30.f, 0.f));
    EXPECT_EQ(puzzle->goal()->getPosition(), puzzle->slot(1, 17)->getPosition() - eng::Vec2(30.f, 0.f));

    // The entrance: a second's wait, then half a second of growing; taps open at 1.5 s.
    driver->seconds(1.0 - kFrame);
    EXPECT_EQ(puzzle->slot(1, 5)->getScale(), 0.f);
    EXPECT_EQ(count("ZoomIn2.mp3"), 0);
    const int angle = angleOf(puzzle->slot(1, 5));
    driver->tap(screenOf(puzzle->slot(1, 5)));  // locked: nothing turns
    driver->seconds(0.45);
    EXPECT_EQ(count("ZoomIn2.mp3"), 1);
    EXPECT_TRUE(puzzle->contentLocked());
    driver->seconds(0.1);
    EXPECT_FALSE(puzzle->contentLocked());
    for (int s = 0; s < puzzle->slotCount(1); ++s) EXPECT_EQ(puzzle->slot(1, s)->getScale(), 1.f);
    EXPECT_EQ(puzzle->walker()->getScale(), 1.f);
    EXPECT_EQ(puzzle->goal()->getScale(), 1.f);
    EXPECT_EQ(puzzle->slot(2, 1)->getScale(), 0.f);
    EXPECT_EQ(angleOf(puzzle->slot(1, 5)), angle);
    EXPECT_EQ(count("Tap Button.mp3"), 0);
}

TEST_F(PuzzleTest, ABoardSolvedByTapsIsWalkedToTheGoalAndTheNextBoardGrowsIn) {
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(waitUnlocked());
    solveByTaps(1);
    ASSERT_TRUE(driver->runUntil([&] { return walking(); }, 0.6));
    EXPECT_TRUE(puzzle->contentLocked());
    EXPECT_GT(count("V6BlockRotate.mp3"), 0);
    for (const View6::PathCell& c : View6::board(1).path) {
        const int a = angleOf(puzzle->slot(1, c.cell));
        EXPECT_TRUE(a == c.angle || a == c.second) << "cell " << c.cell << " at " << a;
    }

    // One step every half second, to each slot of the walk order, 15 to the right of its centre.
    const std::vector<int>& walk = View6::board(1).walk;
    auto target = [&](size_t k) {
        return puzzle->slot(1, walk[k - 1])->getPosition() + eng::Vec2(15.f, 0.f);
    };
    double lastStep = 0.0;
    for (size_t k = 1; k <= walk.size(); ++k) {
        ASSERT_TRUE(driver->runUntil([&] { return puzzle->walkStep() == int(k); }, 1.0)) << "step " << k;
        if (k > 1) {
            EXPECT_NEAR(driver->time() - lastStep, 0.5, kFrame + 1e-9) << "step " << k;
            EXPECT_TRUE(near(puzzle->walker()->getPosition(), target(k - 1), 5.f)) << "step " << k;
        }
        lastStep = driver->time();
        EXPECT_TRUE(puzzle->contentLocked());
    }

    // The exit: a cheer and a burst at the goal as the last step ends, a second's wait, half a
    // second of shrinking, and the next board as the shrinking ends, the walker at its start.
    auto cheered = [&] {
        for (const std::string& f : soundsPlayed())
            if (f.rfind("EventCompleteSFX", 0) == 0) return true;
        return false;
    };
    clearTrace();
    ASSERT_TRUE(driver->runUntil(cheered, 1.0));
    EXPECT_NEAR(driver->time() - lastStep, 0.5, kFrame + 1e-9);
    const double exitAt = driver->time();
    EXPECT_TRUE(near(puzzle->walker()->getPosition(), target(walk.size()), 5.f));
    ASSERT_TRUE(driver->runUntil([&] { return count("ZoomOut1.mp3") == 1; }, 2.0));
    EXPECT_NEAR(driver->time() - exitAt, 1.0, kFrame + 1e-9);
    EXPECT_EQ(puzzle->currentBoard(), 1);
    ASSERT_TRUE(driver->runUntil([&] { return puzzle->currentBoard() == 2; }, 1.0));
    EXPECT_NEAR(driver->time() - exitAt, 1.5, kFrame + 1e-9);
    EXPECT_NEAR(puzzle->slot(1, 1)->getScale(), 0.f, 1e-6f);
    EXPECT_NEAR(puzzle->walker()->getScale(), 0.f, 1e-6f);
    EXPECT_EQ(puzzle->walker()->getPosition(), puzzle->slot(2, 0)->getPosition() + eng::Vec2(30.f, 0.f));
    driver->seconds(1.5 - 2 * kFrame);
    EXPECT_TRUE(puzzle->contentLocked());
    driver->seconds(3 * kFrame);
    EXPECT_FALSE(puzzle->contentLocked());
    EXPECT_EQ(puzzle->slot(2, 1)->getScale(), 1.f);
    EXPECT_EQ(puzzle->walker()->getScale(), 1.f);
}

TEST_F(PuzzleTest, FillersAndEndPiecesOnlyShakeAndNeverRunTheCheck) {
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(waitUnlocked());
    // The path already joined by hand: only a quarter turn would find it.
    for (const View6::PathCell& c : View6::board(1).path)
        puzzle->slot(1, c.cell)->setRotation(float(c.angle));

    struct Case {
        const char* name;
        int slot;
        bool sideways;
    };
    const Case cases[] = {{"filler cell 4", 4, false},
                          {"filler cell 15", 15, false},
                          {"start piece", 0, true},
                          {"end piece", 17, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Sprite* piece = puzzle->slot(1, c.slot);
        const eng::Vec2 at = piece->getPosition();
        clearTrace();
        driver->tap(screenOf(piece));
        EXPECT_TRUE(puzzle->contentLocked());
        EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Tap Button.mp3"});
        driver->seconds(0.05);
        if (c.sideways) {
            EXPECT_GT(piece->getPositionX(), at.x);
            EXPECT_EQ(piece->getRotation(), 0.f);
        } else {
            EXPECT_GT(piece->getRotation(), 0.f);
            EXPECT_EQ(piece->getPosition(), at);
        }
        driver->seconds(0.3 - 2 * kFrame);
        EXPECT_TRUE(puzzle->contentLocked());
        driver->seconds(0.1);
        EXPECT_FALSE(puzzle->contentLocked());
        EXPECT_NEAR(piece->getRotation(), 0.f, 1e-3f);
        EXPECT_TRUE(near(piece->getPosition(), at, 1e-3f));
        EXPECT_FALSE(walking());
        EXPECT_EQ(puzzle->walkStep(), 0);
    }

    // Any quarter turn, here of a block off the path, runs the check and finds the joined path.
    tapSlot(1, offPathTurnable(1));
    driver->seconds(0.6);
    EXPECT_TRUE(walking());
    EXPECT_TRUE(puzzle->contentLocked());
}

TEST_F(PuzzleTest, TapsDuringATurnAreIgnoredAndFourTurnsComeBackToTheStart) {
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(waitUnlocked());
    // A path cell off the solution, so no check can pass on the way.
    const View6::PathCell c = View6::board(1).path[3];  // cell 6, a straight
    eng::Sprite* block = puzzle->slot(1, c.cell);
    eng::Sprite* other = puzzle->slot(1, 7);
    puzzle->slot(1, 1)->setRotation(float((View6::board(1).path[0].angle + 90) % 360));
    const int from = angleOf(block);
    const int otherFrom = angleOf(other);

    clearTrace();
    driver->tap(screenOf(block));
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"Tap Button.mp3", "V6BlockRotate.mp3"}));
    driver->seconds(0.2);
    driver->tap(screenOf(block));
    driver->tap(screenOf(other));
    driver->seconds(0.2);
    EXPECT_TRUE(puzzle->contentLocked());
    ASSERT_TRUE(waitUnlocked(1.0));
    EXPECT_EQ(angleOf(block), (from + 90) % 360);
    EXPECT_EQ(angleOf(other), otherFrom);
    EXPECT_EQ(count("Tap Button.mp3"), 1);

    for (int i = 0; i < 3; ++i) tapSlot(1, c.cell);
    ASSERT_TRUE(waitUnlocked(1.0));
    // 360 reads as 0 at the check.
    EXPECT_EQ(block->getRotation(), float(from));
    EXPECT_FALSE(walking());
}

TEST_F(PuzzleTest, BoardFourRejectsTheCornerAt180AndTakesTheTPieceAt270) {
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(waitUnlocked());
    for (int b = 1; b <= 3; ++b) playBoard(b);
    ASSERT_EQ(puzzle->currentBoard(), 4);

    // Every path cell right except the corner at cell 14, turned to 180 (its right and top edges).
    solveByTaps(4, {{14, 180}, {10, 270}});
    driver->seconds(0.6);
    EXPECT_FALSE(walking());
    EXPECT_FALSE(puzzle->contentLocked());
    driver->seconds(3.0);
    EXPECT_EQ(puzzle->currentBoard(), 4);
    EXPECT_EQ(puzzle->walkStep(), 0);

    // Two more quarter turns bring the corner to 0, where it joins: the walk begins.
    turnTo(4, 14, 0);
    driver->seconds(0.6);
    EXPECT_TRUE(walking());
    EXPECT_EQ(angleOf(puzzle->slot(4, 10)), 270);
    ASSERT_TRUE(driver->runUntil([&] { return puzzle->currentBoard() == 5; }, 20.0));
}

TEST_F(PuzzleTest, EveryBoardSolvedByTapsReachesTheCompletion) {
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(waitUnlocked());
    const int last = View6::kBoards;
    for (int b = 1; b < last; ++b) playBoard(b);
    ASSERT_EQ(puzzle->currentBoard(), last);
    clearTrace();
    solveByTaps(last);
    driver->seconds(0.6);
    ASSERT_TRUE(walking());
    ASSERT_TRUE(driver->runUntil([&] { return count("Level Complete particle.mp3") == 1; }, 20.0));
    EXPECT_EQ(puzzle->currentBoard(), last);
    EXPECT_TRUE(puzzle->contentLocked());
    EXPECT_EQ(puzzle->nextButton()->getPosition(), kHiddenPosition);
    driver->seconds(4.0 - 2 * kFrame);
    EXPECT_EQ(puzzle->nextButton()->getPosition(), kHiddenPosition);
    driver->seconds(3 * kFrame);
    EXPECT_NE(puzzle->nextButton()->getPosition(), kHiddenPosition);
    EXPECT_EQ(puzzle->nextButton()->getOpacity(), kButtonStates.ready);

    // The puzzle is over: blocks no longer answer.
    clearTrace();
    driver->tap(screenOf(puzzle->slot(last, 2)));
    driver->seconds(1.0);
    EXPECT_EQ(count("Tap Button.mp3"), 0);
    EXPECT_TRUE(puzzle->contentLocked());
}

}  // namespace
