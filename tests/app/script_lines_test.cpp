// The runner's script lines from outside: which numbers they take, how long one line may run, how
// a bad line shows in the message, and that a recording of any length stays a script that parses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "message_text.h"
#include "program_run.h"
#include "script.h"
#include "session_recorder.h"

namespace {

using app::ScriptCommand;

bool parseLine(const std::string& line, ScriptCommand& out, std::string& err) {
    std::vector<ScriptCommand> cmds;
    if (!app::parseScript(line + "\n", cmds, err)) return false;
    if (cmds.size() != 1) {
        err = "not one command";
        return false;
    }
    out = cmds[0];
    return true;
}

TEST(ScriptLines, AnyFiniteNumberIsTakenAndNoOtherOne) {
    struct Case {
        const char* line;
        bool accepted;
        float x;  // the point's x, when accepted
    } cases[] = {
        {"tap 1e-320 0", true, 0.f},  // a denormal: strtod's range error is no fault
        {"tap -4.9e-324 0", true, -0.f},
        {"tap 2.5e-310 7", true, 0.f},
        {"tap 0x1p4 0", true, 16.f},
        {"tap 384 512", true, 384.f},
        // Far off the screen stays far off it, and finite.
        {"tap 1e300 0", true, 1e9f},
        {"tap -1e300 0", true, -1e9f},
        {"tap 1e400 0", false, 0},  // overflows to infinity
        {"tap nan 0", false, 0},
        {"tap inf 0", false, 0},
        {"tap -infinity 0", false, 0},
        {"tap 1,5 0", false, 0},
        {"tap 1e 0", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptCommand cmd;
        std::string err;
        ASSERT_EQ(parseLine(c.line, cmd, err), c.accepted) << err;
        if (!c.accepted) continue;
        EXPECT_EQ(cmd.p.x, c.x);
        EXPECT_TRUE(std::isfinite(cmd.p.x) && std::isfinite(cmd.p.y));
    }
    // The program's options read numbers the same way.
    double v = -1;
    EXPECT_TRUE(app::parseNumber("1e-320", v));
    EXPECT_GT(v, 0.0);
    EXPECT_FALSE(app::parseNumber("nan", v));
}

// A frame count that overflows made `drag ... 5e7` one frame and `drag ... 1e8` endless; `wait`
// and `drag` now share one bound, checked before anything runs.
TEST(ScriptLines, TimedLinesAreBoundedAlike) {
    const double day = app::kMaxLineSeconds;
    EXPECT_EQ(day, 86400.0);
    struct Case {
        std::string line;
        bool accepted;
    } cases[] = {
        {"wait 0", true},
        {"wait 86400", true},
        {"drag 1 2 3 4 86400", true},
        {"drag 1 2 3 4 0", true},
        {"wait 86400.5", false},
        {"drag 1 2 3 4 86400.5", false},
        {"drag 1 2 3 4 5e7", false},
        {"drag 1 2 3 4 1e8", false},
        {"wait 1e8", false},
        {"wait -1", false},
        {"drag 1 2 3 4 -0.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptCommand cmd;
        std::string err;
        ASSERT_EQ(parseLine(c.line, cmd, err), c.accepted) << err;
        if (c.accepted) {
            EXPECT_LE(cmd.seconds, day);
        } else {
            EXPECT_NE(err.find("86400"), std::string::npos) << err;  // the message gives the bound
        }
    }
}

// A bad line from a hostile or broken file reaches the terminal escaped and cut short.
TEST(ScriptLines, BadLinesShowQuotedEscapedAndCut) {
    std::string binary = "tap \x01\x1b[2J\x7f\xff";
    binary += std::string("\0zz", 3);
    const std::string huge(1 << 20, 'w');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> shown;  // parts of the message
    } cases[] = {
        {"control and high bytes", binary, {"line 1:", "\\x01\\x1b[2J\\x7f\\xff\\x00zz"}},
        {"a megabyte-long command", huge, {"unknown command 'www", "...'", "(\"www"}},
        {"a long bad tap", "tap 1 " + std::string(500, '9') + "x", {"expected 'tap X Y'", "99..."}},
        {"a backslash is told from an escape", "tap \\x01 0", {"(\"tap \\\\x01 0\")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ScriptCommand> cmds;
        std::string err;
        ASSERT_FALSE(app::parseScript(c.text + "\n", cmds, err));
        for (const std::string& part : c.shown) EXPECT_NE(err.find(part), std::string::npos) << err;
        EXPECT_LT(err.size(), 300u) << err.substr(0, 300);
        for (const char ch : err) {
            const auto u = static_cast<unsigned char>(ch);
            ASSERT_TRUE(u >= 0x20 && u < 0x7f) << "raw byte " << int(u) << " in: " << err.substr(0, 300);
        }
    }
}

TEST(ScriptLines, MessageTextCutsBetweenEscapesAndKeepsShortTextWhole) {
    struct Case {
        std::string text;
        size_t max;
        std::string shown;
    } cases[] = {
        {"s.png", 80, "s.png"},
        {"", 80, ""},
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcdef..."},
        {"abcd\x01", 6, "abcd..."},  // "\x01" takes four: never half an escape
        {"a\tb\nc\r", 80, "a\\tb\\nc\\r"},
        {"caf\xc3\xa9", 80, "caf\\xc3\\xa9"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::messageText(c.text, c.max), c.shown) << c.text;
}

// Idle time in the window longer than one line may wait is written as several waits, so the
// replay takes the recording.
TEST(ScriptLines, ARecordingOfAnyLengthParses) {
    apptest::TempDir dir;
    const long long idle = 2LL * 5184000 + 30;  // two days and half a second, in frames
    {
        app::SessionRecorder rec;
        ASSERT_TRUE(rec.open(dir.file("rec.txt"), "florimbo --headless --script rec.txt"));
        for (long long i = 0; i < idle; ++i) rec.frame();
        rec.press({10, 20});
        rec.frame();
        for (int i = 0; i < 90; ++i) rec.frame();
        rec.finish();
    }
    std::vector<ScriptCommand> cmds;
    std::string err;
    ASSERT_TRUE(app::parseScript(apptest::readText(dir.file("rec.txt")), cmds, err)) << err;
    ASSERT_EQ(cmds.size(), 5u);
    double waited = 0;
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(cmds[i].kind, ScriptCommand::Wait);
        waited += cmds[i].seconds;
    }
    EXPECT_NEAR(waited, double(idle) / 60.0, 1e-5);
    EXPECT_EQ(cmds[3].kind, ScriptCommand::Press);
    EXPECT_EQ(cmds[4].kind, ScriptCommand::Wait);
    EXPECT_NEAR(cmds[4].seconds, 1.5, 1e-6);
}

}  // namespace
