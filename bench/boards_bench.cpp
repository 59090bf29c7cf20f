// The board game's every-frame update (one Box2D step and the sync of the images to their bodies)
// with all 34 boards stacked under the pot, the game played to its win first by a player who
// taps from where the boards are.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "activities/arcade/board_jumping.h"
#include "board_jumper.h"
#include "eng/assets.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/log.h"
#include "eng/random.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"

namespace {

constexpr double kFrame = eng::HeadlessDriver::kFrame;
constexpr eng::Vec2 kTapPoint{560.f, 300.f};

// Plays a whole game with the given seed; the won layer, with its 34 boards, or null.
View9B2* playToTheWin(eng::HeadlessDriver& drv, uint64_t seed) {
    eng::Random::shared().seed(seed);
    eng::Director::get().runWithScene(makeScreen("View9B2"));
    drv.frames(1);
    auto* game = dynamic_cast<View9B2*>(drv.scene()->getChildren()[0].get());
    if (game == nullptr) return nullptr;
    int jumpedFor = 0;
    while (!game->gameOver() && drv.time() < 100.0) {
        if (game->playing() && !game->contentLocked() && jumpedFor < game->boardsMade()) {
            const auto plan = board_jumper::planJump(*game);
            if (plan && plan->tapIn < kFrame) {
                jumpedFor = game->boardsMade();
                drv.tap(kTapPoint);
                continue;
            }
        }
        drv.frames(1);
    }
    return game->won() ? game : nullptr;
}

void boardsUpdate(benchmark::State& state, bool wakeEveryFrame) {
    eng::setLogSink([](eng::LogPriority, std::string_view, std::string_view) {});
    eng::Assets::setRoot(FLORIMBO_ASSET_DIR);
    eng::Audio::get().init(true);
    eng::HeadlessDriver drv;
    eng::Director::get().setPlatform(eng::Platform::Android);
    GameApplication::setUpDisplay();
    View9B2* game = playToTheWin(drv, 1);
    if (game == nullptr || game->boardsMade() != View9B2::kLastBoard) {
        state.SkipWithError("the game was not won");
        return;
    }
    std::vector<b2Body*> moving = game->boardBodies();
    moving.push_back(game->potBody());
    // Stepped by hand from here: the won game no longer schedules its update.
    for (auto _ : state) {
        if (wakeEveryFrame)
            for (b2Body* b : moving) b->SetAwake(true);
        game->update(float(kFrame));
    }
    int awake = 0;
    for (const b2Body* b : moving) awake += b->IsAwake();
    state.counters["bodies"] = game->bodyCount();
    state.counters["awake"] = awake;
    eng::Director::get().reset();
    eng::setLogSink(nullptr);
}

// As the stack is between landings: Box2D lets resting bodies sleep.
void BM_BoardsUpdate_34Stacked(benchmark::State& s) { boardsUpdate(s, false); }
// Every body kept awake, as if the whole stack had just been hit.
void BM_BoardsUpdate_34StackedAllAwake(benchmark::State& s) { boardsUpdate(s, true); }

}  // namespace

BENCHMARK(BM_BoardsUpdate_34Stacked)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_BoardsUpdate_34StackedAllAwake)->Unit(benchmark::kMicrosecond)->Repetitions(7);

BENCHMARK_MAIN();
