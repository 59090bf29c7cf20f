// One run of a play-through writer: the program started in-process, headless and mute, in a
// folder of its own (a fresh save file; screenshots of a prefix land there), with the options the
// script is meant for; the writer plays on from where the prefix leaves the game, and what it
// does goes to the script.
//
// Inside a longer road, as the whole-road writer and older tools run the writers:
//   PLAY_PREFIX=FILE  the road so far, replayed first; the writer starts in the frame after it
//   PLAY_ARGS=...     the program's options instead of the writer's own (--start ... --seed N)
//   PLAY_OUT=FILE     the lines alone are written there: no header, no screenshots or dumps
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "recorder.h"

namespace playgen {

struct WriterOptions {
    unsigned long seed = 0;
    int character = 0;   // 0: the writer's own
    std::string assets;  // the asset folder (the build's by default)
    std::string prefix, playArgs, playOut;
    // The whole script with its header, screenshots and dumps (not a part of a road).
    bool alone() const { return playOut.empty(); }
};

// Reads `--seed N`, `--character N` and `--assets DIR` after the writer's name, and the
// environment above; false with a message on stderr for anything else.
bool readWriterOptions(int argc, char** argv, WriterOptions& out);

struct Script {
    std::string file;                 // under tests/playthrough/scripts/, for the header
    std::string args;                 // the program's options it is played with
    std::vector<std::string> header;  // what it shows, a line each, before the command line
    std::string writtenBy;            // the command that writes it again
};

// Runs the program with `script.args` (PLAY_ARGS instead when set) after the prefix and calls
// `play` with a recorder writing to standard output (PLAY_OUT instead). Answers the exit code:
// 0 when the program ran and `play` answered true.
int writeScript(const WriterOptions& o, const Script& script, const std::function<bool(Recorder&)>& play);

// Every word of `s`, split at blanks.
std::vector<std::string> words(const std::string& s);

}  // namespace playgen
