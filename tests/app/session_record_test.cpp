// A session recorded in the window (synthetic SDL events through the window runner's own event
// loop, on SDL's dummy video driver) replays headless to the same trace and the same final dump.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "program_run.h"
#include "runner.h"

namespace {

using apptest::countEvents;
using apptest::readLines;
using apptest::readText;

// What the test does to the window, by frame.
struct Act {
    enum Kind { Down, Motion, Up, BackKey, Minimise, Restore, Quit } kind;
    float x = 0, y = 0;  // design point
};

class SessionRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (apptest::programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    }

    // Common options of the recording and its replay.
    std::string common(const std::string& data, const std::string& trace, const std::string& dump) const {
        // A small surface keeps the window's software drawing quick.
        return "--size 384x512 --start View1 --character 1 --seed 5 --mute --data-dir " + dir.file(data) +
               " --trace " + dir.file(trace) + " --dump " + dir.file(dump);
    }

    // Runs the window with `acts`, recording into rec.txt; answers the runner's exit code.
    int recordWindow(const std::multimap<long long, Act>& acts) {
        std::vector<std::string> words = {"florimbo", "--record", dir.file("rec.txt")};
        std::istringstream in(common("d1", "t1.jsonl", "e1.json"));
        for (std::string w; in >> w;) words.push_back(w);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        app::Options o;
        std::string err;
        EXPECT_TRUE(app::parseOptions(int(argv.size()), argv.data(), o, err)) << err;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        app::WindowHooks hooks;
        hooks.paced = false;
        hooks.beforeFrame = [&](long long frame, SDL_Window* win) {
            // A bound in frames, so a loop that never quits fails instead of hanging.
            if (frame > 5000) push(win, {Act::Quit});
            const auto [from, to] = acts.equal_range(frame);
            for (auto it = from; it != to; ++it) push(win, it->second);
        };
        const int rc = app::runWindow(o, hooks);
        unsetenv("SDL_VIDEODRIVER");
        return rc;
    }

    static void push(SDL_Window* win, const Act& a) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(win, &ww, &wh);
        const int x = int(a.x * float(ww) / 768.f + 0.5f),
                  y = int((1024.f - a.y) * float(wh) / 1024.f + 0.5f);
        SDL_Event e{};
        switch (a.kind) {
            case Act::Down:
            case Act::Up:
                e.type = a.kind == Act::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.windowID = SDL_GetWindowID(win);
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = a.kind == Act::Down ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = x;
                e.button.y = y;
                break;
            case Act::Motion:
                e.type = SDL_MOUSEMOTION;
                e.motion.windowID = SDL_GetWindowID(win);
                e.motion.state = SDL_BUTTON_LMASK;
                e.motion.x = x;
                e.motion.y = y;
                break;
            case Act::BackKey:
                e.type = SDL_KEYDOWN;
                e.key.windowID = SDL_GetWindowID(win);
                e.key.keysym.sym = SDLK_ESCAPE;
                e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                SDL_PushEvent(&e);
                e.type = SDL_KEYUP;
                break;
            case Act::Minimise:
            case Act::Restore:
                e.type = SDL_WINDOWEVENT;
                e.window.windowID = SDL_GetWindowID(win);
                e.window.event =
                    a.kind == Act::Minimise ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
                break;
            case Act::Quit:
                e.type = SDL_QUIT;
                break;
        }
        SDL_PushEvent(&e);
    }

    apptest::TempDir dir;
};

TEST_F(SessionRecordTest, WindowSessionReplaysHeadlessToTheSameTraceAndDump) {
    std::multimap<long long, Act> acts = {
        // The small tub, once the doors are open: the zoom into the bathroom.
        {140, {Act::Down, 379, 474.4f}},
        {141, {Act::Up, 379, 474.4f}},
        // The soap from the panel once the bathroom is ready, then over the first bubble.
        {460, {Act::Down, 575, 52}},
    };
    // Four moves in one frame reach the game as one, the last.
    for (int i = 1; i <= 4; ++i)
        acts.insert({461, {Act::Motion, 575 - 56.75f * float(i), 52 + 122.2f * float(i)}});
    for (int f = 462; f < 492; ++f) acts.insert({f, {Act::Motion, f % 2 ? 347.f : 349.f, 540.8f}});
    // To the background with the soap still held, and back.
    acts.insert({500, {Act::Minimise}});
    acts.insert({501, {Act::Up, 348, 540.8f}});  // the OS ends the touch; the game got a cancel
    acts.insert({530, {Act::Restore}});
    // The Back key, then a tap within one frame (both reach the game, one a frame).
    acts.insert({560, {Act::BackKey}});
    acts.insert({600, {Act::Down, 300, 300}});
    acts.insert({600, {Act::Up, 300, 300}});
    acts.insert({660, {Act::Quit}});
    ASSERT_EQ(recordWindow(acts), 0);

    // The recording: the commands the game got, with its waits.
    std::vector<std::string> kinds;
    int moves = 0;
    for (const std::string& l : readLines(dir.file("rec.txt"))) {
        if (l.empty() || l[0] == '#' || l.rfind("wait ", 0) == 0) continue;
        std::string kind = l.substr(0, l.find(' '));
        if (l == "key back") kind = l;
        if (kind == "move") {
            ++moves;
            if (!kinds.empty() && kinds.back() == "move") continue;
        }
        kinds.push_back(kind);
    }
    const std::vector<std::string> expected = {"press",      "release",  "press", "move",   "background",
                                               "foreground", "key back", "press", "release"};
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(moves, 1 + 30);
    const std::string rec = readText(dir.file("rec.txt"));
    EXPECT_NE(rec.find("florimbo --headless --script"), std::string::npos) << rec;

    const apptest::RunResult r =
        apptest::runProgram("--headless --script rec.txt " + common("d2", "t2.jsonl", "e2.json"), dir, 120);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string window = readText(dir.file("t1.jsonl")), replay = readText(dir.file("t2.jsonl"));
    EXPECT_EQ(replay, window);
    EXPECT_EQ(readText(dir.file("e2.json")), readText(dir.file("e1.json")));
    // And the session did something worth comparing: sounds of the tub and the soap, the
    // background, the Back key's popup.
    const auto trace = readLines(dir.file("t1.jsonl"));
    EXPECT_GE(countEvents(trace, "sound", "play"), 3) << window;
    // The background paused the sounds and the foreground resumed them at the same game time.
    bool backgroundPair = false;
    for (size_t i = 0; i + 1 < trace.size(); ++i) {
        const auto a = nlohmann::json::parse(trace[i]), b = nlohmann::json::parse(trace[i + 1]);
        if (a.value("op", "") == "pauseAll" && b.value("op", "") == "resumeAll" && a["t"] == b["t"])
            backgroundPair = true;
    }
    EXPECT_TRUE(backgroundPair) << window;
}

TEST(RecordOption, RecordingIsForTheWindowOnly) {
    if (apptest::programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    apptest::TempDir dir;
    for (const char* args :
         {"--record r.txt --headless", "--record r.txt --script s.txt", "--record r.txt"}) {
        SCOPED_TRACE(args);
        dir.write("s.txt", "wait 1\n");
        // No display here, so the last one has no window to record.
        const apptest::RunResult r = apptest::runProgram(std::string("--start demo ") + args, dir, 60);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("--record"), std::string::npos) << r.err;
    }
}

}  // namespace
