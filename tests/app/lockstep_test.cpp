// The window in lockstep with a driver: frames run only as granted, events sent while a frame
// waits reach the game in that frame, and a session driven so gives the headless runner's trace.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frame_gate.h"
#include "options.h"
#include "program_run.h"
#include "runner.h"

namespace {

using apptest::readText;

struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int fd[2];
        if (::pipe(fd) == 0) r = fd[0], w = fd[1];
    }
    ~Pipe() {
        closeWrite();
        if (r >= 0) ::close(r);
    }
    void closeWrite() {
        if (w >= 0) ::close(w);
        w = -1;
    }
    void put(const std::string& s) const { ASSERT_EQ(::write(w, s.data(), s.size()), ssize_t(s.size())); }
    // What is there to read now.
    std::string drain() const {
        std::string out;
        char buf[256];
        for (pollfd p{r, POLLIN, 0}; ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);) {
            const ssize_t n = ::read(r, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, size_t(n));
        }
        return out;
    }
};

TEST(FrameGate, GrantsOnlyGrowAndReportsEachWaitAndEachNewInput) {
    Pipe toGate, fromGate;
    app::FrameGate gate(toGate.r, fromGate.w);
    // A lower grant, a line that is not one, a grant with words after it, and a line cut in two
    // by the pipe: only "run 3" counts until the rest of "run 5" arrives.
    toGate.put("run 3\nrun 1\nstep 9\nrun 4 now\nru");
    long long inputs = 0;
    int calls = 0;
    auto pumpAt3 = [&] {
        ++calls;
        if (calls == 2) ++inputs;  // an event arrives while frame 3 waits
        if (calls == 3) toGate.put("n 5\n");
        return true;
    };
    auto count = [&] { return inputs; };
    auto idle = [] { return true; };
    EXPECT_TRUE(gate.wait(0, idle, count));
    EXPECT_TRUE(gate.wait(1, idle, count));
    EXPECT_TRUE(gate.wait(2, idle, count));
    EXPECT_TRUE(gate.wait(3, pumpAt3, count));
    EXPECT_EQ(gate.granted(), 5);
    EXPECT_TRUE(gate.wait(4, idle, count));
    // The driver closes its end: frame 5 never runs.
    auto closing = [&] {
        toGate.closeWrite();
        return true;
    };
    EXPECT_FALSE(gate.wait(5, closing, count));
    EXPECT_EQ(fromGate.drain(), "frame 0 input 0\nframe 3 input 0\nframe 3 input 1\nframe 5 input 1\n");
}

TEST(FrameGate, AClosingWindowStopsTheWait) {
    Pipe toGate, fromGate;
    app::FrameGate gate(toGate.r, fromGate.w);
    EXPECT_FALSE(gate.wait(
        0, [] { return false; }, [] { return 0LL; }));
}

// One line of a session: a script line and the frame it starts at.
struct Line {
    long long frame;
    std::string text;
};

// The headless script of a session: its lines with the waits between them. A touch takes a
// frame, a tap and key back two, background and foreground none.
std::string scriptOf(const std::vector<Line>& lines, long long end) {
    std::ostringstream s;
    long long at = 0;
    auto waitTo = [&](long long f) {
        if (f > at) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "wait %.6f\n", double(f - at) / 60.0);
            s << buf;
        }
        at = f;
    };
    for (const Line& l : lines) {
        waitTo(l.frame);
        s << l.text << "\n";
        const std::string kind = l.text.substr(0, l.text.find(' '));
        at += kind == "tap" || kind == "key" ? 2 : kind == "background" || kind == "foreground" ? 0 : 1;
    }
    waitTo(end);
    return s.str();
}

// How long the driver waits for a report before it counts the window lost: a guard against a hang,
// not a timing. The window runs free between two grants (hundreds of frames drawn in software),
// which under an emulated 32-bit ARM takes well over half a minute.
#ifdef FLORIMBO_TEST_EMULATOR
constexpr int kReportTimeoutMs = 300000;
#else
constexpr int kReportTimeoutMs = 30000;
#endif

// Drives a window in lockstep from its own thread, as scripts/window_play.sh does through X:
// lets the game run to each line's frame, sends the line's events there, waits until the window
// has taken them, and at the end closes its end of the gate.
class Driver {
public:
    Driver(int toGate, int fromGate) : to_(toGate), from_(fromGate) {}

    void run(const std::vector<Line>& lines, long long end, SDL_Window* const& window) {
        for (const Line& l : lines) {
            std::istringstream in(l.text);
            std::string kind;
            float x = 0, y = 0;
            in >> kind;
            if (kind == "key") kind = "keyback";
            in >> x >> y;
            runTo(l.frame);
            if (kind == "tap" || kind == "press") send(window, SDL_MOUSEBUTTONDOWN, x, y);
            if (kind == "move") send(window, SDL_MOUSEMOTION, x, y);
            if (kind == "release") send(window, SDL_MOUSEBUTTONUP, x, y);
            if (kind == "tap") {
                runTo(l.frame + 1);
                send(window, SDL_MOUSEBUTTONUP, x, y);
            }
            if (kind == "keyback") {
                send(window, SDL_KEYDOWN, 0, 0);
                runTo(l.frame + 1);
                send(window, SDL_KEYUP, 0, 0);
            }
            if (kind == "background" || kind == "foreground") {
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.windowID = SDL_GetWindowID(window);
                e.window.event = kind == "background" ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
                push(e);
            }
        }
        runTo(end);
        ::close(to_);
    }

    std::string lastReport;
    bool lost = false;

private:
    void runTo(long long frame) {
        const std::string g = "run " + std::to_string(frame) + "\n";
        if (::write(to_, g.data(), g.size()) != ssize_t(g.size())) lost = true;
        frame_ = frame;
        awaitReport();
    }
    // Reads reports until the window waits at the frame with every sent event taken.
    void awaitReport() {
        const std::string want = "frame " + std::to_string(frame_) + " input " + std::to_string(sent_);
        while (!lost && lastReport != want) {
            pollfd p{from_, POLLIN, 0};
            if (::poll(&p, 1, kReportTimeoutMs) <= 0) {
                lost = true;
                break;
            }
            char c;
            if (::read(from_, &c, 1) != 1) {
                lost = true;
                break;
            }
            if (c != '\n') {
                partial_ += c;
                continue;
            }
            lastReport = partial_;
            partial_.clear();
        }
    }
    void send(SDL_Window* window, Uint32 type, float x, float y) {
        // The window is 384 x 512 pixels for the 768 x 1024 design area; the points are even.
        SDL_Event e{};
        e.type = type;
        if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
            e.key.windowID = SDL_GetWindowID(window);
            e.key.keysym.sym = SDLK_ESCAPE;
            e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        } else if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(window);
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = int(x / 2);
            e.motion.y = int((1024 - y) / 2);
        } else {
            e.button.windowID = SDL_GetWindowID(window);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = int(x / 2);
            e.button.y = int((1024 - y) / 2);
        }
        push(e);
    }
    void push(SDL_Event& e) {
        SDL_PushEvent(&e);
        ++sent_;
        awaitReport();
    }

    int to_, from_;
    long long frame_ = 0, sent_ = 0;
    std::string partial_;
};

TEST(Lockstep, WindowDrivenFrameByFrameGivesTheHeadlessTrace) {
    if (apptest::programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    apptest::TempDir dir;
    // The bath: the small tub, the soap over the first bubbles, background and back, the Back key.
    std::vector<Line> lines = {{140, "tap 380 474"}, {460, "press 576 52"}};
    for (long long f = 461; f < 491; ++f) lines.push_back({f, f % 2 ? "move 348 540" : "move 350 540"});
    lines.push_back({491, "release 350 540"});
    lines.push_back({500, "background"});
    lines.push_back({500, "foreground"});
    lines.push_back({560, "key back"});
    const long long end = 660;
    dir.write("session.script", scriptOf(lines, end));
    const std::string common = "--size 384x512 --start View1 --character 1 --seed 5 --mute";

    Pipe toGate, fromGate;
    std::vector<std::string> words = {"florimbo", "--lockstep",        "--fast", "--data-dir", dir.file("d1"),
                                      "--trace",  dir.file("t1.jsonl")};
    std::istringstream in(common);
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    app::Options o;
    std::string err;
    ASSERT_TRUE(app::parseOptions(int(argv.size()), argv.data(), o, err)) << err;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Window* window = nullptr;
    app::WindowHooks hooks;
    hooks.gateIn = toGate.r;
    hooks.gateOut = fromGate.w;
    Driver driver(toGate.w, fromGate.r);
    toGate.w = -1;  // the driver closes it
    std::thread drive;
    hooks.beforeFrame = [&](long long frame, SDL_Window* win) {
        if (frame == 0) {
            window = win;
            drive = std::thread([&] { driver.run(lines, end, window); });
        }
    };
    const int rc = app::runWindow(o, hooks);
    if (drive.joinable()) drive.join();
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_EQ(rc, 0);
    EXPECT_FALSE(driver.lost) << driver.lastReport;
    // Every event was taken, and the game stopped at the last frame granted.
    EXPECT_EQ(driver.lastReport, "frame 660 input 38");

    const apptest::RunResult r = apptest::runProgram(
        "--headless --script session.script --data-dir d2 --trace t2.jsonl " + common, dir, 120);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string window_trace = readText(dir.file("t1.jsonl"));
    EXPECT_EQ(window_trace, readText(dir.file("t2.jsonl"))) << readText(dir.file("session.script"));
    // The session did something worth comparing: the tub's and the soap's sounds, the background
    // and back at frame 500, the Back key's popup.
    const auto trace = apptest::readLines(dir.file("t1.jsonl"));
    EXPECT_GE(apptest::countEvents(trace, "sound", "play"), 3) << window_trace;
    EXPECT_NE(window_trace.find("{\"t\":8.333333,\"ev\":\"sound\",\"op\":\"pauseAll\"}\n"
                                "{\"t\":8.333333,\"ev\":\"sound\",\"op\":\"resumeAll\"}"),
              std::string::npos)
        << window_trace;
    EXPECT_EQ(apptest::countEvents(trace, "scene", "push"), 1) << window_trace;
}

TEST(LockstepOption, IsForTheWindowAndFastOnlyWithIt) {
    if (apptest::programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    apptest::TempDir dir;
    dir.write("s.txt", "wait 1\n");
    struct Case {
        const char* args;
        const char* named;  // the option the message must name
    };
    for (const Case& c :
         {Case{"--lockstep --headless", "--lockstep"}, Case{"--lockstep --script s.txt", "--lockstep"},
          Case{"--fast", "--fast"}, Case{"--fast --headless", "--fast"},
          // No display here: a driver waiting for frames must not get a headless run.
          Case{"--lockstep", "--lockstep"}}) {
        SCOPED_TRACE(c.args);
        const apptest::RunResult r = apptest::runProgram(std::string("--start demo ") + c.args, dir, 60);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
}

}  // namespace
