// Writes the board game's play-through script (scripts/boards_playthrough.script): it runs the
// program headless as `florimbo --start View9B2 --seed N` does, plays the game frame by frame
// tapping when the newest board's position says a jump lands on it, and prints what it did as
// plain waits and taps, with screenshots of the stack growing and of the win. The frames are the
// runner's own (1/60 s each), so the script replays the same game.
//
//   build/ci/boards_playthrough_gen 1 > scripts/boards_playthrough.script
//
// Inside a longer road, as the other play-through writers: PLAY_PREFIX=FILE (the road so far; the
// game comes in the frame after it), PLAY_ARGS (the program's options instead of --start View9B2
// --seed N) and PLAY_OUT=FILE (the waits and taps alone are written there, without the header).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "activities/arcade/board_jumping.h"
#include "board_jumper.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/log.h"
#include "options.h"
#include "runner.h"

namespace {

constexpr double kFrame = eng::HeadlessDriver::kFrame;
constexpr eng::Vec2 kTapPoint{560.f, 300.f};
// Boards after whose landing a screenshot shows the stack.
const std::set<int> kShotAfter = {1, 6, 12, 20, 28, 34};

const char* const kHeader =
    "# Board jumping won by taps, as a child who taps at the right moment plays it:\n"
    "#   florimbo --headless --start View9B2 --seed %lu --script scripts/boards_playthrough.script\n"
    "# Written by scripts/boards_playthrough_gen.cpp from the boards' positions; the waits are whole\n"
    "# frames of 1/60 s, so it only replays the same game with the same seed and the same art.\n";

View9B2* runningGame(const eng::HeadlessDriver& drv) {
    eng::Scene* s = drv.scene();
    if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
    return dynamic_cast<View9B2*>(s->getChildren()[0].get());
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Plays the game from where the driver stands (the frame before it comes) to its win, writing the
// waits and taps to `out`; false with a message on stderr when it is not won.
bool playToWin(eng::HeadlessDriver& drv, FILE* out, bool shots) {
    const double t0 = drv.time();
    long idle = 0;  // frames since the last command
    auto wait = [&] {
        if (idle > 0) std::fprintf(out, "wait %.9f\n", double(idle) * kFrame);
        idle = 0;
    };
    auto step = [&] {
        drv.frames(1);
        ++idle;
    };
    auto shot = [&](const std::string& name) {
        if (!shots) return;
        wait();
        std::fprintf(out, "screenshot %s\n", name.c_str());
    };

    View9B2* game = nullptr;
    while (game == nullptr && drv.time() - t0 < 2.0) {
        step();
        game = runningGame(drv);
    }
    if (game == nullptr) {
        std::fprintf(stderr, "boards_playthrough_gen: View9B2 did not come\n");
        return false;
    }
    bool instructionShot = false;
    while (!game->playing() && drv.time() - t0 < 10.0) {
        step();
        if (!instructionShot && drv.time() - t0 >= 2.5) {
            instructionShot = true;
            shot("boards_1_instruction.png");
        }
    }

    int jumpedFor = 0;
    int shotFor = 0;
    double landedCheck = -1;
    while (!game->gameOver() && drv.time() - t0 < 100.0) {
        if (!game->contentLocked() && jumpedFor < game->boardsMade()) {
            const auto plan = board_jumper::planJump(*game);
            if (plan && plan->tapIn < kFrame) {
                jumpedFor = game->boardsMade();
                wait();
                std::fprintf(out, "# board %d\ntap %g %g\n", jumpedFor, kTapPoint.x, kTapPoint.y);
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
        std::fprintf(stderr, "boards_playthrough_gen: lost after %d boards\n", game->boardsMade());
        return false;
    }
    std::fprintf(out, "# the 35th board is due: won\n");
    for (int i = 0; i < 60; ++i) step();
    shot("boards_3_won.png");
    for (int i = 0; i < 4 * 60; ++i) step();
    shot("boards_4_next.png");
    wait();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const char* prefix = std::getenv("PLAY_PREFIX");
    const char* playArgs = std::getenv("PLAY_ARGS");
    const char* playOut = std::getenv("PLAY_OUT");
    const unsigned long seed = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1;
    const std::string assets = fs::absolute(argc > 2 ? argv[2] : FLORIMBO_ASSET_DIR).string();

    FILE* out = playOut != nullptr ? std::fopen(playOut, "w") : stdout;
    if (out == nullptr) {
        std::perror(playOut);
        return 1;
    }
    // The program runs in a folder of its own: a fresh save file, as the play-throughs have, and
    // the road's screenshots land there rather than beside the caller.
    char workTemplate[] = "/tmp/boards_playthrough_gen.XXXXXX";
    if (::mkdtemp(workTemplate) == nullptr) {
        std::perror("boards_playthrough_gen: mkdtemp");
        return 1;
    }
    const fs::path work = workTemplate;
    std::vector<std::string> args = {"florimbo", "--headless", "--mute", "--assets",
                                     assets,     "--data-dir", "data"};
    if (prefix != nullptr) args.insert(args.end(), {"--script", fs::absolute(prefix).string()});
    for (const std::string& w :
         words(playArgs != nullptr ? playArgs : "--start View9B2 --seed " + std::to_string(seed)))
        args.push_back(w);
    std::vector<char*> argvOut;
    for (std::string& a : args) argvOut.push_back(a.data());
    app::Options o;
    std::string err;
    if (!app::parseOptions(int(argvOut.size()), argvOut.data(), o, err)) {
        std::fprintf(stderr, "boards_playthrough_gen: %s\n", err.c_str());
        return 1;
    }

    if (playOut == nullptr) std::fprintf(out, kHeader, seed);
    eng::setLogSink([](eng::LogPriority, std::string_view, std::string_view) {});
    bool won = false;
    app::HeadlessHooks hooks;
    hooks.afterScript = [&](eng::HeadlessDriver& drv) { won = playToWin(drv, out, playOut == nullptr); };
    const fs::path caller = fs::current_path();
    fs::current_path(work);
    const int rc = app::runHeadless(o, hooks);
    fs::current_path(caller);
    if (out != stdout) std::fclose(out);
    std::error_code ec;
    fs::remove_all(work, ec);
    if (rc != 0) std::fprintf(stderr, "boards_playthrough_gen: the program ended with %d\n", rc);
    return rc == 0 && won ? 0 : 1;
}
