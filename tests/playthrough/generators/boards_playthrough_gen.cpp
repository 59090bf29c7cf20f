// Board jumping won by taps, as a child who taps at the right moment plays it: each frame the
// newest board's place, width and speed say whether a jump starting now lands on it
// (board_jumper.h), and then the writer taps. Screenshots show the stack growing and the win.
#include <set>
#include <string>

#include "activities/arcade/board_jumping.h"
#include "board_jumper.h"
#include "writers.h"

namespace playgen {

namespace {

constexpr eng::Vec2 kTapPoint{560.f, 300.f};
// Boards after whose landing a screenshot shows the stack.
const std::set<int> kShotAfter = {1, 6, 12, 20, 28, 34};

}  // namespace

bool playBoards(Recorder& rec) {
    View9B2* game = awaitScreen<View9B2>(rec, "board jumping (View9B2)");
    if (game == nullptr) return false;
    const long start = rec.frame();
    bool instructionShot = false;
    if (!rec.until(
            [&] {
                if (!instructionShot && rec.frame() - start >= 150) {
                    instructionShot = true;
                    rec.screenshot("boards_1_instruction.png");
                }
                return game->playing();
            },
            10.0)) {
        std::fprintf(stderr, "playthrough_gen: board jumping never began\n");
        return false;
    }

    int jumpedFor = 0;
    int shotFor = 0;
    long landedCheck = -1;
    const long limit = rec.frame() + 100 * 60;
    while (!game->gameOver() && rec.frame() < limit) {
        if (!game->contentLocked() && jumpedFor < game->boardsMade()) {
            const auto plan = board_jumper::planJump(*game);
            if (plan && plan->tapIn < eng::HeadlessDriver::kFrame) {
                jumpedFor = game->boardsMade();
                rec.note("board " + std::to_string(jumpedFor));
                rec.tap(kTapPoint);
                landedCheck = rec.frame() + 72;
                continue;
            }
        }
        rec.frames(1);
        if (landedCheck > 0 && rec.frame() >= landedCheck) {
            landedCheck = -1;
            if (kShotAfter.count(jumpedFor) && jumpedFor != shotFor && !game->gameOver()) {
                shotFor = jumpedFor;
                rec.screenshot("boards_2_stack_" + std::to_string(jumpedFor) + ".png");
            }
        }
    }
    if (!game->won()) {
        std::fprintf(stderr, "playthrough_gen: board jumping lost after %d boards\n", game->boardsMade());
        return false;
    }
    rec.comment("the last board is due: won");
    rec.frames(60);
    rec.screenshot("boards_3_won.png");
    rec.frames(4 * 60);
    rec.screenshot("boards_4_next.png");
    rec.flush();
    return true;
}

int writeBoardsPlaythrough(const WriterOptions& o) {
    Script s;
    s.file = "boards_playthrough.script";
    s.args = "--start View9B2 --seed " + std::to_string(o.seed);
    s.header = {"Board jumping won by taps, as a child who taps at the right moment plays it; the boards'",
                "widths and speeds come from the seed:"};
    s.writtenBy = "playthrough_gen boards_playthrough --seed " + std::to_string(o.seed);
    return writeScript(o, s, playBoards);
}

}  // namespace playgen
