// Command-line options of the florimbo program (window and headless alike).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "eng/director.h"

namespace app {

struct Options {
    bool headless = false;
    bool landscape = false;
    int width = 0, height = 0;  // surface pixels (filled with the default when not given)
    bool sizeGiven = false;
    std::optional<std::string> script;
    std::optional<std::string> trace;
    std::optional<std::string> dump;    // the scene stack at the end of the run
    std::optional<std::string> record;  // the window session, as a runner script
    std::vector<std::string> args;      // as given (for the replay line of a recording)
    // The window's frames granted on standard input by a driver (see frame_gate.h); with `fast`
    // as quick as they draw rather than 60 a second.
    bool lockstep = false;
    bool fast = false;
    std::optional<double> seconds;
    std::string start;  // screen class name, "demo" for the engine demo, empty for the normal start
    // At the end of a headless run: the bytes of decoded images held, on standard output.
    bool printImageBytes = false;
    int character = 0;
    int level = 0;
    std::optional<unsigned long long> seed;
    std::string dataDir;
    std::string assets;
    bool mute = false;
    eng::Platform platform = eng::Platform::Android;
    // Desktop stand-ins for the ad network.
    double adInterstitialAfter = 3.0;  // negative: never ready
    bool adIcon = true;
    int adBannerHeight = 0;
    bool adOverlay = false;
    // Random input for that many minutes of game time after the script (always headless).
    std::optional<double> monkeyMinutes;
    std::optional<std::string> monkeyLog;  // its events as a script, for --script
    long long monkeyMaxNodes = 5000;       // nodes on the whole scene stack
    long long monkeyMaxRssMiB = 2048;      // the process's resident memory
    bool help = false;
    bool listScreens = false;  // print every screen's class name and stop
    bool listLevels = false;   // print the levels (number, screen, short name) and stop
};

// Fills `out`; on a bad option answers false with a message naming it in `error`.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usageText();

}  // namespace app
