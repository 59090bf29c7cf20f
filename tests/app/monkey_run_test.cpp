// The monkey run (--monkey): a short one from every screen of the game (under the asan preset,
// with ASan and UBSan watching, and leaks checked at the program's exit), its log replaying the same
// run exactly, the relaunch it uses, and the faults it must catch, on stand-in screens built to
// commit them. Program runs are bounded by a process timeout; the monkey's own time is game time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/input.h"
#include "eng/scene.h"
#include "eng/store.h"
#include "florimbo.h"
#include "options.h"
#include "program_run.h"
#include "runner.h"
#include "shell/screen_registry.h"

namespace {

using apptest::readLines;
using apptest::readText;
using apptest::runProgram;

// A value of one key=value field of the monkey's figures line ("" when absent).
std::string figure(const std::string& out, const std::string& key) {
    // The leading space keeps a key from matching the tail of a longer one, so a field is found
    // only when a space stands before it. The value begins after that space, the key and the "=",
    // hence the 2: with "events" found at 10 it starts at 18. When neither a space nor a newline
    // follows, the length comes out huge and substr stops at the end of the text.
    const size_t at = out.find(" " + key + "=");
    if (at == std::string::npos) return {};
    const size_t from = at + key.size() + 2;
    return out.substr(from, out.find_first_of(" \n", from) - from);
}

// Base of the tests that start the real program. The test framework builds a new fixture for each
// test, so each gets its own folder, and the relative paths in the arguments land there because
// runProgram changes into it first.
class MonkeyProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (apptest::programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    }
    apptest::TempDir dir;
};

class MonkeyEveryScreen : public MonkeyProgram, public ::testing::WithParamInterface<std::string> {};

// The game's budget of resident memory over random play (bench/README.md), which a run from any
// screen must keep. ASan's shadow memory and its quarantine of freed blocks add about 395 MiB to
// every run of that build (measured: 430 to 481 MiB where the plain build takes 39 to 90), so it
// gets the budget plus that.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kMaxRssMiB = 100 + 400;
#elif defined(FLORIMBO_TEST_EMULATOR)
// Under qemu-user the process also holds the emulator's translated code and its own heap; the
// budget is the native build's to keep, and this bound only catches a run away.
constexpr int kMaxRssMiB = 100 + 300;
#else
constexpr int kMaxRssMiB = 100;
#endif

TEST_P(MonkeyEveryScreen, TwoMinutesOfRandomInputEndCleanly) {
    const apptest::RunResult r = runProgram("--start " + GetParam() +
                                                " --seed 1 --monkey 2 --data-dir data --monkey-log m.script "
                                                "--monkey-max-rss " +
                                                std::to_string(kMaxRssMiB) + " >figures.txt",
                                            dir, 300);
    ASSERT_NE(r.code, apptest::kTimedOut) << "the run did not end";
    const std::string out = readText(dir.file("figures.txt"));
    ASSERT_EQ(r.code, 0) << out << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
    EXPECT_EQ(figure(out, "result"), "ok") << out;
    EXPECT_GE(std::stoi("0" + figure(out, "events")), 60) << out;
    EXPECT_GE(std::stod("0" + figure(out, "game_seconds")), 120.0) << out;
}

// The screen's name becomes the test's name, so names must be unique and made of characters the
// test framework accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Screens, MonkeyEveryScreen, ::testing::ValuesIn(florimbo::screenNames()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

// Run a lets the monkey play and write its log; run b feeds that log back as a plain script. Both
// must leave the same trace and the same final dump, which holds only if everything random in the
// game follows from the shared start screen and seed.
TEST_F(MonkeyProgram, ItsLogReplaysTheSameRunWithScriptRelaunchesIncluded) {
    struct Case {
        const char* start;
        const char* seed;
        bool relaunches;  // Back on the title screen ends the app, so the monkey starts it again
    } cases[] = {{"View1", "4", false}, {"MainScreen", "2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Shared by both runs and by the search for the replay line at the end, so the options and
        // their order here must match what the log writes about itself.
        const std::string common = std::string("--start ") + c.start + " --seed " + c.seed;
        // Each run has its own data folder (a, then b), so the replay does not begin with the save
        // data the first run left behind.
        const apptest::RunResult a = runProgram(
            common + " --monkey 3 --monkey-log m.script --data-dir a --trace a.jsonl --dump a.json >fig.txt",
            dir, 300);
        ASSERT_EQ(a.code, 0) << a.err;
        const std::string out = readText(dir.file("fig.txt"));
        // Makes sure this seed really exercises the relaunch; without it the case could pass on a
        // run that never left its first launch.
        if (c.relaunches) {
            EXPECT_GT(std::stoi("0" + figure(out, "launches")), 1) << out;
        }
        const apptest::RunResult b = runProgram(
            "--headless " + common + " --script m.script --data-dir b --trace b.jsonl --dump b.json", dir,
            300);
        ASSERT_EQ(b.code, 0) << b.err;
        EXPECT_EQ(readText(dir.file("a.json")), readText(dir.file("b.json")));
        const auto ta = readLines(dir.file("a.jsonl")), tb = readLines(dir.file("b.jsonl"));
        // readLines gives an empty list for a missing file, and two empty lists are equal, so the
        // length is checked before the comparison is worth anything.
        EXPECT_GT(ta.size(), 20u);
        EXPECT_EQ(ta, tb);
        // The log says how to replay it.
        EXPECT_NE(readText(dir.file("m.script")).find("--headless " + common + " --script m.script"),
                  std::string::npos);
    }
}

// The script goes back from the title screen, taps once more, relaunches and waits. The expected
// counts are two scene runs, one for each launch, but a single end event for the whole process.
TEST_F(MonkeyProgram, RelaunchStartsTheFirstScreenAgainAndReadsTheSaveFileAnew) {
    // A corrupt save file: each open of the store says so, and nothing here writes a good one.
    std::filesystem::create_directories(dir.file("data"));
    // The first line is the header the other save texts in these tests use; the second is no valid
    // entry, so the store has to reject the file on reading it.
    dir.write("data/florimbo.save", "florimbo-save 1\ngarbage\n");
    dir.write("s.txt", "wait 1\nkey back\nwait 1\ntap 10 10\nrelaunch\nwait 0.5\n");
    const apptest::RunResult r = runProgram(
        "--headless --start MainScreen --data-dir data --trace t.jsonl --dump end.json --script s.txt", dir,
        120);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto trace = readLines(dir.file("t.jsonl"));
    EXPECT_EQ(apptest::countEvents(trace, "scene", "run"), 2);
    EXPECT_EQ(apptest::countEvents(trace, "end"), 1);
    size_t corrupt = 0;
    // Each search resumes one character after the last hit, which counts every mention. Two are
    // expected, one for each launch: a single one would mean the relaunch kept the store already
    // in memory.
    for (size_t at = r.err.find("is corrupt"); at != std::string::npos; at = r.err.find("is corrupt", at + 1))
        ++corrupt;
    EXPECT_EQ(corrupt, 2u) << r.err;
    // The clock started again with the new launch.
    const auto end = apptest::readJson(dir.file("end.json"));
    // A clock carried over from the first launch would already hold the full second waited before
    // the back key, far outside the tolerance of one frame around 0.5.
    EXPECT_NEAR(end.value("t", -1.0), 0.5, 1.0 / 60);
    EXPECT_EQ(end["scenes"].back().value("name", ""), "MainScreen");
}

// ---- faults, on a stand-in first screen whose every touch commits one ----

using Misdeed = void (*)(eng::Node& screen);
// The screen factory takes no arguments, so the misdeed of the current case reaches the touch
// handler through this variable. Null makes a touch do nothing.
Misdeed gMisdeed = nullptr;

eng::Ref<eng::Scene> standInScreen() {
    eng::Ref<eng::Layer> layer = eng::Layer::create();
    eng::Node* self = layer.get();
    eng::TouchListener t;
    t.onBegan = [self](const eng::Touch&) {
        if (gMisdeed) gMisdeed(*self);
        return true;
    };
    layer->addTouchListener(t);
    return eng::wrapInScene(layer.get());
}

// The nodes are never removed, so the count grows with each touch: at ten a time, thirty touches
// bring the layer to 300 children, the limit its case sets.
void hoardNodes(eng::Node& screen) {
    for (int i = 0; i < 10; ++i) screen.addChild(eng::Node::create());
}
void freeze(eng::Node&) { eng::Director::get().stopAnimation(); }
// Changes a value through the store, then overwrites the save file behind its back, in that order,
// so anything setInt may have written is replaced. The run has to report that the file does not
// read back.
void spoilSave(eng::Node&) {
    eng::Store::get().setInt("Taps", eng::Store::get().getInt("Taps") + 1);
    std::FILE* f = std::fopen(eng::Store::get().filePath().c_str(), "wb");
    if (f) {
        std::fputs("florimbo-save 1\ni Taps 1\nsum 0000000000000000\n", f);
        std::fclose(f);
    }
}
// Unlike spoilSave, this leaves a well-formed file made by the game's own serializer. Only the
// value is stale: the file says 0 while the store has counted the touch, so the fault shows up
// only by comparing the two.
void loseSave(eng::Node&) {
    eng::Store::get().setInt("Taps", eng::Store::get().getInt("Taps") + 1);
    const std::string stale = eng::serializeSaveFile({{"Taps", {eng::StoreValue::Type::Int, 0}}});
    std::FILE* f = std::fopen(eng::Store::get().filePath().c_str(), "wb");
    if (f) {
        std::fwrite(stale.data(), 1, stale.size(), f);
        std::fclose(f);
    }
}
void nothing(eng::Node&) {}

TEST(MonkeyFaults, EachEndsTheRunWithItsMessageAndExitCode3) {
    constexpr const char* kScreen = "MonkeyStandIn";
    struct Case {
        const char* what;
        Misdeed misdeed;
        std::vector<std::string> extra;
        int code;
        const char* message;
    } cases[] = {
        {"nodes pile up", hoardNodes, {"--monkey-max-nodes", "300"}, 3, "nodes on Layer (more than 300)"},
        {"the game stops its own clock", freeze, {}, 3, "clock stood still"},
        {"the save file is spoilt", spoilSave, {}, 3, "does not read back ("},
        {"the save file lags behind", loseSave, {}, 3, "holds Taps=0 but the game has"},
        {"memory past the bound", nothing, {"--monkey-max-rss", "1"}, 3, "resident memory reached"},
        {"a healthy screen", nothing, {}, 0, "result=ok"},
    };
    const ScreenFactory old = swapScreenFactory(kScreen, &standInScreen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        apptest::TempDir dir;
        std::vector<std::string> args = {
            "florimbo",          "--start", kScreen,      "--seed",   "5",
            "--monkey",          "2",       "--data-dir", dir.path(), "--monkey-log",
            dir.file("m.script")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        std::vector<char*> argv;
        // argv holds pointers into the strings of args, so args must not grow or change from here
        // on; the extra options are inserted before this.
        for (std::string& a : args) argv.push_back(a.data());
        app::Options o;
        std::string err;
        ASSERT_TRUE(app::parseOptions(int(argv.size()), argv.data(), o, err)) << err;
        gMisdeed = c.misdeed;
        // Capturing starts only after the options have parsed, and both streams are collected
        // before the first expectation, so that failure messages reach the real output.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = app::runHeadless(o);
        const std::string out =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        gMisdeed = nullptr;
        EXPECT_EQ(code, c.code) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        // A fault must also be usable afterwards: the output names the log to replay, and the log
        // itself records the fault as a comment line.
        if (c.code == 3) {
            EXPECT_NE(out.find("result=fault"), std::string::npos) << out;
            EXPECT_NE(out.find("replay the log with --script " + dir.file("m.script")), std::string::npos)
                << out;
            EXPECT_NE(readText(dir.file("m.script")).find("# fault: "), std::string::npos);
        }
    }
    swapScreenFactory(kScreen, old);
}

// A start screen that cannot be made has its own exit code, 4, apart from the 3 of a fault found
// while playing. Parsing accepts the unknown name, so the refusal comes from the run.
TEST(MonkeyFaults, NoFirstScreenIsExitCode4) {
    apptest::TempDir dir;
    std::vector<std::string> args = {"florimbo", "--start",    "NoSuchScreenAtAll", "--monkey",
                                     "1",        "--data-dir", dir.path()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    app::Options o;
    std::string err;
    ASSERT_TRUE(app::parseOptions(int(argv.size()), argv.data(), o, err)) << err;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = app::runHeadless(o);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 4) << out;
    EXPECT_NE(out.find("nothing to run"), std::string::npos) << out;
}

}  // namespace
