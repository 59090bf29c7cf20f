// Snake jumping, which has no winning end, with plain taps: in the first game three turns on the
// yellow snake and then the black one (thrown in), Replay, and in the second no tap at all
// (drowned); More, then Next to the level list. Which snakes rise each turn is read off the game.
#include <string>

#include "activities/arcade/snake_jumping.h"
#include "toolkit/buttons.h"
#include "writers.h"

namespace playgen {

namespace {

// Taps land this long after a turn opens to taps: well inside the window before the hero sinks.
constexpr int kTapAfterOpen = 15;

bool fail(const std::string& why) {
    std::fprintf(stderr, "playthrough_gen: snake jumping: %s\n", why.c_str());
    return false;
}

// A point of `target`'s box outside `other`'s (the yellow snake takes a tap on both), on the screen.
std::optional<eng::Vec2> pointOnlyOn(const View10& game, const eng::Sprite* target,
                                     const eng::Sprite* other) {
    const eng::Rect t = target->getBoundingBox(), o = other->getBoundingBox();
    for (float fy : {0.5f, 0.25f, 0.75f, 0.1f, 0.9f})
        for (float fx : {0.5f, 0.25f, 0.75f, 0.1f, 0.9f}) {
            const eng::Vec2 p{t.minX() + t.size.width * fx, t.minY() + t.size.height * fy};
            if (!o.containsPoint(p)) return game.convertToWorldSpace(p);
        }
    return std::nullopt;
}

bool popupReady(const View10& game) {
    return game.gameOver() && game.popup()->getOpacity() == kButtonStates.ready;
}

}  // namespace

bool playSnakes(Recorder& rec) {
    View10* game = awaitScreen<View10>(rec, "snake jumping (View10)");
    if (game == nullptr) return false;
    rec.comment("Game 1: the instruction popup, then the turns.");
    rec.seconds(2.0);
    rec.screenshot("snakes_01_instruction.png");
    for (int turn = 1; turn <= 4; ++turn) {
        if (!rec.until([&] { return game->turns() == turn && !game->touchLocked(); }, 12.0))
            return fail("turn " + std::to_string(turn) + " never opened");
        rec.frames(kTapAfterOpen);
        const eng::Sprite* yellow = game->snake(game->yellowIndex());
        const eng::Sprite* black = game->snake(game->blackIndex());
        const std::string draws = "Turn " + std::to_string(turn) + ": yellow " +
                                  std::to_string(game->yellowIndex()) + ", black " +
                                  std::to_string(game->blackIndex());
        if (turn < 4) {
            rec.note(draws + ": onto the yellow one.");
            rec.tap(game->convertToWorldSpace(
                {yellow->getBoundingBox().midX(), yellow->getBoundingBox().midY()}));
            if (turn == 1) {
                rec.seconds(0.5);
                rec.screenshot("snakes_02_jump_on_yellow.png");
            }
            continue;
        }
        const std::optional<eng::Vec2> onBlack = pointOnlyOn(*game, black, yellow);
        if (!onBlack) return fail("the black snake lies wholly under the yellow one");
        rec.note(draws + ": onto the black one.");
        rec.screenshot("snakes_03_turn_4.png");
        rec.tap(*onBlack);
    }
    rec.seconds(1.3);
    rec.screenshot("snakes_04_thrown_in.png");
    if (!rec.until([&] { return popupReady(*game); }, 5.0)) return fail("the result popup never opened");
    rec.screenshot("snakes_05_result_popup.png");
    View10* first = game;
    rec.tap(onScreen(game->replayButton()));

    rec.until([&] { return runningScreen<View10>(rec.driver()) != first; }, 5.0);
    game = awaitScreen<View10>(rec, "snake jumping again after Replay");
    if (game == nullptr || game == first) return fail("Replay did not start the game again");
    rec.comment("Game 2: the instruction again, and no tap: the hero drowns.");
    rec.seconds(2.0);
    rec.screenshot("snakes_06_instruction_again.png");
    if (!rec.until([&] { return game->turns() == 1 && !game->touchLocked(); }, 12.0))
        return fail("the second game's first turn never opened");
    rec.frames(kTapAfterOpen);
    rec.screenshot("snakes_07_turn_1.png");
    rec.seconds(0.75);
    rec.screenshot("snakes_08_drowning.png");
    if (!rec.until([&] { return popupReady(*game); }, 5.0)) return fail("the result popup never opened");
    rec.screenshot("snakes_09_result_popup.png");
    rec.tap(onScreen(game->popupMoreButton()));
    rec.seconds(0.5);
    rec.tap(onScreen(game->popupNextButton()));
    rec.seconds(1.0);
    rec.screenshot("snakes_10_level_list.png");
    rec.flush();
    return true;
}

int writeSnakesPlaythrough(const WriterOptions& o) {
    Script s;
    s.file = "snakes_playthrough.script";
    s.args = "--start View10 --level 10 --seed " + std::to_string(o.seed);
    s.header = {"Snake jumping thrown in, Replay, then drowned, with plain taps; the snakes that rise come",
                "from the seed:"};
    s.writtenBy = "playthrough_gen snakes_playthrough --seed " + std::to_string(o.seed);
    return writeScript(o, s, playSnakes);
}

}  // namespace playgen
