/*
 * Loads runner scripts and turns them into commands without running any. readScriptFile brings in
 * the whole text under a size limit; parseScript then cuts it into lines and words and checks the
 * words of each line before adding its command. parseNumber also serves the option parser, so both
 * accept the same spellings of a number.
 */
#include "script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "message_text.h"

namespace app {

namespace {

// Design coordinates as the engine's points hold them. Nothing lies a billion units off the
// screen, so a farther point is that far and stays a finite float.
float coordinate(double v) { return float(std::clamp(v, -1e9, 1e9)); }

// Both ends count: 0 and kMaxLineSeconds itself are accepted.
bool isTime(double v) { return v >= 0 && v <= kMaxLineSeconds; }

}  // namespace

// The number must fill the whole string: 1e3 passes, 12px does not. `out` is written only on
// success.
bool parseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    // The range error strtod reports for a denormal is no fault: the value is the nearest double.
    // An overflow comes back as an infinity, which is refused.
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// On failure `text` is left empty and `why` holds the reason, without the path.
bool readScriptFile(const std::string& path, std::string& text, std::string& why) {
    constexpr size_t kMaxBytes = size_t(256) << 20;
    text.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    // Read to the end rather than by the size a stat gives: a pipe has none.
    char buf[1 << 16];
    size_t n = 0;
    // Cleared so that an error left by an earlier call is not reported as this read's.
    errno = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (text.size() + n > kMaxBytes) {
            std::fclose(f);
            text.clear();
            why = "longer than 256 MiB";
            return false;
        }
        text.append(buf, n);
    }
    // A folder opens, and its first read fails (EISDIR): an error like any other read error.
    const bool failed = std::ferror(f) != 0;
    // Kept before fclose, which may change errno.
    const int readError = errno;
    std::fclose(f);
    if (failed) {
        text.clear();
        why = readError != 0 ? std::strerror(readError) : "read error";
        return false;
    }
    return true;
}

// Appends to `out` without clearing it, and stops at the first bad line; the commands before that
// line stay in `out`.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    const std::string maxSeconds = std::to_string(static_cast<long long>(kMaxLineSeconds));
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so the number matches the one an editor shows.
        ++lineNo;
        // A # starts a comment even inside a word, so a file name cannot contain one.
        if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        // Splitting on white space also drops the carriage return of a CRLF line; it means a file
        // name cannot hold spaces.
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why + " (\"" + messageText(raw) + "\")";
            return false;
        };
        // Demands exactly `count` arguments, so extra words are an error. `v` needs room for them
        // all; drag, with five, sets the array's size.
        auto nums = [&](size_t count, double* v) {
            if (w.size() != count + 1) return false;
            for (size_t i = 0; i < count; ++i)
                if (!parseNumber(w[i + 1], v[i])) return false;
            return true;
        };
        ScriptCommand c;
        c.line = lineNo;
        const std::string& cmd = w[0];
        double v[5] = {};
        if (cmd == "wait") {
            // The count is checked first, so v[0] is read only once it has been filled.
            if (!nums(1, v) || !isTime(v[0]))
                return fail("expected 'wait SECONDS' with 0 <= SECONDS <= " + maxSeconds);
            c.kind = ScriptCommand::Wait;
            c.seconds = v[0];
        } else if (cmd == "tap" || cmd == "press" || cmd == "move" || cmd == "release") {
            if (!nums(2, v)) return fail("expected '" + cmd + " X Y'");
            c.kind = cmd == "tap"     ? ScriptCommand::Tap
                     : cmd == "press" ? ScriptCommand::Press
                     : cmd == "move"  ? ScriptCommand::Move
                                      : ScriptCommand::Release;
            c.p = eng::Vec2(coordinate(v[0]), coordinate(v[1]));
        } else if (cmd == "drag") {
            if (!nums(5, v) || !isTime(v[4]))
                return fail("expected 'drag X1 Y1 X2 Y2 SECONDS' with 0 <= SECONDS <= " + maxSeconds);
            c.kind = ScriptCommand::Drag;
            c.p = eng::Vec2(coordinate(v[0]), coordinate(v[1]));
            c.q = eng::Vec2(coordinate(v[2]), coordinate(v[3]));
            c.seconds = v[4];
        } else if (cmd == "key") {
            if (w.size() != 2 || w[1] != "back") return fail("expected 'key back'");
            c.kind = ScriptCommand::KeyBack;
        } else if (cmd == "background" || cmd == "foreground") {
            if (w.size() != 1) return fail("'" + cmd + "' takes no arguments");
            c.kind = cmd == "background" ? ScriptCommand::Background : ScriptCommand::Foreground;
        } else if (cmd == "relaunch") {
            if (w.size() != 1) return fail("'relaunch' takes no arguments");
            c.kind = ScriptCommand::Relaunch;
        } else if (cmd == "screenshot") {
            if (w.size() != 2) return fail("expected 'screenshot FILE.png'");
            c.kind = ScriptCommand::Screenshot;
            c.file = w[1];
        } else if (cmd == "dump") {
            if (w.size() != 2) return fail("expected 'dump FILE.json'");
            c.kind = ScriptCommand::Dump;
            c.file = w[1];
        } else {
            // The shorter cut of 40 leaves room for the whole line, which fail quotes after it.
            return fail("unknown command '" + messageText(cmd, 40) + "'");
        }
        out.push_back(std::move(c));
    }
    return true;
}

}  // namespace app
