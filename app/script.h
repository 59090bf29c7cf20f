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

// A number as script lines hold it (finite); false when `s` is not one.
bool parseNumber(const std::string& s, double& out);

// Parses the whole text; on the first bad line answers false with "line N: ..." in `error`.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

}  // namespace app
