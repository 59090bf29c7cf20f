// The loading screen between levels, the heaviest screen of the game (ten live previews, a
// progress bar, a scrolling strip), against the title screen as the baseline of the same run:
//   build warm  - the screen's scene made from scratch with every image already in the cache;
//   build cold  - the same after the texture cache was emptied (every image decoded again);
//   frame       - one Director::step of 1/60 s of the running screen, nothing drawn;
//   draw        - one picture of the running screen through the engine's SDL renderer, with a
//                 present and a one-pixel read-back so queued GPU work is counted.
// FLORIMBO_BENCH_RENDERER picks the renderer of the draw: "opengl" (a window; run under xvfb-run),
// "software" (a window) or "offscreen" (no display). Default: opengl with a display, else offscreen.
// The program prints the ratios loading screen / title screen at the end.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench_surface.h"
#include "bridge/desktop_host.h"
#include "eng/assets.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/log.h"
#include "eng/random.h"
#include "eng/sdl_renderer.h"
#include "eng/store.h"
#include "eng/texture.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"

namespace {

constexpr int kW = 768, kH = 1024;
constexpr const char* kScreens[] = {"LoadingScreen", "MainScreen"};

struct Env {
    std::string dataDir;
    std::unique_ptr<eng::HeadlessDriver> driver;
    BenchSurface surface;
    // Mean seconds per iteration of each benchmark, by name, for the ratios.
    std::map<std::string, double> mean;

    bool setUp() {
        eng::setLogSink([](eng::LogPriority, std::string_view, std::string_view) {});
        eng::Assets::setRoot(FLORIMBO_ASSET_DIR);
        std::string pattern = (std::filesystem::temp_directory_path() / "florimbo-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return false;
        dataDir = pattern;
        eng::Store::get().open(dataDir);
        eng::Audio::get().init(true);
        installDesktopHost(DesktopHostOptions{});
        driver = std::make_unique<eng::HeadlessDriver>(eng::Size(kW, kH));
        eng::Director::get().setPlatform(eng::Platform::Android);
        GameApplication::setUpDisplay();

        return openBenchSurface(surface, kW, kH, "loading screen bench", benchSurfaceModeFromEnv());
    }

    // Runs a fresh copy of the screen, a second in, as a player sees it.
    void runScreen(const char* name) {
        eng::Random::shared().seed(1);
        resetGlobalsForTests();
        GameApplication::setUpDisplay();
        // The bar's hand-over opens nothing for level 0, so the screen stays while it is measured.
        LEVEL_NO = 0;
        eng::Director& d = eng::Director::get();
        if (d.getRunningScene() == nullptr) {
            d.runWithScene(makeScreen(name));
        } else {
            d.replaceScene(makeScreen(name));
        }
        driver->seconds(1.0);
    }

    void tearDown() {
        eng::Director::get().reset();
        surface.close();
        driver.reset();
        uninstallDesktopHost();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
};

Env* g = nullptr;

void record(benchmark::State& state, const std::string& key, double seconds) {
    if (state.iterations() > 0) g->mean[key] = seconds / double(state.iterations());
}

void build(benchmark::State& state, const char* screen, bool cold) {
    const std::string key = std::string(cold ? "BM_BuildCold/" : "BM_BuildWarm/") + screen;
    eng::Director::get().reset();
    GameApplication::setUpDisplay();
    double total = 0;
    {
        eng::Ref<eng::Scene> warmUp = makeScreen(screen);  // fills the caches
    }
    for (auto _ : state) {
        if (cold) eng::TextureCache::get().clear();
        eng::Random::shared().seed(1);
        resetGlobalsForTests();
        GameApplication::setUpDisplay();
        const auto t0 = std::chrono::steady_clock::now();
        eng::Ref<eng::Scene> scene = makeScreen(screen);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(scene.get());
        state.PauseTiming();
        scene = nullptr;
        state.ResumeTiming();
    }
    record(state, key, total);
}

void frame(benchmark::State& state, const char* screen) {
    const std::string key = std::string("BM_Frame/") + screen;
    eng::Director::get().setRenderer(nullptr);
    g->runScreen(screen);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        eng::Director::get().step(eng::HeadlessDriver::kFrame);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    record(state, key, total);
}

void draw(benchmark::State& state, const char* screen) {
    const std::string key = std::string("BM_Draw/") + screen;
    eng::Director::get().setRenderer(nullptr);
    g->runScreen(screen);
    g->surface.renderer->drawDirectorFrame();  // uploads and first-use costs
    g->surface.finishFrame();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        g->surface.renderer->drawDirectorFrame();
        g->surface.finishFrame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The picture moves on between draws, as it does in play (not timed).
        state.PauseTiming();
        eng::Director::get().step(eng::HeadlessDriver::kFrame);
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = g->surface.renderer->drawCalls();
    record(state, key, total);
}

void registerAll() {
    for (const char* s : kScreens) {
        const std::string n(s);
        benchmark::RegisterBenchmark(("BM_BuildWarm/" + n).c_str(),
                                     [s](benchmark::State& st) { build(st, s, false); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(40)
            ->Repetitions(5);
        benchmark::RegisterBenchmark(("BM_BuildCold/" + n).c_str(),
                                     [s](benchmark::State& st) { build(st, s, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10)
            ->Repetitions(5);
        benchmark::RegisterBenchmark(("BM_Frame/" + n).c_str(), [s](benchmark::State& st) { frame(st, s); })
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(600)
            ->Repetitions(9);
        benchmark::RegisterBenchmark(("BM_Draw/" + n).c_str(), [s](benchmark::State& st) { draw(st, s); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0)
            ->Repetitions(3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Env env;
    if (!env.setUp()) {
        std::fprintf(stderr, "no renderer\n");
        return 1;
    }
    g = &env;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    // Ratios of the means of the last repetition of each pair (the aggregates above are the figures
    // to quote; this line is the quick look).
    for (const char* kind : {"BM_BuildWarm", "BM_BuildCold", "BM_Frame", "BM_Draw"}) {
        auto find = [&](const char* screen) {
            for (const auto& [name, mean] : env.mean)
                if (name.rfind(std::string(kind) + "/" + screen, 0) == 0) return mean;
            return 0.0;
        };
        const double loading = find("LoadingScreen"), title = find("MainScreen");
        if (loading > 0 && title > 0)
            std::printf("%-13s loading %.3f ms  title %.3f ms  ratio loading/title %.2f (%s)\n", kind,
                        loading * 1e3, title * 1e3, loading / title, env.surface.mode.c_str());
    }
    env.tearDown();
    benchmark::Shutdown();
    return 0;
}
