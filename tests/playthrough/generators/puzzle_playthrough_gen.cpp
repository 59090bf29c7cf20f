// The block puzzle solved board by board, as a child taps it: on each board every path block is
// turned, a quarter turn a tap, to the nearest angle the board's table accepts, reading the start
// angles off the blocks on the screen. Every board of the table is played, however many there are.
#include <cmath>
#include <string>

#include "activities/arcade/block_puzzle.h"
#include "toolkit/generator_class2.h"
#include "writers.h"

namespace playgen {

namespace {

// Brings the rotation into 0..359 whatever its sign: -90 gives 270 and 450 gives 90. The added 360
// is needed because % keeps a negative sign.
int angleOf(const eng::Node* n) { return int(((std::lround(n->getRotation()) % 360) + 360) % 360); }

// Counts turns in the direction of growing angles only, 0 to 3: from 270 to 0 is 1 turn, from 0 to
// 270 is 3.
int quarterTurns(int from, int to) { return ((to - from) % 360 + 360) % 360 / 90; }

// A block's position is relative to the puzzle node, while taps are given in screen points.
eng::Vec2 screenPoint(const View6& p, const eng::Node* block) {
    return p.convertToWorldSpace(block->getPosition());
}

bool onPath(const View6::Board& t, int cell) {
    for (const View6::PathCell& c : t.path)
        if (c.cell == cell) return true;
    return false;
}

}  // namespace

// Waits for each board in turn, taps its path blocks into place and lets the game move on to the
// next by itself; a wait that runs out ends the recording with false.
bool playPuzzle(Recorder& rec) {
    View6* p = awaitScreen<View6>(rec, "the block puzzle (View6)");
    if (p == nullptr) return false;
    auto unlocked = [&] { return !p->contentLocked(); };
    rec.comment("The first board grows in; taps open once it has.");
    if (!rec.until(unlocked, 10.0)) return false;
    rec.seconds(0.2);
    rec.screenshot("puzzle_1_board.png");

    for (int b = p->currentBoard(); b <= View6::kBoards; ++b) {
        // Both conditions count: the board number alone could match while the content is still
        // locked.
        if (!rec.until([&] { return p->currentBoard() == b && unlocked(); }, 20.0)) {
            std::fprintf(stderr, "playthrough_gen: puzzle board %d never opened\n", b);
            return false;
        }
        rec.comment("Board " + std::to_string(b) + ".");
        const View6::Board& t = View6::board(b);
        int taps = 0;
        for (const View6::PathCell& c : t.path) {
            const eng::Sprite* block = p->slot(b, c.cell);
            const int now = angleOf(block);
            int turns = quarterTurns(now, c.angle);
            // A negative second angle means the cell accepts just one. For a block at 90 with
            // angles 0 and 180, the first needs 3 turns and the second 1, so 1 is taken.
            if (c.second >= 0) turns = std::min(turns, quarterTurns(now, c.second));
            if (turns == 0) continue;
            // Queued as a note, so it is written after the pending wait, right above the first tap
            // it explains.
            rec.note("cell " + std::to_string(c.cell) + " from " + std::to_string(now) + " to " +
                     std::to_string((now + 90 * turns) % 360));
            for (int i = 0; i < turns; ++i) {
                // Checked before every tap, since the block's previous turn may still hold the
                // lock.
                if (!rec.until(unlocked, 2.0)) return false;
                rec.tap(screenPoint(*p, block));
            }
            taps += turns;
        }
        if (taps == 0) {
            // Joined from the start: a turn of any block off the path runs the check.
            for (int k = 1; k <= t.cells(); ++k) {
                // Cells are numbered from 1. Path cells are passed over because turning one would
                // break the finished path; the opacity test picks out blocks that can be turned.
                if (onPath(t, k) || p->slot(b, k)->getOpacity() != View6::kTurnable) continue;
                rec.note("joined from the start: cell " + std::to_string(k) + " turned to run the check");
                if (!rec.until(unlocked, 2.0)) return false;
                rec.tap(screenPoint(*p, p->slot(b, k)));
                break;
            }
        }
        if (b == 1) {
            // Half the walk, rounded up: 5 steps give 3, and so do 6 cut down from 3.5.
            const int midWalk = int(t.walk.size() + 1) / 2;
            if (!rec.until([&] { return p->walkStep() >= midWalk; }, 3.0)) {
                std::fprintf(stderr, "playthrough_gen: puzzle board 1 was not walked\n");
                return false;
            }
            rec.note("Mid-walk.");
            rec.screenshot("puzzle_2_mid_walk.png");
        }
    }
    rec.comment("The last walk, the celebration and the Next button.");
    // The button sits at kHiddenPosition until it is shown, so leaving that spot marks the end of
    // the celebration.
    if (!rec.until([&] { return p->nextButton()->getPosition() != kHiddenPosition; }, 20.0)) {
        std::fprintf(stderr, "playthrough_gen: the puzzle never showed Next\n");
        return false;
    }
    rec.seconds(0.5);
    rec.screenshot("puzzle_3_complete.png");
    rec.flush();
    return true;
}

int writePuzzlePlaythrough(const WriterOptions& o) {
    Script s;
    s.file = "puzzle_playthrough.script";
    s.args = "--start View6 --seed " + std::to_string(o.seed);
    s.header = {
        "The block puzzle solved board by board, as a child taps it: each tap turns a block a quarter",
        "turn; the path blocks' start angles come from the seed's random draws:"};
    s.writtenBy = "playthrough_gen puzzle_playthrough --seed " + std::to_string(o.seed);
    return writeScript(o, s, playPuzzle);
}

}  // namespace playgen
