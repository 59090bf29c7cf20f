/*
 * Turns script text into a list of commands in the order of their lines. Each line loses its
 * comment, is split at white space and is matched by its first word; numeric arguments go through
 * parseNumber. A line left without words adds no command but still counts in the line numbers.
 * Parsing stops at the first bad line, and commands from earlier lines stay in `out`.
 */
#include "script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace app {

bool parseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it can't use, so the end check refuses "1.5x"; errno
    // catches overflow such as "1e999", and isfinite refuses "inf" and "nan", which strtod
    // accepts. `out` is untouched on failure.
    if (s.empty() || end != s.c_str() + s.size() || errno != 0 || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // The cut comes before the split, so a '#' inside a word also starts a comment: "dump
        // a#b.json" is read as "dump a".
        if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (w.empty()) continue;
        // Answers false so a branch can set the message and leave in one return; the quoted line
        // has already lost its comment.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why + " (\"" + raw + "\")";
            return false;
        };
        // The count must match exactly, so surplus words fail just as missing ones do.
        auto nums = [&](size_t count, double* v) {
            if (w.size() != count + 1) return false;
            for (size_t i = 0; i < count; ++i)
                if (!parseNumber(w[i + 1], v[i])) return false;
            return true;
        };
        ScriptCommand c;
        c.line = lineNo;
        const std::string& cmd = w[0];
        // Sized for drag, which takes the most numbers; nums doesn't check the array's length, so
        // a longer command needs more room here.
        double v[5] = {};
        if (cmd == "wait") {
            if (!nums(1, v) || v[0] < 0) return fail("expected 'wait SECONDS' with SECONDS >= 0");
            c.kind = ScriptCommand::Wait;
            c.seconds = v[0];
        } else if (cmd == "tap" || cmd == "press" || cmd == "move" || cmd == "release") {
            if (!nums(2, v)) return fail("expected '" + cmd + " X Y'");
            c.kind = cmd == "tap"     ? ScriptCommand::Tap
                     : cmd == "press" ? ScriptCommand::Press
                     : cmd == "move"  ? ScriptCommand::Move
                                      : ScriptCommand::Release;
            c.p = eng::Vec2(float(v[0]), float(v[1]));
        } else if (cmd == "drag") {
            // The duration is the fifth number and may be zero but not negative.
            if (!nums(5, v) || v[4] < 0) return fail("expected 'drag X1 Y1 X2 Y2 SECONDS'");
            c.kind = ScriptCommand::Drag;
            c.p = eng::Vec2(float(v[0]), float(v[1]));
            c.q = eng::Vec2(float(v[2]), float(v[3]));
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
            // A file name is a single word: a path with a space splits into two and fails this
            // count.
            if (w.size() != 2) return fail("expected 'screenshot FILE.png'");
            c.kind = ScriptCommand::Screenshot;
            c.file = w[1];
        } else if (cmd == "dump") {
            if (w.size() != 2) return fail("expected 'dump FILE.json'");
            c.kind = ScriptCommand::Dump;
            c.file = w[1];
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        out.push_back(std::move(c));
    }
    return true;
}

}  // namespace app
