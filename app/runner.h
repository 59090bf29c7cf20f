// The two ways the program runs: in a window, or headless in virtual time.
#pragma once

#include <functional>
#include <string>

#include "options.h"

struct SDL_Renderer;
struct SDL_Window;

namespace eng {
class HeadlessDriver;
class Program;
}  // namespace eng

namespace app {

// Services (assets, trace, store, audio, random, platform) set up from the options; false with
// a message on stderr when the trace file cannot be opened.
bool setUpServices(const Options& o, bool headless);
void tearDownServices();
// Where the save file lives: --data-dir, else the user's data folder.
std::string dataFolder(const Options& o);

// Runs the first scene: the game's start sequence, or the engine demo with `--start demo` or
// when the game module offers no program. Answers the program (null for the demo); `launched`
// false when the game did not start (no first screen of that name), with a log line.
eng::Program* launch(const Options& o, bool& launched);

// For tools that play on from where a script leaves the game (the play-through writers): called
// once after the script's last line, with the driver, before the program is torn down.
struct HeadlessHooks {
    std::function<void(eng::HeadlessDriver& drv)> afterScript;
};
// Exit codes of both runners: 0 done; 1 a file the run was to write (--dump, a screenshot line)
// could not be written; 2 bad options or script (also one that cannot be read); 3 the monkey
// found a fault; 4 nothing to run: the game did not launch.
enum ExitCode {
    kExitDone = 0,
    kExitNotWritten = 1,
    kExitBadInput = 2,
    kExitMonkeyFault = 3,
    kExitNotLaunched = 4
};
int runHeadless(const Options& o, const HeadlessHooks& hooks = {});
// For tests: called before each frame's events are read (to push synthetic ones), and whether the
// loop keeps to the clock.
struct WindowHooks {
    std::function<void(long long frame, SDL_Window* window)> beforeFrame;
    bool paced = true;
    // Where the frame gate of --lockstep reads its grants and writes its reports.
    int gateIn = 0, gateOut = 1;
};
// Answers -1 when no window can be opened (the caller then runs headless). With --record the game
// runs in fixed frames of 1/60 s at the clock's pace and what the player does is written as a
// script that the headless runner replays to the same trace. With --lockstep each frame waits
// for the driver's grant (see frame_gate.h).
int runWindow(const Options& o, const WindowHooks& hooks = {});

// The desktop ad stand-ins' boxes over the picture, with --ad-overlay.
void drawHostOverlay(SDL_Renderer* r, const Options& o);

// Emits the trace's "end" event once.
void reportEnd();

}  // namespace app
