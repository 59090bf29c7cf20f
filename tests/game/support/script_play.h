// The play-through scripts (tests/playthrough/scripts) played in-process on the headless driver:
// the input lines (wait, tap, press, move, release, drag, key back) in order; screenshots, dumps
// and the rest are left out. The start options are read from the script's own command line in
// its header ("florimbo --headless --start View1 --character 1 --seed 1 --script ...").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "eng/geometry.h"
#include "eng/headless.h"

namespace script_play {

struct Step {
    enum Kind { Wait, Tap, Press, Move, Release, Drag, Back } kind;
    eng::Vec2 at, to;
    double seconds = 0;
};

struct Script {
    std::string file;
    std::string start;  // the first screen, empty when the script names none
    int character = 0, level = 0;
    uint64_t seed = 0;
    bool seeded = false;
    std::vector<Step> steps;
    double firstInputAt = 0;  // seconds of waits before the first input
};

// Every script of the folder, in name order.
std::vector<Script> loadAll(const std::string& dir);

// Plays the steps until they end or the driver's clock passes `until` (virtual seconds).
void play(const Script& s, eng::HeadlessDriver& driver, double until);

}  // namespace script_play
