// The headless runner's scripts around the background, the dump command and option, and the ad
// stand-in's interstitial delay. Every run is bounded twice: in game time by the script, and by a
// process timeout, so a runner that spins fails here rather than hanging the suite.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bridge/kestro.h"
#include "eng/headless.h"
#include "options.h"
#include "program_run.h"
#include "runner.h"

namespace {

using apptest::countEvents;
using apptest::readJson;
using apptest::readLines;
using apptest::runProgram;

// Runs the program as a child process in one temporary folder per test, so relative names such as
// t.jsonl and end.json land in dir. A test that calls runBath() several times reuses that folder,
// and files of an earlier run stay until something writes them again; check the exit code before
// reading any of them.
class RunnerScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP here in SetUp() also keeps the test's body from running, so the tests need no
        // check of their own.
        if (apptest::programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    }
    // The bath with a trace and a dump at the end, driven by `script`.
    apptest::RunResult runBath(const std::string& script, const std::string& extra = {}) {
        dir.write("s.txt", script);
        // The first screen, character and seed are fixed, so two runs differ only by script and
        // extra. The 60 is the process timeout in real seconds, not game time.
        return runProgram(
            "--headless --start View1 --character 1 --seed 3 --data-dir data --trace t.jsonl "
            "--dump end.json --script s.txt " +
                extra,
            dir, 60);
    }
    // The -1 covers only a dump object that lacks "t". A dump that is absent or not JSON parses to
    // a discarded value, on which value() throws, and that fails the test too.
    double endTime() const { return readJson(dir.file("end.json")).value("t", -1.0); }

    apptest::TempDir dir;
};

TEST_F(RunnerScriptsTest, ScriptsAroundTheBackgroundEndAndTheGameClockStandsStillThere) {
    constexpr double kFrame = eng::HeadlessDriver::kFrame;
    struct Case {
        const char* what;
        const char* script;
        const char* extra;
        // Only waits in the foreground count. In the first case 0.5 + 1 gives 1.5, and the 5
        // seconds spent in the background add nothing. With --seconds 3 the clock still stops at
        // 1.0, because that script never comes back to the foreground. In the last case press and
        // release take a frame each, hence the 2 * kFrame; the other cases show that background
        // and foreground take none.
        double gameSeconds;  // where the game's clock is at the end
        int pauses, resumes;
        // Lines the runner skips with a message: a repeated background, a foreground with nothing
        // to return from, and input sent in the background. The tap, the drag and the key of one
        // case make 3.
        int ignoredLines;
    } cases[] = {
        {"a wait in the background", "wait 0.5\nbackground\nwait 5\nforeground\nwait 1\n", "", 1.5, 1, 1, 0},
        {"background at the very start", "background\nwait 2\nforeground\nwait 0.5\n", "", 0.5, 1, 1, 0},
        {"background twice in a row", "wait 1\nbackground\nbackground\nwait 1\nforeground\nwait 1\n", "", 2.0,
         1, 1, 1},
        {"foreground without background", "foreground\nwait 1\n", "", 1.0, 0, 0, 1},
        {"background at the end, then --seconds", "wait 1\nbackground\n", "--seconds 3", 1.0, 1, 0, 0},
        {"input in the background",
         "wait 0.5\nbackground\ntap 379 474.4\ndrag 1 2 3 4 0.5\nkey back\nforeground\n", "", 0.5, 1, 1, 3},
        {"a touch held across the background",
         "wait 2.5\npress 379 474.4\nbackground\nwait 1\nforeground\nrelease 379 474.4\nwait 1\n", "",
         2.5 + 2 * kFrame + 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const apptest::RunResult r = runBath(c.script, c.extra);
        // Checked before the general exit code, so that a hang is reported as one and not as a
        // plain wrong code.
        ASSERT_NE(r.code, apptest::kTimedOut) << "the run did not end";
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NEAR(endTime(), c.gameSeconds, 1e-6);
        const auto trace = readLines(dir.file("t.jsonl"));
        EXPECT_EQ(countEvents(trace, "sound", "pauseAll"), c.pauses);
        EXPECT_EQ(countEvents(trace, "sound", "resumeAll"), c.resumes);
        size_t ignored = 0;
        // Counts the message by searching again from one past the last match until find() returns
        // npos.
        for (size_t at = r.err.find("line ignored"); at != std::string::npos;
             at = r.err.find("line ignored", at + 1))
            ++ignored;
        EXPECT_EQ(ignored, size_t(c.ignoredLines)) << r.err;
    }
}

TEST_F(RunnerScriptsTest, DumpCommandAndOptionWriteTheStackAndABadPathOnlyLogs) {
    const apptest::RunResult r = runBath("wait 0.5\ndump early.json\nwait 0.5\ndump no/such/dir/x.json\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // The failed dump names its path on stderr, yet the run ends with 0. This holds for the script
    // command; the --dump option with such a path ends in 1, as
    // FailuresExitNonZeroWithTheirMessage expects.
    EXPECT_NE(r.err.find("x.json"), std::string::npos) << r.err;
    const auto early = readJson(dir.file("early.json"));
    ASSERT_TRUE(early.is_object());
    EXPECT_NEAR(early["t"].get<double>(), 0.5, 1e-6);
    ASSERT_EQ(early["scenes"].size(), 1u);
    EXPECT_EQ(early["scenes"][0]["name"], "View1");
    EXPECT_EQ(early["scenes"][0]["root"]["children"][0]["type"], "Layer");
    EXPECT_NEAR(endTime(), 1.0, 1e-6);

    // The command takes exactly one path. None or two is a script error, answered with 2 and the
    // number of the offending line.
    for (const char* bad : {"dump\n", "dump a.json b.json\n"}) {
        dir.write("s.txt", bad);
        const apptest::RunResult b = runProgram("--headless --start demo --script s.txt", dir, 60);
        EXPECT_EQ(b.code, 2) << bad;
        EXPECT_NE(b.err.find("line 1"), std::string::npos) << b.err;
    }
}

// A run that cannot do what it was asked says so and fails: nothing that went wrong ends in exit 0.
TEST_F(RunnerScriptsTest, FailuresExitNonZeroWithTheirMessage) {
    std::filesystem::create_directory(dir.file("folder"));
    dir.write("shot.txt", "wait 0.2\nscreenshot no/such/dir/a.png\nwait 0.2\n");
    // Serves twice: as a valid script, and as a plain file handed to --assets where a folder is
    // needed.
    dir.write("ok.txt", "wait 0.2\n");
    struct Case {
        const char* what;
        std::string args;
        // 4 means no first screen could be launched, 2 that an option or script could not be used,
        // and 1 that the run played but an output could not be written.
        int code;
        const char* message;
    } cases[] = {
        {"an unknown first screen", "--start Nope --seconds 1", 4,
         "did not launch: no first screen \"Nope\""},
        {"an unknown first screen with a script", "--start Nope --script ok.txt", 4, "did not launch"},
        {"a folder as the script", "--start View1 --script folder", 2, "cannot read the script folder"},
        {"a missing script", "--start View1 --script none.txt", 2, "cannot read the script none.txt"},
        {"a dump that cannot be written", "--start View1 --seconds 0.2 --dump no/such/dir/e.json", 1,
         "cannot write the dump no/such/dir/e.json"},
        {"a screenshot that cannot be written", "--start View1 --script shot.txt", 1,
         "line 2: screenshot \"no/such/dir/a.png\" failed"},
        {"a missing asset folder", "--start View1 --seconds 0.2 --assets no/such/pack", 2,
         "--assets: no folder 'no/such/pack'"},
        {"an asset folder that is a file", "--start View1 --seconds 0.2 --assets ok.txt", 2, "no folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const apptest::RunResult r = runProgram("--headless --data-dir data " + c.args, dir, 60);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The run around a failed screenshot still plays to its end and writes what it can.
    const apptest::RunResult r =
        runProgram("--headless --data-dir data --start View1 --script shot.txt --dump end.json", dir, 60);
    EXPECT_EQ(r.code, 1) << r.err;
    // Both waits count, 0.2 + 0.2, so the script went on past the failed screenshot. No earlier
    // case writes end.json, so the dump read here comes from this run.
    EXPECT_NEAR(endTime(), 0.4, 1e-6);
}

// The window shares the launch and the end-of-run dump with the headless runner.
TEST(RunnerWindow, UnknownFirstScreenAndUnwritableDumpFailThereToo) {
    if (apptest::programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    apptest::TempDir dir;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {"an unknown first screen", {"--start", "Nope"}, 4},
        {"a dump that cannot be written", {"--start", "View1", "--dump", dir.file("no/such/e.json")}, 1},
        {"a dump that can", {"--start", "View1", "--dump", dir.file("e.json")}, 0},
    };
    // SDL's dummy video driver needs no display. It is chosen by environment because runWindow()
    // runs inside the test process, and it has to be set before SDL starts its video.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> words = {"florimbo", "--size",     "192x256",
                                          "--mute",   "--data-dir", dir.file("d")};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // The pointers refer to the strings inside words, so they are taken only after the last
        // insert; a later one could reallocate the vector and leave them dangling.
        for (std::string& w : words) argv.push_back(w.data());
        app::Options o;
        std::string err;
        ASSERT_TRUE(app::parseOptions(int(argv.size()), argv.data(), o, err)) << err;
        app::WindowHooks hooks;
        hooks.paced = false;
        long long frames = 0;
        hooks.beforeFrame = [&](long long frame, SDL_Window*) {
            // Holds the index of the last frame plus one, and stays 0 when the hook is never
            // called.
            frames = frame + 1;
            // The arguments set no length for the run, so a quit event, as from closing the
            // window, ends it at frame 30.
            if (frame == 30) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        };
        EXPECT_EQ(app::runWindow(o, hooks), c.code);
        // Without a game the window closes at once rather than showing nothing until closed.
        if (c.code == 4) {
            EXPECT_EQ(frames, 0);
        }
    }
    unsetenv("SDL_VIDEODRIVER");
}

TEST(RunnerOptions, InterstitialDelayTakesAnyNumberAndNegativeMeansNever) {
    struct Case {
        const char* value;
        bool accepted;
        // Compared only when the value is accepted; the 0 in the refused rows is a filler.
        double delay;
    } cases[] = {
        {"-1", true, -1},  {"-0.25", true, -0.25}, {"0", true, 0},    {"2.5", true, 2.5},
        {"abc", false, 0}, {"nan", false, 0},      {"inf", false, 0}, {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // argv needs writable characters, so each word lives in a string of its own that outlasts
        // the parse.
        std::string arg0 = "florimbo", opt = "--ad-interstitial-after", value = c.value;
        char* argv[] = {arg0.data(), opt.data(), value.data()};
        app::Options o;
        std::string err;
        ASSERT_EQ(app::parseOptions(3, argv, o, err), c.accepted) << err;
        if (c.accepted) {
            EXPECT_EQ(o.adInterstitialAfter, c.delay);
        }
    }
    const std::string usage = app::usageText();
    EXPECT_NE(usage.find("negative: never"), std::string::npos) << usage;
    EXPECT_EQ(usage.find("closes"), std::string::npos) << usage;
}

TEST(RunnerOptions, NegativeInterstitialDelayReachesTheHostStandInAsNeverReady) {
    apptest::TempDir dir;
    std::string arg0 = "florimbo", opt = "--ad-interstitial-after", value = "-1", d = "--data-dir",
                data = dir.path();
    char* argv[] = {arg0.data(), opt.data(), value.data(), d.data(), data.data()};
    app::Options o;
    std::string err;
    ASSERT_TRUE(app::parseOptions(5, argv, o, err)) << err;
    ASSERT_TRUE(app::setUpServices(o, true));
    {
        // The inner block destroys the driver before the services are torn down. Sixty game
        // seconds pass first, so a negative delay taken as "at once" or as a short wait would show
        // up as a loaded interstitial.
        eng::HeadlessDriver driver;
        driver.seconds(60);
        EXPECT_FALSE(Kestro::isInterstitalADLoaded());
    }
    app::tearDownServices();
}

}  // namespace
