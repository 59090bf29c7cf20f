// The real florimbo program, started as a player starts it:
//   ColdStart/headless, ColdStart/window   from the exec to the end of the first frame (stepped
//       headless; drawn and presented in a window, which needs a display: run under xvfb-run),
//       each run on a new, empty data folder like a first launch. The program reports the moment
//       through FLORIMBO_FIRST_FRAME_EXIT (app/first_frame_probe.h) and exits there.
//   PeakMemory/<script>                    the peak resident memory of a headless run of a
//       play-through script from scripts/, started with the options its header names (its
//       "#   florimbo ..." line, less --trace), in a scratch folder that takes its screenshots.
// The program ends with the medians and the peak against their budgets.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kStarts = 9;  // runs of each cold start; the median is the figure

// The scripts of the road in its order; missing ones are skipped with a line.
constexpr const char* kScripts[] = {
    "start_screens",       "normal_road",       "bath_playthrough",   "makeup_playthrough",
    "dressup_playthrough", "swing_playthrough", "garden_playthrough", "puzzle_playthrough",
    "pots_playthrough",    "vines_playthrough", "boards_playthrough", "snakes_playthrough",
    "loading_screen",      "whole_road",
};

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::string makeTempDir(const char* what) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(what) + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

struct RunResult {
    bool started = false;
    int status = -1;         // exit code, or -1 when killed by a signal
    double firstFrame = -1;  // seconds from just before the exec, when the probe reported it
    double wall = 0;         // seconds until it exited
    double peakRssMb = 0;    // the child's peak resident set
};

// Runs the program in `cwd` with stdout read back (stderr dropped).
RunResult runProgram(const std::vector<std::string>& args, const std::string& cwd, bool probe) {
    RunResult r;
    int out[2];
    if (pipe(out) != 0) return r;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(FLORIMBO_PROGRAM));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const long long t0 = monotonicNs();
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return r;
    }
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        if (probe) setenv("FLORIMBO_FIRST_FRAME_EXIT", "1", 1);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        execv(FLORIMBO_PROGRAM, argv.data());
        _exit(127);
    }
    r.started = true;
    close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.wall = double(monotonicNs() - t0) / 1e9;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peakRssMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    if (const size_t at = text.find("first-frame "); at != std::string::npos)
        r.firstFrame = double(std::atoll(text.c_str() + at + 12) - t0) / 1e9;
    return r;
}

struct Figures {
    std::map<std::string, std::vector<double>> starts;  // seconds, by mode
    std::map<std::string, double> peaks;                // MB, by script
};
Figures g;

void BM_ColdStart(benchmark::State& state, bool window) {
    std::vector<double>& seen = g.starts[window ? "window" : "headless"];
    double rss = 0;
    for (auto _ : state) {
        const std::string data = makeTempDir("florimbo-start");
        std::vector<std::string> args = {"--data-dir", data};
        if (!window) args.insert(args.begin(), "--headless");
        const RunResult r = runProgram(args, data, true);
        std::filesystem::remove_all(data);
        if (r.firstFrame < 0) {
            state.SkipWithError(window ? "no first frame in a window (is there a display?)"
                                       : "no first frame");
            break;
        }
        state.SetIterationTime(r.firstFrame);
        seen.push_back(r.firstFrame);
        rss = std::max(rss, r.peakRssMb);
    }
    state.counters["peak_rss_MB"] = rss;
}

// The options on the script header's "#   florimbo ..." line, less --script and --trace.
std::vector<std::string> headerOptions(const std::string& path, bool& found) {
    std::ifstream f(path);
    std::string line;
    found = false;
    for (int n = 0; n < 12 && std::getline(f, line); ++n) {
        if (line.rfind("#", 0) != 0) break;
        const size_t at = line.find("florimbo ");
        if (at == std::string::npos || line.find("--script") == std::string::npos) continue;
        std::istringstream words(line.substr(at + 9));
        std::vector<std::string> opts;
        for (std::string w; words >> w;) {
            if (w == "--script" || w == "--trace") {
                words >> w;  // its value
                continue;
            }
            opts.push_back(w);
        }
        found = true;
        return opts;
    }
    return {};
}

void BM_PeakMemory(benchmark::State& state, std::string script) {
    const std::string path = std::string(FLORIMBO_PLAY_SCRIPTS) + "/" + script + ".script";
    bool found = false;
    std::vector<std::string> args = headerOptions(path, found);
    if (std::find(args.begin(), args.end(), "--headless") == args.end())
        args.insert(args.begin(), "--headless");
    const std::string scratch = makeTempDir("florimbo-road");
    args.insert(args.end(), {"--data-dir", scratch, "--script", path});
    double peak = 0, wall = 0;
    for (auto _ : state) {
        const RunResult r = runProgram(args, scratch, false);
        if (r.status != 0) {
            state.SkipWithError(("exit status " + std::to_string(r.status)).c_str());
            break;
        }
        state.SetIterationTime(r.wall);
        peak = std::max(peak, r.peakRssMb);
        wall = r.wall;
    }
    std::filesystem::remove_all(scratch);
    if (peak > 0) g.peaks[script] = peak;
    state.counters["peak_rss_MB"] = peak;
    state.counters["wall_s"] = wall;
    state.counters["header_line"] = found ? 1 : 0;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void printSummary() {
    std::printf("\ncold start to the first frame (budget 300 ms), median of the runs:\n");
    for (const auto& [mode, runs] : g.starts) {
        if (runs.empty()) continue;
        const double m = median(runs) * 1e3;
        std::printf("  %-9s %7.1f ms over %zu runs (min %.1f, max %.1f): %s\n", mode.c_str(), m, runs.size(),
                    *std::min_element(runs.begin(), runs.end()) * 1e3,
                    *std::max_element(runs.begin(), runs.end()) * 1e3, m <= 300 ? "within" : "OVER");
    }
    std::printf("peak resident memory by script (budget 150 MB):\n");
    double worst = 0;
    for (const auto& [script, mb] : g.peaks) {
        std::printf("  %-22s %7.1f MB\n", script.c_str(), mb);
        worst = std::max(worst, mb);
    }
    if (!g.peaks.empty()) std::printf("  highest %.1f MB: %s\n", worst, worst <= 150 ? "within" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (access(FLORIMBO_PROGRAM, X_OK) != 0) {
        std::fprintf(stderr, "the program %s is not built\n", FLORIMBO_PROGRAM);
        return 1;
    }
    benchmark::RegisterBenchmark("ColdStart/headless", BM_ColdStart, false)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kStarts);
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        benchmark::RegisterBenchmark("ColdStart/window", BM_ColdStart, true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kStarts);
    else
        std::fprintf(stderr, "skipped: ColdStart/window (no display)\n");
    for (const char* s : kScripts) {
        if (!std::filesystem::exists(std::string(FLORIMBO_PLAY_SCRIPTS) + "/" + s + ".script")) {
            std::fprintf(stderr, "skipped: PeakMemory/%s (no script)\n", s);
            continue;
        }
        benchmark::RegisterBenchmark((std::string("PeakMemory/") + s).c_str(), BM_PeakMemory, std::string(s))
            ->UseManualTime()
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    }
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
