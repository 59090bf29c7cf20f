// The headless runner's script: one command a line, '#' starts a comment.
#pragma once

#include <string>
#include <vector>

#include "eng/geometry.h"

namespace app {

struct ScriptCommand {
    enum Kind {
        Wait,
        Tap,
        Press,
        Move,
        Release,
        Drag,
        KeyBack,
        Background,
        Foreground,
        Screenshot,
        Dump,
        Relaunch
    };
    Kind kind = Wait;
    int line = 0;
    double seconds = 0;  // wait, drag
    eng::Vec2 p, q;      // points in design coordinates (drag: from p to q)
    std::string file;    // screenshot, dump
};

// A number as script lines and the program's options hold it: any finite one, the tiniest
// (denormal) ones included; false for anything else, NaN and infinities too.
bool parseNumber(const std::string& s, double& out);

// The longest stretch of game time one line may take (`wait`, `drag`): a day. Longer is a typo or
// a hostile file, and frames are counted in whole numbers that must not overflow.
inline constexpr double kMaxLineSeconds = 24 * 60 * 60;

// The whole text of a script file; false with the reason in `why` when it cannot be read (a
// folder, a read error, or more than a script can hold: 256 MiB).
bool readScriptFile(const std::string& path, std::string& text, std::string& why);

// Parses the whole text; on the first bad line answers false with "line N: ..." in `error`.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

}  // namespace app
