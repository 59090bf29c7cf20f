// The florimbo program's headless runner end to end: script, screenshot, trace, exit codes.
// Needs the program built beside the tests (build/<dir>/florimbo); skipped when it is not.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "program_path.h"
#include "render_fixture.h"
#include "run_prefix.h"

namespace rtest {
namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process through the shell and judges it from outside: exit
// code, stderr, trace file and screenshot. A test writes its steps with script(), joins common()
// with its own options, passes them to run(), and then reads the trace back with readLines(). The
// script, trace and stderr files share one temp folder and keep the same names, so a second run in
// a test works over the files of the first.
struct Result {
    int code = -1;
    std::string err;
};

// Blocks until the child has ended, so its output files can be read on return. The shell splits
// args, so callers put quotes around paths themselves.
Result run(const std::string& args, const TempDir& dir) {
    const std::string errFile = dir.file("stderr.txt");
    // The prefix stands unquoted directly before the quoted program path, so it must be empty or
    // end in a space.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + runPrefix() + "'" + programPath() + "' " +
                            args + " 2>'" + errFile + "'";
    Result r;
    const int st = std::system(cmd.c_str());
    // A child that did not exit normally, or a shell that could not be started, gives -1, which
    // matches none of the codes the tests expect.
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream f(errFile);
    std::stringstream ss;
    ss << f.rdbuf();
    r.err = ss.str();
    return r;
}

// A file that cannot be opened gives an empty list, hence the callers' check for empty before they
// look at lines.
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream f(path);
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
}

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before run()
    // starts; each call replaces the previous script.
    void script(const std::string& text) { std::ofstream(dir_.file("s.txt")) << text; }
    // Ends in a space so that a test can append its options directly.
    std::string common() const {
        return "--headless --start demo --mute --data-dir '" + dir_.path() + "' --trace '" +
               dir_.file("t.jsonl") + "' ";
    }
    TempDir dir_;
};

TEST_F(RunnerTest, ScriptTapsWaitsAndTakesAScreenshot) {
    script(
        "# a comment line\n"
        "wait 0.5\n"
        "tap 100 200   # the sun moves there\n"
        "drag 100 200 300 400 0.25\n"
        "wait 1\n"
        "screenshot " +
        dir_.file("shot.png") +
        "\n"
        "key back\n");
    const Result r = run(common() + "--size 96x128 --script '" + dir_.file("s.txt") + "'", dir_);
    ASSERT_EQ(r.code, 0) << r.err;
    SDL_Surface* shot = IMG_Load(dir_.file("shot.png").c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 96);
    EXPECT_EQ(shot->h, 128);
    SDL_FreeSurface(shot);
    const auto lines = readLines(dir_.file("t.jsonl"));
    ASSERT_FALSE(lines.empty());
    bool scene = false, end = false;
    for (const std::string& l : lines) {
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(l.rfind("{\"t\":", 0), 0u) << l;
        if (l.find("\"ev\":\"scene\"") != std::string::npos && l.find("DemoScene") != std::string::npos)
            scene = true;
        if (l.find("\"ev\":\"end\"") != std::string::npos) end = true;
    }
    EXPECT_TRUE(scene);
    EXPECT_TRUE(end);  // the demo ends on the Back key
}

TEST_F(RunnerTest, BadScriptLineIsNamedAndExitsWith2) {
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"wait 1\ntap 10\n", "line 2"},       {"# ok\n\nfly 1 2\n", "line 3"}, {"wait -1\n", "line 1"},
        {"wait 1\ndrag 1 2 3 4\n", "line 2"}, {"key home\n", "line 1"},        {"wait nan\n", "line 1"},
    };
    for (const Case& c : cases) {
        script(c.text);
        const Result r = run(common() + "--script '" + dir_.file("s.txt") + "'", dir_);
        EXPECT_EQ(r.code, 2) << c.text;
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    }
    EXPECT_EQ(run(common() + "--bogus", dir_).code, 2);
    EXPECT_EQ(run(common() + "--size 12", dir_).code, 2);
    EXPECT_EQ(run(common() + "--platform ios", dir_).code, 2);
}

TEST_F(RunnerTest, SecondsRunVirtualTimeAndMissingFilesAreReported) {
    // A screenshot into a folder that does not exist fails with a log line; the run goes on, and
    // fails at its end (exit 1) rather than report success.
    script("screenshot " + dir_.file("no/such/dir/x.png") + "\n");
    const Result r = run(common() + "--seconds 2 --script '" + dir_.file("s.txt") + "'", dir_);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("x.png"), std::string::npos) << r.err;
    const auto lines = readLines(dir_.file("t.jsonl"));
    ASSERT_FALSE(lines.empty());
    // The run lasted two seconds of virtual time, not more than a frame beyond.
    double last = 0;
    // Skips the five characters {"t": and lets atof stop at the first character after the number;
    // max keeps the latest time whatever the line order.
    for (const std::string& l : lines) last = std::max(last, std::atof(l.c_str() + 5));
    EXPECT_LE(last, 2.0 + 1.0 / 30);
}

}  // namespace
}  // namespace rtest
