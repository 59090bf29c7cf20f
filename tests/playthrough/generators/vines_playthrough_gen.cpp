// Vine jumping lost once and then won, with plain taps: in the first game 1x jumps lead into the
// first gap of the layout, Replay, and in the second every vine is jumped to the friend, 1x onto a
// shown vine and 2x over a missing one. The layouts are read off the vines on the screen.
#include <string>

#include "activities/arcade/vine_jumping.h"
#include "toolkit/buttons.h"
#include "toolkit/generator_class2.h"
#include "writers.h"

namespace playgen {

namespace {

bool fail(const std::string& why) {
    std::fprintf(stderr, "playthrough_gen: vine jumping: %s\n", why.c_str());
    return false;
}

// The layout as the game shows it: '|' a vine, '.' a gap.
std::string layoutOf(const View8& game) {
    std::string s;
    for (int k = 0; k < View8::kVines; ++k) s += game.vineShown(k) ? '|' : '.';
    return s;
}

}  // namespace

bool playVines(Recorder& rec) {
    View8* game = awaitScreen<View8>(rec, "vine jumping (View8)");
    if (game == nullptr) return false;
    // Captures the variable `game`, not the screen it points to, so after Replay this same test
    // asks the new screen.
    auto unlocked = [&] { return !game->contentLocked(); };
    // The search starts at vine 1: with layout "||.|" it stops at gap 2, and the loop below taps
    // 1x until vineIndex() reads 2.
    int gap = 1;
    while (gap < View8::kVines && game->vineShown(gap)) ++gap;
    if (gap >= View8::kVines) return fail("the first layout has no gap");
    rec.comment("Game 1, layout " + layoutOf(*game) + ": a fall into the first gap (vine " +
                std::to_string(gap) + ").");
    rec.seconds(2.0);
    rec.screenshot("vines_1_instruction.png");
    while (game->vineIndex() < gap) {
        if (!rec.until(unlocked, 10.0)) return fail("the jumps never opened");
        rec.tap(onScreen(game->singleJumpButton()));
    }
    rec.seconds(0.9);
    rec.screenshot("vines_2_falling.png");
    // Both conditions are needed: the fall alone is not enough, as Replay is tapped on a board
    // that must have reached its ready opacity.
    if (!rec.until([&] { return game->fallen() && game->board()->getOpacity() == kButtonStates.ready; }, 5.0))
        return fail("the failed popup never opened");
    rec.screenshot("vines_3_failed_popup.png");
    View8* first = game;
    rec.tap(onScreen(game->replayButton()));

    // Right after the tap the old screen may still be running, and awaitScreen would answer it at
    // once. So this waits until the running screen is another one or none; its result is ignored
    // because the test against `first` below catches a timeout. `first` is only compared, never
    // dereferenced.
    rec.until([&] { return runningScreen<View8>(rec.driver()) != first; }, 5.0);
    game = awaitScreen<View8>(rec, "vine jumping again after Replay");
    if (game == nullptr || game == first) return fail("Replay did not start the game again");
    rec.comment("Game 2, layout " + layoutOf(*game) +
                ": the instruction again, then every vine to the friend.");
    rec.seconds(2.0);
    rec.screenshot("vines_4_instruction_again.png");
    bool singleShot = false, doubleShot = false;
    while (game->vineIndex() < View8::kLastVine) {
        if (!rec.until(unlocked, 10.0) || game->fallen()) return fail("a jump of the second game fell");
        // With "|.|" and the player on vine 0, vine 1 is missing, so 2x is tapped. Whatever a jump
        // leads to, the next pass waits for the unlock and checks for a fall before it taps again.
        if (game->vineShown(game->vineIndex() + 1)) {
            rec.tap(onScreen(game->singleJumpButton()));
            if (!singleShot) {
                singleShot = true;
                rec.seconds(0.2);
                rec.screenshot("vines_5_single_jump.png");
            }
        } else {
            rec.note("vine " + std::to_string(game->vineIndex() + 1) + " is missing: over it");
            rec.tap(onScreen(game->doubleJumpButton()));
            if (!doubleShot) {
                doubleShot = true;
                rec.seconds(0.45);
                rec.screenshot("vines_6_double_jump.png");
            }
        }
    }
    // The loop checks for a fall only at the top of a pass, so the jump that brought the index to
    // kLastVine is checked here.
    if (!rec.until(unlocked, 10.0) || game->fallen()) return fail("the last vine was not reached");
    rec.comment("The last vine: down to the friend.");
    rec.tap(onScreen(game->singleJumpButton()));
    rec.seconds(0.45);
    rec.screenshot("vines_7_to_the_friend.png");
    if (!rec.until([&] { return game->finished(); }, 5.0)) return fail("the friend was not reached");
    rec.seconds(0.7);
    rec.screenshot("vines_8_celebration.png");
    if (!rec.until([&] { return game->nextButton()->getPosition() != kHiddenPosition; }, 10.0))
        return fail("Next never came");
    rec.seconds(0.3);
    rec.screenshot("vines_9_next.png");
    // Next is tapped by the player itself; Road::leave() taps it only when the activity's scene is
    // still running.
    rec.tap(onScreen(game->nextButton()));
    rec.seconds(1.0);
    rec.flush();
    return true;
}

// The seed goes into both the program's options and the rewrite command, since the layouts depend
// on it: seed 8 gives `--start View8 --seed 8`.
int writeVinesPlaythrough(const WriterOptions& o) {
    Script s;
    s.file = "vines_playthrough.script";
    s.args = "--start View8 --seed " + std::to_string(o.seed);
    s.header = {"Vine jumping lost once and then won, with plain taps on the 1x and 2x buttons; the layouts",
                "come from the seed:"};
    s.writtenBy = "playthrough_gen vines_playthrough --seed " + std::to_string(o.seed);
    return writeScript(o, s, playVines);
}

}  // namespace playgen
