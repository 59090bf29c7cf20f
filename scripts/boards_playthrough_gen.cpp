// Writes the board game's play-through script (scripts/boards_playthrough.script): it starts the
// game as the program does with `--start View9B2 --seed N`, plays it frame by frame tapping when
// the newest board's position says a jump lands on it, and prints what it did as plain waits and
// taps, with screenshots of the stack growing and of the win. The frames are the runner's own
// (1/60 s each), so the script replays the same game.
//
//   build/ci/boards_playthrough_gen 1 > scripts/boards_playthrough.script
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "activities/arcade/View9B2.h"
#include "board_jumper.h"
#include "eng/assets.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/log.h"
#include "eng/random.h"
#include "florimbo.h"

namespace {

constexpr double kFrame = eng::HeadlessDriver::kFrame;
constexpr eng::Vec2 kTapPoint{560.f, 300.f};
// Boards after whose landing a screenshot shows the stack.
const std::set<int> kShotAfter = {1, 6, 12, 20, 28, 34};

View9B2* runningGame(const eng::HeadlessDriver& drv) {
    eng::Scene* s = drv.scene();
    if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
    return dynamic_cast<View9B2*>(s->getChildren()[0].get());
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned long seed = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1;
    eng::setLogSink([](eng::LogPriority, std::string_view, std::string_view) {});
    eng::Assets::setRoot(argc > 2 ? argv[2] : FLORIMBO_ASSET_DIR);
    eng::Random::shared().seed(seed);
    eng::Audio::get().init(true);
    eng::HeadlessDriver drv;
    eng::Director::get().setPlatform(eng::Platform::Android);
    florimbo::StartOptions so;
    so.startScreen = "View9B2";
    eng::Program* program = florimbo::nativeMain(so);
    if (program == nullptr || !program->onLaunch()) {
        std::fprintf(stderr, "boards_playthrough_gen: the game did not start\n");
        return 1;
    }
    drv.setProgram(program);

    std::printf(
        "# Board jumping won by taps, as a child who taps at the right moment plays it:\n"
        "#   florimbo --headless --start View9B2 --seed %lu --script scripts/boards_playthrough.script\n"
        "# Written by scripts/boards_playthrough_gen.cpp from the boards' positions; the waits are whole\n"
        "# frames of 1/60 s, so it only replays the same game with the same seed and the same art.\n",
        seed);
    long idle = 0;  // frames since the last command
    auto wait = [&] {
        if (idle > 0) std::printf("wait %.9f\n", double(idle) * kFrame);
        idle = 0;
    };
    auto step = [&] {
        drv.frames(1);
        ++idle;
    };
    auto shot = [&](const std::string& name) {
        wait();
        std::printf("screenshot %s\n", name.c_str());
    };

    View9B2* game = nullptr;
    while (game == nullptr && drv.time() < 2.0) {
        step();
        game = runningGame(drv);
    }
    if (game == nullptr) {
        std::fprintf(stderr, "boards_playthrough_gen: View9B2 did not come\n");
        return 1;
    }
    bool instructionShot = false;
    while (!game->playing() && drv.time() < 10.0) {
        step();
        if (!instructionShot && drv.time() >= 2.5) {
            instructionShot = true;
            shot("boards_1_instruction.png");
        }
    }

    int jumpedFor = 0;
    int shotFor = 0;
    double landedCheck = -1;
    while (!game->gameOver() && drv.time() < 100.0) {
        if (!game->contentLocked() && jumpedFor < game->boardsMade()) {
            const auto plan = board_jumper::planJump(*game);
            if (plan && plan->tapIn < kFrame) {
                jumpedFor = game->boardsMade();
                wait();
                std::printf("# board %d\ntap %g %g\n", jumpedFor, kTapPoint.x, kTapPoint.y);
                drv.tap(kTapPoint);
                landedCheck = drv.time() + 1.2;
                continue;
            }
        }
        step();
        if (landedCheck > 0 && drv.time() >= landedCheck) {
            landedCheck = -1;
            if (kShotAfter.count(jumpedFor) && jumpedFor != shotFor && !game->gameOver()) {
                shotFor = jumpedFor;
                shot("boards_2_stack_" + std::to_string(jumpedFor) + ".png");
            }
        }
    }
    if (!game->won()) {
        std::fprintf(stderr, "boards_playthrough_gen: lost after %d boards with seed %lu\n",
                     game->boardsMade(), seed);
        return 1;
    }
    std::printf("# the 35th board is due: won\n");
    for (int i = 0; i < 60; ++i) step();
    shot("boards_3_won.png");
    for (int i = 0; i < 4 * 60; ++i) step();
    shot("boards_4_next.png");
    drv.setProgram(nullptr);
    florimbo::destroyApplication();
    eng::Director::get().reset();
    return 0;
}
