// Every registered screen of the game on its real paths:
//   Build/cold/<screen>   built through the screen registry with the texture and sound caches
//                         emptied first (the background music playing again, as it always is),
//                         up to the end of the frame that puts it on the stage, nothing drawn;
//   Build/warm/<screen>   the same, built again over the one on the stage with the caches full
//                         (as Replay does; the old one's teardown is not counted);
//   Update/<screen>       one director frame of 1/60 s with nothing drawn, over the first
//                         kLife seconds of the screen's life (then it is built again);
//   Frame/<r>/<screen>    a whole frame drawn by eng::SdlRenderer: step, flush, present (in a
//                         window) and a one-pixel read-back, so queued GPU work is counted.
// Baselines in the same run: Update/EmptyScene (an empty scene's frame step),
// Frame/<r>/<screen>/background (the screen's background image alone, over the whole surface)
// and Frame/<r>/EmptyScene (the floor: clear, present, read-back).
// <r> is "opengl" (a window, when a display is there; run under xvfb-run) and "offscreen" (the
// software surface the headless runner takes its screenshots on).
//
// Every other screen is stood in for by an empty scene while one is measured, so a screen that
// leaves by itself (a loading bar that fills) costs its frame and not the next screen's build.
// Screens missing from the registry are skipped with a line. The program ends with a summary
// table of medians over the repetitions and the ratios against the baselines.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_surface.h"
#include "bridge/desktop_host.h"
#include "eng/assets.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/log.h"
#include "eng/scene.h"
#include "eng/sdl_renderer.h"
#include "eng/sprite.h"
#include "eng/store.h"
#include "eng/texture.h"
#include "eng/trace.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/levels.h"
#include "shell/screen_registry.h"

namespace {

constexpr int kW = 768, kH = 1024;
constexpr double kFrame = eng::HeadlessDriver::kFrame;
// How long a screen is watched before it is built again: long enough for entry animations,
// idle hints and a loading bar to run their course.
constexpr double kLife = 10.0;
constexpr int kCharacter = 1;

struct ScreenCase {
    std::string name;
    int level;  // LEVEL_NO while it is built
};

// Every screen class of the game, in the order of the road: the menus, then the levels' activities.
std::vector<ScreenCase> screenCases() {
    std::vector<ScreenCase> out = {
        {"LoadingScreenStart", 1}, {"MainScreen", 1},       {"CharacterSelection", 1}, {"LevelScreen", 1},
        {"LoadingScreen", 2},      {"PopupLevelScreen", 1}, {"Ad_Popup", 1},
    };
    for (const Level& l : kLevels) out.push_back({std::string(l.screen), l.number});
    return out;
}
const std::vector<ScreenCase> kScreens = screenCases();

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct World {
    std::string dataDir;
    std::unique_ptr<eng::HeadlessDriver> driver;
    std::vector<std::unique_ptr<BenchSurface>> targets;
    int warnings = 0;
    // Seconds per iteration of each run (one entry per repetition), by benchmark name.
    std::map<std::string, std::vector<double>> results;
};

World* g = nullptr;

eng::Ref<eng::Scene> standIn() { return eng::Scene::create("StandIn"); }

void startMusic() { GameApplication::startBackgroundMusic(); }

// The globals as the road has them when the screen opens.
void prepareGlobals(const ScreenCase& c) {
    resetGlobalsForTests();
    GameApplication::setUpDisplay();
    RSCENENO = kCharacter;
    LEVEL_NO = c.level;
    installDesktopHost(DesktopHostOptions{});
}

// Swaps every other screen for an empty scene while it lives.
class StandIns {
public:
    explicit StandIns(const std::string& keep) {
        for (const std::string& name : registeredScreens())
            if (name != keep) saved_.emplace_back(name, swapScreenFactory(name, &standIn));
    }
    ~StandIns() {
        for (const auto& [name, factory] : saved_) swapScreenFactory(name, factory);
    }
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

private:
    std::vector<std::pair<std::string, ScreenFactory>> saved_;
};

// Puts `scene` on the stage and steps until it is on top (the frames drawn when a renderer is
// set). False when it never gets there.
bool putOnStage(eng::Ref<eng::Scene> scene) {
    eng::Director& d = eng::Director::get();
    const eng::Scene* wanted = scene.get();
    if (d.getRunningScene() == nullptr)
        d.runWithScene(std::move(scene));
    else
        d.replaceScene(std::move(scene));
    return g->driver->runUntil([&] { return d.getRunningScene() == wanted; }, 1.0);
}

// Leaves an empty scene running, so the screen before is destroyed outside what is timed.
void clearStage() {
    putOnStage(standIn());
    eng::Trace::get().clear();  // the in-memory trace would otherwise grow over the whole run
}

// The screen under watch: built, run, and built again when it leaves or has lived kLife.
class Stage {
public:
    explicit Stage(const ScreenCase& c) : case_(c), standIns_(c.name) {}
    ~Stage() { clearStage(); }

    bool start() {
        clearStage();
        prepareGlobals(case_);
        eng::Ref<eng::Scene> s = makeScreen(case_.name);
        if (!s) return false;
        scene_ = s.get();
        if (!putOnStage(std::move(s))) return false;
        born_ = eng::Director::get().getTime();
        ++lives_;
        return true;
    }
    bool over() const {
        const eng::Director& d = eng::Director::get();
        return d.getRunningScene() != scene_ || d.getTime() - born_ >= kLife;
    }
    eng::Scene* scene() const { return scene_; }
    int lives() const { return lives_; }

private:
    ScreenCase case_;
    StandIns standIns_;
    eng::Scene* scene_ = nullptr;
    double born_ = 0;
    int lives_ = 0;
};

// The console's report, keeping each run's seconds per iteration for the summary.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
                g->results[r.run_name.function_name].push_back(r.real_accumulated_time /
                                                               double(r.iterations));
        ConsoleReporter::ReportRuns(runs);
    }
};

size_t nodeCount() { return g->driver->all().size(); }

void BM_Build(benchmark::State& state, ScreenCase c, bool cold) {
    StandIns standIns(c.name);
    eng::Director& d = eng::Director::get();
    d.setRenderer(nullptr);
    startMusic();
    clearStage();
    prepareGlobals(c);
    putOnStage(makeScreen(c.name));
    const size_t nodes = nodeCount();
    for (auto _ : state) {
        if (cold) {
            clearStage();
            eng::TextureCache::get().clear();
            eng::Audio::get().uncacheAll();
            startMusic();
        }
        prepareGlobals(c);
        // Warm, the new one replaces the one on the stage, as Replay does; that one is kept
        // alive until after the timing, so its teardown is not counted.
        eng::Ref<eng::Scene> before(d.getRunningScene());
        const auto t0 = Clock::now();
        eng::Ref<eng::Scene> scene = makeScreen(c.name);
        d.replaceScene(scene);
        d.step(kFrame);
        state.SetIterationTime(since(t0));
        before = nullptr;
        if (d.getRunningScene() != scene.get()) {
            state.SkipWithError("the screen did not come on");
            break;
        }
        eng::Trace::get().clear();
    }
    clearStage();
    state.counters["nodes"] = double(nodes);
}

void BM_Update(benchmark::State& state, ScreenCase c) {
    eng::Director& d = eng::Director::get();
    d.setRenderer(nullptr);
    startMusic();
    Stage stage(c);
    if (!stage.start()) {
        state.SkipWithError("the screen did not come on");
        return;
    }
    const size_t nodes = nodeCount();
    double worst = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        d.step(kFrame);
        const double s = since(t0);
        state.SetIterationTime(s);
        worst = std::max(worst, s);
        if (stage.over() && !stage.start()) {
            state.SkipWithError("the screen did not come on again");
            break;
        }
    }
    state.counters["nodes"] = double(nodes);
    state.counters["lives"] = stage.lives();
    state.counters["worst_us"] = worst * 1e6;
}

// The baseline of the updates: an empty scene's frame step.
void BM_UpdateEmptyScene(benchmark::State& state) {
    eng::Director& d = eng::Director::get();
    d.setRenderer(nullptr);
    startMusic();
    clearStage();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        d.step(kFrame);
        state.SetIterationTime(since(t0));
    }
}

// The first sprite drawn that covers at least half of the design area: the screen's background.
eng::Texture* backgroundTexture() {
    const eng::Rect screen(0, 0, float(kW), float(kH));
    eng::Texture* largest = nullptr;
    float largestArea = 0;
    for (eng::Node* n : g->driver->all()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(n);
        if (sprite == nullptr || sprite->getTexture() == nullptr || !g->driver->visibleInTree(n)) continue;
        const eng::Size cs = n->getContentSize();
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const eng::Vec2 corner : {eng::Vec2(0, 0), eng::Vec2(cs.width, 0), eng::Vec2(0, cs.height),
                                       eng::Vec2(cs.width, cs.height)}) {
            const eng::Vec2 w = n->convertToWorldSpace(corner);
            minX = std::min(minX, w.x), maxX = std::max(maxX, w.x);
            minY = std::min(minY, w.y), maxY = std::max(maxY, w.y);
        }
        const float iw = std::max(0.f, std::min(maxX, screen.maxX()) - std::max(minX, screen.minX()));
        const float ih = std::max(0.f, std::min(maxY, screen.maxY()) - std::max(minY, screen.minY()));
        const float area = iw * ih;
        if (area >= 0.5f * kW * kH) return sprite->getTexture();
        if (area > largestArea) largestArea = area, largest = sprite->getTexture();
    }
    return largest;
}

// The background image alone, stretched over the whole design area.
eng::Ref<eng::Scene> backgroundScene(eng::Texture* tex) {
    eng::Ref<eng::Scene> scene = eng::Scene::create("Background");
    eng::Ref<eng::Sprite> bg = eng::Sprite::createWithTexture(tex);
    bg->setPosition(kW / 2.f, kH / 2.f);
    bg->setScale(float(kW) / float(tex->width()), float(kH) / float(tex->height()));
    scene->addChild(bg);
    return scene;
}

// One whole frame on a target, in seconds: step, flush, present and read back.
double drawFrame(BenchSurface& target) {
    const auto t0 = Clock::now();
    target.renderer->beginFrame();
    eng::Director::get().step(kFrame);
    target.renderer->endFrame();
    target.finishFrame();
    return since(t0);
}

// The floor of a frame on a target: an empty scene cleared, flushed, presented and read back.
void BM_FrameEmptyScene(benchmark::State& state, BenchSurface* target) {
    eng::Director& d = eng::Director::get();
    d.setRenderer(target->renderer.get());
    startMusic();
    clearStage();
    for (auto _ : state) {
        state.SetIterationTime(drawFrame(*target));
    }
    d.setRenderer(nullptr);
}

void BM_Frame(benchmark::State& state, ScreenCase c, BenchSurface* target, bool backgroundOnly) {
    eng::Director& d = eng::Director::get();
    d.setRenderer(target->renderer.get());
    startMusic();
    Stage stage(c);
    if (!stage.start()) {
        d.setRenderer(nullptr);
        state.SkipWithError("the screen did not come on");
        return;
    }
    const size_t nodes = nodeCount();
    eng::Ref<eng::Texture> bgTex;
    if (backgroundOnly) {
        bgTex = backgroundTexture();
        if (!bgTex || !putOnStage(backgroundScene(bgTex.get()))) {
            d.setRenderer(nullptr);
            state.SkipWithError("no background found");
            return;
        }
    }
    int drawCalls = 0;
    for (auto _ : state) {
        state.SetIterationTime(drawFrame(*target));
        drawCalls = std::max(drawCalls, target->renderer->drawCalls());
        if (!backgroundOnly && stage.over() && !stage.start()) {
            state.SkipWithError("the screen did not come on again");
            break;
        }
    }
    d.setRenderer(nullptr);
    state.counters["nodes"] = double(backgroundOnly ? 1 : nodes);
    state.counters["draw_calls"] = drawCalls;
}

// The surfaces the frames are drawn on: a window's OpenGL renderer when there is a display, and
// the off-screen software surface.
std::unique_ptr<BenchSurface> openSurface(const char* mode) {
    const char* display = std::getenv("DISPLAY");
    if (std::string(mode) != "offscreen" && (!display || !*display)) return nullptr;
    auto s = std::make_unique<BenchSurface>();
    if (!openBenchSurface(*s, kW, kH, "screens bench", mode)) return nullptr;
    return s;
}

bool setUp(World& w) {
    eng::setLogSink([&w](eng::LogPriority p, std::string_view, std::string_view) {
        if (p >= eng::LogPriority::Warn) ++w.warnings;
    });
    eng::Assets::setRoot(FLORIMBO_ASSET_DIR);
    std::string pattern = (std::filesystem::temp_directory_path() / "florimbo-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return false;
    w.dataDir = pattern;
    eng::Store::get().open(w.dataDir);
    eng::Audio::get().init(true);
    w.driver = std::make_unique<eng::HeadlessDriver>(eng::Size(kW, kH));
    eng::Director::get().setPlatform(eng::Platform::Android);
    GameApplication::setUpDisplay();
    for (const char* mode : {"opengl", "offscreen"})
        if (auto t = openSurface(mode)) w.targets.push_back(std::move(t));
    return true;
}

void tearDown(World& w) {
    eng::Director::get().setRenderer(nullptr);
    eng::Director::get().reset();
    GameApplication::destroy();
    eng::Audio::get().stopAll();
    eng::Audio::get().uncacheAll();
    eng::TextureCache::get().clear();
    w.targets.clear();
    w.driver.reset();
    uninstallDesktopHost();
    eng::Audio::get().shutdown();
    eng::setLogSink(nullptr);
    std::error_code ec;
    if (!w.dataDir.empty()) std::filesystem::remove_all(w.dataDir, ec);
}

void registerAll(World& w) {
    benchmark::RegisterBenchmark("Update/EmptyScene", BM_UpdateEmptyScene)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    for (const auto& t : w.targets)
        benchmark::RegisterBenchmark(("Frame/" + t->mode + "/EmptyScene").c_str(), BM_FrameEmptyScene,
                                     t.get())
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    for (const ScreenCase& c : kScreens) {
        if (!hasScreen(c.name)) {
            std::fprintf(stderr, "skipped: %s (not registered)\n", c.name.c_str());
            continue;
        }
        const std::string n = c.name;
        benchmark::RegisterBenchmark(("Build/cold/" + n).c_str(), BM_Build, c, true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Build/warm/" + n).c_str(), BM_Build, c, false)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Update/" + n).c_str(), BM_Update, c)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        for (const auto& t : w.targets) {
            const std::string prefix = "Frame/" + t->mode + "/" + n;
            benchmark::RegisterBenchmark(prefix.c_str(), BM_Frame, c, t.get(), false)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((prefix + "/background").c_str(), BM_Frame, c, t.get(), true)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// The median of a run's repetitions, in seconds; negative when it did not run.
double median(const std::string& name) {
    const auto it = g->results.find(name);
    if (it == g->results.end() || it->second.empty()) return -1;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// A cell of the summary: the figure in the given unit, "-" when it did not run.
std::string cell(double seconds, double unit, const char* fmt = "%.2f") {
    if (seconds < 0) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, seconds * unit);
    return buf;
}

std::string ratio(double a, double b) { return a < 0 || b <= 0 ? "-" : cell(a / b, 1.0); }

void printSummary(const World& w) {
    const double empty = median("Update/EmptyScene");
    std::printf(
        "\nmedians: build ms (cold, warm), update us (x empty scene %s us), frame ms (x background)\n",
        cell(empty, 1e6).c_str());
    for (const auto& t : w.targets)
        std::printf("empty frame on %s: %s ms\n", t->mode.c_str(),
                    cell(median("Frame/" + t->mode + "/EmptyScene"), 1e3).c_str());
    std::printf("%-20s %8s %8s %8s %7s", "screen", "cold", "warm", "update", "x empty");
    for (const auto& t : w.targets) std::printf(" %10s %7s", t->mode.c_str(), "x bg");
    std::printf("\n");
    double worstWarm = -1, worstUpdate = -1;
    std::map<std::string, std::pair<double, std::string>> heaviest;  // per target
    for (const ScreenCase& c : kScreens) {
        const std::string n = c.name;
        if (!hasScreen(n)) continue;
        const double cold = median("Build/cold/" + n), warm = median("Build/warm/" + n);
        const double update = median("Update/" + n);
        worstWarm = std::max(worstWarm, warm);
        worstUpdate = std::max(worstUpdate, update);
        std::printf("%-20s %8s %8s %8s %7s", n.c_str(), cell(cold, 1e3).c_str(), cell(warm, 1e3).c_str(),
                    cell(update, 1e6, "%.1f").c_str(), ratio(update, empty).c_str());
        for (const auto& t : w.targets) {
            const std::string prefix = "Frame/" + t->mode + "/" + n;
            const double frame = median(prefix), bg = median(prefix + "/background");
            std::printf(" %10s %7s", cell(frame, 1e3).c_str(), ratio(frame, bg).c_str());
            auto& h = heaviest.try_emplace(t->mode, -1.0, std::string()).first->second;
            if (frame > h.first) h = {frame, n};
        }
        std::printf("\n");
    }
    auto verdict = [](double v, double budget) {
        return v < 0 ? "not run" : v <= budget ? "within" : "OVER";
    };
    std::printf("\nbudgets: warm build <= 50 ms: worst %s ms, %s\n", cell(worstWarm, 1e3).c_str(),
                verdict(worstWarm, 0.050));
    std::printf("         update <= 0.5 ms: worst %s ms, %s\n", cell(worstUpdate, 1e3, "%.3f").c_str(),
                verdict(worstUpdate, 0.0005));
    for (const auto& [target, h] : heaviest) {
        if (target == "opengl")
            std::printf("         opengl frame <= 8 ms: heaviest %s at %s ms, %s\n", h.second.c_str(),
                        cell(h.first, 1e3).c_str(), verdict(h.first, 0.008));
        else
            std::printf("         %s frame: heaviest %s at %s ms\n", target.c_str(), h.second.c_str(),
                        cell(h.first, 1e3).c_str());
    }
    if (w.warnings > 0) std::printf("(%d warning or error log lines during the run)\n", w.warnings);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    World w;
    g = &w;
    if (!setUp(w)) {
        std::fprintf(stderr, "cannot set up the game\n");
        return 1;
    }
    registerAll(w);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printSummary(w);
    tearDown(w);
    g = nullptr;
    benchmark::Shutdown();
    return 0;
}
